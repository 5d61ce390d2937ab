#include "toolkit/grid/cxInplaceContainer.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/grid/cxInplaceDragDrop.h"

#include <algorithm>
#include <exception>
#include <cstddef>

namespace cx {

// ---- options ------------------------------------------------------------------------------------

namespace {
template <class T>
bool Store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

TcxEditingControl* ControlOf(const TcxOwnedPersistent* p)
{
    return dynamic_cast<TcxEditingControl*>(const_cast<TcxOwnedPersistent*>(p)->GetOwner());
}
} // namespace

TcxEditingControl* TcxControlOptionsView::EditingControl() const { return ControlOf(this); }

void TcxControlOptionsView::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxControlOptionsView*>(source)) {
        SetCellAutoHeight(s->CellAutoHeight());
        SetCellEndEllipsis(s->CellEndEllipsis());
        SetCellTextMaxLineCount(s->CellTextMaxLineCount());
        SetScrollBars(s->ScrollBars());
        SetShowEditButtons(s->ShowEditButtons());
    } else
        TcxOwnedPersistent::Assign(source);
}

void TcxControlOptionsView::Changed()
{
    if (TcxEditingControl* control = EditingControl())
        control->LayoutChanged();
}

void TcxControlOptionsView::SetCellAutoHeight(bool value)
{
    if (Store(cellAutoHeight_, value))
        Changed();
}

void TcxControlOptionsView::SetCellEndEllipsis(bool value)
{
    if (Store(cellEndEllipsis_, value))
        Changed();
}

void TcxControlOptionsView::SetCellTextMaxLineCount(int value)
{
    if (Store(cellTextMaxLineCount_, value))
        Changed();
}

TScrollStyle TcxControlOptionsView::ScrollBars() const
{
    TcxEditingControl* control = EditingControl();
    return control ? control->ScrollBars() : ssBoth;
}

void TcxControlOptionsView::SetScrollBars(TScrollStyle value)
{
    if (TcxEditingControl* control = EditingControl())
        control->SetScrollBars(value);
}

void TcxControlOptionsView::SetShowEditButtons(TcxEditingControlEditShowButtons value)
{
    if (Store(showEditButtons_, value))
        Changed();
}

TcxEditingControl* TcxControlOptionsData::EditingControl() const { return ControlOf(this); }

void TcxControlOptionsData::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxControlOptionsData*>(source)) {
        CancelOnExit = s->CancelOnExit;
        SetEditing(s->Editing());
    } else
        TcxOwnedPersistent::Assign(source);
}

void TcxControlOptionsData::SetEditing(bool value)
{
    if (!Store(editing_, value))
        return;
    if (!value)
        if (TcxEditingControl* control = EditingControl())
            control->EditingController()->SetEditingItem(nullptr);
    Changed();
}

TcxEditingControl* TcxControlOptionsBehavior::EditingControl() const { return ControlOf(this); }

void TcxControlOptionsBehavior::Assign(TPersistent* source)
{
    if (auto* s = dynamic_cast<TcxControlOptionsBehavior*>(source)) {
        SetAlwaysShowEditor(s->AlwaysShowEditor());
        SetCellHints(s->CellHints());
        SetFocusCellOnCycle(s->FocusCellOnCycle());
        SetFocusFirstCellOnNewRecord(s->FocusFirstCellOnNewRecord());
        SetGoToNextCellOnEnter(s->GoToNextCellOnEnter());
        SetGoToNextCellOnTab(s->GoToNextCellOnTab());
        SetImmediateEditor(s->ImmediateEditor());
    } else
        TcxOwnedPersistent::Assign(source);
}

void TcxControlOptionsBehavior::Changed()
{
    if (TcxEditingControl* control = EditingControl())
        control->Controller()->BehaviorChanged();
}

void TcxControlOptionsBehavior::SetAlwaysShowEditor(bool value)
{
    if (Store(alwaysShowEditor_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetCellHints(bool value)
{
    if (Store(cellHints_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetFocusCellOnCycle(bool value)
{
    if (Store(focusCellOnCycle_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetFocusFirstCellOnNewRecord(bool value)
{
    if (Store(focusFirstCellOnNewRecord_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetGoToNextCellOnEnter(bool value)
{
    if (Store(goToNextCellOnEnter_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetGoToNextCellOnTab(bool value)
{
    if (!Store(goToNextCellOnTab_, value))
        return;
    if (TcxEditingControl* control = EditingControl()) {
        TcxKeys keys = control->Keys();
        if (value)
            keys.Include(kTab);
        else
            keys.Exclude(kTab);
        control->SetKeys(keys);
    }
    Changed();
}

void TcxControlOptionsBehavior::SetImmediateEditor(bool value)
{
    if (Store(immediateEditor_, value))
        Changed();
}

void TcxControlOptionsBehavior::SetIncSearch(bool value)
{
    if (!Store(incSearch_, value))
        return;
    if (!value)
        if (TcxEditingControl* control = EditingControl())
            control->Controller()->CancelIncSearching();
    Changed();
}

void TcxControlOptionsBehavior::SetIncSearchItem(TcxCustomInplaceEditContainer* value)
{
    if (incSearchItem_ == value)
        return;
    if (TcxEditingControl* control = EditingControl())
        control->Controller()->CancelIncSearching();
    incSearchItem_ = value;
    Changed();
}

void TcxControlOptionsBehavior::SetDragDropImages(bool value) { dragDropImages_ = value; }

void TcxCustomControlStyles::Changed(int index)
{
    TcxStyles::Changed(index);
    if (auto* control = dynamic_cast<TcxEditingControl*>(GetOwner()))
        control->UpdateViewStyles();
}

// ---- the control --------------------------------------------------------------------------------

TcxEditingControl::TcxEditingControl(TComponent* owner) : TcxControl(owner)
{
    SetKeys(TcxKeys{kArrows, kChars});
    SetBorderStyle(cxcbsDefault);
    DragCursor = crDefault;
}

TcxEditingControl::~TcxEditingControl()
{
    // A control freed while its drag images follow the mouse takes them (and the hook) along.
    if (cxDragImagesControl() == this)
        cxFinishDragImages();
    destroyingSubClasses_ = true;
    for (TcxCustomInplaceEditContainer* item : itemList_)
        item->SetDataItemIndex(-1);
    FreeAndNil(viewInfo_);
    FreeAndNil(controller_);
    FreeAndNil(editStyle_);
    FreeAndNil(dataController_);
    FreeAndNil(styles_);
}

void TcxEditingControl::BeforeDestruction()
{
    // The items outlive the control (their owner frees them): they are detached now, while the
    // control is still whole, so none reaches back into a half-destroyed control later.
    if (controller_)
        controller_->EditingController()->SetEditingItem(nullptr);
    while (!itemList_.empty())
        itemList_.back()->SetEditingControl(nullptr);
    // The cached editors are components of the control: the controller's cache frees them now,
    // before the inherited teardown frees the control's components.
    destroyingSubClasses_ = true;
    FreeAndNil(viewInfo_);
    FreeAndNil(controller_);
    TcxControl::BeforeDestruction();
}

TcxCustomControlControllerClass TcxEditingControl::GetControllerClass() const
{
    return TcxCustomControlControllerClass::Of<TcxCustomControlController>();
}

TcxCustomControlStylesClass TcxEditingControl::GetControlStylesClass() const
{
    return TcxCustomControlStylesClass::Of<TcxCustomControlStyles>();
}

TcxControlDataControllerClass TcxEditingControl::GetDataControllerClass() const
{
    return TcxControlDataControllerClass::Of<TcxControlDataController>();
}

TcxEditingControllerClass TcxEditingControl::GetEditingControllerClass() const
{
    return TcxEditingControllerClass::Of<TcxEditingController>();
}

TcxCustomHitTestControllerClass TcxEditingControl::GetHitTestControllerClass() const
{
    return TcxCustomHitTestControllerClass::Of<TcxCustomHitTestController>();
}

TcxHotTrackControllerClass TcxEditingControl::GetHotTrackControllerClass() const
{
    return TcxHotTrackControllerClass::Of<TcxHotTrackController>();
}

TcxCustomControlViewInfoClass TcxEditingControl::GetViewInfoClass() const
{
    return TcxCustomControlViewInfoClass::Of<TcxCustomControlViewInfo>();
}

TcxCustomControlController* TcxEditingControl::Controller()
{
    if (!controller_ && !destroyingSubClasses_)
        controller_ = GetControllerClass().Create(this);
    return controller_;
}

TcxControlDataController* TcxEditingControl::DataController()
{
    if (!dataController_ && !destroyingSubClasses_)
        dataController_ = GetDataControllerClass().Create(this);
    return dataController_;
}

TcxCustomControlViewInfo* TcxEditingControl::ViewInfo()
{
    if (!viewInfo_ && !destroyingSubClasses_)
        viewInfo_ = GetViewInfoClass().Create(this);
    return viewInfo_;
}

TcxCustomControlStyles* TcxEditingControl::Styles()
{
    if (!styles_ && !destroyingSubClasses_)
        styles_ = GetControlStylesClass().Create(this);
    return styles_;
}

TcxEditStyle* TcxEditingControl::EditStyle()
{
    if (!editStyle_ && !destroyingSubClasses_) {
        editStyle_ = new TcxEditStyle(nullptr, true, nullptr, csNormal);
        editStyle_->GetLookAndFeel()->SetMasterLookAndFeel(LookAndFeel());
    }
    return editStyle_;
}

void TcxEditingControl::RecreateViewInfo()
{
    if (controller_) {
        controller_->EditingController()->SetEditingItem(nullptr);
        controller_->Clear();
    }
    FreeAndNil(viewInfo_);
    ViewInfo();
}

void TcxEditingControl::Notification(TComponent* component, TOperation operation)
{
    TcxControl::Notification(component, operation);
    // The in-place editors are the control's own components: one freed by someone else is
    // forgotten before anything reaches for it.
    if (operation == opRemove && controller_ && controller_->HasEditingController())
        controller_->EditingController()->EditorFreed(component);
}

// --- items

void TcxEditingControl::DoInplaceEditContainerItemAdded(TcxCustomInplaceEditContainer* item)
{
    const vcl::UndoScope laidOut(this, [this] { LayoutChanged(); });
    itemList_.push_back(item);
    UpdateIndexes(itemList_.size() - 1);
    DataController()->AddItem(item);
}

void TcxEditingControl::DoInplaceEditContainerItemRemoved(TcxCustomInplaceEditContainer* item)
{
    // The data controller's notice of the removed field waits until the remaining items are
    // renumbered: a refresh in between would read the focused cell by an index out of range.
    DataController()->BeginUpdate();
    const vcl::UndoScope laidOut(this, [this] { LayoutChanged(); });
    const vcl::UndoScope ended(this, [this] { DataController()->EndUpdate(); });
    // The item goes whatever happens: it answers no index of the list any more.
    const vcl::UndoScope unnumbered(vcl::Unwatched(), [item] { item->SetDataItemIndex(-1); });
    if (controller_) {
        controller_->EditingController()->ItemRemoved(item);
        if (controller_->FocusedItem() == item)
            controller_->SetFocusedItem(nullptr);
        if (controller_->IncSearchingItem() == item)
            controller_->CancelIncSearching();
    }
    if (TcxExtEditingControl* ext = dynamic_cast<TcxExtEditingControl*>(this);
        ext && ext->OptionsBehavior()->IncSearchItem() == item)
        ext->OptionsBehavior()->SetIncSearchItem(nullptr);
    // Searched from the end: a control that lets go of its items does so from the last.
    std::size_t position = itemList_.size();
    if (auto it = std::find(itemList_.rbegin(), itemList_.rend(), item); it != itemList_.rend()) {
        position = static_cast<std::size_t>(itemList_.rend() - it) - 1;
        itemList_.erase(itemList_.begin() + static_cast<std::ptrdiff_t>(position));
    }
    DataController()->RemoveItem(item);
    UpdateIndexes(position);
}

// Items before `from` keep their places: adding or removing the last item numbers nothing again.
void TcxEditingControl::UpdateIndexes(std::size_t from)
{
    for (std::size_t i = from; i < itemList_.size(); ++i)
        itemList_[i]->SetDataItemIndex(static_cast<int>(i));
}

// --- data notices

void TcxEditingControl::ControlUpdateData(TcxUpdateControlInfo* info)
{
    ShownChanged();
    if (dynamic_cast<TcxDataChangedInfo*>(info))
        DataChanged();
    else if (dynamic_cast<TcxLayoutChangedInfo*>(info))
        DataLayoutChanged();
    else if (auto* focused = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
        Controller()->FocusedRecordChanged(focused->PrevFocusedRecordIndex, focused->FocusedRecordIndex);
    else if (auto* selection = dynamic_cast<TcxSelectionChangedInfo*>(info))
        SelectionChanged(selection);
    else if (auto* record = dynamic_cast<TcxUpdateRecordInfo*>(info))
        Controller()->UpdateRecord(record->RecordIndex);
    else if (dynamic_cast<TcxEditCancelledInfo*>(info))
        EditingController()->EditCancelled();
    else if (auto* leaving = dynamic_cast<TcxRecordsLeavingInfo*>(info))
        EditingController()->RecordsLeaving(*leaving);
}

void TcxEditingControl::DataChanged()
{
    ++updateLockCount_;
    {
        const vcl::UndoScope unlock(this, [this] { --updateLockCount_; });
        for (TcxCustomInplaceEditContainer* item : itemList_)
            item->DataChanged();
    }
    if (!IsLocked())
        Controller()->RefreshFocusedRecord();
}

void TcxEditingControl::DataLayoutChanged()
{
    EditingController()->UpdateEditValue();
    Controller()->RefreshFocusedRecord();
}

void TcxEditingControl::UpdateData() { EditingController()->UpdateValue(); }

// --- updating and layout

void TcxEditingControl::DoBeginUpdate()
{
    ++updateLockCount_;
    DataController()->BeginUpdate();
}

void TcxEditingControl::DoEndUpdate()
{
    DataController()->EndUpdate();
    if (updateLockCount_ == 1)
        Unlocking();
    if (--updateLockCount_ == 0)
        BeforeUpdate();
    LayoutChanged();
}

void TcxEditingControl::CancelUpdate()
{
    DataController()->EndUpdate();
    if (updateLockCount_ == 1)
        Unlocking();
    --updateLockCount_;
    // Lays nothing out, but a layout asked meanwhile (a data notice the data controller held
    // until its update ended just above, a handler) stays owed: the paint asked here runs it, if
    // nothing runs it before (a walk's end, EndUpdate, a click). Within a layout pass the layout
    // asked is the next pass, and after the last one RunLayout decides the repaint: a display
    // text that asks for a layout every time it is read would otherwise make every layout paint
    // and every paint lay the control out again, without end.
    if (LayoutOwed() && !IsLocked() && !layingOut_)
        Invalidate();
}

bool TcxEditingControl::IsLocked() const
{
    return updateLockCount_ > 0 || IsLoading() || IsDestroying() || destroyingSubClasses_ || !HandleAllocated();
}

void TcxEditingControl::LayoutChanged()
{
    // The pieces are not made here before the first real layout: during construction the class
    // operations still answer the base classes.
    if (viewInfo_)
        viewInfo_->IsDirty = true;
    // Asked while a walk still reads the layout, or by a handler this control's own layout runs:
    // the new layout follows.
    if (LayoutWalking() || layingOut_) {
        relayoutAsked_ = true;
        return;
    }
    // Owed: EndUpdate runs it, CancelUpdate leaves it to the paint it asks for.
    if (IsLocked()) {
        layoutOwed_ = true;
        return;
    }
    RunLayout();
}

namespace {
// A handler that asks for a new layout on every pass leaves it to the next paint after these.
constexpr int kLayoutPasses = 4;
} // namespace

void TcxEditingControl::RunLayout()
{
    ++layoutChangeDepth_;
    {
        // A pass that fails leaves the depth as it found it; after the passes the depth ends below,
        // where the last one out finishes the layout.
        vcl::UndoScope failed(this, [this] { --layoutChangeDepth_; });
        for (int pass = 1;; ++pass) {
            LayoutPass();
            if (!relayoutAsked_ || pass == kLayoutPasses || IsLocked())
                break;
        }
        failed.Dismiss();
    }
    if (relayoutAsked_) {
        ViewInfo()->IsDirty = true;
        // Locked, the unlocking lays out again; after the last pass, the next paint or click
        // does (a dirty layout), not the end of every walk until then.
        if (!IsLocked())
            relayoutAsked_ = false;
    }
    SetInternalControlsBounds();
    UpdateScrollBars();
    if (--layoutChangeDepth_ == 0) {
        EditingController()->PostEditUpdate();
        RepaintAll = true;
        AfterLayoutChanged();
        if (!layoutWithoutRepaint_)
            Invalidate();
        // The passes ran locked: the element under the resting pointer is found now.
        Controller()->LayoutCalculated();
    }
}

void TcxEditingControl::LayoutPass()
{
    relayoutAsked_ = false;
    layoutOwed_ = false;
    Controller()->Reset();
    BeginUpdate();
    // The pass counts as laying out until its lock is released: the notices the data controller
    // held meanwhile (a handler the pass asked changed the records) arrive as the lock ends, and
    // the layout they ask for is the next pass, not a request a locked control lets fall.
    layingOut_ = true;
    const vcl::UndoScope laid(this, [this] { layingOut_ = false; });
    const vcl::UndoScope unlock(this, [this] {
        ViewInfo()->IsDirty = false;
        CancelUpdate();
    });
    DoLayoutChanged();
}

bool TcxEditingControl::LayoutReadyToPaint()
{
    if (LayoutOwed() && !LayoutWalking() && !layingOut_ && !IsLocked())
        LayoutChanged();
    // A layout left dirty after its last pass (a handler asks for one on every pass) owes
    // nothing: it is as new as the data it read, and is drawn; the next click lays it out.
    return viewInfo_ && !LayoutOwed() && !DataChangesHeld();
}

bool TcxEditingControl::DataChangesHeld()
{
    // Changed data waits in the controller's update with its notice (the layout it will ask for):
    // until the update ends, the rows and the cells laid out from them may name records that went.
    TcxControlDataController* data = destroyingSubClasses_ ? nullptr : DataController();
    return data && data->LockCount() > 0 && !data->DataControllerInfo()->Changes().Empty();
}

TcxEditingControl::LayoutWalk::LayoutWalk(TcxEditingControl* control)
    : control_(control), unwinding_(std::uncaught_exceptions())
{
    if (control_)
        ++control_->layoutWalks_;
}

TcxEditingControl::LayoutWalk::~LayoutWalk() noexcept(false)
{
    if (control_)
        control_->EndLayoutWalk(std::uncaught_exceptions() > unwinding_);
}

void TcxEditingControl::EndLayoutWalk(bool unwinding)
{
    if (layoutWalks_ > 1) {
        --layoutWalks_;
        return;
    }
    // The asked layout runs while the walk still counts: the code that opened it may hold the
    // cells this layout drops, and they wait for the end of the dispatch like the others.
    {
        const vcl::UndoScope walked(this, [this] { --layoutWalks_; });
        for (int pass = 1; LayoutOwed() && !unwinding && !IsLocked() && pass <= kLayoutPasses; ++pass)
            RunLayout();
    }
    if (relayoutAsked_ && viewInfo_) {
        // The layout waits for the unlocking (or the next paint): until then the control shows
        // nothing that may name an object that left it. Its own layout in progress runs again
        // at once.
        viewInfo_->IsDirty = true;
        if (!layingOut_)
            viewInfo_->ForgetLayout();
    }
}

void TcxEditingControl::DoLayoutChanged() { ViewInfo()->Calculate(); }

void TcxEditingControl::UpdateViewStyles()
{
    if (viewInfo_)
        viewInfo_->StylesDirty = true;
    LayoutChanged();
}

bool TcxEditingControl::DoEditing(TcxCustomInplaceEditContainer* item)
{
    bool allow = true;
    (void)vcl::Fire(this, OnItemEditing, this, item, allow);
    return allow;
}

void TcxEditingControl::Loaded()
{
    TcxControl::Loaded();
    DataController()->Loaded();
    LayoutChanged();
}

void TcxEditingControl::InitControl()
{
    TcxControl::InitControl();
    LayoutChanged();
}

void TcxEditingControl::BoundsChanged()
{
    LayoutChanged();
    TcxControl::BoundsChanged();
}

void TcxEditingControl::FontChanged()
{
    TcxControl::FontChanged();
    UpdateViewStyles();
}

void TcxEditingControl::CreateWnd()
{
    TcxControl::CreateWnd();
    LayoutChanged();
}

// --- window events, handed to the controller after the inherited handling

void TcxEditingControl::FocusChanged()
{
    TcxControl::FocusChanged();
    if (!IsDestroying() && controller_)
        controller_->FocusChanged();
}

void TcxEditingControl::LookAndFeelChanged(TcxLookAndFeel* sender, TcxLookAndFeelValues changedValues)
{
    const bool editing = controller_ && !IsDestroying() && EditingController()->IsEditing();
    if (editing)
        EditingController()->HideEdit(true);
    TcxControl::LookAndFeelChanged(sender, changedValues);
    if (IsDestroying())
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            for (TcxCustomInplaceEditContainer* item : std::vector<TcxCustomInplaceEditContainer*>(itemList_))
                item->InternalPropertiesChanged();
            UpdateViewStyles();
        },
        [this] { EndUpdate(); });
    if (editing)
        EditingController()->ShowEdit(nullptr);
}

void TcxEditingControl::WndProc(TMessage& msg)
{
    if (msg.Msg == cxWM_RAISEDRAGIMAGESHOOK) {
        cxRaiseDragImagesHook(this);
        return;
    }
    if (controller_ && !destroyingSubClasses_) {
        controller_->WndProc(msg);
        // Characters queued to the control before its editor took the focus (an input-method
        // commit that opened the editor) belong to the editor.
        TcxCustomEdit* editor = controller_->EditingController()->InplaceEditor();
        if ((msg.Msg == WM_CHAR || msg.Msg == WM_IME_COMPOSITION || msg.Msg == WM_IME_ENDCOMPOSITION) && editor &&
            editor->IsEditFocused()) {
            TWinControl* target = editor->GetInnerEditControl() ? editor->GetInnerEditControl() : editor;
            msg.Result = target->Perform(msg.Msg, msg.WParam, msg.LParam);
            return;
        }
    }
    TcxControl::WndProc(msg);
}

TCursor TcxEditingControl::GetCursor(int x, int y)
{
    TCursor cursor = controller_ ? controller_->GetCursor(x, y) : crDefault;
    return cursor == crDefault ? TcxControl::GetCursor(x, y) : cursor;
}

bool TcxEditingControl::GetIsFocused() const
{
    return TcxControl::GetIsFocused() || (controller_ && controller_->HasFocusedControls());
}

bool TcxEditingControl::MayFocus() const { return TcxControl::MayFocus() && (!controller_ || controller_->MayFocus()); }

void TcxEditingControl::DoCancelMode()
{
    TcxControl::DoCancelMode();
    if (controller_)
        controller_->DoCancelMode();
}

void TcxEditingControl::AfterMouseDown(TMouseButton button, int x, int y)
{
    DragStartPoint = TPoint{x, y};
    TcxControl::AfterMouseDown(button, x, y);
}

void TcxEditingControl::Scroll(TScrollBarKind kind, TScrollCode code, int& pos)
{
    EditingController()->PostEditUpdate();
    TcxControl::Scroll(kind, code, pos);
}

void TcxEditingControl::DblClick()
{
    Controller()->DblClick();
    TcxControl::DblClick();
}

void TcxEditingControl::KeyDown(std::uint16_t& key, TShiftState shift)
{
    Controller()->EscapePressed = key == 27;
    // The key's handlers may free the control, and its controller with it.
    const vcl::Alive alive(this);
    const vcl::UndoScope pressed(alive, [this] { Controller()->EscapePressed = false; });
    TcxControl::KeyDown(key, shift);
    if (key != 0)
        Controller()->KeyDown(key, shift);
}

void TcxEditingControl::KeyPress(char16_t& key)
{
    TcxControl::KeyPress(key);
    if (key != 0)
        Controller()->KeyPress(key);
}

void TcxEditingControl::KeyUp(std::uint16_t& key, TShiftState shift)
{
    TcxControl::KeyUp(key, shift);
    if (key != 0)
        Controller()->KeyUp(key, shift);
}

void TcxEditingControl::DoExit()
{
    if (controller_)
        controller_->DoExit();
    TcxControl::DoExit();
}

void TcxEditingControl::Paint()
{
    const LayoutWalk walk(this);
    Controller()->BeforePaint();
    const vcl::UndoScope painted(this, [this] { Controller()->AfterPaint(); });
    TcxControl::Paint();
    Painter()->Paint(Canvas());
}

void TcxEditingControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomControlController* controller = Controller();
    controller->HideHint();
    controller->MouseButtonDown = true;
    controller->BeforeMouseDown(button, shift, x, y);
    TcxControl::MouseDown(button, shift, x, y);
    if (!EditingController()->ExitFailed())
        controller->DoMouseDown(button, shift, x, y);
    else
        controller->HitTestController()->RecalculateOnMouseEvent(x, y, shift);
}

void TcxEditingControl::MouseMove(TShiftState shift, int x, int y)
{
    TcxControl::MouseMove(shift, x, y);
    if (DragAndDropState() == ddsNone)
        Controller()->DoMouseMove(shift, x, y);
}

void TcxEditingControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TcxCustomControlController* controller = Controller();
    controller->MouseButtonDown = false;
    if (DragAndDropState() != ddsNone) {
        TcxControl::MouseUp(button, shift, x, y);
        controller->DoMouseUp(button, shift, x, y);
    } else {
        controller->DoMouseUp(button, shift, x, y);
        TcxControl::MouseUp(button, shift, x, y);
    }
    controller->PostShowEdit();
}

void TcxEditingControl::MouseEnter(TControl* control)
{
    TcxControl::MouseEnter(control);
    Controller()->MouseEnter();
}

void TcxEditingControl::MouseLeave(TControl* control)
{
    Controller()->MouseLeave();
    TcxControl::MouseLeave(control);
}

// ---- the control with its own options ---------------------------------------------------------

TcxExtEditingControl::TcxExtEditingControl(TComponent* owner) : TcxEditingControl(owner) {}

TcxExtEditingControl::~TcxExtEditingControl()
{
    FreeAndNil(optionsBehavior_);
    FreeAndNil(optionsData_);
    FreeAndNil(optionsView_);
}

TcxControlOptionsBehaviorClass TcxExtEditingControl::GetOptionsBehaviorClass() const
{
    return TcxControlOptionsBehaviorClass::Of<TcxControlOptionsBehavior>();
}

TcxControlOptionsDataClass TcxExtEditingControl::GetOptionsDataClass() const
{
    return TcxControlOptionsDataClass::Of<TcxControlOptionsData>();
}

TcxControlOptionsViewClass TcxExtEditingControl::GetOptionsViewClass() const
{
    return TcxControlOptionsViewClass::Of<TcxControlOptionsView>();
}

TcxControlOptionsBehavior* TcxExtEditingControl::GetOptionsBehavior()
{
    if (!optionsBehavior_)
        optionsBehavior_ = GetOptionsBehaviorClass().Create(this);
    return optionsBehavior_;
}

TcxControlOptionsData* TcxExtEditingControl::GetOptionsData()
{
    if (!optionsData_)
        optionsData_ = GetOptionsDataClass().Create(this);
    return optionsData_;
}

TcxControlOptionsView* TcxExtEditingControl::GetOptionsView()
{
    if (!optionsView_)
        optionsView_ = GetOptionsViewClass().Create(this);
    return optionsView_;
}

} // namespace cx
