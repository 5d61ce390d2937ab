// The push button's colours, speed-button options, glyph with its layout, and the process-wide
// glyph cache.
#include "toolkit/editors/cxButtons.h"

#include "platform/gdi/Text.h"

#include <algorithm>

namespace cx {

// ---- colours ----

TPersistent* TcxButtonColors::GetOwner() { return owner_; }

// Copies the colours and the set naming them together, since the two describe each other. Going to
// the arrays directly rather than through SetColor costs one repaint for the whole copy.
void TcxButtonColors::Assign(TPersistent* source)
{
    auto* c = dynamic_cast<TcxButtonColors*>(source);
    if (!c)
        return TPersistent::Assign(source);
    std::copy(std::begin(c->colors_), std::end(c->colors_), std::begin(colors_));
    assigned_ = c->assigned_;
    owner_->Invalidate();
}

void TcxButtonColors::SetColor(TcxButtonAssignedColor index, TColor value)
{
    // clNone and clDefault both mean "no colour of its own": the entry is stored as clDefault and
    // its index leaves the set. A lasting entry in assigned_ therefore goes with a colour other
    // than clDefault, which SetAssignedColors relies on.
    if (value == clNone || value == clDefault) {
        colors_[index] = clDefault;
        assigned_.Exclude(index);
    } else {
        colors_[index] = value;
        assigned_.Include(index);
    }
    owner_->Invalidate();
}

void TcxButtonColors::SetAssignedColors(TcxButtonAssignedColors value)
{
    // At run time the set follows from SetColor alone; a direct write counts only while designing.
    if (!owner_->ComponentState().Contains(csDesigning))
        return;
    // Reconciles the set with the colours. An index missing from value has its colour reset, and
    // an index in value whose colour is still clDefault is taken out again, so this setter can
    // drop colours but cannot introduce one.
    for (int i = cxbcDefault; i <= cxbcPressedText; ++i) {
        const auto index = TcxButtonAssignedColor(i);
        if (!value.Contains(index))
            colors_[i] = clDefault;
        else if (colors_[i] == clDefault)
            value.Exclude(index);
    }
    assigned_ = value;
    owner_->Invalidate();
}

// ---- speed-button options ----

TPersistent* TcxSpeedButtonOptions::GetOwner() { return owner_; }

// Works through the setters, so an unchanged option costs nothing. The group index goes before the
// down state because SetGroupIndex(0) clears bisDown and would undo a SetDown made earlier.
void TcxSpeedButtonOptions::Assign(TPersistent* source)
{
    auto* o = dynamic_cast<TcxSpeedButtonOptions*>(source);
    if (!o)
        return TPersistent::Assign(source);
    SetGroupIndex(o->groupIndex_);
    SetCanBeFocused(o->canBeFocused_);
    SetAllowAllUp(o->allowAllUp_);
    SetDown(o->Down());
    SetFlat(o->flat_);
    SetTransparent(o->transparent_);
}

// Either belonging to a group or refusing focus makes this a speed button. A true result also
// proves owner_ is not null, which UpdateGroup depends on.
bool TcxSpeedButtonOptions::Active() const { return owner_ && (groupIndex_ != 0 || !canBeFocused_); }

// The down state is kept by the owner, not here. Without an owner it reads as false, and SetDown
// does nothing.
bool TcxSpeedButtonOptions::Down() const { return owner_ && owner_->Down(); }

void TcxSpeedButtonOptions::SetDown(bool value)
{
    if (owner_)
        owner_->SetDown(value);
}

void TcxSpeedButtonOptions::Changed(bool updateGroup)
{
    if (updateGroup)
        UpdateGroup();
    if (owner_)
        owner_->Invalidate();
}

void TcxSpeedButtonOptions::SetGroupIndex(int value)
{
    if (groupIndex_ == value)
        return;
    groupIndex_ = value;
    // Leaving the group clears the down bit straight in the owner's state, without a call to
    // SetDown. The group is not notified then, as UpdateGroup has nothing to send for index 0.
    if (value == 0 && owner_)
        owner_->internalState_.Exclude(bisDown);
    Changed(value != 0);
}

void TcxSpeedButtonOptions::SetCanBeFocused(bool value)
{
    if (canBeFocused_ != value) {
        canBeFocused_ = value;
        Changed(true);
    }
}

void TcxSpeedButtonOptions::SetAllowAllUp(bool value)
{
    if (allowAllUp_ != value) {
        allowAllUp_ = value;
        Changed(true);
    }
}

void TcxSpeedButtonOptions::SetFlat(bool value)
{
    if (flat_ != value) {
        flat_ = value;
        Changed(true);
    }
}

void TcxSpeedButtonOptions::SetTransparent(bool value)
{
    if (transparent_ != value) {
        transparent_ = value;
        Changed(true);
    }
}

// UpdateGroup makes up for the broadcasts held back during the lock. It tests Locked() itself, so
// this call sends nothing while a lock still holds.
void TcxSpeedButtonOptions::EndUpdate()
{
    --lockCount_;
    UpdateGroup();
}

// Tells the siblings about this button by sending CM_BUTTONPRESSED to each control of the parent.
// The message carries the group index and the sending button, so a receiver can tell its own group
// and recognise itself.
void TcxSpeedButtonOptions::UpdateGroup()
{
    if (!Active() || Locked() || groupIndex_ == 0 || !owner_->Parent())
        return;
    TWinControl* parent = owner_->Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
        parent->Controls(i)->Perform(CM_BUTTONPRESSED, WPARAM(groupIndex_), reinterpret_cast<LPARAM>(owner_));
}

// ---- the glyph cache ----

namespace {
// Null while no list exists: GetList creates the vector and ReleaseImage deletes it with the last
// list. The cache owns the lists. Nothing locks access, so calls have to stay on one thread.
std::vector<TcxGlyphList*>* glyphLists = nullptr;
}

TcxGlyphList::TcxGlyphList(int width, int height) : TcxImageList(nullptr)
{
    SetWidth(width);
    SetHeight(height);
}

// Fills the first free slot before growing the list. With used_ as {true, false, true} the new
// picture replaces slot 1, and the indexes other glyphs hold for 0 and 2 stay valid.
int TcxGlyphList::AddGlyph(TBitmap* image, TColor maskColor)
{
    for (std::size_t i = 0; i < used_.size(); ++i)
        if (!used_[i]) {
            ReplaceMasked(int(i), image, maskColor);
            used_[i] = true;
            return int(i);
        }
    // A negative index means the picture could not be added; it goes back to the caller and used_
    // stays as it was.
    const int index = AddMasked(image, maskColor);
    if (index >= 0) {
        used_.resize(std::size_t(index) + 1, false);
        used_[std::size_t(index)] = true;
    }
    return index;
}

// Marks the slot as free and leaves the picture in place until AddGlyph overwrites it. Removing it
// would shift the later indexes, which other glyphs still hold.
void TcxGlyphList::ReleaseGlyph(int index)
{
    if (index >= 0 && std::size_t(index) < used_.size())
        used_[std::size_t(index)] = false;
}

int TcxGlyphList::UsedCount() const { return int(std::count(used_.begin(), used_.end(), true)); }

// Lists are shared by size, so all glyphs of 16 by 16 draw from one list. The caller must not free
// the result, but give back each index through ReleaseImage.
TcxGlyphList* TcxGlyphCache::GetList(int width, int height)
{
    if (!glyphLists)
        glyphLists = new std::vector<TcxGlyphList*>;
    for (TcxGlyphList* list : *glyphLists)
        if (list->GetWidth() == width && list->GetHeight() == height)
            return list;
    auto* list = new TcxGlyphList(width, height);
    glyphLists->push_back(list);
    return list;
}

void TcxGlyphCache::ReleaseImage(TcxGlyphList* list, int index)
{
    if (!list || !glyphLists)
        return;
    list->ReleaseGlyph(index);
    if (list->UsedCount() > 0)
        return;
    // The list leaves the vector before it is freed, so GetList cannot hand out a dead pointer.
    // After this the caller's own pointer is dead too.
    glyphLists->erase(std::remove(glyphLists->begin(), glyphLists->end(), list), glyphLists->end());
    list->Free();
    if (glyphLists->empty()) {
        delete glyphLists;
        glyphLists = nullptr;
    }
}

int TcxGlyphCache::ListCount() { return glyphLists ? int(glyphLists->size()) : 0; }

// ---- the glyph ----

TcxButtonGlyph::TcxButtonGlyph()
    : glyph_(std::make_unique<TBitmap>()), imagesWatch_(new TcxFreeNotificator(nullptr)),
      imagesLink_(std::make_unique<TChangeLink>())
{
    imagesWatch_->OnSenderFreed = [this](TComponent* component) { ImagesFreed(component); };
    imagesLink_->OnChange = [this](TObject*) { Invalidate(); };
}

TcxButtonGlyph::~TcxButtonGlyph()
{
    // A list freed or changed from here on is no longer the glyph's concern.
    imagesWatch_.reset();
    imagesLink_.reset();
    // The slots belong to the shared cache, so they must be given back here or their list could
    // not become empty.
    FreeImages();
}

// Each index held here occupies its own slot, so the list cannot be freed before the last of them
// is released. It may be gone after the loop, which is why list_ is cleared.
void TcxButtonGlyph::FreeImages()
{
    for (int& index : indexes_) {
        if (index >= 0)
            TcxGlyphCache::ReleaseImage(list_, index);
        index = -1;
    }
    list_ = nullptr;
}

// Drops the cached pictures before OnChange fires, so a handler that redraws at once gets pictures
// made from the new settings.
void TcxButtonGlyph::Invalidate()
{
    FreeImages();
    (void)vcl::Fire(this, OnChange, this);
}

// The bitmap is copied and stays the caller's. Null puts an empty bitmap in place, so glyph_ can
// be used without a null test.
void TcxButtonGlyph::SetGlyph(TBitmap* value)
{
    if (value)
        glyph_->Assign(value);
    else
        glyph_ = std::make_unique<TBitmap>();
    const int w = glyph_->GetWidth(), h = glyph_->GetHeight();
    // Guesses the number of frames from square proportions: 64 by 16 gives 4, while 80 by 16 (five
    // squares) and 40 by 16 give 1. A different count must be set with SetNumGlyphs after the
    // bitmap, as this line overwrites it.
    numGlyphs_ = (h > 0 && w % h == 0 && w / h >= 1 && w / h < 5) ? w / h : 1;
    Invalidate();
}

void TcxButtonGlyph::SetImageList(TCustomImageList* images, int imageIndex)
{
    // Watcher and change link move only when the list differs, so setting the same list again does
    // not register twice.
    if (images != images_) {
        imagesWatch_->RemoveSender(images_);
        if (images_)
            images_->UnRegisterChanges(imagesLink_.get());
        images_ = images;
        imagesWatch_->AddSender(images_);
        if (images_)
            images_->RegisterChanges(imagesLink_.get());
    }
    // The index is not checked here; HasImage and GlyphSize compare it with the list's count on
    // each use.
    imageIndex_ = imageIndex;
    Invalidate();
}

void TcxButtonGlyph::ImagesFreed(TComponent* component)
{
    if (component != images_)
        return;
    // The list is still whole while its partners hear that it goes.
    images_->UnRegisterChanges(imagesLink_.get());
    images_ = nullptr;
    Invalidate();
}

void TcxButtonGlyph::SetNumGlyphs(int value)
{
    value = std::clamp(value, 1, 4);
    if (value != numGlyphs_) {
        numGlyphs_ = value;
        Invalidate();
    }
}

bool TcxButtonGlyph::HasImage() const
{
    return !glyph_->GetEmpty() || (images_ && imageIndex_ >= 0 && imageIndex_ < images_->Count());
}

// The bitmap wins over the image list. Its size is that of one frame: a strip 64 wide with 4
// frames gives 16.
TSize TcxButtonGlyph::GlyphSize() const
{
    if (!glyph_->GetEmpty())
        return {glyph_->GetWidth() / numGlyphs_, glyph_->GetHeight()};
    if (images_ && imageIndex_ >= 0 && imageIndex_ < images_->Count())
        return {images_->GetWidth(), images_->GetHeight()};
    return {0, 0};
}

namespace {
// The platform states of a glyph strip: up, disabled, down, exclusive.
int PlatformState(TcxButtonState state, int numGlyphs)
{
    switch (state) {
    case cxbsDisabled: return 1;
    // A strip of one or two frames has no pressed picture and shows the normal one.
    case cxbsPressed: return numGlyphs < 3 ? 0 : 2;
    default: return 0;
    }
}
} // namespace

// Renders one state on a background of the key colour and adds it with that colour as mask.
// Callers must have checked HasImage, since the else branch uses images_ untested.
int TcxButtonGlyph::CreateButtonGlyph(int ps)
{
    const TSize size = GlyphSize();
    if (!list_)
        list_ = TcxGlyphCache::GetList(size.cx, size.cy);
    TBitmap image;
    image.SetPixelFormat(pf32bit);
    image.SetSize(size.cx, size.cy);
    TColor key;
    if (!glyph_->GetEmpty()) {
        // The bottom left pixel of the strip gives the transparent colour for each of its frames.
        key = glyph_->Canvas()->GetPixel(0, glyph_->GetHeight() - 1);
        image.Canvas()->Brush()->SetColor(key);
        image.Canvas()->FillRect({0, 0, size.cx, size.cy});
        if (ps == 1 && numGlyphs_ == 1) {
            TcxCanvas canvas(image.Canvas());
            canvas.DrawGlyph(0, 0, glyph_.get(), false, key);
        } else {
            const int k = ps < numGlyphs_ ? ps : 0;
            image.Canvas()->CopyRect({0, 0, size.cx, size.cy}, glyph_->Canvas(),
                                     {k * size.cx, 0, (k + 1) * size.cx, size.cy});
        }
    } else {
        // A colour no picture of a list is expected to use stands for the list's mask.
        key = clFuchsia;
        image.Canvas()->Brush()->SetColor(key);
        image.Canvas()->FillRect({0, 0, size.cx, size.cy});
        images_->Draw(image.Canvas(), 0, 0, imageIndex_, ps != 1);
    }
    return list_->AddGlyph(&image, key);
}

// Pictures are made on first use and kept per platform state, so normal and hot share one. A
// failed attempt leaves -1 and is tried again at the next call.
int TcxButtonGlyph::ImageIndexFor(TcxButtonState state)
{
    if (!HasImage())
        return -1;
    const int ps = PlatformState(state, numGlyphs_);
    if (indexes_[ps] < 0)
        indexes_[ps] = CreateButtonGlyph(ps);
    return indexes_[ps];
}

TcxGlyphList* TcxButtonGlyph::ListFor(TcxButtonState state)
{
    // Called for its side effect: creating the picture is what sets list_.
    ImageIndexFor(state);
    return list_;
}

TRect TcxButtonGlyph::GetTextOffsets(TButtonLayout) const
{
    return HasImage() ? TRect{0, 0, 0, 0} : TRect{1, 0, 2, 0};
}

TcxButtonGlyph::TLayout TcxButtonGlyph::CalcButtonLayout(TcxCanvas* canvas, const TRect& client, const TPoint& offset,
                                                         const std::string& caption, TButtonLayout layout,
                                                         int margin, int spacing, unsigned textFlags) const
{
    // Right-aligned text mirrors the layout, so a glyph meant for the left goes to the right and
    // the other way round.
    if (textFlags & gdi::DT_RIGHT) {
        if (layout == blGlyphLeft)
            layout = blGlyphRight;
        else if (layout == blGlyphRight)
            layout = blGlyphLeft;
    }
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const TSize glyph = GlyphSize();
    TSize text{0, 0};
    if (!caption.empty()) {
        TRect bounds{0, 0, client.Width(), 0};
        if (horizontal)
            bounds.Right -= glyph.cx + spacing;
        const TRect o = GetTextOffsets(layout);
        // The padding is taken off before measuring and added back to the result, so text 40 wide
        // without an image counts as 43.
        bounds = {bounds.Left + o.Left, bounds.Top + o.Top, bounds.Right - o.Right, bounds.Bottom - o.Bottom};
        canvas->WrappedCanvas()->RequiredState();
        gdi::DrawText(*canvas->GetHandle(), caption, bounds, textFlags | gdi::DT_CALCRECT);
        text = {bounds.Width() + o.Left + o.Right, bounds.Height() + o.Top + o.Bottom};
    }
    TPoint g, t;
    if (horizontal) {
        g.Y = (client.Height() - glyph.cy) / 2;
        t.Y = (client.Height() - text.cy - 1) / 2;
    } else {
        g.X = (client.Width() - glyph.cx) / 2;
        t.X = (client.Width() - text.cx) / 2;
    }
    // From here one formula serves all four layouts, working along the axis on which glyph and
    // text follow each other.
    const int s = horizontal ? client.Width() : client.Height();
    const int gs = horizontal ? glyph.cx : glyph.cy;
    const int ts = horizontal ? text.cx : text.cy;
    // Spacing needs two parts to separate. This also turns an automatic -1 into 0 when one part is
    // missing.
    if (ts == 0 || gs == 0)
        spacing = 0;
    // -1 asks for an automatic value. With a client of 100, glyph 16 and text 54, both automatic
    // give (100 - 70) / 3 = 10: glyph at 10, text from 36 to 90. With spacing 4 the margin is 13;
    // with margin 5 the spacing is 12.
    if (margin == -1 && spacing == -1) {
        margin = (s - (gs + ts)) / 3;
        spacing = margin;
    } else if (margin == -1) {
        margin = (s - (gs + spacing + ts)) / 2;
    } else if (spacing == -1) {
        spacing = ((s - (margin + gs)) - ts) / 2;
    }
    int gp, tp;
    if (layout == blGlyphLeft || layout == blGlyphTop) {
        gp = margin;
        tp = margin + gs + spacing;
    } else {
        // Right and bottom layouts count from the far edge: with margin and spacing 10 in the
        // example above, the glyph lands at 74 and the text at 10.
        gp = s - margin - gs;
        tp = gp - spacing - ts;
    }
    (horizontal ? g.X : g.Y) = gp;
    (horizontal ? t.X : t.Y) = tp;
    const int dx = client.Left + offset.X, dy = client.Top + offset.Y;
    return {{g.X + dx, g.Y + dy}, {t.X + dx, t.Y + dy, t.X + dx + text.cx, t.Y + dy + text.cy}};
}

void TcxButtonGlyph::Draw(TcxCanvas* canvas, const TRect& client, const TPoint& offset, const std::string& caption,
                          TButtonLayout layout, int margin, int spacing, TcxButtonState state, unsigned textFlags)
{
    const TLayout l = CalcButtonLayout(canvas, client, offset, caption, layout, margin, spacing, textFlags);
    DrawButtonGlyph(canvas, l.GlyphPos, state);
    DrawButtonText(canvas, caption, l.TextBounds, state, textFlags);
}

void TcxButtonGlyph::DrawButtonGlyph(TcxCanvas* canvas, const TPoint& p, TcxButtonState state)
{
    const int index = ImageIndexFor(state);
    if (index >= 0)
        list_->Draw(canvas->WrappedCanvas(), p.X, p.Y, index);
}

void TcxButtonGlyph::DrawButtonText(TcxCanvas* canvas, const std::string& caption, TRect r, TcxButtonState state,
                                    unsigned textFlags)
{
    if (caption.empty())
        return;
    TCanvas* c = canvas->WrappedCanvas();
    const TBrushStyle oldStyle = c->Brush()->GetStyle();
    c->Brush()->SetStyle(bsClear);
    const unsigned flags = textFlags | gdi::DT_CENTER | gdi::DT_VCENTER;
    // Disabled text is drawn twice: a highlight copy one pixel right and down, then the text over
    // it in the font's own colour, which is restored in between.
    if (state == cxbsDisabled) {
        const TColor color = c->Font()->GetColor();
        c->Font()->SetColor(clBtnHighlight);
        TRect shifted = cxRectOffset(r, 1, 1);
        c->RequiredState();
        gdi::DrawText(*c->GetHandle(), caption, shifted, flags);
        c->Font()->SetColor(color);
    }
    c->RequiredState();
    gdi::DrawText(*c->GetHandle(), caption, r, flags);
    c->Brush()->SetStyle(oldStyle);
}

} // namespace cx
