// TcxVirtualVerticalGrid: layout styles, multi-record options, the filter items and the navigator.
#include "toolkit/grid/cxVirtualVGrid.h"

#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

namespace {

// Gives null for a control that is not a virtual grid, and also while such a grid is still in its
// base constructor or already in its base destructor, because the cast sees only the part of the
// object that exists at that moment.
TcxVirtualVerticalGrid* VirtualGridOf(TcxEditingControl* control)
{
    return dynamic_cast<TcxVirtualVerticalGrid*>(control);
}

// Holds a grid's update lock for a scope (none for a null grid).
class GridUpdate {
public:
    explicit GridUpdate(TcxCustomVerticalGrid* grid) : grid_(grid)
    {
        if (grid_)
            grid_->BeginUpdate();
    }
    // A layout pass that fails at the end of the lock reaches the caller.
    ~GridUpdate() noexcept(false)
    {
        // Pairs with the BeginUpdate of the constructor on every way out of the scope, early
        // returns and exceptions included.
        if (grid_)
            grid_->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate and unbalance the grid's
    // lock count.
    GridUpdate(const GridUpdate&) = delete;
    GridUpdate& operator=(const GridUpdate&) = delete;

private:
    // Not owned; the grid must outlive the scope that holds the lock.
    TcxCustomVerticalGrid* grid_;
};

// The multi-record controller reading its record permissions from the grid's data options.
class TcxVirtualGridController : public TcxvgMultiRecordsController {
    RTL_CLASS(TcxVirtualGridController, TcxvgMultiRecordsController)
    explicit TcxVirtualGridController(TcxVirtualVerticalGrid* grid) : TcxvgMultiRecordsController(grid), grid_(grid) {}
    // The option is copied into the base controller's flag just before the base decides, so a
    // change to the options needs no notice to the controller. CanDelete and CanInsert work the
    // same way with their own flags.
    bool CanAppend(bool checkOptions) override
    {
        Appending = grid_->OptionsData()->Appending();
        return TcxvgMultiRecordsController::CanAppend(checkOptions);
    }
    bool CanDelete(bool checkOptions) override
    {
        Deleting = grid_->OptionsData()->Deleting();
        return TcxvgMultiRecordsController::CanDelete(checkOptions);
    }
    bool CanInsert(bool checkOptions) override
    {
        Inserting = grid_->OptionsData()->Inserting();
        return TcxvgMultiRecordsController::CanInsert(checkOptions);
    }
    // The confirmation setting is fetched at the moment of deletion, so the base acts on the
    // current option rather than on one remembered from an earlier call.
    void DeleteSelection() override
    {
        DeletingConfirmation = grid_->OptionsData()->DeletingConfirmation;
        TcxvgMultiRecordsController::DeleteSelection();
    }
    // Two facts are refreshed before the base answers: whether the user may change records at all,
    // and whether several records are on show. The second follows the layout style, which can
    // change during the grid's life.
    bool CanChangeRecord() override
    {
        AllowChangeRecord = grid_->OptionsBehavior()->AllowChangeRecord();
        MultiRecordView = grid_->LayoutStyle() == lsMultiRecordView;
        return TcxvgMultiRecordsController::CanChangeRecord();
    }

private:
    TcxVirtualVerticalGrid* grid_;
};

} // namespace

// One hook serves all grids of the process. It is returned by reference so that the unit with the
// dialog can assign it; until then it is empty and DoFilterDialog returns false. Being a local
// static, it is built on the first call, whatever the order of static initialisation.
TcxVGridFilterDialogHook& cxVGridFilterDialogHook()
{
    static TcxVGridFilterDialogHook hook;
    return hook;
}

// --- options ----------------------------------------------------------------------------------
void TcxvgMultiRecordsOptionsView::SetRecordsInterval(int value)
{
    // Negative gaps become 0 before the comparison, so setting -3 on an interval that is already 0
    // counts as no change and causes no new layout.
    value = std::max(value, 0);
    if (recordsInterval_ == value)
        return;
    recordsInterval_ = value;
    Changed();
}

void TcxvgMultiRecordsOptionsView::RestoreDefaults()
{
    // Written straight to the field, so this step sends no change notice of its own, unlike
    // SetRecordsInterval.
    recordsInterval_ = 0;
    TcxvgOptionsView::RestoreDefaults();
}

void TcxvgMultiRecordsOptionsView::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxvgMultiRecordsOptionsView*>(source);
    // The lock spans both the interval and the base options, so their changes are handled together
    // when it ends. A source of another class takes no lock here and goes straight to the base.
    GridUpdate lock(src ? Grid() : nullptr);
    if (src)
        SetRecordsInterval(src->RecordsInterval());
    TcxvgOptionsView::Assign(source);
}

void TcxvgMultiRecordsOptionsBehavior::SetAllowChangeRecord(bool value)
{
    if (allowChangeRecord_ == value)
        return;
    allowChangeRecord_ = value;
    if (TcxCustomVerticalGrid* grid = Grid())
        grid->LayoutChanged();
}

// The base keeps the search item as an edit container; this turns it back into its row. The result
// is null when there is no item, when it is not a cell editor, or when its row is not an editor
// row.
TcxCustomEditorRow* TcxvgMultiRecordsOptionsBehavior::IncSearchItem() const
{
    auto* container = dynamic_cast<TcxCellEdit*>(TcxvgOptionsBehavior::IncSearchItem());
    return container ? dynamic_cast<TcxCustomEditorRow*>(container->Row()) : nullptr;
}

// Stores the row's edit container, the form IncSearchItem reads back. A null row clears the search
// item.
void TcxvgMultiRecordsOptionsBehavior::SetIncSearchItem(TcxCustomEditorRow* row)
{
    TcxvgOptionsBehavior::SetIncSearchItem(row ? row->Properties()->EditContainer() : nullptr);
}

void TcxvgMultiRecordsOptionsBehavior::Assign(TPersistent* source)
{
    TcxvgOptionsBehavior::Assign(source);
    if (auto* src = dynamic_cast<TcxvgMultiRecordsOptionsBehavior*>(source))
        SetAllowChangeRecord(src->AllowChangeRecord());
}

void TcxvgMultiRecordsOptionsData::Assign(TPersistent* source)
{
    TcxControlOptionsData::Assign(source);
    if (auto* src = dynamic_cast<TcxvgMultiRecordsOptionsData*>(source)) {
        SetAppending(src->Appending());
        SetDeleting(src->Deleting());
        SetInserting(src->Inserting());
        // A plain field without a setter. The controller reads it only when a deletion starts, so
        // nothing has to be told of the change.
        DeletingConfirmation = src->DeletingConfirmation;
    }
}

void TcxvgMultiRecordsOptionsData::Changed()
{
    TcxControlOptionsData::Changed();
    // These options decide which navigator buttons are enabled, so the buttons are refreshed on a
    // change. Without a complete virtual grid behind the options the step is skipped.
    if (TcxVirtualVerticalGrid* grid = VirtualGridOf(EditingControl()))
        grid->RefreshNavigators();
}

// --- the grid ---------------------------------------------------------------------------------
TcxVirtualVerticalGrid::TcxVirtualVerticalGrid(TComponent* owner)
    : TcxCustomVerticalGrid(owner), notifier_(new TcxNavigatorControlNotifier())
{
    // Called here and not in the base constructor because virtual calls reach this class's
    // overrides, such as GetViewInfoClass, only once the base part is finished.
    CreateLayout();
}

TcxVirtualVerticalGrid::~TcxVirtualVerticalGrid() = default;

void TcxVirtualVerticalGrid::BeforeDestruction()
{
    // Set before the base starts its teardown, so data notices arriving during it are dropped by
    // ControlUpdateData and RefreshNavigators leaves the navigators alone.
    destroying_ = true;
    TcxCustomVerticalGrid::BeforeDestruction();
}

void TcxVirtualVerticalGrid::Assign(TPersistent* source)
{
    auto* src = dynamic_cast<TcxVirtualVerticalGrid*>(source);
    if (!src) {
        TcxCustomVerticalGrid::Assign(source);
        return;
    }
    // Grid to grid: the layout style and the three option objects; the lock goes on every path.
    GridUpdate lock(this);
    // The style goes first because it replaces the view info; the options copied after it then act
    // on the new layout.
    SetLayoutStyle(src->LayoutStyle());
    OptionsView()->Assign(src->OptionsView());
    OptionsBehavior()->Assign(src->OptionsBehavior());
    OptionsData()->Assign(src->OptionsData());
}

void TcxVirtualVerticalGrid::SetLayoutStyle(TcxvgLayoutStyle value)
{
    if (layoutStyle_ == value)
        return;
    // Must be set before RecreateViewInfo, since GetViewInfoClass picks the class from this field.
    layoutStyle_ = value;
    RecreateViewInfo();
    if (TcxvgCustomViewInfo* viewInfo = ViewInfo())
        viewInfo->LayoutStyleChanged();
    // The layouts show different numbers of records, one in the inspector and possibly many in the
    // multi-record view, so a database controller checks its record buffer again. Other data
    // controllers give null here and are skipped.
    if (auto* data = dynamic_cast<IcxVerticalGridDBDataContoller*>(DataController()))
        data->CheckGridModeBufferCount();
}

TcxControlOptionsBehaviorClass TcxVirtualVerticalGrid::GetOptionsBehaviorClass() const
{
    return TcxControlOptionsBehaviorClass::Of<TcxvgMultiRecordsOptionsBehavior>();
}

TcxControlOptionsDataClass TcxVirtualVerticalGrid::GetOptionsDataClass() const
{
    return TcxControlOptionsDataClass::Of<TcxvgMultiRecordsOptionsData>();
}

TcxControlOptionsViewClass TcxVirtualVerticalGrid::GetOptionsViewClass() const
{
    return TcxControlOptionsViewClass::Of<TcxvgMultiRecordsOptionsView>();
}

// Keep these cases in step with GetViewInfoClass: each scroll strategy belongs to the layout made
// for the same style, and any other style falls back to the single-record pair.
TcxvgCustomScrollStrategyClass TcxVirtualVerticalGrid::GetScrollStrategyClass() const
{
    switch (layoutStyle_) {
    case lsBandsView: return TcxvgCustomScrollStrategyClass::Of<TcxvgBandsScrollStrategy>();
    case lsMultiRecordView: return TcxvgCustomScrollStrategyClass::Of<TcxvgMultiRecordsScrollStrategy>();
    default: return TcxvgCustomScrollStrategyClass::Of<TcxvgSingleRecordScrollStrategy>();
    }
}

TcxCustomControlViewInfoClass TcxVirtualVerticalGrid::GetViewInfoClass() const
{
    switch (layoutStyle_) {
    case lsBandsView: return TcxCustomControlViewInfoClass::Of<TcxBandsViewInfo>();
    case lsMultiRecordView: return TcxCustomControlViewInfoClass::Of<TcxMultiRecordViewInfo>();
    default: return TcxCustomControlViewInfoClass::Of<TcxInspectorViewInfo>();
    }
}

TcxvgController* TcxVirtualVerticalGrid::CreateGridController() { return new TcxVirtualGridController(this); }

TcxCustomControlControllerClass TcxVirtualVerticalGrid::GetControllerClass() const
{
    return TcxCustomControlControllerClass::Of<TcxvgMultiRecordsEditingKeysController>();
}

int TcxVirtualVerticalGrid::GetRecordsInterval() const
{
    return const_cast<TcxVirtualVerticalGrid*>(this)->OptionsView()->RecordsInterval();
}

// Bands that scale themselves leave no width for the user to drag, so the bands layout refuses
// sizing while AutoScaleBands is on. The multi-record layout ignores that option, and the
// inspector never allows sizing.
bool TcxVirtualVerticalGrid::CanBandSizing()
{
    return OptionsBehavior()->BandSizing &&
           (layoutStyle_ == lsMultiRecordView || (layoutStyle_ == lsBandsView && !OptionsView()->AutoScaleBands()));
}

// In the multi-record layout the option is overruled and the answer is always false.
bool TcxVirtualVerticalGrid::GetCellAutoHeight()
{
    return layoutStyle_ != lsMultiRecordView && OptionsView()->CellAutoHeight();
}

void TcxVirtualVerticalGrid::ApplyFilter()
{
    DataController()->Filter()->SetActive(true);
}

bool TcxVirtualVerticalGrid::DoFilterDialog()
{
    const TcxVGridFilterDialogHook& hook = cxVGridFilterDialogHook();
    // The dialog runs a loop of its own: a handler (its OnShow among them) may free the grid
    // meanwhile, and the filter the user applies then has no grid to go to.
    const vcl::Alive alive(this);
    // The last test is read after the dialog has closed, so a grid freed meanwhile yields false
    // whatever the hook returned.
    return hook && hook(this, OnFilterControlDialogShow, [this, alive] {
        if (alive)
            ApplyFilter();
    }) && alive;
}

void TcxVirtualVerticalGrid::DoFocusedRecordChanged(int prevFocusedRecord, int focusedRecord)
{
    (void)vcl::Fire(this, OnFocusedRecordChanged, this, prevFocusedRecord, focusedRecord);
}

void TcxVirtualVerticalGrid::RefreshNavigators()
{
    if (!destroying_ && notifier_)
        notifier_->RefreshNavigatorButtons();
}

void TcxVirtualVerticalGrid::ControlUpdateData(TcxUpdateControlInfo* info)
{
    if (destroying_)
        return;
    const vcl::Alive alive(this);
    TcxCustomVerticalGrid::ControlUpdateData(info);   // its handlers may free the grid
    if (dynamic_cast<TcxSearchChangedInfo*>(info)) {
        // The found record's searched value takes the focus; its cell draws the search text.
        if (auto* controller = dynamic_cast<TcxvgMultiRecordsController*>(GridController()))
            controller->RefreshIncSearchItem();
        // The search mark is part of the cell's layout (a shorter text after Backspace).
        if (ViewInfo())
            ViewInfo()->UpdateRecord(GetFocusedRecordIndex());
        // UpdateRecord only recomputes the layout of the cells; the repaint has to be asked for
        // separately.
        Invalidate();
    }
    else if (auto* focused = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
        DoFocusedRecordChanged(focused->PrevFocusedRecordIndex, focused->FocusedRecordIndex);
    // A handler of the focus event may have freed the grid, so its members are read only if it
    // still lives.
    if (alive)
        RefreshNavigators();
}

void TcxVirtualVerticalGrid::DataLayoutChanged()
{
    if (DataController()->IsGridMode())
        LayoutChanged();
    else
        TcxCustomVerticalGrid::DataLayoutChanged();
}

// --- filter items -----------------------------------------------------------------------------
std::vector<TcxCellEdit*> TcxVirtualVerticalGrid::FilterItems()
{
    // The list is built anew on each call, rows in order and each row's editors in order. With
    // rows of 1, 2 and 0 filterable editors, index 0 is the first row's and indexes 1 and 2 the
    // second's. An index therefore holds only while rows and filtering options stay unchanged.
    std::vector<TcxCellEdit*> items;
    for (int i = 0; i < Rows()->GetCount(); ++i) {
        TcxCustomRow* row = Rows()->GetRow(i);
        for (int j = 0; j < row->GetEditContainerCount(); ++j) {
            TcxCellEdit* container = row->GetEditContainer(j);
            if (!container || !container->Options()->Filtering())
                continue;
            TcxCustomEditProperties* properties = container->GetPropertiesValue();
            // The Filtering option alone is not enough: the editor's properties must exist and
            // support filtering too.
            if (properties && properties->GetSupportedOperations().Contains(esoFiltering))
                items.push_back(container);
        }
    }
    return items;
}

// An index out of range, negative included, gives null, which the callers below turn into an empty
// text, -1 or null.
TcxCellEdit* TcxVirtualVerticalGrid::FilterItem(int index)
{
    const std::vector<TcxCellEdit*> items = FilterItems();
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : nullptr;
}

int TcxVirtualVerticalGrid::GetFilterCount() { return static_cast<int>(FilterItems().size()); }

std::string TcxVirtualVerticalGrid::GetFilterCaption(int index)
{
    TcxCellEdit* item = FilterItem(index);
    return item && item->EditRowProperties() ? item->EditRowProperties()->GetCaption() : std::string();
}

TcxFilterCriteria* TcxVirtualVerticalGrid::GetFilterCriteria() { return DataController()->Filter(); }

TObject* TcxVirtualVerticalGrid::GetFilterItemLink(int index) { return FilterItem(index); }

int TcxVirtualVerticalGrid::GetFilterItemLinkID(int index)
{
    TcxCellEdit* item = FilterItem(index);
    return item ? item->DataItemIndex() : -1;
}

// Named by the item's field index, which is unique in the grid: editor rows have no collection
// number of their own, and one shared name would send every stored condition to the same row.
std::string TcxVirtualVerticalGrid::GetItemLinkName(int index)
{
    TcxCellEdit* item = FilterItem(index);
    // Field index 4 gives "Item4". The name stays the same when rows are reordered or hidden,
    // which the position in FilterItems does not.
    return item ? "Item" + std::to_string(item->DataItemIndex()) : std::string();
}

TcxCustomEditProperties* TcxVirtualVerticalGrid::GetFilterProperties(int index)
{
    TcxCellEdit* item = FilterItem(index);
    return item ? item->GetPropertiesValue() : nullptr;
}

TcxValueTypeClass TcxVirtualVerticalGrid::GetFilterValueType(int index)
{
    TcxCellEdit* item = FilterItem(index);
    return item ? item->GetEditDataValueTypeClass() : nullptr;
}

// --- navigator --------------------------------------------------------------------------------
bool TcxVirtualVerticalGrid::NavigatorCanAppend() { return GridController()->CanAppend(true); }
// These three go through the grid controller, whose overrides first load the permissions from the
// data options; true asks for those options to be checked.
bool TcxVirtualVerticalGrid::NavigatorCanDelete() { return GridController()->CanDelete(true); }
bool TcxVirtualVerticalGrid::NavigatorCanInsert() { return GridController()->CanInsert(true); }
bool TcxVirtualVerticalGrid::NavigatorCanEdit() { return OptionsData()->Editing(); }
bool TcxVirtualVerticalGrid::NavigatorIsActive() { return DataController()->Active(); }
bool TcxVirtualVerticalGrid::NavigatorIsBof() { return DataController()->IsBOF(); }
bool TcxVirtualVerticalGrid::NavigatorIsEof() { return DataController()->IsEOF(); }
bool TcxVirtualVerticalGrid::NavigatorIsBookmarkAvailable() { return DataController()->IsBookmarkAvailable(); }
bool TcxVirtualVerticalGrid::NavigatorIsEditing() { return DataController()->IsEditing(); }
void TcxVirtualVerticalGrid::NavigatorClearBookmark() { DataController()->ClearBookmark(); }

void TcxVirtualVerticalGrid::NavigatorDoAction(int buttonIndex)
{
    TcxControlDataController* data = DataController();
    // The page step is the number of record columns on show: with 3 columns the page buttons move
    // by 3 records. It is at least 1, so a grid too narrow for a column still moves, and the other
    // layouts step by 1.
    const int page = layoutStyle_ == lsMultiRecordView ? std::max(1, Scroller()->GetVisibleValueCount()) : 1;
    switch (buttonIndex) {
    case 0: data->GotoFirst(); break;
    case 1: data->MoveBy(-page); break;
    case 2: data->GotoPrev(); break;
    case 3: data->GotoNext(); break;
    case 4: data->MoveBy(std::max(1, std::min(page, data->GetRowCount() - 1 - data->GetFocusedRowIndex()))); break;
    // The step is cut to the rows left: with 10 rows, focus on row 7 and a page of 5, min(5, 2)
    // moves by 2 to the last row. On the last row nothing is left, yet a step of 1 is still
    // requested.
    case 5: data->GotoLast(); break;
    case 6: GridController()->InsertRecord(); break;
    case 7: GridController()->AppendRecord(); break;
    case 8: GridController()->DeleteSelection(); break;
    case 9: ShowEdit(); break;
    case 10:
        // The editor's pending value has to reach the record before the record is posted, so the
        // order of these two calls matters.
        data->PostEditingData();
        data->Post(false);
        break;
    case 11: data->Cancel(); break;
    case 12: data->Refresh(); break;
    case 13: data->SaveBookmark(); break;
    case 14: data->GotoBookmark(); break;
    // The dialog may end with the grid freed, so nothing after this call may touch a member.
    case 15: DoFilterDialog(); break;
    default: break;
    }
}

} // namespace cx
