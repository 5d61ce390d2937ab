// The navigator's button model, its notifier, the drawn picture strip and the unit's start-up.
#include "toolkit/editors/cxNavigator.h"

#include "toolkit/core/cxGraphicsImages.h"
#include "toolkit/editors/cxEditConsts.h"

namespace cx {

// ---- the picture strip ----

namespace {

// Null means not built yet. NavigatorImages fills it on demand and Finalize sets it back to null,
// so a call after Finalize builds a new strip.
TImageList* navigatorImages = nullptr;

// Draws the pictures of the 16 buttons in black on olive, one 12 x 11 cell each.
class GlyphPen {
public:
    // The cell number becomes a pixel offset, so the drawing methods take coordinates relative to
    // their own cell: cell 3 starts at x = 3 * 12 = 36.
    GlyphPen(TCanvas* canvas, int cell) : canvas_(canvas), x0_(cell * cxNavigatorImageWidth) {}
    // Nothing clips to the cell. x must stay within 0 to 11 and y within 0 to 10, or the pixel
    // lands in a neighbouring picture or off the strip.
    void Px(int x, int y) { canvas_->SetPixel(x0_ + x, y, clBlack); }
    // Both ends are included, and x1 greater than x2 draws nothing. VLine follows the same rule.
    void HLine(int x1, int x2, int y)
    {
        for (int x = x1; x <= x2; ++x)
            Px(x, y);
    }
    void VLine(int x, int y1, int y2)
    {
        for (int y = y1; y <= y2; ++y)
            Px(x, y);
    }
    // Triangles nine rows high (rows 1 to 9) and five columns wide, the tip at column `tip`.
    void LeftTriangle(int tip)
    {
        // Row 5 is the widest and each row away from it loses one pixel on the tip side. With tip
        // 4, row 5 covers columns 4 to 8, while rows 1 and 9 hold column 8 alone.
        for (int y = 1; y <= 9; ++y)
            HLine(tip + std::abs(y - 5), tip + 4, y);
    }
    void RightTriangle(int tip)
    {
        // The mirror image: the left edge is fixed and the right end moves. With tip 7, row 5
        // covers columns 3 to 7, and rows 1 and 9 hold column 3 alone.
        for (int y = 1; y <= 9; ++y)
            HLine(tip - 4, tip - std::abs(y - 5), y);
    }
    void Plus(int cx, int cy)
    {
        HLine(cx - 3, cx + 3, cy);
        VLine(cx, cy - 3, cy + 3);
    }

private:
    TCanvas* canvas_;
    int x0_;
};

// Sets black pixels only, so the caller must have filled the background already. The enumerator
// doubles as the cell number, which is what lets GetInternalImageIndex return the button index for
// the default strip; reordering the enum moves pictures and buttons together.
void DrawNavigatorGlyphs(TCanvas* c)
{
    { GlyphPen g(c, nbiFirst); g.VLine(2, 1, 9); g.LeftTriangle(4); }
    { GlyphPen g(c, nbiPriorPage); g.LeftTriangle(1); g.LeftTriangle(6); }
    { GlyphPen g(c, nbiPrior); g.LeftTriangle(4); }
    { GlyphPen g(c, nbiNext); g.RightTriangle(7); }
    { GlyphPen g(c, nbiNextPage); g.RightTriangle(5); g.RightTriangle(10); }
    { GlyphPen g(c, nbiLast); g.RightTriangle(7); g.VLine(9, 1, 9); }
    { GlyphPen g(c, nbiInsert); g.Plus(5, 5); }
    { GlyphPen g(c, nbiAppend); g.Plus(5, 4); g.HLine(1, 10, 9); }
    { GlyphPen g(c, nbiDelete); g.HLine(2, 9, 4); g.HLine(2, 9, 5); }
    {
        GlyphPen g(c, nbiEdit); // a triangle pointing up
        // Each row grows by one pixel on both sides: row 3 covers columns 5 to 6, row 7 covers
        // columns 1 to 10.
        for (int k = 0; k < 5; ++k)
            g.HLine(5 - k, 6 + k, 3 + k);
    }
    {
        GlyphPen g(c, nbiPost); // a check mark
        const int ys[] = {5, 6, 7, 6, 5, 4, 3, 2};
        // Two pixels per column keep the slanted stroke joined. It falls from rows 5-6 in column 2
        // to rows 7-8 in column 4, then climbs to rows 2-3 in column 9.
        for (int i = 0; i < 8; ++i)
            g.VLine(2 + i, ys[i], ys[i] + 1);
    }
    {
        GlyphPen g(c, nbiCancel); // a cross
        // One stroke moves right and the other left as the row goes down. They meet at i = 3,
        // where both cover columns 5 and 6 of row 4.
        for (int i = 0; i < 8; ++i) {
            g.HLine(2 + i, 3 + i, 1 + i);
            g.HLine(8 - i, 9 - i, 1 + i);
        }
    }
    {
        GlyphPen g(c, nbiRefresh); // a loop with an arrow head at its open end
        g.HLine(3, 8, 1);
        g.HLine(3, 8, 9);
        g.VLine(1, 3, 7);
        // Starts at row 4, one lower than the left side, because rows 1 to 3 here belong to the
        // arrow head.
        g.VLine(10, 4, 7);
        g.Px(2, 2); g.Px(2, 8); g.Px(9, 8);
        g.HLine(8, 11, 3); g.HLine(9, 10, 2); g.Px(9, 1);
    }
    {
        GlyphPen g(c, nbiSaveBookmark); // a filled ribbon
        for (int y = 1; y <= 7; ++y)
            g.HLine(3, 8, y);
        // Columns 5 and 6 stay empty from row 8 on, which cuts the notch between the two tails.
        g.HLine(3, 4, 8); g.HLine(7, 8, 8);
        g.Px(3, 9); g.Px(8, 9);
    }
    {
        GlyphPen g(c, nbiGotoBookmark); // an open ribbon and an arrow
        g.HLine(1, 5, 1);
        g.VLine(1, 1, 9);
        g.VLine(5, 1, 9);
        // These three pixels close the outline with a notch: its peak is at row 7, and it slopes
        // down to the sides.
        g.Px(2, 8); g.Px(4, 8); g.Px(3, 7);
        // The arrow head has its tip at column 10 in row 5; rows 3 and 7 reach only column 8.
        for (int y = 3; y <= 7; ++y)
            g.HLine(7, 10 - std::abs(y - 5), y);
    }
    {
        GlyphPen g(c, nbiFilter); // a funnel
        g.HLine(1, 10, 1);
        g.HLine(2, 9, 2);
        g.HLine(3, 8, 3);
        g.HLine(4, 7, 4);
        // The rows above narrow from 10 to 4 pixels in steps of two; the spout then stays 2 pixels
        // wide.
        for (int y = 5; y <= 9; ++y)
            g.HLine(5, 6, y);
    }
}

} // namespace

TCustomImageList* NavigatorImages()
{
    if (!navigatorImages) {
        auto* list = new TImageList(nullptr);
        // The cell size has to be set before AddMasked, since it determines how the one wide
        // bitmap is divided into pictures.
        list->SetWidth(cxNavigatorImageWidth);
        list->SetHeight(cxNavigatorImageHeight);
        TBitmap strip;
        strip.SetPixelFormat(pf32bit);
        // One row of 22 cells, 12 * 22 = 264 pixels wide and 11 high.
        strip.SetSize(cxNavigatorImageWidth * cxNavigatorImageCount, cxNavigatorImageHeight);
        strip.Canvas()->Brush()->SetColor(clOlive);
        // The fill must come before the glyphs and use the same colour as the mask given to
        // AddMasked: whatever the glyphs leave olive becomes transparent.
        strip.Canvas()->FillRect({0, 0, strip.GetWidth(), strip.GetHeight()});
        DrawNavigatorGlyphs(strip.Canvas());
        list->AddMasked(&strip, clOlive);
        navigatorImages = list;
    }
    return navigatorImages;
}

namespace cxNavigatorUnit {
// Nothing to prepare, because the strip is built by the first NavigatorImages call.
void Initialize() {}
// Pointers obtained from NavigatorImages are invalid after this. Clearing the variable makes a
// second call harmless.
void Finalize()
{
    if (navigatorImages) {
        navigatorImages->Free();
        navigatorImages = nullptr;
    }
}
} // namespace cxNavigatorUnit

// ---- buttons ----

TcxNavigatorButton::TcxNavigatorButton(TcxCustomNavigatorButtons* buttons, int buttonIndex, bool visibleByDefault)
    : buttons_(buttons), buttonIndex_(buttonIndex), visibleByDefault_(visibleByDefault), visible_(visibleByDefault)
{
}

IcxNavigatorOwner* TcxNavigatorButton::Navigator() const { return buttons_->Navigator(); }

TPersistent* TcxNavigatorButton::GetOwner() { return buttons_; }

void TcxNavigatorButton::Assign(TPersistent* source)
{
    // A null source or one of another class fails the cast and is left to the base class.
    auto* b = dynamic_cast<TcxNavigatorButton*>(source);
    if (!b)
        return TPersistent::Assign(source);
    SetEnabled(b->enabled_);
    SetHint(b->hint_);
    SetImageIndex(b->imageIndex_);
    SetVisible(b->visible_);
    // Must follow SetVisible, which marks the visibility as explicit. Without this line a copy of
    // a button that merely follows its default would stop reacting to RestoreDefaultVisible.
    visibleSetExplicitly_ = b->visibleSetExplicitly_;
    SetOnClick(b->onClick_);
}

void TcxNavigatorButton::SetEnabled(bool value)
{
    // There is no test for an unchanged value, so every call notifies the navigator. A hidden
    // button skips the refresh but still reports the layout change.
    enabled_ = value;
    if (visible_)
        Navigator()->RefreshNavigator();
    Navigator()->NavigatorChanged(nctLayout);
}

void TcxNavigatorButton::SetImageIndex(int value)
{
    // A negative index, such as the initial -1, means the button has no picture of its own and
    // uses the default strip.
    imageIndex_ = value;
    if (visible_)
        Navigator()->RefreshNavigator();
    Navigator()->NavigatorChanged(nctLayout);
}

void TcxNavigatorButton::SetHint(const std::string& value)
{
    // The comparison is case-sensitive, so a change of case alone still counts as a new hint.
    if (AnsiCompareStr(hint_, value) == 0)
        return;
    hint_ = value;
    Navigator()->NavigatorChanged(nctProperties);
}

void TcxNavigatorButton::SetOnClick(TNotifyEvent value)
{
    onClick_ = value;
    Navigator()->NavigatorChanged(nctProperties);
}

void TcxNavigatorButton::InternalSetVisible(bool value, bool restoring)
{
    // Comes before the equality test on purpose: setting the value the button already has still
    // pins it. After SetVisible(true) on a visible button, RestoreDefaultVisible(false) no longer
    // hides it.
    if (!restoring)
        visibleSetExplicitly_ = true;
    if (visible_ == value)
        return;
    visible_ = value;
    Navigator()->RefreshNavigator();
    Navigator()->NavigatorChanged(nctSize);
}

void TcxNavigatorButton::RestoreDefaultVisible(bool value)
{
    // A button hidden by default, such as Append, stays hidden even when value is true. Passing
    // true for restoring leaves the explicit flag clear, so later calls keep working.
    if (!visibleSetExplicitly_)
        InternalSetVisible(value && visibleByDefault_, true);
}

void TcxNavigatorButton::Click()
{
    // The enabled test is made only here; calling DoClick directly bypasses it.
    if (GetInternalEnabled())
        DoClick();
}

void TcxNavigatorButton::DoClick()
{
    // The button's events are its navigator's: a navigator that went (a handler freed it, its
    // release waits for the loop) fires nothing more, whatever road asks for the click.
    TWinControl* control = buttons_->Navigator() ? buttons_->Navigator()->GetNavigatorControl() : nullptr;
    // The button's own handler replaces the rest of the chain: neither OnButtonClick nor
    // DoButtonClick runs after it.
    if (onClick_) {
        (void)(control ? vcl::Fire(control, onClick_, this) : vcl::Fire(this, onClick_, this));
        return;
    }
    bool done = false;
    // The handler may free the navigator, and this button with it: then nothing more is done.
    const bool alive = control ? vcl::Fire(control, buttons_->OnButtonClick(), buttons_, buttonIndex_, done)
                               : vcl::Fire(buttons_, buttons_->OnButtonClick(), buttons_, buttonIndex_, done);
    if (!alive)
        return;
    // The handler receives done by reference; leaving it false lets the default action run.
    if (!done)
        buttons_->DoButtonClick(buttonIndex_);
}

// The button's own flag can only restrict: setting it to true does not enable a button the
// collection reports as disabled.
bool TcxNavigatorButton::GetInternalEnabled() { return enabled_ && buttons_->GetButtonEnabled(buttonIndex_); }

std::string TcxNavigatorButton::GetInternalHint()
{
    // An empty hint means "use the default text", so setting one brings the resource string back
    // instead of silencing the hint.
    return hint_.empty() ? buttons_->GetButtonHint(buttonIndex_) : hint_;
}

// GetInternalImages and GetInternalImageIndex both decide through this test, so a list is not
// paired with an index meant for the other one.
bool TcxNavigatorButton::IsUserImageListUsed() { return buttons_->Images() && imageIndex_ >= 0; }

TCustomImageList* TcxNavigatorButton::GetInternalImages()
{
    return IsUserImageListUsed() ? buttons_->Images() : NavigatorImages();
}

int TcxNavigatorButton::GetInternalImageIndex() { return IsUserImageListUsed() ? imageIndex_ : buttonIndex_; }

// No skin painter exists here, so the size is always the images' own.
TSize TcxNavigatorButton::GetImageSize()
{
    TCustomImageList* images = GetInternalImages();
    return {images->GetWidth(), images->GetHeight()};
}

// ---- the collection ----

TcxCustomNavigatorButtons::TcxCustomNavigatorButtons(IcxNavigatorOwner* navigator) : navigator_(navigator)
{
    imageChangeLink_ = std::make_unique<TChangeLink>();
    imageChangeLink_->OnChange = [this](TObject* sender) { ImageListChange(sender); };
    // Buttons are created in enum order, because Buttons(nbiX) uses the enumerator as the position
    // in the vector. Append alone starts hidden.
    for (int i = 0; i < cxNavigatorButtonCount; ++i)
        buttons_.push_back(std::make_unique<TcxNavigatorButton>(this, i, i != nbiAppend));
}

TcxCustomNavigatorButtons::~TcxCustomNavigatorButtons()
{
    // The link has to be unregistered here, while it still exists: the members are destroyed after
    // this body. After ImageListFreed the pointer is null and the list is not touched.
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        if (TComponent* owner = navigator_->GetNavigatorOwner())
            images_->RemoveFreeNotification(owner);
    }
}

void TcxCustomNavigatorButtons::ImageListChange(TObject*) { navigator_->RefreshNavigator(); }

TPersistent* TcxCustomNavigatorButtons::GetOwner() { return navigator_->GetNavigatorOwner(); }

void TcxCustomNavigatorButtons::Assign(TPersistent* source)
{
    auto* b = dynamic_cast<TcxCustomNavigatorButtons*>(source);
    if (!b)
        return TPersistent::Assign(source);
    for (int i = 0; i < cxNavigatorButtonCount; ++i)
        Buttons(i)->Assign(b->Buttons(i));
    SetConfirmDelete(b->confirmDelete_);
    SetImages(b->images_);
    SetOnButtonClick(b->onButtonClick_);
}

void TcxCustomNavigatorButtons::SetConfirmDelete(bool value)
{
    confirmDelete_ = value;
    navigator_->NavigatorChanged(nctProperties);
}

void TcxCustomNavigatorButtons::SetImages(TCustomImageList* value)
{
    cxSetImageList(value, images_, imageChangeLink_.get(), navigator_->GetNavigatorOwner());
    // Another list can have another picture size, which changes GetImageSize, so this is reported
    // as a layout change.
    navigator_->NavigatorChanged(nctLayout);
}

void TcxCustomNavigatorButtons::ImageListFreed()
{
    // Cleared before the navigator is told, so that anything asking for pictures during the
    // refresh gets the default strip, not the list being destroyed.
    images_ = nullptr;
    navigator_->RefreshNavigator();
    navigator_->NavigatorChanged(nctLayout);
}

void TcxCustomNavigatorButtons::SetOnButtonClick(TcxNavigatorButtonClickEvent value)
{
    onButtonClick_ = value;
    navigator_->NavigatorChanged(nctProperties);
}

bool TcxCustomNavigatorButtons::GetButtonEnabled(int)
{
    // The index plays no part at this level. Without a host control every button counts as
    // disabled.
    TWinControl* control = navigator_->GetNavigatorControl();
    return control && control->Enabled();
}

std::string TcxCustomNavigatorButtons::GetButtonHint(int index)
{
    // The order must match TcxNavigatorButtonIndex, as the index selects the entry directly: 8
    // (nbiDelete) gives cxNavigatorHint_Delete.
    static const TResStringRec* const hints[cxNavigatorButtonCount] = {
        &cxNavigatorHint_First,  &cxNavigatorHint_PriorPage,    &cxNavigatorHint_Prior,
        &cxNavigatorHint_Next,   &cxNavigatorHint_NextPage,     &cxNavigatorHint_Last,
        &cxNavigatorHint_Insert, &cxNavigatorHint_Append,       &cxNavigatorHint_Delete,
        &cxNavigatorHint_Edit,   &cxNavigatorHint_Post,         &cxNavigatorHint_Cancel,
        &cxNavigatorHint_Refresh, &cxNavigatorHint_SaveBookmark, &cxNavigatorHint_GotoBookmark,
        &cxNavigatorHint_Filter};
    if (index < 0 || index >= cxNavigatorButtonCount)
        return {};
    return cxGetResourceString(hints[index]);
}

// ---- control-linked buttons ----

bool TcxNavigatorControlButtons::GetButtonEnabled(int index)
{
    IcxNavigator* nav = GetControl();
    // The inherited test comes first, so a disabled navigator disables all its buttons whatever
    // the linked control says.
    if (!nav || !TcxCustomNavigatorButtons::GetButtonEnabled(index))
        return false;
    if (!nav->NavigatorIsActive())
        return index == nbiFilter;
    switch (index) {
    case nbiFirst:
    case nbiPriorPage:
    case nbiPrior: return !nav->NavigatorIsBof();
    case nbiNext:
    case nbiNextPage:
    case nbiLast: return !nav->NavigatorIsEof();
    case nbiInsert: return nav->NavigatorCanInsert();
    case nbiAppend: return nav->NavigatorCanAppend();
    case nbiDelete: return nav->NavigatorCanDelete();
    // Edit is the counterpart of Post and Cancel: it is off while editing is under way, and they
    // are on only then.
    case nbiEdit: return nav->NavigatorCanEdit() && !nav->NavigatorIsEditing();
    case nbiPost:
    case nbiCancel: return nav->NavigatorIsEditing();
    case nbiGotoBookmark: return nav->NavigatorIsBookmarkAvailable();
    // Refresh, SaveBookmark and Filter end up here: they need only an active control.
    default: return true;
    }
}

void TcxNavigatorControlButtons::DoButtonClick(int index)
{
    if (IcxNavigator* nav = GetControl()) {
        // The conditions short-circuit, so the question appears only for Delete with ConfirmDelete
        // on. Any answer but OK drops the action.
        const bool confirmed =
            index != nbiDelete || !ConfirmDelete() ||
            MessageDlg(cxGetResourceString(&cxNavigator_DeleteRecordQuestion), mtConfirmation,
                       TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk;
        if (confirmed)
            nav->NavigatorDoAction(index);
    }
    // Reached even when no control is linked or the user declined, so the button states are
    // brought up to date in those cases too.
    Navigator()->NavigatorButtonsStateChanged();
}

void TcxNavigatorControlButtons::ReleaseBookmark()
{
    IcxNavigator* nav = GetControl();
    if (nav && nav->NavigatorIsBookmarkAvailable())
        nav->NavigatorClearBookmark();
}

// ---- notifier ----

void TcxNavigatorControlNotifier::AddNavigator(IcxNavigatorOwner* navigator)
{
    // Null and repeated navigators are ignored; a duplicate entry would be notified twice per
    // change.
    if (navigator && std::find(list_.begin(), list_.end(), navigator) == list_.end())
        list_.push_back(navigator);
}

void TcxNavigatorControlNotifier::RemoveNavigator(IcxNavigatorOwner* navigator)
{
    // The pointer is compared but not dereferenced, and removing a navigator that is not listed
    // does nothing.
    list_.erase(std::remove(list_.begin(), list_.end(), navigator), list_.end());
}

void TcxNavigatorControlNotifier::RefreshNavigatorButtons()
{
    // A navigator may unlink itself while it is told; walk a copy and skip the ones gone.
    const std::vector<IcxNavigatorOwner*> copy = list_;
    // A navigator added during the walk is not in the copy, so it is first told at the next
    // refresh.
    for (IcxNavigatorOwner* n : copy)
        if (std::find(list_.begin(), list_.end(), n) != list_.end())
            n->NavigatorButtonsStateChanged();
}

} // namespace cx
