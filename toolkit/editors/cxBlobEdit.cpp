// The BLOB editor: properties and the cell text and icons, the popup memo or picture with its OK
// and Cancel buttons, the closing keys, the storing rules, the filter helper and the start-up.
#include "toolkit/editors/cxBlobEdit.h"

#include <algorithm>

#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/QueryScope.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/SystemFacade.h"
#include "toolkit/core/cxGraphics.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxFilterControlUtils.h"

namespace cx {

// ---- the icons --------------------------------------------------------------------------------------

namespace {
// Built on the first call of cxBlobEditImages and released by Finalize; a null pointer means the
// list has not been drawn yet.
std::unique_ptr<TImageList> blobImages;
// Pixels of this colour become the transparent part of an icon, so the painters must not draw with
// it. That is why the greyed signs are filled with clSilver and not with clGray.
constexpr TColor kMaskColor = clGray;
constexpr int kIconWidth = 18, kIconHeight = 16;

// Leaves its brush and pen colours set on the canvas, so a painter that draws after it has to set
// its own. The right and bottom edges are exclusive, as in any GDI rectangle: {2, 2, 16, 14}
// covers columns 2 to 15 and rows 2 to 13.
void Frame(TCanvas* c, const TRect& r, TColor fill, TColor frame)
{
    c->Brush()->SetColor(fill);
    c->Pen()->SetColor(frame);
    c->Rectangle(r);
}

// Draws on every second row, both limits included: from 4 to 12 gives the five rows 4, 6, 8, 10
// and 12. LineTo leaves out its end point, so the last pixel drawn is at right - 1.
void HLines(TCanvas* c, int from, int to, int left, int right, TColor color)
{
    c->Pen()->SetColor(color);
    for (int y = from; y <= to; y += 2) {
        c->MoveTo(left, y);
        c->LineTo(right, y);
    }
}

// Each kind draws its sign; the empty icon shows it greyed without content.
void DrawBlob(TCanvas* c, bool filled)
{
    // A stack of binary digits in a box.
    Frame(c, {2, 2, 16, 14}, filled ? clWhite : clSilver, clBlack);
    // The bars start at x = 4, 7, 10 and 13. The last one covers columns 13 and 14 and so stays
    // inside the box, whose right edge is column 15.
    if (filled)
        for (int x = 4; x < 14; x += 3)
            Frame(c, {x, 5, x + 2, 11}, clNavy, clNavy);
}

void DrawMemo(TCanvas* c, bool filled)
{
    // A page with lines of text.
    Frame(c, {3, 1, 15, 15}, filled ? clWhite : clSilver, clBlack);
    if (filled)
        HLines(c, 4, 12, 5, 13, clNavy);
}

void DrawPict(TCanvas* c, bool filled)
{
    // A framed landscape: sky, a hill and the sun.
    Frame(c, {1, 2, 17, 14}, filled ? clAqua : clSilver, clBlack);
    if (filled) {
        Frame(c, {3, 9, 15, 13}, clGreen, clGreen);
        Frame(c, {11, 4, 14, 7}, clYellow, clOlive);
    }
}

void DrawOle(TCanvas* c, bool filled)
{
    // Two linked boxes.
    Frame(c, {1, 1, 10, 10}, filled ? clWhite : clSilver, clBlack);
    // Drawn second, so it covers the corner of the first box where they overlap, in columns 8 and
    // 9 and rows 6 to 9.
    Frame(c, {8, 6, 17, 15}, filled ? clYellow : clSilver, clBlack);
}

// Adds two images for a kind, the empty one first, in the order BLOB, memo, picture, OLE. The
// resulting indexes 0/1, 2/3, 4/5 and 6/7 are what GetImageIndex computes, so a change to the
// painters' order or to the {false, true} order must be made there as well.
void BuildBlobImages()
{
    blobImages = std::make_unique<TImageList>(nullptr);
    blobImages->SetWidth(kIconWidth);
    blobImages->SetHeight(kIconHeight);
    void (*const painters[])(TCanvas*, bool) = {DrawBlob, DrawMemo, DrawPict, DrawOle};
    for (auto paint : painters)
        for (bool filled : {false, true}) {
            TBitmap bitmap;
            bitmap.SetPixelFormat(pf24bit);
            bitmap.SetSize(kIconWidth, kIconHeight);
            TCanvas* c = bitmap.Canvas();
            c->Brush()->SetColor(kMaskColor);
            // The whole bitmap starts in the mask colour, so that whatever the painter leaves
            // untouched around its sign ends up transparent.
            c->FillRect({0, 0, kIconWidth, kIconHeight});
            paint(c, filled);
            blobImages->AddMasked(&bitmap, kMaskColor);
        }
}

// Chooses between the greyed and the filled icon. Null and a string without characters are empty;
// a string of a single character already counts as content.
bool IsEmptyBlob(const Variant& v) { return VarIsSoftNull(v) || (VarIsStr(v) && VarToStr(v).empty()); }
} // namespace

TCustomImageList* cxBlobEditImages()
{
    // The list is drawn on demand, so callers need no set-up. The pointer returned stays owned by
    // blobImages and dies with it in Finalize, so it should be fetched again for each use and not
    // kept.
    if (!blobImages)
        BuildBlobImages();
    return blobImages.get();
}

// ---- properties -------------------------------------------------------------------------------------

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* owner) : TcxCustomPopupEditProperties(owner)
{
    immediatePopup_ = true;
    popupMinWidth_ = 160;
    popupMinHeight_ = 140;
    // Starts from the first registered graphic class, or from no class if none is registered.
    // Having no class is therefore a state that has to be set explicitly.
    pictureGraphicClass_ = GetDefaultPictureGraphicClass();
    SetBlobEditKind(bekAuto);
    Buttons()->Items(0)->SetKind(bkEllipsis);
}

void TcxCustomBlobEditProperties::Assign(TPersistent* source)
{
    auto* s = dynamic_cast<TcxCustomBlobEditProperties*>(source);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The base class copies its part first. A source that is not a BLOB editor's
            // properties leaves s null, and then this is all that is copied.
            TcxCustomPopupEditProperties::Assign(source);
            if (s) {
                alwaysSaveData_ = s->alwaysSaveData_;
                // The kind goes through its setter because the first button's glyph has to follow
                // it; the remaining fields have no such side effect here and are written directly.
                SetBlobEditKind(s->blobEditKind_);
                blobPaintStyle_ = s->blobPaintStyle_;
                memoAutoReplace_ = s->memoAutoReplace_;
                memoCharCase_ = s->memoCharCase_;
                memoMaxLength_ = s->memoMaxLength_;
                memoOEMConvert_ = s->memoOEMConvert_;
                memoScrollBars_ = s->memoScrollBars_;
                memoWantReturns_ = s->memoWantReturns_;
                memoWantTabs_ = s->memoWantTabs_;
                memoWordWrap_ = s->memoWordWrap_;
                pictureAutoSize_ = s->pictureAutoSize_;
                pictureFilter_ = s->pictureFilter_;
                pictureGraphicClass_ = s->pictureGraphicClass_;
                pictureTransparency_ = s->pictureTransparency_;
                showExPopupItems_ = s->showExPopupItems_;
                showPicturePopup_ = s->showPicturePopup_;
                OnAssignPicture = s->OnAssignPicture;
                OnGetGraphicClass = s->OnGetGraphicClass;
            }
        },
        [this] { EndUpdate(); });
}

// Memo and picture open a popup below the cell and get the drop-down arrow; the other kinds,
// bekAuto included, get the ellipsis. The button is set even if the kind stays the same, while
// Changed is called just for a real change.
void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind value)
{
    const bool changed = value != blobEditKind_;
    blobEditKind_ = value;
    if (Buttons()->Count() > 0)
        Buttons()->Items(0)->SetKind(value == bekMemo || value == bekPict ? bkDown : bkEllipsis);
    if (changed)
        Changed();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClass(TGraphicClass value)
{
    if (pictureGraphicClass_ == value)
        return;
    pictureGraphicClass_ = value;
    Changed();
}

void TcxCustomBlobEditProperties::DefineProperties(TFiler* filer)
{
    TcxCustomPopupEditProperties::DefineProperties(filer);
    // The callback puts the class back to none. It is needed because the constructor presets a
    // class, so a missing name alone would leave that default in place.
    DefineGraphicClassNameEmpty(filer, "IsPictureGraphicClassNameEmpty", pictureGraphicClass_,
                                [this] { SetPictureGraphicClass({}); });
}

std::string TcxCustomBlobEditProperties::PictureGraphicClassName() const
{
    return pictureGraphicClass_ ? pictureGraphicClass_.ClassName() : std::string();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const std::string& value)
{
    // An empty name is a request for no class, which is the counterpart of PictureGraphicClassName
    // returning an empty string when there is none.
    if (value.empty()) {
        SetPictureGraphicClass({});
        return;
    }
    // A name that matches no class leaves the current class as it was, instead of clearing it.
    if (TGraphicClass c = GetGraphicClassByName(value))
        SetPictureGraphicClass(c);
}

// Order of registration decides: the class at the front of the registry is taken, and an empty
// registry gives an empty class.
TGraphicClass TcxCustomBlobEditProperties::GetDefaultPictureGraphicClass() const
{
    const auto& classes = GetRegisteredGraphicClasses();
    return classes.empty() ? TGraphicClass() : classes.front();
}

// Turns bekAuto into a definite kind and does nothing once that has happened, so callers may ask
// as often as they like. Without a provider the kind becomes bekBlob. The result replaces bekAuto
// in the properties, so a different provider later on has no effect until the kind is set to
// bekAuto again.
void TcxCustomBlobEditProperties::CorrectBlobEditKind()
{
    if (blobEditKind_ != bekAuto)
        return;
    TcxBlobEditKind kind = bekBlob;
    if (IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider()) {
        // As long as the provider has no data the kind stays bekAuto, and the next caller tries
        // again. Settling on a kind now would fix it before the field's type is known.
        if (!provider->IsDataAvailable())
            return;
        switch (provider->DefaultBlobKind()) {
        case bkGraphic: kind = bekPict; break;
        case bkMemo: kind = bekMemo; break;
        case bkOle: kind = bekOle; break;
        default: kind = bekBlob; break;
        }
    }
    // The setter calls Changed here, since the kind does differ from bekAuto. The lock is held
    // around it because this runs in the middle of computing a cell's text or icon, where the
    // settled kind is no edit of the properties.
    LockUpdate(true);
    SetBlobEditKind(kind);
    LockUpdate(false);
}

// The request for the full text wins over the paint style, but just for a memo whose value is a
// string. Otherwise bpsDefault gives a caption for memo and picture, bpsText gives the first line
// of a memo, and what remains, such as bpsIcon or an OLE object, gives an empty string.
std::string TcxCustomBlobEditProperties::GetBlobText(const Variant& value, bool fullText)
{
    CorrectBlobEditKind();
    const bool memoString = blobEditKind_ == bekMemo && VarIsStr(value);
    if (fullText && memoString)
        return VarToStr(value);
    if (blobPaintStyle_ == bpsDefault) {
        if (blobEditKind_ == bekMemo)
            return cxGetResourceString(value.IsNull() ? &cxSBlobMemoEmpty : &cxSBlobMemo);
        if (blobEditKind_ == bekPict)
            return cxGetResourceString(value.IsNull() ? &cxSBlobPictureEmpty : &cxSBlobPicture);
        return {};
    }
    if (blobPaintStyle_ == bpsText && memoString) {
        // The cut is made in UTF-16, on a copy, and the remainder converted back; the value itself
        // is not touched.
        std::u16string text = Utf8ToUtf16(VarToStr(value));
        ExtractFirstLine(text, 0);
        return Utf16ToUtf8(text);
    }
    return {};
}

// Relies on the order in which BuildBlobImages adds the icons: an even index is the empty sign of
// a kind and the next one is the filled sign. A memo holding "abc" gives 2 + 1 = 3, and a Null
// picture gives 4. A kind still at bekAuto uses the BLOB pair, 0 and 1.
int TcxCustomBlobEditProperties::GetImageIndex(const Variant& value)
{
    CorrectBlobEditKind();
    int index = 0;
    switch (blobEditKind_) {
    case bekMemo: index = 2; break;
    case bekPict: index = 4; break;
    case bekOle: index = 6; break;
    default: index = 0; break;
    }
    return IsEmptyBlob(value) ? index : index + 1;
}

// Ignores the paint style for a string memo and returns its whole text. The other kinds return a
// fixed word, so two different pictures have the same display text.
std::u16string TcxCustomBlobEditProperties::GetDisplayText(const Variant& editValue, bool, bool)
{
    CorrectBlobEditKind();
    if (editValue.IsNull())
        return {};
    switch (blobEditKind_) {
    // A memo value that is not a string does not qualify as full text, and GetBlobText then
    // answers by the paint style.
    case bekMemo: return Utf8ToUtf16(GetBlobText(editValue, true));
    case bekPict: return Utf8ToUtf16(cxGetResourceString(&cxSBlobPicture));
    case bekOle: return u"OLE";
    default: return u"BLOB";
    }
}

// True just for two memo strings shown as text, and the whole strings are compared, not the first
// lines that the cell shows: "a\r\nb" and "a\r\nc" differ. Any other kind or style gives false,
// and so does a kind still at bekAuto, which is not resolved here.
bool TcxCustomBlobEditProperties::CompareDisplayValues(const Variant& v1, const Variant& v2)
{
    return blobPaintStyle_ == bpsText && blobEditKind_ == bekMemo && VarIsStr(v1) && VarIsStr(v2) &&
           VarToStr(v1) == VarToStr(v2);
}

TcxEditSpecialFeatures TcxCustomBlobEditProperties::GetSpecialFeatures() const
{
    // The base class's features are kept and the picture kind adds its own to them.
    TcxEditSpecialFeatures result = TcxCustomPopupEditProperties::GetSpecialFeatures();
    if (blobEditKind_ == bekPict)
        result.Include(esfBlobEditValue);
    return result;
}

// A memo is fed from the field's text, unless the provider says that the field is a BLOB. Without
// a provider a memo counts as text; the other kinds always take the value.
TcxDataEditValueSource TcxCustomBlobEditProperties::GetEditValueSource(bool)
{
    IcxEditDefaultValuesProvider* provider = GetIDefaultValuesProvider();
    return blobEditKind_ == bekMemo && !(provider && provider->IsBlob()) ? evsText : evsValue;
}

TcxCustomEditPopupWindowClass TcxCustomBlobEditProperties::GetPopupWindowClass() const
{
    return TcxCustomEditPopupWindowClass::Of<TcxBlobEditPopupWindow>();
}

TcxCustomEditViewDataClass TcxCustomBlobEditProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxBlobEditViewData>();
}

TcxCustomEditViewInfoClass TcxCustomBlobEditProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxBlobEditViewInfo>();
}

// ---- the cell ---------------------------------------------------------------------------------------

void TcxBlobEditViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, TcxMouseButton button,
                                    TShiftState shift, TcxCustomEditViewInfo* viewInfo, bool isMouseEvent)
{
    // The base class goes first because the icon is centred in the ClientRect it works out.
    TcxCustomDropDownEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(viewInfo);
    if (!vi)
        return;
    TCustomImageList* images = cxBlobEditImages();
    const TRect& c = vi->ClientRect;
    // In a client area of 100 by 20 at the origin, the 18 by 16 icon gets left = 41 and top = 2.
    // In one only 10 wide, left becomes -4: the icon sticks out on both sides, and painting clips
    // it to the client area.
    const int left = c.Left + (c.Width() - images->GetWidth()) / 2, top = c.Top + (c.Height() - images->GetHeight()) / 2;
    vi->IconRect = {left, top, left + images->GetWidth(), top + images->GetHeight()};
    // With an editor behind the view data its value is filled in at once; without one, text and
    // icon have to come from a separate call of EditValueToDrawValue.
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(Edit))
        EditValueToDrawValue(canvas, edit->EditValue(), vi);
}

void TcxBlobEditViewData::EditValueToDrawValue(TcxCanvas*, const Variant& value, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(viewInfo);
    auto* p = dynamic_cast<TcxCustomBlobEditProperties*>(Properties());
    if (!vi || !p)
        return;
    // Both the icon index and the caption depend on the kind, so it has to be settled before
    // either is read.
    p->CorrectBlobEditKind();
    // A cell shows an icon or a text, not both. The icon style clears the text, and the other
    // styles set the index to -1, which InternalPaint takes as the sign to draw text alone.
    if (p->BlobPaintStyle() == bpsIcon) {
        vi->Text.clear();
        vi->ImageIndex = p->GetImageIndex(value);
    } else {
        vi->Text = Utf8ToUtf16(p->GetBlobText(value));
        vi->ImageIndex = -1;
    }
    vi->ResetTextOut();
}

// The display value is not used: the word or text shown cannot tell which icon to draw, so the
// editor's own edit value is read instead. The null canvas does no harm because
// EditValueToDrawValue ignores that argument.
void TcxBlobEditViewData::DisplayValueToDrawValue(const Variant&, TcxCustomEditViewInfo* viewInfo)
{
    if (auto* edit = dynamic_cast<TcxCustomEdit*>(Edit))
        EditValueToDrawValue(nullptr, edit->EditValue(), viewInfo);
}

void TcxBlobEditViewInfo::InternalPaint(TcxCanvas* canvas)
{
    TCustomImageList* images = cxBlobEditImages();
    // An index of -1, or one beyond the list, falls back to plain text painting.
    if (ImageIndex < 0 || ImageIndex >= images->Count()) {
        TcxCustomTextEditViewInfo::InternalPaint(canvas);
        return;
    }
    TRect icon;
    // The clipping area is the icon's part inside the client area, while the icon is still drawn
    // from IconRect's own corner. A cell that is too small thus cuts the icon and does not shift
    // or squeeze it.
    cxRectIntersect(icon, IconRect, ClientRect);
    if (Transparent) {
        // Over what lies behind the editor: the list draws the icon's own pixels only.
        TcxCustomTextEditViewInfo::InternalPaint(canvas);
        canvas->SaveClipRegion();
        canvas->IntersectClipRect(icon);
        canvas->DrawImage(images, IconRect.Left, IconRect.Top, ImageIndex, Enabled);
        canvas->RestoreClipRegion();
        return;
    }
    // A glyph on the background colour, kept out of the frame and background drawn after it.
    canvas->SaveClipRegion();
    // The opposite order to the transparent case: the icon goes first and the base painting is
    // then kept off its area. The pixels there are painted once, which avoids flicker, and without
    // the exclusion below the background would cover the icon.
    canvas->IntersectClipRect(icon);
    DrawGlyph(canvas, images, ImageIndex, IconRect, BackgroundColor, Enabled);
    canvas->RestoreClipRegion();
    canvas->SaveClipRegion();
    canvas->ExcludeClipRect(icon);
    TcxCustomTextEditViewInfo::InternalPaint(canvas);
    canvas->RestoreClipRegion();
}

// IconRect is set by Calculate alone, so a view info that is moved without being recalculated has
// to carry it along, or the icon would stay behind at the old place.
void TcxBlobEditViewInfo::Offset(int dx, int dy)
{
    TcxCustomTextEditViewInfo::Offset(dx, dy);
    IconRect = cxRectOffset(IconRect, dx, dy);
}

void TcxBlobEditPopupWindow::DoPopupControlChars(const std::u16string& chars)
{
    // A character can lead to handlers that free this window. The loop therefore asks before each
    // character whether the window still exists, and reads Edit() again instead of holding on to
    // the pointer.
    const vcl::Alive alive(this);
    for (char16_t c : chars)
        if (auto* blob = alive ? dynamic_cast<TcxCustomBlobEdit*>(Edit()) : nullptr)
            blob->DoPopupControlChar(c);
}

void TcxBlobEditPopupWindow::Dispatch(TMessage& msg)
{
    // QueuePopupText posts this message as a mere signal; the text itself waits in the editor. The
    // message is consumed here and does not reach the base class.
    if (msg.Msg == CM_POPUPCONTROLTEXT) {
        if (auto* blob = dynamic_cast<TcxCustomBlobEdit*>(Edit()))
            blob->DoPopupControlText();
        return;
    }
    TcxPopupEditPopupWindow::Dispatch(msg);
}

const TClassMeta* TcxCustomBlobEditProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxBlobEdit>().Meta();
}

// ---- popup controls ---------------------------------------------------------------------------------

TcxPopupMemo::TcxPopupMemo(TComponent* owner, TcxCustomBlobEdit* blob) : TcxMemo(owner), blob_(blob) {}

void TcxPopupMemo::SpellCheckerSetValue(const Variant& value)
{
    if (blob_)
        blob_->SpellCheckerSetValue(value);
}

void TcxPopupMemo::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    // The character of a closing key (the line break of Ctrl+Enter) is queued before its key-down
    // is handled: it goes with the eaten key instead of reaching the memo as the popup closes.
    TWinControl* field = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
    // BlobPopupKeyResult judges the key without changing anything, so it can be asked ahead of
    // HandleBlobPopupKey. HandleAllocated is tested first because reading Handle on a control
    // without a window would create one.
    if (blob_ && field && field->HandleAllocated() && blob_->BlobPopupKeyResult(key, shift) != mrNone) {
        MSG pending{};
        vcl::PeekMessage(pending, field->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    }
    // The order matters: once the popup has closed, the queued character would no longer be
    // removed in time. A zeroed key tells the caller that it has been used.
    if (blob_ && blob_->HandleBlobPopupKey(key, shift)) {
        key = 0;
        return;
    }
    TcxMemo::DoEditKeyDown(key, shift);
}

TcxPopupImage::TcxPopupImage(TComponent* owner, TcxCustomBlobEdit* blob) : TcxImage(owner), blob_(blob) {}

TGraphicClass TcxPopupImage::GetGraphicClass(bool pastingFromClipboard)
{
    // The editor decides, so that its properties and its OnGetGraphicClass handler also apply to
    // pictures loaded or pasted in the popup.
    return blob_ ? blob_->GetGraphicClass(pastingFromClipboard) : TcxImage::GetGraphicClass(pastingFromClipboard);
}

void TcxPopupImage::KeyDown(std::uint16_t& key, TShiftState shift)
{
    if (blob_ && blob_->HandleBlobPopupKey(key, shift)) {
        key = 0;
        return;
    }
    TcxImage::KeyDown(key, shift);
}

// ---- button placement -------------------------------------------------------------------------------

TcxBlobButtonsLayout cxBlobCalcButtons(const TRect& grip, TcxEditCorner corner, int windowWidth, int buttonWidth,
                                       int buttonHeight, int minSysPanelHeight, bool hasOK)
{
    const int h = buttonHeight;
    const bool gripRight = corner == ecoBottomRight || corner == ecoTopRight;
    const bool gripBottom = corner == ecoBottomRight || corner == ecoBottomLeft;
    // With the grip on the right, Cancel stands h / 6 left of it: h = 24, a button width of 60 and
    // a grip starting at 184 give 184 - 4 - 60 = 120. With the grip on the left at 0, Cancel goes
    // to the right edge instead: in a window 200 wide, 200 - 8 - 60 = 132.
    const int left = gripRight ? grip.Left - h / 6 - buttonWidth
                               : windowWidth - std::max(2 * (h / 6), grip.Left) - buttonWidth;
    const int spare = minSysPanelHeight - h;
    // Centres the buttons in the system panel, shifted by two pixels toward the popup's outer
    // edge. With h = 24 and a panel of 32, spare is 8: a grip ending at 150 gives top = 150 - 24 -
    // 4 + 2 = 124, and a grip at the top starting at 0 gives 0 + 4 - 2 = 2.
    const int top = gripBottom ? grip.Bottom - h - spare / 2 + 2 : grip.Top + spare / 2 - 2;
    TcxBlobButtonsLayout layout;
    layout.Cancel = {left, top, left + buttonWidth, top + h};
    if (hasOK) {
        // OK goes to the left of Cancel with a gap of h / 3. For Cancel at 120, h = 24 and width
        // 60 this is 120 - 8 - 60 = 52.
        const int okLeft = left - h / 3 - buttonWidth;
        layout.OK = {okLeft, top, okLeft + buttonWidth, top + h};
    }
    return layout;
}

// ---- the editor -------------------------------------------------------------------------------------

namespace {
// Both editor classes share the drop-down classes and differ just in the properties class they
// create.
TcxEditClasses BlobEditClasses(bool published)
{
    return TcxCustomDropDownEdit::DropDownClassesWith(
        published ? TcxCustomEditPropertiesClass::Of<TcxBlobEditProperties>()
                  : TcxCustomEditPropertiesClass::Of<TcxCustomBlobEditProperties>());
}
} // namespace

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* owner, bool isInplace)
    : TcxCustomPopupEdit(owner, isInplace, BlobEditClasses(false))
{
    Construct();
}

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomPopupEdit(owner, isInplace, classes)
{
    Construct();
}

// Shared by both constructors. While a base constructor runs, virtual calls resolve to the base's
// versions, so GetViewInfoClass can name the BLOB view info no earlier than here.
void TcxCustomBlobEdit::Construct()
{
    TabStop = true;
    // The base constructors made a text view info; the kind's own (with the icon) replaces it.
    RecreateStylesAndViewInfo();
    // The view info has just been replaced, so the link back to the editor has to be set again on
    // the new one.
    if (auto* vi = EditViewInfo())
        vi->Edit = this;
}

// The cell is drawn by the view info and the text belongs to the popup memo, so the field has
// nothing to show; it remains as the receiver of the keyboard.
void TcxCustomBlobEdit::AdjustInnerEditPosition() { GiveInnerEditNoRoom(this); }

TcxContainerViewInfoClass TcxCustomBlobEdit::GetViewInfoClass() const
{
    return TcxContainerViewInfoClass::Of<TcxBlobEditViewInfo>();
}

TcxBlobEdit::TcxBlobEdit(TComponent* owner, bool isInplace) : TcxCustomBlobEdit(owner, isInplace, BlobEditClasses(true)) {}

TcxCustomBlobEdit::~TcxCustomBlobEdit() { DestroyPopupControls(); }

// Called from BeforeDestruction, from the destructor and by CreatePopupControls when the kind has
// changed, so it has to cope with controls that are already gone.
void TcxCustomBlobEdit::DestroyPopupControls()
{
    // The properties hold a plain reference to the popup control. It is dropped before the control
    // is freed, and just if it is still this editor's own.
    if (Properties() && popupControl_ && Properties()->PopupControl() == popupControl_)
        Properties()->SetPopupControlSilently(nullptr);
    // The popup window frees them as its children when it goes first, a program through their
    // accessors: only those still here are freed.
    okButton_.Free();
    cancelButton_.Free();
    popupControl_.Free();
}

void TcxCustomBlobEdit::BeforeDestruction()
{
    // The popup is closed while its memo or picture and its buttons still exist, since closing
    // goes through code that reads them. The controls follow, and the base class's own clean-up
    // comes last.
    if (HasPopupWindowObject() && DroppedDown())
        CloseUp(crUnknown);
    DestroyPopupControls();
    TcxCustomPopupEdit::BeforeDestruction();
}

TGraphicClass TcxCustomBlobEdit::GetGraphicClass(bool pastingFromClipboard)
{
    // Asked while a picture is loaded or pasted, which goes on with the answer.
    const vcl::QueryScope asking(this);
    TcxCustomBlobEditProperties* p = ActiveProperties();
    // The sources are asked in rising priority: the class in the properties, then TBitmap for a
    // paste when there is none, and last the event, whose handler can replace the result.
    TGraphicClass result = p->PictureGraphicClass();
    if (!result && pastingFromClipboard)
        result = TGraphicClass::Of<TBitmap>();
    // An in-place editor serves many cells and is not known to the program, so the event of the
    // properties is fired; a standalone editor fires its own.
    if (IsInplace())
        (void)vcl::Fire(this, p->OnGetGraphicClass, this, -1, pastingFromClipboard, result);
    else
        (void)vcl::Fire(this, OnGetGraphicClass, this, pastingFromClipboard, result);
    return result;
}

// One condition decides whether the popup gets an OK button, whether SaveStorage may store, and
// whether typed text is accepted for the memo. A change here affects all three.
bool TcxCustomBlobEdit::PopupEditable() { return CanModify() && DataBinding()->GetIsDataAvailable(); }

bool TcxCustomBlobEdit::CanDropDown()
{
    ActiveProperties()->CorrectBlobEditKind();
    // The control exists for memo and picture alone, so the other kinds do not open. It is made in
    // CreatePopupControls, which therefore has to run before this is asked.
    return popupControl_ != nullptr;
}

void TcxCustomBlobEdit::CreatePopupWindow()
{
    TcxCustomPopupEdit::CreatePopupWindow();
    // The popup closes through the editor (buttons, keys), never through a local loop.
    PopupWindow()->ModalMode = false;
}

void TcxCustomBlobEdit::DoInitPopup()
{
    // The controls are made first so that the base class's step already finds the popup control in
    // the properties.
    CreatePopupControls();
    TcxCustomPopupEdit::DoInitPopup();
}

void TcxCustomBlobEdit::PopupControlChanged(TObject*)
{
    // This mark is what SaveStorage later tests: without it, closing with OK stores nothing. OK
    // also becomes the default button no earlier than the first change.
    popupModified_ = true;
    if (okButton_) {
        okButton_->SetEnabled(true);
        okButton_->Default = true;
    }
}

// Runs for each opening. It reuses the control of the previous one if that suits the kind, copies
// the current properties and value into it, and ends with no changes marked.
void TcxCustomBlobEdit::CreatePopupControls()
{
    TcxCustomBlobEditProperties* p = ActiveProperties();
    p->CorrectBlobEditKind();
    const TcxBlobEditKind kind = p->BlobEditKind();
    const bool memo = kind == bekMemo, pict = kind == bekPict;
    const bool fits = (memo && dynamic_cast<TcxPopupMemo*>(popupControl_.Get())) ||
                      (pict && dynamic_cast<TcxPopupImage*>(popupControl_.Get()));
    // After a change of kind, for example from memo to picture, the old control is of the wrong
    // type and must go before a new one is made.
    if (!fits)
        DestroyPopupControls();
    if (!memo && !pict)
        return;
    if (!popupControl_) {
        if (memo)
            popupControl_ = new TcxPopupMemo(this, this);
        else
            popupControl_ = new TcxPopupImage(this, this);
        // Asked at the moment of editing and not fixed at creation, because the control outlives
        // one opening and CanModify may answer differently the next time.
        popupControl_->OnEditing = [this](TObject*, bool& allow) { allow = CanModify(); };
        popupControl_->Style()->SetBorderStyle(cbsNone);
        popupControl_->Properties()->OnChange = [this](TObject* sender) { PopupControlChanged(sender); };
    }
    TWinControl* window = PopupWindow();
    popupControl_->SetParent(window);
    popupControl_->Properties()->SetReadOnly(!CanModify());
    // Set silently because this happens while the popup is opening, where a change notice of the
    // properties would be out of place.
    Properties()->SetPopupControlSilently(popupControl_);
    Properties()->SetPopupSysPanelStyle(true);
    popupModified_ = false;
    if (auto* m = dynamic_cast<TcxPopupMemo*>(popupControl_.Get())) {
        TcxCustomMemoProperties* mp = m->ActiveProperties();
        mp->SetCharCase(p->MemoCharCase());
        mp->SetMaxLength(p->MemoMaxLength());
        mp->SetOEMConvert(p->MemoOEMConvert());
        mp->SetScrollBars(p->MemoScrollBars());
        mp->SetWantReturns(p->MemoWantReturns());
        mp->SetWantTabs(p->MemoWantTabs());
        mp->SetWordWrap(p->MemoWordWrap());
        Properties()->SetPopupAutoSize(false);
        m->SetEditValue(EditValue());
        m->Font()->Assign(GetVisibleFont());
    } else if (auto* img = dynamic_cast<TcxPopupImage*>(popupControl_.Get())) {
        TcxImageProperties* ip = img->Properties();
        ip->SetShowFocusRect(false);
        ip->SetStretch(true);
        ip->SetCustomFilter(p->PictureFilter());
        ip->SetGraphicTransparency(p->PictureTransparency());
        TcxPopupMenuItems items = ip->PopupMenuLayout()->MenuItems();
        if (!p->ShowPicturePopup())
            items = {};
        else if (!p->ShowExPopupItems())
            items = items - TcxPopupMenuItems{pmiLoad, pmiSave};
        ip->PopupMenuLayout()->SetMenuItems(items);
        ip->SetGraphicClass(p->PictureGraphicClass());
        LoadPicture(img->Picture(), GetGraphicClass(false), EditValue());
        img->SetModified(false);
        Properties()->SetPopupAutoSize(p->PictureAutoSize());
    }
    popupControl_->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    // Loading the value can fire OnChange, which marks the popup as modified. The mark is cleared
    // again after loading, so that just the user's own changes count.
    popupModified_ = false;
    CreateButtons();
}

void TcxCustomBlobEdit::CreateButtons()
{
    const bool editable = PopupEditable();
    TWinControl* window = PopupWindow();
    const std::string cancelCaption =
        cxGetResourceString(editable ? &cxSBlobButtonCancel : &cxSBlobButtonClose);
    const std::string okCaption = cxGetResourceString(&cxSBlobButtonOK);
    TFont* font = GetVisibleFont();
    // Both buttons get the same width, that of the wider caption plus the width of two zeros as a
    // margin.
    buttonWidth_ = std::max(cxTextWidth(font, cancelCaption + "00"), cxTextWidth(font, okCaption + "00"));
    // Scales the height with the font: a text height of 13 gives 20, and 16 gives 25, since MulDiv
    // rounds 24.6 to the nearest whole number.
    buttonHeight_ = MulDiv(cxTextHeight(font, "Wg"), 20, 13);
    if (!cancelButton_) {
        cancelButton_ = new TcxButton(this);
        cancelButton_->Cancel = true;
        cancelButton_->ModalResult = mrCancel;
        // Closing goes through the editor and not through ModalResult alone, because no modal loop
        // is running that would react to it.
        cancelButton_->OnClick = [this](TObject*) { ClosePopupWith(mrCancel); };
    }
    cancelButton_->SetParent(window);
    cancelButton_->SetCaption(cancelCaption);
    cancelButton_->Font()->Assign(font);
    cancelButton_->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
    if (editable && !okButton_) {
        okButton_ = new TcxButton(this);
        okButton_->ModalResult = mrOk;
        okButton_->OnClick = [this](TObject*) { ClosePopupWith(mrOk); };
    } else if (!editable && okButton_) {
        // The editor was editable at the last opening and no longer is. The code below relies on
        // Free leaving okButton_ empty.
        okButton_.Free();
    }
    if (okButton_) {
        okButton_->SetParent(window);
        okButton_->SetCaption(okCaption);
        okButton_->Font()->Assign(font);
        okButton_->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
        // There is nothing to store yet; PopupControlChanged enables the button with the first
        // change.
        okButton_->SetEnabled(false);
        okButton_->Default = false;
    }
    const int h = buttonHeight_;
    // Leaves h / 3 of free height around the buttons, which cxBlobCalcButtons splits above and
    // below them: 24 gives a panel of 32.
    PopupWindow()->SetMinSysPanelHeight(h + h / 3);
    const int perButton = h / 3 + buttonWidth_;
    // The popup must not become narrower than its buttons. With a scroll bar of 17, h = 24 and a
    // button width of 60, OK and Cancel need 17 + 68 * 2 + 12 = 165, and Cancel alone needs 97.
    Properties()->SetPopupMinWidth(vcl::System().GetSystemMetrics(SM_CXVSCROLL) + perButton * (okButton_ ? 2 : 1) +
                                   h / 2);
}

void TcxCustomBlobEdit::SetupPopupWindow()
{
    // The popup has its own Cancel or Close button, so the window's close button is switched off
    // before the base class sets the window up by this style.
    EditStyle()->SetPopupCloseButton(false);
    TcxCustomPopupEdit::SetupPopupWindow();
}

void TcxCustomBlobEdit::PlaceButtons()
{
    if (!cancelButton_ || !HasPopupWindowObject())
        return;
    TcxCustomEditPopupWindow* w = PopupWindow();
    // The buttons are placed relative to the size grip, whose rectangle and corner depend on the
    // window's current size and position, so they are computed afresh before being read.
    w->CalculateViewInfo();
    TcxCustomEditPopupWindowViewInfo* vi = w->EditViewInfo();
    const TcxBlobButtonsLayout layout = cxBlobCalcButtons(vi->SizeGripRect, vi->SizeGripCorner, w->Width(),
                                                          buttonWidth_, buttonHeight_, w->MinSysPanelHeight(),
                                                          okButton_ != nullptr);
    cancelButton_->SetBounds(layout.Cancel.Left, layout.Cancel.Top, layout.Cancel.Width(), layout.Cancel.Height());
    if (okButton_)
        okButton_->SetBounds(layout.OK.Left, layout.OK.Top, layout.OK.Width(), layout.OK.Height());
}

void TcxCustomBlobEdit::PositionPopupWindowChilds(const TRect& clientRect)
{
    TcxCustomPopupEdit::PositionPopupWindowChilds(clientRect);
    // The buttons follow the grip whenever the window is laid out again, for instance while the
    // user resizes it.
    PlaceButtons();
}

TSize TcxCustomBlobEdit::GetPopupWindowClientPreferredSize()
{
    auto* img = dynamic_cast<TcxPopupImage*>(popupControl_.Get());
    // A loaded picture asks for its own size plus 4 in each direction: 100 by 80 gives 104 by 84.
    // With no picture loaded there is no size to follow, and the base class decides.
    if (img && ActiveProperties()->PictureAutoSize() && img->Picture()->GetGraphic())
        return {img->Picture()->GetWidth() + 4, img->Picture()->GetHeight() + 4};
    return TcxCustomPopupEdit::GetPopupWindowClientPreferredSize();
}

void TcxCustomBlobEdit::PopupWindowShowed(TObject* sender)
{
    TcxCustomPopupEdit::PopupWindowShowed(sender);   // OnPopup may free the editor
    PlaceButtons();
}

bool TcxCustomBlobEdit::PopupControlClosesOnKey(std::uint16_t key, TShiftState)
{
    // The memo and the picture decide on their closing keys themselves (Enter may be a new line).
    return popupControl_ && (key == VK_RETURN || key == VK_ESCAPE || key == VK_F4 || key == VK_UP || key == VK_DOWN);
}

// Judges a key and changes nothing; mrNone means that the key does not close the popup. F4 and Alt
// with an arrow key close it without a clear decision, so AlwaysSaveData decides whether they
// store. Alt+F4 is left alone, as it closes the window in Windows.
TModalResult TcxCustomBlobEdit::BlobPopupKeyResult(std::uint16_t key, TShiftState shift)
{
    const bool alt = shift.Contains(ssAlt);
    if ((key == VK_F4 && !alt) || ((key == VK_UP || key == VK_DOWN) && alt))
        return ActiveProperties()->AlwaysSaveData() ? mrOk : mrCancel;
    if (key == VK_ESCAPE)
        return mrCancel;
    // Enter alone stores in a picture, and in a memo that does not want returns. In a memo that
    // does, Enter is a new line and Ctrl+Enter stores.
    if (key == VK_RETURN && (shift.Contains(ssCtrl) || !dynamic_cast<TcxPopupMemo*>(popupControl_.Get()) ||
                             !ActiveProperties()->MemoWantReturns()))
        return mrOk;
    return mrNone;
}

bool TcxCustomBlobEdit::HandleBlobPopupKey(std::uint16_t key, TShiftState shift)
{
    const TModalResult result = BlobPopupKeyResult(key, shift);
    // Set even for mrNone, so that a result left from an earlier key cannot decide how the popup
    // is treated when it closes later.
    if (HasPopupWindowObject())
        PopupWindow()->SetModalResult(result);
    if (result == mrNone)
        return false;
    ClosePopupWith(result);
    // No member is read after the closing, because handlers called on the way may have freed the
    // editor.
    return true;
}

void TcxCustomBlobEdit::ClosePopupWith(TModalResult result)
{
    if (!HasPopupWindowObject() || !DroppedDown())
        return;
    // The result has to be in place before CloseUp, because SaveStorage reads it from the window
    // during the closing.
    PopupWindow()->SetModalResult(result);
    CloseUp(result == mrOk ? crEnter : result == mrCancel ? crCancel : crClose);
}

void TcxCustomBlobEdit::SaveStorage()
{
    TcxCustomBlobEditProperties* p = ActiveProperties();
    const TModalResult result = HasPopupWindowObject() ? PopupWindow()->ModalResult() : mrNone;
    if (!popupControl_ || !popupModified_)
        return;
    // OK stores. With AlwaysSaveData a close that carries no result, such as mrNone, stores too,
    // but an explicit cancel does not.
    if (!(result == mrOk || (p->AlwaysSaveData() && result != mrCancel)))
        return;
    // DoEditing comes last because it starts the editing and may be refused; it is not asked when
    // there is nothing to store.
    if (!PopupEditable() || !DoEditing())
        return;
    LockChangeEvents(true);
    // The unlocking is tied to the scope, so it also happens if one of the steps below throws.
    const vcl::UndoScope unlock(this, [this] { LockChangeEvents(false); });
    if (auto* m = dynamic_cast<TcxPopupMemo*>(popupControl_.Get())) {
        std::string text;
        const std::vector<std::string> lines = m->Lines();
        // The break goes between lines and not after the last one: "a" and "b" give "a\r\nb", and
        // no lines give an empty string.
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i ? "\r\n" : "") + lines[i];
        InternalSetEditValue(Variant(text), false);
    } else if (auto* img = dynamic_cast<TcxPopupImage*>(popupControl_.Get())) {
        TGraphic* g = img->Picture()->GetGraphic();
        // Taken from the graphic itself, because the user may have loaded one of another class
        // than the properties name; an emptied picture leaves no class.
        storedGraphicClass_ = g ? TGraphicClass::FromMeta(&g->ClassType()) : TGraphicClass();
        InternalSetEditValue(img->EditValue(), false);
    }
    SetModifiedAfterEnter(true);
    if (auto* img = dynamic_cast<TcxPopupImage*>(popupControl_.Get()))
        (void)vcl::Fire(this, p->OnAssignPicture, this, img->Picture());
    // The value is posted at once just if posting is possible and validation accepts it; otherwise
    // it stays in the editor as modified.
    if (p->ImmediatePost() && CanPostEditValue() && ValidateEdit(true))
        InternalPostEditValue();
}

void TcxCustomBlobEdit::PopupWindowClosed(TObject* sender)
{
    const vcl::Alive alive(this);
    SaveStorage();   // its handlers may free the editor
    // A text the user abandoned (Esc, or a close that does not save) is no text of the editor's:
    // what the memo holds, and so what the editor's validation reads as it is left, is the stored
    // value again.
    if (auto* m = dynamic_cast<TcxPopupMemo*>(popupControl_.Get()); alive && m && popupModified_)
        m->SetEditValue(EditValue());
    popupModified_ = false;
    TcxCustomPopupEdit::PopupWindowClosed(sender);
}

void TcxCustomBlobEdit::DoPopupControlChar(char16_t key)
{
    auto* m = dynamic_cast<TcxPopupMemo*>(popupControl_.Get());
    if (!m || !PopupEditable() || m->ActiveProperties()->GetReadOnly())
        return;   // a read-only memo and the picture drop it
    // The character takes the place of the whole text. As the text is set by code, the caret is
    // put behind the character and the modified mark is set here by hand.
    if (ActiveProperties()->MemoAutoReplace()) {
        m->SetEditValue(Variant(Utf16ToUtf8(std::u16string(1, key))));
        m->SetSelStart(1);
        m->SetModifiedAfterEnter(true);
        PopupControlChanged(m);
    } else {
        // Posted to the memo's field as if typed there, so it lands at the caret and passes
        // through the memo's normal key handling.
        vcl::PostMessage(m->InnerEdit()->GetControl()->Handle(), WM_CHAR, key);
    }
}

// The field of a BLOB editor of memo kind holds no text: whatever reaches it before the popup memo
// has the focus (a typed key that opens the popup and the keys typed after it, an input method's
// word, which comes as its characters, a paste, a drop) is the memo's, and is queued in the order it
// came until the popup stands, then handed to the memo whole. One queue for every road, so nothing
// is lost to the field and nothing overtakes what came before it.
bool TcxCustomBlobEdit::TakesTextForMemo()
{
    // The kind is resolved first, as a key can arrive before the cell has been painted or
    // measured.
    TcxCustomBlobEditProperties* p = ActiveProperties();
    p->CorrectBlobEditKind();
    return p->BlobEditKind() == bekMemo && PopupEditable();
}

void TcxCustomBlobEdit::ActivateByKey(char16_t key, TcxCustomEditData*& editData)
{
    // The key that opens the editor in place goes by the same queue as the keys that follow it.
    if (!IsTextChar(key) || !ActiveProperties()->ImmediateDropDown() || !TakesTextForMemo()) {
        TcxCustomPopupEdit::ActivateByKey(key, editData);
        return;
    }
    const vcl::Alive alive(this);
    // Calls the mask editor's version and passes over the popup editor's, which would deal with
    // the key by its own road. The key is queued just when the editor still exists and
    // SendActivationKey has not taken it.
    TcxCustomMaskEdit::ActivateByKey(key, editData);
    if (alive && !SendActivationKey(key))
        QueuePopupText(std::u16string(1, key));
}

void TcxCustomBlobEdit::DoEditKeyPress(char16_t& key)
{
    if (IsTextChar(key) && (ActiveProperties()->ImmediateDropDown() || DroppedDown() || IsShowPopupQueued()) &&
        TakesTextForMemo()) {
        const std::u16string text(1, key);
        // The character is copied and the key cleared before the queue is used: opening the popup
        // may free the editor, and the field must not get the character as well.
        key = 0;
        QueuePopupText(text);
        return;
    }
    TcxCustomPopupEdit::DoEditKeyPress(key);
}

void TcxCustomBlobEdit::EnterText(const std::u16string& text)
{
    // A text given at once is the memo's by the road of typed characters, whatever brought it:
    // Ctrl+V, Shift+Insert, the field's menu, an input method's word, a drop. A kind that holds no
    // text (a picture, an object) refuses it, its value untouched, as it refuses typed keys; so
    // does a memo that cannot be edited, and one without the focus and no popup opening (the
    // program's text): nothing opens the memo there, and the field's text is no value's (judging
    // it as the editor is left would store the memo's text, which is not the value's, emptying it).
    if (!TakesTextForMemo() || !(IsEditFocused() || DroppedDown() || IsShowPopupQueued())) {
        TextForActivationGiven();
        return;
    }
    QueuePopupText(text);
}

void TcxCustomBlobEdit::SetSelText(const std::string& value)
{
    // Not into the field as the text family's kinds without the focus take it: the field's text is
    // no value's here, and judging it would empty the value.
    EnterText(Utf8ToUtf16(value));
}

TCustomEdit* TcxCustomBlobEdit::FieldOfADropOnTheEditor()
{
    // Without the focus nothing opens the memo: the text would go into the field, whose text is no
    // value's (the value is the memo's), and judging the editor as it is left would store the
    // memo's text that was never shown, emptying the value. So only the focused memo takes it.
    if (!IsEditFocused() || !TakesTextForMemo() || !InnerEdit())
        return nullptr;
    // The field is merely the entry point for the drop; a null result refuses it.
    return dynamic_cast<TCustomEdit*>(InnerEdit()->GetControl());
}

void TcxCustomBlobEdit::QueuePopupText(const std::u16string& text)
{
    if (text.empty())
        return;
    // With no popup open or on its way, this text begins a new opening. It alone may replace the
    // memo's text; what is added while the popup is opening joins the same batch.
    if (!DroppedDown() && !IsShowPopupQueued()) {
        popupText_.clear();   // nothing is left of an earlier opening that never stood
        popupTextReplaces_ = true;
    }
    popupText_ += text;
    if (DroppedDown()) {
        DoPopupControlText();
        return;
    }
    const vcl::Alive alive(this);
    // DropDown is called for the first text of an opening only. If "a" opens the popup and "b"
    // comes while the showing is still queued, "b" is appended and one more message is posted; the
    // first message hands over "ab", and the second finds the queue empty.
    if (!IsShowPopupQueued())
        DropDown();   // OnInitPopup may free the editor
    if (!alive)
        return;
    // Posted and not called directly, so that the text is handed over after the popup has been
    // shown; DoPopupControlText drops it if the popup is not open by then.
    if (HasPopupWindowObject() && PopupWindow()->HandleAllocated() && (IsShowPopupQueued() || DroppedDown()))
        vcl::PostMessage(PopupWindow()->Handle(), CM_POPUPCONTROLTEXT);
    else
        popupText_.clear();   // no popup to take it
}

void TcxCustomBlobEdit::DoPopupControlText()
{
    std::u16string text;
    // The queue is emptied before the memo is touched, so a message that arrives later, or during
    // the hand-over, cannot deliver the same text twice.
    text.swap(popupText_);
    // Used up by the first hand-over: with MemoAutoReplace the opening text replaces the memo's
    // content, and text that follows goes to the caret.
    const bool replaces = std::exchange(popupTextReplaces_, false);
    auto* m = dynamic_cast<TcxPopupMemo*>(popupControl_.Get());
    if (text.empty() || !m || !DroppedDown() || !PopupEditable() || m->ActiveProperties()->GetReadOnly())
        return;   // a read-only memo drops it, as it drops a typed character
    // As a typed character does: in place of the memo's text with MemoAutoReplace (the text that
    // opened the popup), else at its caret.
    if (replaces && ActiveProperties()->MemoAutoReplace())
        m->SelectAll();
    m->EnterText(text);
}

// ---- text access ------------------------------------------------------------------------------------

std::string TcxCustomBlobEdit::Text()
{
    // The memo is the sole holder of the text and does not exist before the first opening, so
    // until then the result is empty even if the value is not.
    if (ActiveProperties()->BlobEditKind() == bekMemo && popupControl_)
        return static_cast<TcxPopupMemo*>(popupControl_.Get())->Text();
    return {};
}

bool TcxCustomBlobEdit::SetDisplayText(const std::string& value)
{
    if (ActiveProperties()->BlobEditKind() == bekMemo && popupControl_)
        return static_cast<TcxPopupMemo*>(popupControl_.Get())->SetDisplayText(value);
    return false;
}

Variant TcxCustomBlobEdit::GetDisplayValue()
{
    if (ActiveProperties()->BlobEditKind() == bekMemo && popupControl_)
        return static_cast<TcxPopupMemo*>(popupControl_.Get())->GetDisplayValue();
    return Variant(std::string());
}

// An open picture answers with what the popup shows now, a memo with its editing value whether
// open or not, and in the remaining cases the stored value is returned.
Variant TcxCustomBlobEdit::InternalGetEditingValue()
{
    if (DroppedDown() && dynamic_cast<TcxPopupImage*>(popupControl_.Get()))
        return popupControl_->EditValue();
    if (ActiveProperties()->BlobEditKind() == bekMemo && popupControl_)
        return popupControl_->GetEditingValue();
    return EditValue();
}

// ---- filter helper and start-up -----------------------------------------------------------------------

TcxFilterControlOperators TcxFilterBlobEditHelper::GetSupportedFilterOperators(TcxCustomEditProperties* properties,
                                                                               TcxValueTypeClass, bool) const
{
    // Blank or not can be asked of any kind, but a pattern needs text, so Like and Not Like are
    // added for memo alone. The kind is not resolved here: bekAuto gets the two basic operators.
    TcxFilterControlOperators result{fcoBlanks, fcoNonBlanks};
    auto* p = dynamic_cast<TcxBlobEditProperties*>(properties);
    if (p && p->BlobEditKind() == bekMemo)
        result = result + TcxFilterControlOperators{fcoLike, fcoNotLike};
    return result;
}

namespace cxBlobEditUnit {
namespace {
// Pairs the calls of Initialize and Finalize: the first Initialize sets up and the Finalize that
// matches it last cleans up.
int counter = 0;
} // namespace

void Initialize()
{
    if (counter++ > 0)
        return;
    cxBlobEditImages();
    GetRegisteredEditProperties()->Register(TcxCustomEditPropertiesClass::Of<TcxBlobEditProperties>().Meta(),
                                            cxGetResourceString(&scxSEditRepositoryBlobItem));
    TcxCustomEditClass::Of<TcxBlobEdit>();
}

void Finalize()
{
    // A call without a matching Initialize is ignored and the counter cannot go below 0. After two
    // calls of Initialize, the first Finalize leaves 1 and returns, and the second reaches 0 and
    // goes on.
    if (counter == 0 || --counter > 0)
        return;
    if (TcxRegisteredClasses* r = GetRegisteredEditProperties())
        r->Unregister(&TcxBlobEditProperties::StaticClass());
    // Pointers from cxBlobEditImages are invalid from here on; a later call of it would draw a new
    // list.
    blobImages.reset();
}
} // namespace cxBlobEditUnit

} // namespace cx
