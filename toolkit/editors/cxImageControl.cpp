// The image editor: its properties, the view data and view info that lay out and paint a picture
// (own size, stretched, proportional, centred or scrolled; the caption while empty), and the
// control with its picture, keys, clipboard, files and scroll bars.
#include "toolkit/editors/cxImage.h"

#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/BitmapStreams.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/QueryScope.h"
#include "platform/vcl/PictureDialogs.h"
#include "platform/vcl/Forms.h"
#include "toolkit/core/cxGeometry.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"

#include <algorithm>
#include <memory>

namespace cx {

namespace {

// A string or an array counts as picture bytes. Null, numbers and the like are no picture, and the
// callers then show or store an empty one instead of trying to load.
bool IsPictureValue(const Variant& value) { return rtl::VarIsStr(value) || value.IsArray(); }

// The transparency rule: a set transparency reaches the graphic, the default leaves it alone.
void ApplyTransparency(TPicture* picture, TcxImageTransparency transparency)
{
    // A null or empty picture is accepted and left as it is, so callers need no test of their own.
    if (transparency == gtDefault || !picture || picture->IsEmpty())
        return;
    // The flag is set on a bitmap alone; a graphic of another class passes through unchanged,
    // whatever transparency was asked for.
    if (auto* bitmap = dynamic_cast<TBitmap*>(picture->GetGraphic()))
        bitmap->Transparent = transparency == gtTransparent;
}

// A null picture measures 0 by 0, the same as having nothing to lay out.
TSize PictureSize(TPicture* picture)
{
    return picture ? TSize{picture->GetWidth(), picture->GetHeight()} : TSize{0, 0};
}

} // namespace

// ---- properties -------------------------------------------------------------------------------

TcxCustomImageProperties::TcxCustomImageProperties(TPersistent* owner)
    : TcxCustomEditProperties(owner), popupMenuLayout_(new TcxPopupMenuLayout(this))
{
    // Starts with the first registered graphic class, or with none when nothing is registered. A
    // null class is a valid state: GetGraphicClass then settles on one when it is asked.
    graphicClass_ = GetDefaultGraphicClass();
}

TcxCustomImageProperties::~TcxCustomImageProperties() { delete popupMenuLayout_; }

// A source of another kind is handed to the base alone; the image fields are copied when the cast
// succeeds. The last lambda ends the update whose body is the copying, so the copied settings are
// announced together by Changed.
void TcxCustomImageProperties::Assign(TPersistent* source)
{
    auto* p = dynamic_cast<TcxCustomImageProperties*>(source);
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomEditProperties::Assign(source);
            if (p) {
                caption_ = p->caption_;
                center_ = p->center_;
                customFilter_ = p->customFilter_;
                graphicClass_ = p->graphicClass_;
                transparency_ = p->transparency_;
                // The layout's content is copied, not its pointer: each properties object deletes
                // its own layout in the destructor, and a shared one would be deleted twice.
                popupMenuLayout_->Assign(p->popupMenuLayout_);
                proportional_ = p->proportional_;
                showFocusRect_ = p->showFocusRect_;
                stretch_ = p->stretch_;
                OnAssignPicture = p->OnAssignPicture;
                OnCustomClick = p->OnCustomClick;
                OnGetGraphicClass = p->OnGetGraphicClass;
                Changed();
            }
        },
        [this] { EndUpdate(); });
}

namespace {
template <class T>
void SetAndNotify(TcxCustomEditProperties* p, T& field, const T& value)
{
    // Setting a value that is already there does nothing, so repeating an assignment costs the
    // editors no new layout or repaint.
    if (field != value) {
        field = value;
        p->Changed();
    }
}
} // namespace

void TcxCustomImageProperties::SetCaption(const std::string& value) { SetAndNotify(this, caption_, value); }
void TcxCustomImageProperties::SetCenter(bool value) { SetAndNotify(this, center_, value); }
void TcxCustomImageProperties::SetGraphicClass(TGraphicClass value) { SetAndNotify(this, graphicClass_, value); }
void TcxCustomImageProperties::SetGraphicTransparency(TcxImageTransparency value)
{
    SetAndNotify(this, transparency_, value);
}
void TcxCustomImageProperties::SetProportional(bool value) { SetAndNotify(this, proportional_, value); }
void TcxCustomImageProperties::SetShowFocusRect(bool value) { SetAndNotify(this, showFocusRect_, value); }
void TcxCustomImageProperties::SetStretch(bool value) { SetAndNotify(this, stretch_, value); }

void TcxCustomImageProperties::SetGraphicClassName(const std::string& value)
{
    // An empty name clears the class. A name that finds no class keeps the current one, so an
    // unknown name does not lose the setting.
    if (value.empty()) {
        SetGraphicClass({});
        return;
    }
    if (TGraphicClass c = GetGraphicClassByName(value))
        SetGraphicClass(c);
}

TGraphicClass TcxCustomImageProperties::GetDefaultGraphicClass() const
{
    const auto& classes = GetRegisteredGraphicClasses();
    return classes.empty() ? TGraphicClass{} : classes.front();
}

TGraphicClass TcxCustomImageProperties::GetGraphicClass(TObject* item, int recordIndex, bool pastingFromClipboard)
{
    // The class is settled in three steps: the configured one, then a bitmap if none is set and
    // the picture comes from the clipboard, then the handler, which runs last and so starts from
    // that fallback. The result may still be null.
    TGraphicClass result = graphicClass_;
    if (!result && pastingFromClipboard)
        result = TGraphicClass::Of<TBitmap>();
    (void)vcl::Fire(this, OnGetGraphicClass, item, recordIndex, pastingFromClipboard, result);
    return result;
}

void TcxCustomImageProperties::DefineProperties(TFiler* filer)
{
    TcxCustomEditProperties::DefineProperties(filer);
    // The constructor presets a class, so a deliberately empty one has to be stored as a mark of
    // its own. Reading the mark back clears the preset through SetGraphicClass.
    DefineGraphicClassNameEmpty(filer, "IsGraphicClassNameEmpty", graphicClass_, [this] { SetGraphicClass({}); });
}

std::u16string TcxCustomImageProperties::GetDisplayText(const Variant& editValue, bool, bool)
{
    // A picture has no text of its own: any value but null is shown as the caption, and null as an
    // empty string.
    return editValue.IsNull() ? std::u16string() : Utf8ToUtf16(caption_);
}

TcxEditSpecialFeatures TcxCustomImageProperties::GetSpecialFeatures() const
{
    TcxEditSpecialFeatures f = TcxCustomEditProperties::GetSpecialFeatures();
    f.Include(esfBlobEditValue);
    return f;
}

TcxEditSupportedOperations TcxCustomImageProperties::GetSupportedOperations()
{
    TcxEditSupportedOperations ops = TcxCustomEditProperties::GetSupportedOperations();
    ops.Include(esoAutoHeight);
    ops.Include(esoEditing);
    return ops;
}

void TcxCustomImageProperties::ValidateDisplayValue(Variant& displayValue, std::string& errorText, bool& error,
                                                    IcxEditValidationTarget* edit)
{
    if (auto* image = dynamic_cast<TcxCustomImage*>(edit)) {
        // The picture's handlers may free the image, and these properties with it.
        const vcl::Alive alive(image);
        {
            image->LockEditValueChanging(true);
            const vcl::UndoScope unlock(alive, [image] { image->LockEditValueChanging(false); });
            // The image's own properties are asked first. The active ones follow if they are a
            // different object; without that comparison one handler would run twice for the same
            // picture.
            if (vcl::Fire(image, image->Properties()->OnAssignPicture, image, image->Picture()) &&
                image->ActiveProperties() != image->Properties())
                (void)vcl::Fire(image, image->ActiveProperties()->OnAssignPicture, image, image->Picture());
        }
        // Asking the host for editing must not turn the picture into an unmodified one.
        image->SaveModified();
        image->SetModified(false);
        image->DoEditing();
        image->RestoreModified();
    }
    TcxCustomEditProperties::ValidateDisplayValue(displayValue, errorText, error, edit);
}

TcxCustomEditViewDataClass TcxCustomImageProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxImageViewData>();
}

TcxCustomEditViewInfoClass TcxCustomImageProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxImageViewInfo>();
}

const TClassMeta* TcxCustomImageProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxImage>().Meta();
}

// ---- view info --------------------------------------------------------------------------------

TcxImageViewInfo::~TcxImageViewInfo()
{
    // A picture is deleted here only if this view info owns it. The one lent by a control through
    // SetEditorPicture belongs to the control.
    if (ownPicture_)
        delete picture_;
}

void TcxImageViewInfo::SetOwnPicture(TPicture* picture)
{
    // Passing the picture already held must not delete it, hence the comparison. Null drops an
    // owned picture and clears the ownership mark.
    if (ownPicture_ && picture_ != picture)
        delete picture_;
    picture_ = picture;
    ownPicture_ = picture != nullptr;
}

void TcxImageViewInfo::SetEditorPicture(TPicture* picture)
{
    // Dropping the owned picture first also resets ownPicture_. Storing the pointer alone could
    // leave the mark set, and the control's picture would later be deleted here and again by the
    // control.
    SetOwnPicture(nullptr);
    picture_ = picture;
}

bool TcxImageViewInfo::IsRepaintOnStateChangingNeeded() const
{
    // The caption is drawn in TextColor, which can differ between states; a painted picture does
    // not depend on it, so it asks for no repaint.
    return (!picture_ || picture_->IsEmpty()) && !Caption.empty();
}

void TcxImageViewInfo::InternalPaint(TcxCanvas* canvas)
{
    const TRect r = ClientRect;
    // A transparent standalone editor first gets what lies behind it painted in. An in-place one
    // skips this, as does one with no Edit to ask for its container.
    if (Transparent && !IsInplace && Edit)
        cxDrawTransparentControlBackground(Edit->GetEditContainer(), canvas, r);
    if (!picture_ || picture_->IsEmpty()) {
        // No picture is drawn on this road, so the rectangle of an earlier one must not stay
        // behind in drawRect_.
        drawRect_ = cxNullRect;
        TcxCustomEditViewInfo::InternalPaint(canvas);
        // With a clear brush the text does not fill a box behind itself over the background just
        // painted. The solid style is put back below for whatever is drawn next on this canvas.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->SetFont(Font);
        canvas->GetFont()->SetColor(TextColor);
        canvas->DrawTexT(Caption, r, cxtfHCenter | cxtfVCenter | cxtfSingleLine);
        canvas->GetBrush()->SetStyle(bsSolid);
        if (ShowFocusRect)
            canvas->FrameRect(r, canvas->GetPen()->GetColor());
        return;
    }
    canvas->SaveClipRegion();
    // The frame and background are painted with the client area cut out, because PaintPicture
    // fills that area itself. Painting it twice would flicker. The saved region is restored first,
    // or the picture would be clipped away.
    canvas->ExcludeClipRect(r);
    DrawCustomEdit(canvas, false, bpsSolid);
    canvas->RestoreClipRegion();
    PaintPicture(canvas, r);
}

void TcxImageViewInfo::PaintPicture(TcxCanvas* canvas, const TRect& r)
{
    TRect clip = r;
    if (ShowFocusRect) {
        canvas->FrameRect(r, canvas->GetPen()->GetColor());
        // The focus frame takes one pixel on each side, so a client area of 100 by 50 leaves 98 by
        // 48 for the picture. Layout and clipping both use this smaller rectangle, which keeps the
        // picture off the frame.
        clip = cxRectInflate(r, -1, -1);
    }
    drawRect_ = cxImageDrawRect(PictureSize(picture_), clip, Stretch, Proportional, Center, TopLeft);
    canvas->SaveClipRegion();
    // A scrolled picture, or one larger than the editor, has a draw rectangle reaching beyond the
    // visible area; the clip stops it from painting over the border.
    canvas->IntersectClipRect(clip);
    // An opaque editor shows its background around the picture and through a transparent one.
    if (!IsTransparent())
        canvas->FillRect(clip, BackgroundColor);
    canvas->WrappedCanvas()->StretchDraw(drawRect_, picture_->GetGraphic());
    canvas->RestoreClipRegion();
}

// ---- view data --------------------------------------------------------------------------------

void TcxImageViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p, TcxMouseButton button,
                                 TShiftState shift, TcxCustomEditViewInfo* viewInfo, bool isMouseEvent)
{
    // The base fills the common part first. With empty bounds the image part is skipped, and the
    // view info keeps its former settings.
    TcxCustomEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    if (cxRectIsEmpty(bounds))
        return;
    auto* vi = dynamic_cast<TcxImageViewInfo*>(viewInfo);
    auto* props = dynamic_cast<TcxCustomImageProperties*>(Properties());
    if (!vi || !props)
        return;
    vi->Caption = props->Caption();
    vi->Center = props->Center();
    vi->Stretch = props->Stretch();
    vi->Proportional = props->Proportional();
    // A standalone editor draws the focus rectangle itself, and only while focused; an in-place
    // one never gets it from here.
    vi->ShowFocusRect = props->ShowFocusRect() && Focused && !IsInplace();
    if (Edit)
        if (auto* image = dynamic_cast<TcxCustomImage*>(Edit->GetEditContainer())) {
            // The picture is borrowed afresh at each calculation. Without an Edit this step is
            // skipped, and the picture loaded by EditValueToDrawValue stays in use.
            vi->SetEditorPicture(image->Picture());
            vi->TopLeft = image->ScrollOffset();
        }
    // This comes after the control's offset was copied and overrides it: a centred or stretched
    // picture is placed by its rectangle, and a leftover scroll offset would shift it.
    if (vi->Center || vi->Stretch)
        vi->TopLeft = {0, 0};
}

void TcxImageViewData::EditValueToDrawValue(TcxCanvas*, const Variant& value, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxImageViewInfo*>(viewInfo);
    if (!vi)
        return;
    // A value that is no picture must drop the one held, or a view info used for several values
    // would go on showing the previous picture.
    if (!IsPictureValue(value)) {
        vi->SetOwnPicture(nullptr);
        return;
    }
    auto* props = static_cast<TcxCustomImageProperties*>(Properties());
    // The picture is held by the smart pointer until it is complete, so an exception while loading
    // frees it and the view info keeps what it had. The release at the end hands ownership over.
    auto picture = std::make_unique<TPicture>();
    LoadPicture(picture.get(), props->GetGraphicClass(Data, -1, false), value);
    ApplyTransparency(picture.get(), props->GraphicTransparency());
    vi->SetOwnPicture(picture.release());
}

TSize TcxImageViewData::GetEditContentSize(TcxCanvas* canvas, const Variant& value,
                                          const TcxEditSizeProperties& sizeProperties)
{
    // A standalone editor asks for the picture's own size, ignoring the value and the size limits
    // passed in. The control's picture is measured, since it is already loaded.
    if (!IsInplace()) {
        auto* image = Edit ? dynamic_cast<TcxCustomImage*>(Edit->GetEditContainer()) : nullptr;
        return image ? PictureSize(image->Picture()) : TSize{0, 0};
    }
    if (Edit) {
        TcxContainer* c = Edit->GetEditContainer();
        // An in-place editor fits the room its container has: 100 pixels wide with a border of 1
        // on each side gives 98.
        const TRect extent = GetBorderExtent();
        return {c->Width() - extent.Left - extent.Right, c->Height() - extent.Top - extent.Bottom};
    }
    auto* props = static_cast<TcxCustomImageProperties*>(Properties());
    TPicture picture;
    if (IsPictureValue(value))
        LoadPicture(&picture, props->GetGraphicClass(Data, -1, false), value);
    // With nothing to show, the size comes from the caption, measured in the visible font. Without
    // a caption or a canvas to measure on, a fixed height of 15 keeps the row from collapsing.
    if (picture.IsEmpty()) {
        if (props->Caption().empty() || !canvas)
            return {0, 15};
        canvas->SetFont(GetStyle()->GetVisibleFont());
        return canvas->TextExtent(props->Caption());
    }
    TSize size = PictureSize(&picture);
    const TSize available{sizeProperties.Width, sizeProperties.Height};
    const bool widthKnown = available.cx > 0, heightKnown = available.cy > 0;
    // A limit of zero or less means that side is unknown, and the picture's own side stands in for
    // it. A picture of 200 by 100 with a known width of 80 is therefore tested against 80 by 100.
    const TSize room{widthKnown ? available.cx : size.cx, heightKnown ? available.cy : size.cy};
    if (!cxImageGetRealStretch(size, room, props->Stretch(), props->Proportional()))
        return size;
    // The known side is taken whole and the other is scaled in proportion. Width is tested first,
    // so when both are known the height follows from the width and may differ from the available
    // height.
    if (widthKnown)
        return {available.cx, cxImageScaledSide(size.cy, size.cx, available.cx)};
    if (heightKnown)
        return {cxImageScaledSide(size.cx, size.cy, available.cy), available.cy};
    return size;
}

// ---- the control ------------------------------------------------------------------------------

namespace {
// Picks the properties class the editor creates: the published one for TcxImage, the custom one
// for a plain TcxCustomImage.
TcxEditClasses ImageClasses(bool published)
{
    TcxEditClasses c;
    c.Properties = published ? TcxCustomEditPropertiesClass::Of<TcxImageProperties>()
                             : TcxCustomEditPropertiesClass::Of<TcxCustomImageProperties>();
    return c;
}
} // namespace

TcxCustomImage::TcxCustomImage(TComponent* owner, bool isInplace)
    : TcxCustomImage(owner, isInplace, ImageClasses(false))
{
}

TcxCustomImage::TcxCustomImage(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomEdit(owner, isInplace, classes)
{
    Construct();
}

TcxImage::TcxImage(TComponent* owner, bool isInplace) : TcxCustomImage(owner, isInplace, ImageClasses(true)) {}

void TcxCustomImage::Construct()
{
    // The base constructor ran with the base view classes; the kind's view info replaces them.
    RecreateStylesAndViewInfo();
    // Automatic size is turned off before the bounds are set, so the starting size of 140 by 100
    // is not replaced by that of a picture that does not exist yet.
    SetEditAutoSize(false);
    SetBounds(Left(), Top(), 140, 100);
    // Until this line there is no picture, and the calls above can already reach overrides such as
    // BoundsChanged. That is why those methods test picture_ before using it.
    picture_ = new TPicture();
    // Pastes, loaded files, assigned values and undo steps alike change this picture object, so
    // this one handler sees them.
    picture_->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    if (auto* vi = ImageViewInfo()) {
        vi->Edit = this;
        vi->SetEditorPicture(picture_);
    }
}

TcxCustomImage::~TcxCustomImage()
{
    // A null picture_ means BeforeDestruction has already run; the test keeps the teardown from
    // running a second time.
    if (picture_)
        BeforeDestruction();
}

void TcxCustomImage::BeforeDestruction()
{
    if (picture_) {
        // The view info lets go of the borrowed picture before it is deleted, and the change
        // handler is removed so that the deletion cannot call back into a control being torn down.
        if (auto* vi = ImageViewInfo())
            vi->SetEditorPicture(nullptr);
        menu_.Free();
        picture_->OnChange = {};
        delete picture_;
        picture_ = nullptr;
    }
    TcxCustomEdit::BeforeDestruction();
}

// --- value

Variant TcxCustomImage::GetEditValue() const
{
    // An empty picture reads as null, not as an empty string, so a cleared picture and a missing
    // value are the same to the host.
    if (!picture_ || picture_->IsEmpty())
        return Variant::MakeNull();
    return Variant(SavePicture(picture_));
}

void TcxCustomImage::InternalSetEditValue(const Variant& value, bool)
{
    if (!picture_)
        return;
    // While this mark is set, ApplyPictureChange treats the change as a value given from outside:
    // it clears the undo steps and skips the modified mark, the change event and posting. The
    // scope below resets it even when loading throws.
    internalSet_ = true;
    {
        const vcl::UndoScope reset(this, [this] { internalSet_ = false; });
        if (IsPictureValue(value))
            LoadPicture(picture_, GetGraphicClass(false), value);
        else
            picture_->Assign(nullptr);
    }
    // This comes after the load, so a freshly given value leaves the editor unmodified whatever
    // happened on the way.
    SetModified(false);
}

TGraphicClass TcxCustomImage::GetGraphicClass(bool pastingFromClipboard)
{
    // Asked while a picture is loaded or pasted, which goes on with the answer.
    const vcl::QueryScope asking(this);
    TcxCustomImageProperties* props = ActiveProperties();
    // In place, the properties answer and their handler learns the item and record. A standalone
    // control starts from the configured class and asks its own OnGetGraphicClass instead of the
    // properties' handler.
    if (IsInplace())
        return props->GetGraphicClass(InplaceEditPosition.Item, InplaceEditPosition.RecordIndex,
                                      pastingFromClipboard);
    TGraphicClass result = props->GraphicClass();
    if (!result && pastingFromClipboard)
        result = TGraphicClass::Of<TBitmap>();
    (void)vcl::Fire(this, OnGetGraphicClass, this, pastingFromClipboard, result);
    return result;
}

void TcxCustomImage::PictureChanged(TObject*)
{
    // Applying transparency changes the bitmap and so can raise the change event again from inside
    // ApplyPictureChange. The lock drops such nested changes, which would otherwise recurse and be
    // recorded as steps.
    if (changeLock_ > 0)
        return;
    // The change handler may free the image (and its picture, whose change is still on the
    // stack): nothing of it is touched once it is gone.
    ++changeLock_;
    // The action is reset after each change. Left standing, it would make the next picture set by
    // the program count as the user's.
    const vcl::UndoScope unlock(this, [this] {
        --changeLock_;
        action_ = TAction::None;
    });
    ApplyPictureChange();
}

void TcxCustomImage::ApplyPictureChange()
{
    ApplyTransparency(picture_, ActiveProperties()->GraphicTransparency());
    // A new picture starts at its top left corner, since the old offset could lie outside it.
    // While the form is loading, the offset and size are left alone.
    if (!IsLoading()) {
        scrollOffset_ = {0, 0};
        if (AutoSize())
            SetSize();
    }
    // The user's change is a step to undo; any other (a value given, a picture the program set)
    // starts the steps anew.
    std::optional<std::string> now = PictureState();
    // Example: value A is given, so both lists are empty and shown_ is A. The user pastes B: A
    // goes to undoSteps_ and shown_ becomes B. Undo then moves B to redoSteps_ in StepPicture, and
    // here, with stepping_ set, only shown_ changes, back to A.
    if (!stepping_ && (internalSet_ || action_ == TAction::None)) {
        undoSteps_.clear();
        redoSteps_.clear();
    } else if (!stepping_ && now != shown_) {
        // What is pushed is the picture before the change, with nullopt standing for an empty one.
        // A change that leaves the same bytes adds no step and keeps the redo list.
        undoSteps_.push_back(shown_);
        redoSteps_.clear();
    }
    shown_ = std::move(now);
    // A value given from outside raises no change event and posts nothing, or loading a record
    // would write it straight back. A picture set by the program does raise the event, but without
    // the mark for the user's change.
    if (!internalSet_) {
        if (action_ != TAction::None)
            SetModifiedAfterEnter(true);
        DoChange();
        ShortRefreshContainer(false);
        if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true))
            InternalPostEditValue();
    }
    UpdateScrollBars();
    ShortRefreshContainer(false);
}

void TcxCustomImage::PropertiesChanged(TObject* sender)
{
    TcxCustomEdit::PropertiesChanged(sender);
    // Properties can report a change before the picture is created or after it is deleted, so both
    // cases end here after the base has had its turn.
    if (!picture_ || PropertiesChangeLocked())
        return;
    // Only the look changes here. Without the lock, the bitmap's change event would clear the undo
    // steps and report a new picture.
    ++changeLock_;
    {
        const vcl::UndoScope unlock(this, [this] { --changeLock_; });
        ApplyTransparency(picture_, ActiveProperties()->GraphicTransparency());
    }
    UpdateScrollBars();
    ShortRefreshContainer(false);
    Invalidate();
}

// --- clipboard

bool TcxCustomImage::CanPasteFromClipboard() { return cx::CanPasteFromClipboard(GetGraphicClass(true)); }

void TcxCustomImage::CopyToClipboard()
{
    // An empty picture leaves the clipboard's present content alone.
    if (picture_->GetGraphic())
        Clipboard()->Assign(picture_);
}

void TcxCustomImage::CutToClipboard()
{
    // The copy comes first because clearing destroys the source. If editing is refused,
    // ClearPicture does nothing and the cut ends as a plain copy.
    CopyToClipboard();
    ClearPicture();
}

void TcxCustomImage::ClearPicture()
{
    if (DoEditing())
        picture_->Assign(nullptr);
}

void TcxCustomImage::PasteFromClipboard()
{
    // The class is asked for again inside the reader, after editing was allowed, so the handler
    // decides once for the test and once for the actual paste.
    if (CanPasteFromClipboard())
        EditPicture([this](TPicture* into) { return PastePictureFromClipboard(into, GetGraphicClass(true)); });
}

void TcxCustomImage::CustomClick()
{
    Properties()->DoCustomClick(this);
    if (ActiveProperties() != Properties())
        ActiveProperties()->DoCustomClick(this);
}

// --- files

void TcxCustomImage::LoadFromFile()
{
    if (!CanModify())
        return;
    const std::string& custom = ActiveProperties()->CustomFilter();
    // A custom filter replaces the one built from the graphic class. It narrows the dialog's list
    // and does not change how the chosen file is read.
    const std::string filter = custom.empty() ? GraphicFilter(GetGraphicClass(false)) : custom;
    std::string fileName;
    dialogShown_ = true;
    bool confirmed = false;
    {
        const vcl::UndoScope reset(this, [this] { dialogShown_ = false; });
        // A cancelled dialog stops before EditPicture, and both that and refused editing are
        // reported as crCancel. An unreadable file throws instead: dialogShown_ is still reset,
        // but OnPopupClosed is not fired.
        confirmed = ExecuteOpenPictureDialog(filter, fileName) && EditPicture([&fileName](TPicture* into) {
                        into->LoadFromFile(fileName);
                        return true;
                    });
    }
    (void)vcl::Fire(this, ActiveProperties()->OnPopupClosed, this, confirmed ? crEnter : crCancel);
    Application->ProcessMessages();
}

// A damaged picture file fails deep in its decoder (a bitmap's check, the image library's assertion
// with its unit and line, a stream read short), and a file that holds nothing (a download that
// failed, a file cut to nothing) reads as an empty picture; another program's clipboard may offer
// a picture that is empty or bytes of no picture format. Whatever the road, the user is told in
// words of the editor's own that the picture cannot be read, and the picture and the value stay as
// they were: the picture is read into one of its own first and taken only when it holds something.
// A reader that finds nothing to read (returns false) changes nothing and says nothing.
bool TcxCustomImage::ReadPicture(const std::function<bool(TPicture*)>& read)
{
    TPicture loaded;
    try {
        if (!read(&loaded))
            return false;
    } catch (const EInvalidGraphic&) {
        throw EInvalidGraphic(cxGetResourceString(&cxSEditPictureNotReadable));
    } catch (const rtl::EAssertionFailed&) {
        throw EInvalidGraphic(cxGetResourceString(&cxSEditPictureNotReadable));
    } catch (const rtl::EReadError&) {
        throw EInvalidGraphic(cxGetResourceString(&cxSEditPictureNotReadable));
    }
    if (loaded.IsEmpty())
        throw EInvalidGraphic(cxGetResourceString(&cxSEditPictureNotReadable));
    // The temporary picture has no change handler, so the control sees a single change here, once
    // the picture is known to be readable.
    picture_->Assign(&loaded);
    return true;
}

bool TcxCustomImage::EditPicture(const std::function<bool(TPicture*)>& read)
{
    // The editing step marks the editor modified before anything is read: a picture refused, or
    // none found, changed nothing, so the marks go back to what they were (a host asking whether
    // the user changed the picture is told the truth).
    const bool modified = Modified(), modifiedAfterEnter = ModifiedAfterEnter();
    if (!DoEditing())
        return false;
    // This stays false when ReadPicture throws or finds nothing, and the scope then restores both
    // marks. It is set last, so a picture that was taken keeps the modified state.
    bool taken = false;
    const vcl::UndoScope unmark(this, [&] {
        if (taken)
            return;
        SetModified(modified);
        SetModifiedAfterEnterValue(modifiedAfterEnter);
    });
    taken = ReadPicture(read);
    // True means that editing was allowed, not that a picture was taken; a reader that found
    // nothing also ends here.
    return true;
}

void TcxCustomImage::SaveToFile()
{
    TGraphic* graphic = picture_->GetGraphic();
    if (!graphic)
        return;
    const std::string& custom = ActiveProperties()->CustomFilter();
    // The filter and the default extension follow the class of the graphic held now, which can
    // differ from the configured one, for example after the handler chose another class.
    TGraphicClass own = TGraphicClass::FromMeta(&graphic->ClassType());
    const std::string filter = custom.empty() ? GraphicFilter(own) : custom;
    std::string fileName;
    if (ExecuteSavePictureDialog(filter, GraphicExtension(own), fileName))
        picture_->SaveToFile(fileName);
}

// --- steps

std::optional<std::string> TcxCustomImage::PictureState() const
{
    // The state is the saved picture as a string, so two states compare by content. Nullopt keeps
    // the empty picture apart from any saved bytes.
    const Variant value = GetEditValue();
    if (value.IsNull())
        return std::nullopt;
    return VarToStr(value);
}

void TcxCustomImage::StepPicture(bool back)
{
    auto& from = back ? undoSteps_ : redoSteps_;
    auto& to = back ? redoSteps_ : undoSteps_;
    // DoEditing is asked last, because it can mark the editor modified; with no step to take or a
    // read-only editor it must not be reached.
    if (from.empty() || !CanModify() || !DoEditing())
        return;
    // The step is copied before it is popped, since a reference into the list would dangle. The
    // picture now shown goes to the opposite list, so the step can be taken back.
    const std::optional<std::string> picture = from.back();
    from.pop_back();
    to.push_back(shown_);
    // A change of the user's (the editor is modified by it), but not a new step.
    stepping_ = true;
    action_ = TAction::Keyboard;
    // PictureChanged resets the action itself, but it may not run at all, for instance when the
    // load throws. This scope clears both marks in that case too.
    const vcl::UndoScope done(this, [this] {
        stepping_ = false;
        action_ = TAction::None;
    });
    if (picture)
        LoadPicture(picture_, GetGraphicClass(false), Variant(*picture));
    else
        picture_->Assign(nullptr);
}

// --- keys

void TcxCustomImage::DoEditKeyDown(std::uint16_t& key, TShiftState shift)
{
    // Shift+Insert pastes, Ctrl+Insert copies and Shift+Delete cuts. With Shift and Ctrl held
    // together neither flag is true, and the key goes on to the base.
    const bool shiftOnly = shift.Contains(ssShift) && !shift.Contains(ssCtrl);
    const bool ctrlOnly = shift.Contains(ssCtrl) && !shift.Contains(ssShift);
    if (key == VK_INSERT && (shiftOnly || ctrlOnly)) {
        key = 0;
        RunItem(shiftOnly ? pmiPaste : pmiCopy, TAction::Keyboard);
        return;
    }
    if (key == VK_DELETE && shiftOnly) {
        key = 0;
        RunItem(pmiCut, TAction::Keyboard);
        return;
    }
    // Ctrl with Alt is left out because Windows reports AltGr that way, and on some keyboards it
    // types a character.
    const bool ctrl = shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if (ctrl && (key == 'Z' || key == 'Y')) {
        // Ctrl+Z steps back; Ctrl+Y and Ctrl+Shift+Z step forward. The key is swallowed even when
        // there is no step to take.
        const bool back = key == 'Z' && !shift.Contains(ssShift);
        key = 0;
        StepPicture(back);
        return;
    }
    TcxCustomEdit::DoEditKeyDown(key, shift);
}

void TcxCustomImage::DoEditKeyPress(char16_t& key)
{
    // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, Z is 26. Copy,
    // paste and cut run from this character, while undo and redo already ran on key down and are
    // merely swallowed here.
    constexpr char16_t ctrlC = 3, ctrlV = 22, ctrlX = 24, ctrlY = 25, ctrlZ = 26;
    if (key == ctrlY || key == ctrlZ) {
        key = 0;   // their keys did the step
        return;
    }
    if (key == ctrlC || key == ctrlV || key == ctrlX) {
        const TcxPopupMenuItem item = key == ctrlC ? pmiCopy : key == ctrlV ? pmiPaste : pmiCut;
        key = 0;
        RunItem(item, TAction::Keyboard);
        return;
    }
    TcxCustomEdit::DoEditKeyPress(key);
}

bool TcxCustomImage::NeedsInvokeAfterKeyDown(std::uint16_t key, TShiftState shift)
{
    // Insert with Shift or Ctrl and Delete with Shift are clipboard keys of DoEditKeyDown, so they
    // ask for no further call; the plain keys do.
    if (key == VK_INSERT)
        return !shift.Contains(ssShift) && !shift.Contains(ssCtrl);
    if (key == VK_DELETE)
        return !shift.Contains(ssShift);
    return TcxCustomEdit::NeedsInvokeAfterKeyDown(key, shift);
}

// --- scrolling

TSize TcxCustomImage::ScrollPage() const
{
    // The control's area less the bars that show now and less the editor's frame (the view
    // info's client rectangle lags behind a bar that has just appeared).
    const TRect bounds = TcxControl::GetClientBounds();
    // A client area of 140 by 100 with a frame of 2 on each side gives a page of 136 by 96. In a
    // control smaller than its frame the page is 0, never negative.
    const TRect frame = GetBorderExtent();
    return {std::max(0, bounds.Width() - frame.Left - frame.Right),
            std::max(0, bounds.Height() - frame.Top - frame.Bottom)};
}

bool TcxCustomImage::CanScroll() const
{
    // Scrolling needs a standalone editor of fixed size with a picture shown at its own size from
    // the top left. Automatic size fits the control to the picture, and centring or stretching
    // places it without an offset.
    if (IsInplace() || AutoSize() || !picture_ || picture_->IsEmpty())
        return false;
    auto* props = static_cast<TcxCustomImageProperties*>(TcxCustomEdit::ActiveProperties());
    return !props->Center() && !props->Stretch();
}

void TcxCustomImage::InitScrollBarsParameters()
{
    if (!CanScroll()) {
        SetScrollBarInfo(sbHorizontal, 0, 0, 8, 0, 0, false, true);
        SetScrollBarInfo(sbVertical, 0, 0, 8, 0, 0, false, true);
        // The offset is dropped along with the bars, so a picture that becomes scrollable again
        // starts from its corner.
        scrollOffset_ = {0, 0};
        return;
    }
    const TSize page = ScrollPage();
    // A scroll range includes its last position, hence the size less one. For a width of 300 and a
    // page of 100 the range is 0 to 299 and the furthest thumb position 200, the same limit that
    // Scroll enforces.
    SetScrollBarInfo(sbHorizontal, 0, picture_->GetWidth() - 1, 8, page.cx, scrollOffset_.X, true, true);
    SetScrollBarInfo(sbVertical, 0, picture_->GetHeight() - 1, 8, page.cy, scrollOffset_.Y, true, true);
}

void TcxCustomImage::Scroll(TScrollBarKind kind, TScrollCode code, int& pos)
{
    if (!CanScroll())
        return;
    const bool horz = kind == sbHorizontal;
    const int size = horz ? picture_->GetWidth() : picture_->GetHeight();
    const int page = horz ? ScrollPage().cx : ScrollPage().cy;
    int current = horz ? scrollOffset_.X : scrollOffset_.Y;
    switch (code) {
    case scLineUp: current -= 8; break;
    case scLineDown: current += 8; break;
    case scPageUp: current -= page; break;
    case scPageDown: current += page; break;
    case scTrack:
    case scPosition: current = pos; break;
    case scTop: current = 0; break;
    // The full size overshoots on purpose; the limit below brings it back to the last full page.
    case scBottom: current = size; break;
    default: return;
    }
    // With size 300 and page 100, a page down from 150 gives 250 and is cut to 200. A picture of
    // 80 gives a limit of -20, and taking the maximum with 0 last turns that into 0.
    current = std::max(0, std::min(current, size - page));
    // The position is handed back before the early return, so the bar's thumb returns to the
    // allowed place even when the picture does not move.
    pos = current;
    if (current == (horz ? scrollOffset_.X : scrollOffset_.Y))
        return;
    (horz ? scrollOffset_.X : scrollOffset_.Y) = current;
    UpdateScrollBars();
    ShortRefreshContainer(false);
    Invalidate();
}

void TcxCustomImage::BoundsChanged()
{
    // A new size changes the page, and with it the range and visibility of the bars. During
    // construction there is no picture yet and the base call is enough.
    TcxCustomEdit::BoundsChanged();
    if (picture_) {
        UpdateScrollBars();
        ShortRefreshContainer(false);
    }
}

void TcxCustomImage::InitializeViewData(TcxCustomEditViewData* viewData)
{
    // The offsets are corrected before Calculate copies them into the view info. If a 300 pixel
    // wide picture was scrolled by 50 and the control grows to 400, the bar hides and the offset
    // returns to 0; otherwise the left edge would stay cut off with no bar to reach it.
    TcxCustomEdit::InitializeViewData(viewData);
    // The picture's own offsets follow the bars; a hidden bar scrolls nothing.
    if (!HScrollBarVisible())
        scrollOffset_.X = 0;
    if (!VScrollBarVisible())
        scrollOffset_.Y = 0;
}

} // namespace cx
