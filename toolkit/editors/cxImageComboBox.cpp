// The image combo box: items as records, the lookup by value, the editor's layout with its image,
// the list drawing images beside the descriptions, the filter helper and the unit's start-up.
#include "toolkit/editors/cxImageComboBox.h"

#include "platform/gdi/SysParams.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "toolkit/core/cxGraphicsShared.h"
#include "toolkit/data/cxVariants.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditRepositoryItems.h"

#include <algorithm>

namespace cx {

// ---- items ---------------------------------------------------------------------------------------

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* collection) : TCollectionItem(collection) {}

// Fields are copied directly rather than through the setters, so the collection gets one notice
// for the whole record, sent even when nothing differs. A source of another class is left to the
// base.
void TcxImageComboBoxItem::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxImageComboBoxItem*>(source)) {
        description_ = s->description_;
        imageIndex_ = s->imageIndex_;
        Tag = s->Tag;
        value_ = s->value_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

void TcxImageComboBoxItem::SetDescription(const std::string& value)
{
    if (value == description_)
        return;
    description_ = value;
    Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(int value)
{
    if (value == imageIndex_)
        return;
    imageIndex_ = value;
    Changed(false);
}

void TcxImageComboBoxItem::SetValue(const Variant& value)
{
    // The type is compared before the value, so replacing the integer 1 by the floating-point 1.0
    // is still a change. The type matters because the item's value is handed out unchanged as the
    // edit value.
    if (VarType(value) == VarType(value_) && InternalVarEqualsExact(value, value_))
        return;
    value_ = value;
    Changed(false);
}

TcxImageComboBoxItems::TcxImageComboBoxItems(TcxCustomImageComboBoxProperties* owner)
    : TOwnedCollection(owner, TCollectionItemClass::Of<TcxImageComboBoxItem>()), owner_(owner)
{
}

// The item argument is ignored: whatever changed in the collection, the owner recalculates as a
// whole.
void TcxImageComboBoxItems::Update(TCollectionItem*) { owner_->Changed(); }

TcxImageComboBoxItem* TcxImageComboBoxItems::Add()
{
    // The collection hears of an item while its base part is being made; the change notice
    // waits until the whole item exists.
    TcxImageComboBoxItem* item = nullptr;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            item = static_cast<TcxImageComboBoxItem*>(TCollection::Add());
            // A new item takes the next image while the image list has one for it.
            TCustomImageList* images = owner_->Images();
            // Count() already includes the new item. With three images the third item gets index
            // 2, while a fourth keeps the -1 it was built with. Only Images() is asked here, not
            // LargeImages().
            if (images && images->Count() >= Count())
                item->SetImageIndex(Count() - 1);
        },
        [this] { EndUpdate(); });
    return item;
}

// ---- properties ----------------------------------------------------------------------------------

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* owner)
    : TcxCustomComboBoxProperties(owner)
{
    items_ = std::make_unique<TcxImageComboBoxItems>(this);
    imagesLink_ = std::make_unique<TChangeLink>();
    imagesLink_->OnChange = TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged);
    largeImagesLink_ = std::make_unique<TChangeLink>();
    largeImagesLink_->OnChange = TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged);
    // Held by a raw pointer and released with Free() in the destructor. It reports the destruction
    // of an image list, which the change links alone do not cover here.
    notificator_ = new TcxFreeNotificator();
    notificator_->OnSenderFreed = [this](TComponent* c) { ListFreed(c); };
    SetDropDownListStyle(lsFixedList);
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties()
{
    // Both lists are let go while the links and the notificator still exist, because the setters
    // use them to unregister. The notificator can therefore be freed only after these two calls.
    SetImages(nullptr);
    SetLargeImages(nullptr);
    notificator_->Free();
}

// Clears the pointers directly instead of calling the setters, which would call back into the list
// being destroyed. Both tests run, since one list may serve as the small and the large images at
// once.
void TcxCustomImageComboBoxProperties::ListFreed(TComponent* component)
{
    // The dying list no longer hears from the links.
    if (component == images_) {
        images_ = nullptr;
        imagesLink_->Sender = nullptr;
        Changed();
    }
    if (component == largeImages_) {
        largeImages_ = nullptr;
        largeImagesLink_->Sender = nullptr;
        Changed();
    }
}

void TcxCustomImageComboBoxProperties::SetImages(TCustomImageList* value)
{
    if (value == images_)
        return;
    if (images_) {
        images_->UnRegisterChanges(imagesLink_.get());
        // When the same list is also the large one, it must stay watched: dropping it here would
        // leave largeImages_ dangling once the list is destroyed. SetLargeImages makes the same
        // test the other way round.
        if (images_ != largeImages_)
            notificator_->RemoveSender(images_);
    }
    images_ = value;
    if (images_) {
        // The link reports changes inside the list and the notificator its destruction, so a new
        // list has to be registered with both.
        images_->RegisterChanges(imagesLink_.get());
        notificator_->AddSender(images_);
    }
    Changed();
}

void TcxCustomImageComboBoxProperties::SetLargeImages(TCustomImageList* value)
{
    if (value == largeImages_)
        return;
    if (largeImages_) {
        largeImages_->UnRegisterChanges(largeImagesLink_.get());
        if (largeImages_ != images_)
            notificator_->RemoveSender(largeImages_);
    }
    largeImages_ = value;
    if (largeImages_) {
        largeImages_->RegisterChanges(largeImagesLink_.get());
        notificator_->AddSender(largeImages_);
    }
    Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultDescription(const std::string& value)
{
    if (value == defaultDescription_)
        return;
    defaultDescription_ = value;
    Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultImageIndex(int value)
{
    if (value == defaultImageIndex_)
        return;
    defaultImageIndex_ = value;
    Changed();
}

void TcxCustomImageComboBoxProperties::SetImageAlign(TcxImageAlign value)
{
    if (value == imageAlign_)
        return;
    imageAlign_ = value;
    Changed();
}

void TcxCustomImageComboBoxProperties::SetMultiLineText(bool value)
{
    if (value == multiLineText_)
        return;
    multiLineText_ = value;
    Changed();
}

void TcxCustomImageComboBoxProperties::SetShowDescriptions(bool value)
{
    if (value == showDescriptions_)
        return;
    showDescriptions_ = value;
    Changed();
}

void TcxCustomImageComboBoxProperties::Assign(TPersistent* source)
{
    // The setters and the item collection each raise a change of their own. Running them inside
    // one update holds the notices back until all the settings have been copied.
    rtl::ChangeInUpdate(
        *this,
        [&] {
            TcxCustomComboBoxProperties::Assign(source);
            if (auto* s = dynamic_cast<TcxCustomImageComboBoxProperties*>(source)) {
                // These fields are written without their setters and so raise nothing themselves;
                // the enclosing update covers them. A source that is not an image combo box's
                // properties gives only what the base copies.
                defaultDescription_ = s->defaultDescription_;
                defaultImageIndex_ = s->defaultImageIndex_;
                imageAlign_ = s->imageAlign_;
                // The image lists go through the setters because the links and the notificator
                // must move along with the pointers. The lists themselves are shared with the
                // source, not copied.
                SetImages(s->images_);
                SetLargeImages(s->largeImages_);
                items_->Assign(s->items_.get());
                multiLineText_ = s->multiLineText_;
                showDescriptions_ = s->showDescriptions_;
            }
        },
        [this] { EndUpdate(); });
}

// Searches in collection order, so of several items with an equal value the first wins. A null
// result is an ordinary outcome, and callers then use the default description and image or the key
// -1.
TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByValue(const Variant& value) const
{
    for (int i = 0; i < items_->Count(); ++i) {
        TcxImageComboBoxItem* item = items_->Items(i);
        // The try block sits inside the loop so that one failed comparison does not end the
        // search. With values 1, "abc" and 3, a search for 3 still reaches the third item if
        // comparing with "abc" throws.
        try {
            if (VarEqualsExact(item->Value(), value))
                return item;
        } catch (const Exception&) {
            // Values that cannot be compared do not match.
        }
    }
    return nullptr;
}

TcxImageComboBoxItem* TcxCustomImageComboBoxProperties::FindItemByText(const std::string& text) const
{
    // With descriptions hidden the field's text names no item, so callers such as FollowText fall
    // back to the edit value.
    if (!showDescriptions_)
        return nullptr;
    const int i = ListItemNamed(items_->Count(), [this](int k) { return items_->Items(k)->Description(); }, text);
    return i >= 0 ? items_->Items(i) : nullptr;
}

void TcxCustomImageComboBoxProperties::InternalGetImageComboBoxDisplayValue(TcxImageComboBoxItem* item,
                                                                            std::string& text, bool always,
                                                                            int& imageIndex) const
{
    // Hidden descriptions give an empty text unless always is set; the image index is the same
    // either way. A null item stands for a value without an item and takes both defaults.
    text = always || showDescriptions_ ? (item ? item->Description() : defaultDescription_) : std::string();
    imageIndex = item ? item->ImageIndex() : defaultImageIndex_;
}

void TcxCustomImageComboBoxProperties::GetImageComboBoxDisplayValue(const Variant& value, std::string& text,
                                                                    int& imageIndex) const
{
    InternalGetImageComboBoxDisplayValue(FindItemByValue(value), text, false, imageIndex);
}

void TcxCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& editValue, Variant& displayValue, bool)
{
    std::string text;
    int image = -1;
    // Passes always as true, so the display value is the description even when the field hides it.
    // For an item 2 named "Open" with descriptions off, this gives "Open" while
    // GetImageComboBoxDisplayValue gives an empty text.
    InternalGetImageComboBoxDisplayValue(FindItemByValue(editValue), text, true, image);
    displayValue = Variant(text);
}

bool TcxCustomImageComboBoxProperties::IsDisplayValueValid(Variant& displayValue, bool editFocused)
{
    if (!TcxCustomComboBoxProperties::IsDisplayValueValid(displayValue, editFocused))
        return false;
    // Takes over the item's own spelling, so "open" becomes "Open" when that is the description. A
    // text that names no item passes unchanged once the base has accepted it.
    if (const TcxImageComboBoxItem* item = FindItemByText(VarToStr(displayValue)))
        displayValue = Variant(item->Description());
    return true;
}

std::u16string TcxCustomImageComboBoxProperties::GetDisplayText(const Variant& editValue, bool, bool)
{
    Variant v;
    PrepareDisplayValue(editValue, v, false);
    return Utf8ToUtf16(VarToStr(v));
}

// Compares what is shown, not the values. If neither 7 nor 9 has an item, both show the defaults
// and count as equal. Without a small image list no image appears in the field, so differing
// indexes are ignored.
bool TcxCustomImageComboBoxProperties::CompareDisplayValues(const Variant& v1, const Variant& v2)
{
    std::string t1, t2;
    int i1 = -1, i2 = -1;
    GetImageComboBoxDisplayValue(v1, t1, i1);
    GetImageComboBoxDisplayValue(v2, t2, i2);
    return t1 == t2 && (!images_ || i1 == i2);
}

TcxEditSupportedOperations TcxCustomImageComboBoxProperties::GetSupportedOperations()
{
    TcxEditSupportedOperations ops{esoEditing, esoFiltering, esoHorzAlignment, esoSorting, esoSortingByDisplayText};
    if (Buttons()->Count() > 0)
        ops.Include(esoHotTrack);
    // Incremental search matches letters against descriptions, so it is offered only while they
    // are shown.
    if (showDescriptions_)
        ops.Include(esoIncSearch);
    return ops;
}

TcxCustomTextEditLookupDataClass TcxCustomImageComboBoxProperties::GetLookupDataClass() const
{
    return TcxCustomTextEditLookupDataClass::Of<TcxImageComboBoxLookupData>();
}

TcxCustomEditViewDataClass TcxCustomImageComboBoxProperties::GetViewDataClass() const
{
    return TcxCustomEditViewDataClass::Of<TcxImageComboBoxViewData>();
}

TcxCustomEditViewInfoClass TcxCustomImageComboBoxProperties::GetViewInfoClass() const
{
    return TcxCustomEditViewInfoClass::Of<TcxImageComboBoxViewInfo>();
}

const TClassMeta* TcxCustomImageComboBoxProperties::GetContainerClass() const
{
    return TcxCustomEditClass::Of<TcxImageComboBox>().Meta();
}

// ---- lookup data ---------------------------------------------------------------------------------

void TcxImageComboBoxLookupData::GetItem(int index, std::string& text)
{
    auto* p = static_cast<TcxCustomImageComboBoxProperties*>(ActiveProperties());
    // An index outside the items, such as the -1 used for no current item, yields an empty text.
    text = index >= 0 && index < p->Items()->Count() ? p->Items()->Items(index)->Description() : std::string();
}

int TcxImageComboBoxLookupData::GetItemCount()
{
    return static_cast<TcxCustomImageComboBoxProperties*>(ActiveProperties())->Items()->Count();
}

TcxCustomEditListBoxClass TcxImageComboBoxLookupData::GetListBoxClass() const
{
    return TcxCustomEditListBoxClass::Of<TcxImageComboBoxListBox>();
}

void TcxImageComboBoxLookupData::TextChanged()
{
    TcxCustomTextEdit* edit = Edit();
    if (edit->IsDestroying() || edit->LookupDataTextChangedLocked())
        return;
    FollowText();
}

void TcxImageComboBoxLookupData::FollowText()
{
    TcxCustomTextEdit* edit = Edit();
    if (edit->IsDestroying())
        return;
    auto* p = static_cast<TcxCustomImageComboBoxProperties*>(ActiveProperties());
    const std::string text = edit->Text();
    const TcxImageComboBoxItem* named = p->FindItemByText(text);
    // Leaving early when the key is already right avoids setting the same key again.
    if (named && named->Index() == CurrentKey())
        return;
    if (named)
        return InternalSetCurrentKey(named->Index());
    // An empty text means no item only while descriptions are shown. When they are hidden the text
    // is no evidence of a choice, so the item is found through the edit value below.
    if (text.empty() && p->ShowDescriptions())
        return InternalSetCurrentKey(-1);
    // Reached, for example, with edit value 7, no item for it and a default description "Unknown".
    // The text names no item and neither does 7, so the key becomes -1 and TextToEditValue can
    // then keep the 7.
    TcxImageComboBoxItem* item = p->FindItemByValue(edit->EditValue());
    InternalSetCurrentKey(item ? item->Index() : -1);
}

// Goes by the edit value and never reads the text. SynchronizeDisplayValue needs this because it
// moves the key before the base refreshes the field.
void TcxImageComboBoxLookupData::FollowEditValue()
{
    TcxCustomTextEdit* edit = Edit();
    if (edit->IsDestroying() || edit->LookupDataTextChangedLocked())
        return;
    auto* p = static_cast<TcxCustomImageComboBoxProperties*>(ActiveProperties());
    TcxImageComboBoxItem* item = p->FindItemByValue(edit->EditValue());
    InternalSetCurrentKey(item ? item->Index() : -1);
}

// ---- list box ------------------------------------------------------------------------------------

TcxImageComboBoxListBox::TcxImageComboBoxListBox(TComponent* owner) : TcxComboBoxListBox(owner)
{
    // Variable owner drawing lets rows differ in height, which wrapped descriptions and the
    // measure event need.
    SetStyle(lbOwnerDrawVariable);
}

TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::ImageProperties() const
{
    // Null while the list has no editor. The measuring and drawing methods check for this before
    // using the properties.
    return Edit() ? static_cast<TcxCustomImageComboBoxProperties*>(Edit()->ActiveProperties()) : nullptr;
}

TCustomImageList* TcxImageComboBoxListBox::ListImages() const
{
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    // The list prefers the large images and falls back to the small ones. The field itself draws
    // only from Images(), so list and field can show different pictures for one index.
    return !p ? nullptr : p->LargeImages() ? p->LargeImages() : p->Images();
}

int TcxImageComboBoxListBox::GetItemHeight(int index)
{
    TCustomImageList* images = ListImages();
    // One pixel is left above and below the image: a 16-pixel image makes a row of at least 18.
    const int minimum = images ? images->GetHeight() + 2 : 0;
    // With a client width of 200 and 16-pixel images, 200 - 2 - 20 leaves 178 for the text. A
    // clientWidth_ of 0 makes this negative, which sends the row to the single-line branch below.
    const int available = clientWidth_ - 2 - (images ? images->GetWidth() + 4 : 0);
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    int h;
    if (p && p->MultiLineText() && available > 0 && index >= 0 && index < p->Items()->Count()) {
        // Measured on a screen canvas: the list's own canvas has no device before its first paint.
        TcxScreenCanvas* canvas = cxScreenCanvas();
        canvas->SetFont(Font());
        TRect r{0, 0, available, 0};
        canvas->TextExtent(p->Items()->Items(index)->Description(), r,
                           cxtfLeft | cxtfTop | cxtfWordBreak | cxtfExpandTabs);
        canvas->Dormant();
        h = std::max(minimum, int(r.Height()) + 2);
    } else {
        h = std::max(cxTextHeight(Font(), "Wg") + 2, minimum);
    }
    // The event runs last, so the handler starts from the computed height and whatever h holds
    // afterwards is the result. The default index -1 stands for no row and raises no event.
    if (TcxCustomComboBox* combo = ComboBox(); combo && index >= 0 && combo->IsOnMeasureItemEventAssigned())
        combo->DoOnMeasureItem(index, cxCanvas(), h);
    return h;
}

// Works out clientWidth_ first and then lets the base add up the rows, as GetItemHeight reads that
// width. Both steps depend on each other through the scroll bar, so the rows may be measured
// twice.
int TcxImageComboBoxListBox::GetHeight(int rowCount, int maxHeight)
{
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(Edit());
    if (!p || !p->MultiLineText() || !edit) {
        // Clears a width left over from an earlier multi-line drop-down, so that rows are measured
        // as one line again.
        clientWidth_ = 0;
        return TcxComboBoxListBox::GetHeight(rowCount, maxHeight);
    }
    const TRect e = edit->PopupWindow()->EditViewInfo()->GetClientExtent();
    clientWidth_ = edit->GetPopupWindowOwnerControlBounds().Width() - e.Left - e.Right;
    int sum = TcxComboBoxListBox::GetHeight(rowCount, maxHeight);
    // A scroll bar is needed when the rows exceed a positive maxHeight or when there are more
    // items than rowCount. It takes its width from the text: 198 with a 17-pixel bar leaves 181,
    // where a description may wrap to one more line, so the height is summed again.
    if ((maxHeight > 0 && sum > maxHeight) || p->Items()->Count() > rowCount) {
        clientWidth_ -= gdi::GetSystemMetrics(SM_CXVSCROLL);
        sum = TcxComboBoxListBox::GetHeight(rowCount, maxHeight);
    }
    return sum;
}

int TcxImageComboBoxListBox::GetItemWidth(int index)
{
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    // Multi-line rows wrap to the drop-down's width and so ask for none of their own.
    return p && p->MultiLineText() ? 0 : TcxComboBoxListBox::GetItemWidth(index);
}

int TcxImageComboBoxListBox::GetMaxItemWidth()
{
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    if (!p)
        return 0;
    TCustomImageList* images = ListImages();
    int w = 0;
    // The widest row decides. A description 80 wide needs 104 beside a 16-pixel image (16 + 8
    // more) and 84 without images.
    for (int i = 0; i < p->Items()->Count(); ++i)
        w = std::max(w, cxTextWidth(Font(), p->Items()->Items(i)->Description()) +
                            (images ? images->GetWidth() + 8 : 4));
    // With 8 visible rows and 10 items the list scrolls, so the bar's width is added to keep it
    // from covering the widest description.
    if (p->DropDownRows() < p->Items()->Count())
        w += gdi::GetSystemMetrics(SM_CXVSCROLL);
    return w;
}

void TcxImageComboBoxListBox::RecreateWindow()
{
    // Index -1 has no description behind it, so this sets the single-line height, or the image's
    // if that is larger.
    SetItemHeight(GetItemHeight(-1));
    SetStyle(lbOwnerDrawVariable);
}

void TcxImageComboBoxListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state)
{
    // Custom drawing has the first say; when it reports the row as done, nothing here may paint
    // over it.
    if (DoDrawItem(index, rect, state))
        return;
    // The background is filled before the index is checked, so a row without an item is still
    // cleared.
    Canvas()->FillRect(rect);
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    if (!p || index < 0 || index >= p->Items()->Count())
        return;
    TcxImageComboBoxItem* item = p->Items()->Items(index);
    TRect text{rect.Left + 2, rect.Top, rect.Right - 2, rect.Bottom};
    if (TCustomImageList* images = ListImages()) {
        // The column is taken from the text even when this item has no valid image, which keeps
        // the descriptions aligned. In a row from 0 to 200 with 16-pixel images it is 20 wide: on
        // the left the image starts at 3 and the text at 22, on the right the image starts at 179
        // and the text ends at 178.
        const int column = images->GetWidth() + 4;
        const bool right = p->ImageAlign() == iaRight;
        const int x = right ? text.Right - column + 1 : text.Left + 1;
        if (item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
            cxCanvas()->DrawImage(images, x, rect.Top + (rect.Height() - images->GetHeight()) / 2, item->ImageIndex());
        (right ? text.Right : text.Left) += right ? -column : column;
    }
    // A clear brush keeps the text from painting its own background over the row. It is set back
    // to solid afterwards because the next row's FillRect uses the same brush.
    Canvas()->Brush()->SetStyle(bsClear);
    cxDrawText(Canvas()->GetHandle(), item->Description(), text,
               p->MultiLineText() ? gdi::DT_NOPREFIX | gdi::DT_EXPANDTABS | gdi::DT_WORDBREAK
                                  : gdi::DT_NOPREFIX | gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    Canvas()->Brush()->SetStyle(bsSolid);
}

// ---- view ----------------------------------------------------------------------------------------

void TcxImageComboBoxViewData::Calculate(TcxCanvas* canvas, const TRect& bounds, const TPoint& p,
                                         TcxMouseButton button, TShiftState shift, TcxCustomEditViewInfo* viewInfo,
                                         bool isMouseEvent)
{
    // The base must run first: it supplies the ClientRect and TextRect from which the image's
    // share is cut below. A view info of another class keeps the base's layout.
    TcxCustomDropDownEditViewData::Calculate(canvas, bounds, p, button, shift, viewInfo, isMouseEvent);
    auto* vi = dynamic_cast<TcxImageComboBoxViewInfo*>(viewInfo);
    if (!vi)
        return;
    TcxCustomImageComboBoxProperties* props = ImageProperties();
    vi->ImageAlign = props->ImageAlign();
    vi->ShowDescriptions = props->ShowDescriptions();
    // An in-place editor narrows the text rectangle it was given; a standalone one starts from the
    // whole client area and adds its text margins at the end.
    TRect t = IsInplace() ? vi->TextRect : vi->ClientRect;
    vi->ImageRect = {};
    if (TCustomImageList* images = props->Images()) {
        // In a standalone client area from 0 to 100 the image may use 2 to 98. A 16-pixel image on
        // the left takes 2 to 18 and the text side begins at 20; on the right it takes 82 to 98
        // and the text side ends at 80.
        TRect ir{vi->ClientRect.Left + 2, vi->ClientRect.Top, vi->ClientRect.Right - 2, vi->ClientRect.Bottom};
        const int gap = IsInplace() ? 4 : 2;
        const int w = images->GetWidth(), h = images->GetHeight();
        // An image that fills the width leaves the text none. ImageRect then keeps the full
        // available width, and InternalPaint clips the image to it.
        if (w >= ir.Width()) {
            t.Left = t.Right;
        } else if (!props->ShowDescriptions()) {
            // Without descriptions the image is centred: 96 available and 16 wide gives an offset
            // of 40, so it lies from 42 to 58.
            ir.Left += (ir.Width() - w) / 2;
            ir.Right = ir.Left + w;
        } else if (props->ImageAlign() == iaRight) {
            ir.Left = ir.Right - w;
            t.Right = ir.Left - gap;
        } else {
            ir.Right = ir.Left + w;
            t.Left = ir.Right + gap;
        }
        // A lower image is centred vertically; a taller one keeps the full height and is cut off
        // at the bottom when painted.
        if (h < ir.Height()) {
            ir.Top += (ir.Height() - h) / 2;
            ir.Bottom = ir.Top + h;
        }
        vi->ImageRect = ir;
    }
    if (!IsInplace()) {
        // The text's own rectangle beside the image is the editor's client area: the field goes
        // there and leaves the image alone.
        vi->ClientRect = t;
        t = {t.Left + 2, t.Top + 1, t.Right - 2, t.Bottom - 1};
        vi->DrawSelectionBar = false;
    }
    // The margins can turn a narrow rectangle inside out: an empty one at 100 becomes 102 to 98.
    // It is closed to zero width at its left edge.
    if (t.Right < t.Left)
        t.Right = t.Left;
    vi->TextRect = t;
    if (!props->ShowDescriptions())
        vi->Text.clear();
}

// Draws from a value alone, without needing an editor: the item is looked up by value, and the
// display text event sees the text before it is stored.
void TcxImageComboBoxViewData::EditValueToDrawValue(TcxCanvas*, const Variant& value, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxImageComboBoxViewInfo*>(viewInfo);
    if (!vi)
        return;
    std::string text;
    ImageProperties()->GetImageComboBoxDisplayValue(value, text, vi->ImageIndex);
    DoOnGetDisplayText(text);
    vi->Text = Utf8ToUtf16(text);
    vi->ResetTextOut();
}

void TcxImageComboBoxViewData::DisplayValueToDrawValue(const Variant&, TcxCustomEditViewInfo* viewInfo)
{
    auto* vi = dynamic_cast<TcxImageComboBoxViewInfo*>(viewInfo);
    auto* edit = dynamic_cast<TcxCustomImageComboBox*>(Edit);
    if (!vi || !edit)
        return;
    TcxCustomImageComboBoxProperties* p = ImageProperties();
    // The display value is ignored because a text cannot tell which image belongs to it. The
    // current key comes first, so an item already chosen shows its image even if the edit value
    // has not followed yet. A key outside the items falls back to the edit value's item.
    const int key = edit->LookupData() ? edit->LookupData()->CurrentKey() : -1;
    TcxImageComboBoxItem* item = key >= 0 && key < p->Items()->Count() ? p->Items()->Items(key)
                                                                       : p->FindItemByValue(edit->EditValue());
    std::string text;
    p->InternalGetImageComboBoxDisplayValue(item, text, false, vi->ImageIndex);
    vi->Text = Utf8ToUtf16(text);
    vi->ResetTextOut();
}

void TcxImageComboBoxViewInfo::Offset(int dx, int dy)
{
    TcxCustomTextEditViewInfo::Offset(dx, dy);
    // The image rectangle is this class's own addition, so the base does not move it; left out,
    // the image would be painted at the old place.
    ImageRect = cxRectOffset(ImageRect, dx, dy);
}

TCustomImageList* TcxImageComboBoxViewInfo::Images() const
{
    auto* properties = dynamic_cast<TcxCustomImageComboBoxProperties*>(EditProperties);
    return properties ? properties->Images() : nullptr;
}

void TcxImageComboBoxViewInfo::InternalPaint(TcxCanvas* canvas)
{
    TcxCustomTextEditViewInfo::InternalPaint(canvas);
    TCustomImageList* images = Images();
    // The index was stored earlier and the list may have shrunk since, so it is checked against
    // the present count. The -1 of an item without an image ends here too.
    if (!images || ImageIndex < 0 || ImageIndex >= images->Count() || cxRectIsEmpty(ImageRect))
        return;
    canvas->SaveClipRegion();
    // Limits an image larger than its rectangle to the editor's own area. The saved region must be
    // restored afterwards, or later drawing on this canvas would stay clipped.
    canvas->IntersectClipRect(ImageRect);
    canvas->DrawImage(images, ImageRect.Left, ImageRect.Top, ImageIndex, Enabled);
    canvas->RestoreClipRegion();
}

// ---- the editor ----------------------------------------------------------------------------------

TcxCustomImageComboBox::TcxCustomImageComboBox(TComponent* owner, bool isInplace)
    : TcxCustomComboBox(owner, isInplace,
                        DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxCustomImageComboBoxProperties>()))
{
    Construct();
}

TcxCustomImageComboBox::TcxCustomImageComboBox(TComponent* owner, bool isInplace, const TcxEditClasses& classes)
    : TcxCustomComboBox(owner, isInplace, classes)
{
    Construct();
}

// Both constructors end here because a virtual call made inside a base constructor does not reach
// this class's GetViewInfoClass. For the same reason, an override in a further descendant is not
// seen from here either.
void TcxCustomImageComboBox::Construct()
{
    // The base constructors made a text view info; the kind's own (with the image) replaces it.
    RecreateStylesAndViewInfo();
    // The replaced view info is a new object, so its link back to the editor has to be set again
    // before the display is synchronized.
    if (auto* vi = EditViewInfo())
        vi->Edit = this;
    SynchronizeDisplayValue();
}

TcxContainerViewInfoClass TcxCustomImageComboBox::GetViewInfoClass() const
{
    return TcxContainerViewInfoClass::Of<TcxImageComboBoxViewInfo>();
}

// Passing its own properties class is what makes the static_cast in this class's Properties()
// valid.
TcxImageComboBox::TcxImageComboBox(TComponent* owner, bool isInplace)
    : TcxCustomImageComboBox(owner, isInplace,
                             DropDownClassesWith(TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>()))
{
}

Variant TcxCustomImageComboBox::LookupKeyToEditValue(int key) const
{
    TcxCustomImageComboBoxProperties* p = ActiveProperties();
    // A key outside the items gives Null; otherwise the value is returned with the type stored in
    // the item.
    return key >= 0 && key < p->Items()->Count() ? p->Items()->Items(key)->Value() : Variant::MakeNull();
}

// A value none of the items has (a 7 the program or the data gave) shows the default description
// and has no item to follow: letters that found no item leave that text, and with it the value,
// as they are; only a text of its own (the empty one cut from an item's) makes the value Null.
// Any road that posts the field (a form's exit, a cell's) reads the same value from the same text.
Variant TcxCustomImageComboBox::TextToEditValue(const std::string& text) const
{
    const int key = LookupData() ? LookupData()->CurrentKey() : -1;
    // A current item decides without a look at the text, so the key must already match the field.
    // SynchronizeEditValue sees to that by calling FollowText first.
    if (key >= 0)
        return LookupKeyToEditValue(key);
    TcxCustomImageComboBoxProperties* p = ActiveProperties();
    const Variant own = GetEditValue();
    // With value 7, no item for it and the default "Unknown", the text "Unknown" keeps 7 and an
    // emptied field gives Null. A value that does have an item, say 2 for "Shut", gives Null once
    // its text is cleared and the key is -1.
    if (!p->FindItemByValue(own)) {
        Variant shown;
        p->PrepareDisplayValue(own, shown, false);
        if (VarToStr(shown) == text)
            return own;
    }
    return Variant::MakeNull();
}

void TcxCustomImageComboBox::PrepareEditValue(const Variant& displayValue, Variant& editValue, bool)
{
    editValue = TextToEditValue(VarToStr(displayValue));
}

Variant TcxCustomImageComboBox::InternalGetEditingValue() { return TextToEditValue(Text()); }

void TcxCustomImageComboBox::HandleSelectItem(TObject* sender) { TcxCustomComboBox::HandleSelectItem(sender); }

void TcxCustomImageComboBox::SynchronizeDisplayValue()
{
    TcxCustomTextEditLookupData* lookup = LookupData();
    // The old key is kept to decide at the end whether a click is due. Going from the first item's
    // value to the second's moves the key from 0 to 1 and clicks; going from 7 to 9, neither with
    // an item, stays at -1 and does not.
    const int old = lookup ? lookup->CurrentKey() : -1;
    if (lookup) {
        // Clicks are locked while the key moves, because the field still shows the old text at
        // that point. The one click follows after the base has refreshed it.
        LockClick(true);
        if (auto* imageLookup = dynamic_cast<TcxImageComboBoxLookupData*>(lookup))
            imageLookup->FollowEditValue();
        else
            lookup->TextChanged();
        LockClick(false);
    }
    TcxCustomComboBox::SynchronizeDisplayValue();
    if (lookup && lookup->CurrentKey() != old)
        DoClick();
}

void TcxCustomImageComboBox::SynchronizeEditValue()
{
    // The key has to follow the text before the base takes the value, since TextToEditValue goes
    // by the key.
    if (auto* lookup = dynamic_cast<TcxImageComboBoxLookupData*>(LookupData()))
        lookup->FollowText();
    TcxCustomComboBox::SynchronizeEditValue();
}

TSize TcxCustomImageComboBox::GetPopupWindowClientPreferredSize()
{
    TSize size = TcxCustomComboBox::GetPopupWindowClientPreferredSize();
    auto* list = LookupData() ? dynamic_cast<TcxImageComboBoxListBox*>(LookupData()->List()) : nullptr;
    if (ActiveProperties()->MultiLineText()) {
        // Wrapped rows fit whatever width the drop-down has, so no width is asked for and the rows
        // are measured again instead.
        size.cx = 0;
        if (list)
            list->RecreateWindow();
    } else if (list) {
        // The base's width is a minimum; it grows when the widest description with its image and
        // scroll bar needs more.
        size.cx = std::max(int(size.cx), list->GetMaxItemWidth());
    }
    return size;
}

// ---- filter helper and start-up ------------------------------------------------------------------

TcxCustomEditClass TcxFilterImageComboBoxHelper::GetFilterEditClass() const
{
    return TcxCustomEditClass::Of<TcxImageComboBox>();
}

TcxCustomEditPropertiesClass TcxFilterImageComboBoxHelper::GetFilterEditPropertiesClass() const
{
    return TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>();
}

TcxFilterControlOperators TcxFilterImageComboBoxHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                    TcxValueTypeClass,
                                                                                    bool extendedSet) const
{
    return GetListFilterOperators(extendedSet);
}

// The base sets up the properties first, so the three settings below hold whatever it took from
// the edited column. Descriptions are switched on even where the column hides them, and the fixed
// list limits the filter's value to the items.
void TcxFilterImageComboBoxHelper::InitializeProperties(TcxCustomEditProperties* properties,
                                                        TcxCustomEditProperties* editProperties, bool hasButtons) const
{
    TcxFilterComboBoxHelper::InitializeProperties(properties, editProperties, hasButtons);
    if (auto* p = dynamic_cast<TcxCustomImageComboBoxProperties*>(properties)) {
        p->SetDropDownListStyle(lsFixedList);
        p->SetImmediateDropDown(true);
        p->SetShowDescriptions(true);
    }
}

namespace cxImageComboBoxUnit {
namespace {
// Ties the properties, the filter helper and the editor together as one kind. Initialize and
// Finalize must work on this same object.
TcxEditKindUnit<TcxImageComboBoxProperties, TcxFilterImageComboBoxHelper, TcxImageComboBox> unit;
} // namespace

void Initialize() { unit.Initialize(&scxSEditRepositoryImageComboBoxItem); }
void Finalize() { unit.Finalize(); }
} // namespace cxImageComboBoxUnit

} // namespace cx
