/*
 * Holds the settings of an editor's buttons, the collection that owns them, and the per-button
 * drawing state that decides what has to be repainted. A setter stores a value that differs and
 * then calls Changed, which goes through the collection's Update to its OnChange event. Assign
 * runs the same setters inside one collection update, so copying a button is handled as one
 * change. The view info works apart from this path: it compares its look with an earlier one and
 * invalidates the button's rectangle only when they differ.
 */
#include "toolkit/editors/cxEdit.h"

#include "platform/rtl/Updates.h"

namespace cx {

// ---- TcxEditButton ------------------------------------------------------------------------------

// Joins the collection only when whole, so the collection's one notice sees the defaults.
TcxEditButton::TcxEditButton(TCollection* collection) : TCollectionItem(nullptr)
{
    if (collection)
        SetCollection(collection);
}

TcxEditButton::~TcxEditButton() { FreeAndNil(glyph_); }

void TcxEditButton::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxEditButton*>(source);
    // A null source fails the cast too, so it also goes to the base class.
    if (!src) {
        TCollectionItem::Assign(source);
        return;
    }
    const auto copy = [&] {
        SetCaption(src->Caption());
        // Has to follow SetCaption, which derives this text from the caption again and would
        // overwrite the copied one.
        visibleCaption_ = src->visibleCaption_;
        SetContentAlignment(src->ContentAlignment());
        SetDefault(src->Default());
        SetEnabled(src->Enabled());
        // Reading Glyph() creates a missing bitmap in the source, so this never passes null and
        // both buttons hold a bitmap of their own afterwards.
        SetGlyph(src->Glyph());
        SetKind(src->Kind());
        SetLeftAlignment(src->LeftAlignment());
        SetStretchable(src->Stretchable());
        tag_ = src->tag_;
        SetTextColor(src->TextColor());
        SetVisible(src->Visible());
        SetWidth(src->Width());
        hint_ = src->hint_;
    };
    if (TCollection* coll = Collection())
        rtl::ChangeInUpdate(*coll, copy, [coll] { coll->EndUpdate(); });
    else
        copy();
}

namespace {
// The new value is stored before the notice goes out, so a handler that reads the button sees it;
// an equal value sends no notice.
template <class T>
void SetButtonValue(T& field, const T& value, const std::function<void()>& changed)
{
    if (field != value) {
        field = value;
        changed();
    }
}
} // namespace

void TcxEditButton::SetCaption(const std::string& value)
{
    if (caption_ == value)
        return;
    caption_ = value;
    // The trailing "&" is dropped rather than drawn as an underscore.
    visibleCaption_ = RemoveAccelChars(value, true);
    Changed(false);
}

void TcxEditButton::SetContentAlignment(TAlignment value) { SetButtonValue(contentAlignment_, value, [this] { Changed(false); }); }

void TcxEditButton::SetDefault(bool value)
{
    if (default_ == value)
        return;
    // The other buttons are cleared through the field, not the setter, so moving the default sends
    // one notice instead of one per button. The loop clears this button as well, which is why its
    // own flag is set afterwards.
    if (value)
        if (auto* buttons = dynamic_cast<TcxEditButtons*>(Collection()))
            for (int i = 0; i < buttons->Count(); ++i)
                buttons->Items(i)->default_ = false;
    default_ = value;
    // True reports a change of the whole collection, since another button may have lost its
    // default flag.
    Changed(true);
}

void TcxEditButton::SetEnabled(bool value) { SetButtonValue(enabled_, value, [this] { Changed(false); }); }

TBitmap* TcxEditButton::Glyph()
{
    if (!glyph_)
        glyph_ = new TBitmap;
    return glyph_;
}

void TcxEditButton::SetGlyph(TBitmap* value)
{
    // The pixels are copied into the button's own bitmap, so the caller keeps ownership of the one
    // passed in.
    if (value)
        Glyph()->Assign(value);
    else
        FreeAndNil(glyph_);
    Changed(false);
}

void TcxEditButton::SetHint(const std::string& value) { SetButtonValue(hint_, value, [this] { Changed(false); }); }
void TcxEditButton::SetKind(TcxEditButtonKind value) { SetButtonValue(kind_, value, [this] { Changed(false); }); }
void TcxEditButton::SetLeftAlignment(bool value) { SetButtonValue(leftAlignment_, value, [this] { Changed(false); }); }
void TcxEditButton::SetStretchable(bool value) { SetButtonValue(stretchable_, value, [this] { Changed(false); }); }
void TcxEditButton::SetTag(int value) { SetButtonValue(tag_, value, [this] { Changed(false); }); }
void TcxEditButton::SetTextColor(TColor value) { SetButtonValue(textColor_, value, [this] { Changed(false); }); }
void TcxEditButton::SetVisible(bool value) { SetButtonValue(visible_, value, [this] { Changed(false); }); }

void TcxEditButton::SetWidth(int value)
{
    // A negative width means nothing to the layout; refusing it keeps the stored width one that
    // can be changed again.
    if (value < 0)
        return;
    // With a width of 20, a call with -5 leaves 20 and sends no notice, while 0 is accepted and
    // stored.
    SetButtonValue(width_, value, [this] { Changed(false); });
}

// ---- TcxEditButtons -----------------------------------------------------------------------------

TcxEditButtons::TcxEditButtons(TPersistent* owner, TCollectionItemClass buttonClass)
    : TCollection(buttonClass), owner_(owner)
{
}

TCollectionItemClass TcxEditButtons::GetButtonClass() const { return TCollectionItemClass::Of<TcxEditButton>(); }

// Counted anew on each call. Of three buttons with the middle one hidden this gives 2, so it is no
// upper bound for indexes into Items.
int TcxEditButtons::VisibleCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Visible())
            ++n;
    return n;
}

// The item is ignored: a change of one button and a change of all reach the handler alike, with
// the collection as argument.
void TcxEditButtons::Update(TCollectionItem*) { (void)vcl::Fire(this, OnChange, this); }

// ---- TcxEditButtonViewInfo ------------------------------------------------------------------------

void TcxEditButtonViewInfo::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxEditButtonViewInfo*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    Data.NativeState = src->Data.NativeState;
    Data.BackgroundColor = src->Data.BackgroundColor;
    Bounds = src->Bounds;
    Data.Style = src->Data.Style;
    Data.State = src->Data.State;
}

// Bounds are not compared, so a button that only moved counts as unchanged. The other view info
// must not be null.
bool TcxEditButtonViewInfo::SameLook(const TcxEditButtonViewInfo* other) const
{
    return Data.Style == other->Data.Style && Data.State == other->Data.State &&
           Data.BackgroundColor == other->Data.BackgroundColor && Data.NativeState == other->Data.NativeState;
}

// Both paths return a newly allocated region that is not kept here, an empty one when nothing
// changed, so the caller has to free it.
TcxRegion* TcxEditButtonViewInfo::GetUpdateRegion(TcxEditButtonViewInfo* previous)
{
    if (SameLook(previous))
        return new TcxRegion();
    return new TcxRegion(Bounds);
}

bool TcxEditButtonViewInfo::Repaint(TWinControl* control, TcxEditButtonViewInfo* previous, const TPoint& offset)
{
    if (SameLook(previous))
        return false;
    // The bounds are shifted into the control's coordinates: left 10 and right 26 with an offset
    // of 5 across give 15 and 31.
    if (control && control->HandleAllocated())
        control->InvalidateRect(cxRectOffset(Bounds, offset), HasBackground);
    // The answer tells that the look changed, even where there was no window to invalidate.
    return true;
}

} // namespace cx
