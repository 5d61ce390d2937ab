// The editor rows' values: the value container of a row and the properties that reach it.
#include "toolkit/grid/cxVGrid.h"

#include <algorithm>

#include "platform/rtl/Unicode.h"
#include "platform/vcl/QueryScope.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/grid/cxVGridViewInfo.h"

namespace cx {

// --- TcxCellEdit ----------------------------------------------------------------------------------
TcxCellEdit::TcxCellEdit(TcxCustomRow* row) : TcxCustomInplaceEditContainer(nullptr), row_(row) {}

TcxCustomVerticalGrid* TcxCellEdit::Grid() const
{
    return dynamic_cast<TcxCustomVerticalGrid*>(EditingControl());
}

// Answers null while no editing control is attached, so callers can test this one pointer before
// they touch the data controller.
TcxCustomDataController* TcxCellEdit::Data() const
{
    return EditingControl() ? DataController() : nullptr;
}

// Turns a position among the controller's rows into a record index, with -1 meaning "no value
// here". That covers a detached container, an item without a data index and a position out of
// range: with 3 rows, positions -1 and 3 both give -1. GetValue, SetValue and GetDisplayValue all
// rely on this check and make none of their own beyond testing for a negative result.
int TcxCellEdit::RecordOf(int rowIndex) const
{
    TcxCustomDataController* dc = Data();
    if (!dc || DataItemIndex() < 0 || rowIndex < 0 || rowIndex >= dc->GetRowCount())
        return -1;
    // The rows are built again only when the controller's update ends: until then a row may
    // still name a record that went (a handler the grid asked removed it), which has no value.
    const int record = dc->GetFilteredRecordIndex(rowIndex);
    // The row count alone is not enough: with 5 records left, a row that still maps to record 5
    // answers -1 here.
    return record < dc->GetRecordCount() ? record : -1;
}

// Both the row's option and the container's own rule must agree; a container without a row cannot
// take the focus.
bool TcxCellEdit::CanFocus()
{
    return row_ && row_->Options()->Focusing() && TcxCustomInplaceEditContainer::CanFocus();
}

bool TcxCellEdit::CanTabStop()
{
    return row_ && row_->Options()->TabStop && TcxCustomInplaceEditContainer::CanTabStop();
}

// Editing requires focus, so turning off the row's Focusing option also turns off editing.
bool TcxCellEdit::CanEdit()
{
    return CanFocus() && TcxCustomInplaceEditContainer::CanEdit();
}

// Reads at the controller's focused row. A negative focused index passes through RecordOf and
// comes back as Null.
Variant TcxCellEdit::GetCurrentValue()
{
    TcxCustomDataController* dc = Data();
    return dc ? GetValue(dc->GetFocusedRowIndex()) : Variant(Null);
}

// Writes to the focused row's record; when there is none, the value is dropped without an error.
void TcxCellEdit::SetCurrentValue(const Variant& value)
{
    if (TcxCustomDataController* dc = Data())
        SetValue(dc->GetFocusedRowIndex(), value);
}

Variant TcxCellEdit::GetValue(int rowIndex)
{
    int record = RecordOf(rowIndex);
    return record < 0 ? Variant(Null) : DataController()->GetValue(record, DataItemIndex());
}

void TcxCellEdit::SetValue(int rowIndex, const Variant& value)
{
    int record = RecordOf(rowIndex);
    if (record >= 0)
        DataController()->SetValue(record, DataItemIndex(), value);
}

int TcxCellEdit::GetValueCount()
{
    TcxCustomDataController* dc = Data();
    return dc ? dc->GetRowCount() : 0;
}

// Yields either the controller's display text or the raw value, depending on what the edit
// properties say they format from. Without properties the raw value is returned. A missing record
// gives an empty string rather than Null, unlike GetValue.
Variant TcxCellEdit::GetDisplayValue(TcxCustomEditProperties* properties, int rowIndex)
{
    int record = RecordOf(rowIndex);
    if (record < 0)
        return Variant(std::string());
    if (properties && properties->GetEditValueSource(false) != evsValue)
        return Variant(DataController()->GetDisplayText(record, DataItemIndex()));
    return DataController()->GetValue(record, DataItemIndex());
}

// The two empty answers differ: Unassigned means this container is not being edited, Null means it
// is but the controller has no rows.
Variant TcxCellEdit::GetEditValue()
{
    if (!GetEditing())
        return Unassigned;
    TcxCustomDataController* dc = Data();
    if (!dc || dc->GetRowCount() == 0)
        return Null;
    return dc->GetEditValue(DataItemIndex(), EditingValueSource);
}

// A container without a row falls through to the single-editor options, because the cast of a null
// row is null.
TcxCustomEditContainerItemOptionsClass TcxCellEdit::GetOptionsClass() const
{
    if (dynamic_cast<TcxCustomMultiEditorRow*>(row_))
        return TcxCustomEditContainerItemOptionsClass::Of<TcxMultiEditorRowPropertiesOptions>();
    return TcxCustomEditContainerItemOptionsClass::Of<TcxEditorRowPropertiesOptions>();
}

bool TcxCellEdit::HasDataTextHandler()
{
    return rowProperties_ && rowProperties_->OnGetDisplayText;
}

// recordData is not an address to follow: it carries an integer index packed into a pointer.
// TcxCustomEditorRowProperties::GetDisplayText packs its index the same way, so both sides must
// keep to this form.
void TcxCellEdit::DoGetDisplayText(void* recordData, std::string& text)
{
    if (rowProperties_)
        rowProperties_->DoGetDisplayTextEvent(static_cast<int>(reinterpret_cast<std::intptr_t>(recordData)), text);
}

// The laid-out values are cleared before the base class reacts, so whatever it sets off does not
// start from the old ones. With no grid or no view info, or while the grid is calculating, the
// view info is left alone and only the base runs.
void TcxCellEdit::PropertiesChanged()
{
    TcxCustomVerticalGrid* grid = Grid();
    TcxCustomRowViewInfo* rowViewInfo = row_ ? row_->viewInfo_ : nullptr;
    if (!grid || !rowViewInfo || grid->IsCalculating()) {
        TcxCustomInplaceEditContainer::PropertiesChanged();
        return;
    }
    rowViewInfo->ClearValues();
    TcxCustomInplaceEditContainer::PropertiesChanged();
}

// --- TcxCustomEditorRowProperties -----------------------------------------------------------------
TcxCustomEditorRowProperties::TcxCustomEditorRowProperties(TcxCustomRow* row) : TcxCaptionRowProperties(row)
{
    CreateContainer();
}

TcxCustomEditorRowProperties::TcxCustomEditorRowProperties(TCollection* collection, TcxCustomRow* row)
    : TcxCaptionRowProperties(collection, row)
{
    CreateContainer();
}

// Runs from both constructors once the base part is built, since it needs Row(). The properties
// own the container and free it in the destructor; the container only points back through
// rowProperties_, which is still null until the assignment here.
void TcxCustomEditorRowProperties::CreateContainer()
{
    editContainer_ = new TcxCellEdit(Row());
    editContainer_->rowProperties_ = this;
}

TcxCustomEditorRowProperties::~TcxCustomEditorRowProperties()
{
    FreeAndNil(editContainer_);
}

TcxItemDataBinding* TcxCustomEditorRowProperties::DataBinding() const
{
    return static_cast<TcxItemDataBinding*>(editContainer_->DataBinding());
}

// Sets the value for the focused record only. Without rows, a focused row or a data index, the
// call does nothing.
void TcxCustomEditorRowProperties::SetValue(const Variant& value)
{
    TcxCustomDataController* dc = editContainer_->Data();
    if (!dc || dc->GetRowCount() == 0 || dc->GetFocusedRowIndex() < 0 || editContainer_->DataItemIndex() < 0)
        return;
    // During an edit the value goes through the controller's SetEditValue, as part of that edit;
    // otherwise the container writes it to the record.
    if (auto* data = dynamic_cast<TcxDataController*>(dc); data && data->GetEditState().Contains(dceEdit))
        data->SetEditValue(editContainer_->DataItemIndex(), value, evsValue);
    else
        editContainer_->SetCurrentValue(value);
}

// Picks the edit properties for the index, fetches the value or text they want, formats it, and
// lets the OnGetDisplayText handler change the result last. recordIndex is used as a row position
// here: GetDisplayValue maps it to a record through RecordOf.
void TcxCustomEditorRowProperties::GetDisplayText(int recordIndex, std::string& text)
{
    TcxCustomEditProperties* properties =
        editContainer_->DoGetEditProperties(reinterpret_cast<void*>(static_cast<std::intptr_t>(recordIndex)));
    Variant value = editContainer_->GetDisplayValue(properties, recordIndex);
    text = properties ? Utf16ToUtf8(properties->GetDisplayText(value)) : VarToStr(value);
    DoGetDisplayTextEvent(recordIndex, text);
}

// text arrives already formatted and is passed to the handler by reference, so a handler that
// leaves it alone keeps the default. Properties without a grid still ask their handler.
void TcxCustomEditorRowProperties::DoGetDisplayTextEvent(int recordIndex, std::string& text)
{
    if (!OnGetDisplayText)
        return;
    TcxCustomVerticalGrid* grid = Row() ? Row()->VerticalGrid() : nullptr;
    // A grid that a handler freed while it was laid out or painted asks nothing more.
    if (grid && !vcl::AliveControl(grid))
        return;
    const vcl::QueryScope asking(grid);   // asked while the grid paints
    (void)vcl::Fire(this, OnGetDisplayText, this, recordIndex, text);
}

// The container's settings are copied only from another editor row's properties; any other source
// goes straight to the caption part.
void TcxCustomEditorRowProperties::Assign(TPersistent* source)
{
    if (auto* src = dynamic_cast<TcxCustomEditorRowProperties*>(source))
        editContainer_->Assign(src->editContainer_);
    TcxCaptionRowProperties::Assign(source);
}

// The value is copied after the container and caption, and through SetValue, so it reaches only
// the focused record and is dropped when there is none.
void TcxEditorRowProperties::Assign(TPersistent* source)
{
    TcxCustomEditorRowProperties::Assign(source);
    if (auto* src = dynamic_cast<TcxEditorRowProperties*>(source))
        SetValue(src->GetValue());
}

// Writes name and value pairs that ReadStreamValue matches by exact name, so a pair added here
// needs a branch there. ValueType comes before Value so that reading in the same order sets the
// type before the value arrives. A null or empty value writes no Value pair at all.
void TcxEditorRowProperties::WriteStreamValues(TWriter* writer)
{
    if (IsCaptionStored()) {
        writer->WriteString("Caption");
        writer->WriteString(GetCaption());
    }
    if (!EditPropertiesClassName().empty()) {
        writer->WriteString("EditPropertiesClassName");
        writer->WriteString(EditPropertiesClassName());
    }
    writer->WriteString("DataBinding.ValueType");
    writer->WriteString(DataBinding()->ValueType());
    Variant value = GetValue();
    if (value.IsNull() || value.IsEmpty())
        return;
    writer->WriteString("Value");
    // Only integers keep their type in the stream: 42 is written as an integer, while a value of
    // another type is written as text and handed to SetValue as a string on reading.
    if (VarType(value) == varInteger)
        writer->WriteInteger(value.ToInteger());
    else
        writer->WriteString(VarToStr(value));
}

void TcxEditorRowProperties::ReadStreamValue(const std::string& name, TReader* reader)
{
    if (name == "Caption")
        SetCaption(reader->ReadString());
    else if (name == "EditPropertiesClassName")
        SetEditPropertiesClassName(reader->ReadString());
    else if (name == "DataBinding.ValueType")
        DataBinding()->SetValueType(reader->ReadString());
    else if (name == "Value") {
        // Looks at the type of the next item without consuming it, to choose the read that matches
        // how the value was written.
        if (reader->NextValue() == vaInteger)
            SetValue(Variant(static_cast<int>(reader->ReadInteger())));
        else
            SetValue(Variant(reader->ReadString()));
    } else
        throw EReadError("Error reading " + name + ": Property does not exist");
}

// --- editor rows ----------------------------------------------------------------------------------
bool TcxCustomEditorRow::CanFocus() const
{
    // The row and its properties each have a Focusing option and both must be on; a row without
    // properties is judged by its own option alone.
    TcxCustomEditorRowProperties* properties = Properties();
    return Options()->Focusing() && (!properties || properties->Options()->Focusing());
}

// This row has a single container, so the index is ignored.
TcxCellEdit* TcxCustomEditorRow::GetEditContainer(int) const
{
    TcxCustomEditorRowProperties* properties = Properties();
    return properties ? properties->EditContainer() : nullptr;
}

// The container follows the row to its grid; a null grid detaches it, after which Data() answers
// null.
void TcxCustomEditorRow::SetVerticalGrid(TcxCustomVerticalGrid* grid)
{
    TcxCustomRow::SetVerticalGrid(grid);
    if (TcxCellEdit* container = GetEditContainer(0))
        container->SetEditingControl(grid);
}

// The parent may be the grid itself or another row, in which case that row's grid is used. Any
// other parent, or none, detaches the container.
void TcxCustomEditorRow::SetParentComponent(TComponent* parent)
{
    TcxCustomRow::SetParentComponent(parent);
    TcxCustomVerticalGrid* grid = dynamic_cast<TcxCustomVerticalGrid*>(parent);
    if (!grid)
        if (auto* row = dynamic_cast<TcxCustomRow*>(parent))
            grid = row->VerticalGrid();
    if (TcxCellEdit* container = GetEditContainer(0))
        container->SetEditingControl(grid);
}

// The row is as tall as the base height or the editor's default height plus 2, whichever is
// larger: base 18 and editor 21 give 23, while base 25 stays 25. Without a grid, view info,
// container or edit properties the base height stands.
int TcxCustomEditorRow::GetDefaultHeight() const
{
    int height = TcxCustomRow::GetDefaultHeight();
    TcxCustomVerticalGrid* grid = VerticalGrid();
    TcxCellEdit* container = GetEditContainer(0);
    if (!grid || !container || !grid->ViewInfo())
        return height;
    TcxCustomEditProperties* properties = container->GetPropertiesValue();
    if (!properties)
        return height;
    return std::max(height, grid->ViewInfo()->GetDefaultEditHeight(container, properties) + 2);
}

// --- multi-editor rows ----------------------------------------------------------------------------
namespace {
TcxCustomRow* RowOfCollection(TCollection* collection)
{
    auto* editors = dynamic_cast<TcxEditorPropertiesCollection*>(collection);
    return editors ? editors->Row() : nullptr;
}

TcxMultiEditorRowProperties* MultiPropertiesOf(TcxCustomRow* row)
{
    return row ? dynamic_cast<TcxMultiEditorRowProperties*>(row->PropertiesObject()) : nullptr;
}
} // namespace

// A SetCollection call made while the base constructors run would not reach the override below, so
// the container is given its grid here.
TcxCollectionItemEditorRowProperties::TcxCollectionItemEditorRowProperties(TCollection* collection)
    : TcxCustomEditorRowProperties(collection, RowOfCollection(collection))
{
    if (Row())
        EditContainer()->SetEditingControl(Row()->VerticalGrid());
}

// Moves the item to another collection, or out of any when value is null. The new row is set
// first, so notifications during the move already see it; with a null collection the old row stays
// set. The new owner is locked meanwhile, which keeps the collection's Update from reporting a
// half-finished move; a single Changed() follows at the end.
void TcxCollectionItemEditorRowProperties::SetCollection(TCollection* value)
{
    TcxCustomRow* row = RowOfCollection(value);
    if (row) {
        SetRow(row);
        EditContainer()->SetRow(row);
    }
    TcxMultiEditorRowProperties* owner = MultiPropertiesOf(row);
    const bool locked = owner && owner->EditorsLocked;
    {
        if (owner)
            owner->EditorsLocked = true;
        // Puts back the earlier state instead of plain false, so an owner that was already locked
        // by a caller stays locked.
        const vcl::UndoScope unlock(vcl::Unwatched(), [owner, locked] {
            if (owner)
                owner->EditorsLocked = locked;
        });
        TcxCustomEditorRowProperties::SetCollection(value);
        EditContainer()->SetEditingControl(row ? row->VerticalGrid() : nullptr);
    }
    // Stands outside the block above so that the lock is back to its earlier state before the
    // change is reported.
    if (row)
        Changed();
}

// Widths below 20 are raised first and compared afterwards, so setting 5 on an item already 20
// wide reports no change.
void TcxCollectionItemEditorRowProperties::SetWidth(int value)
{
    value = std::max(value, 20);
    if (width_ != value) {
        width_ = value;
        Changed();
    }
}

void TcxCollectionItemEditorRowProperties::Assign(TPersistent* source)
{
    TcxCustomEditorRowProperties::Assign(source);
    if (auto* src = dynamic_cast<TcxCollectionItemEditorRowProperties*>(source))
        SetWidth(src->Width());
}

void TcxEditorRowItemProperties::Assign(TPersistent* source)
{
    TcxCollectionItemEditorRowProperties::Assign(source);
    if (auto* src = dynamic_cast<TcxEditorRowItemProperties*>(source)) {
        SetValue(src->GetValue());
        Options()->Assign(src->Options());
        DataBinding()->Assign(src->DataBinding());
    }
}

TcxEditorPropertiesCollection::TcxEditorPropertiesCollection(TcxCustomRow* row)
    : TCollection(TCollectionItemClass::Of<TcxEditorRowItemProperties>()), row_(row)
{
}

// The unchecked cast here and in GetItem rests on the item class the constructor hands to
// TCollection.
TcxEditorRowItemProperties* TcxEditorPropertiesCollection::Add()
{
    return static_cast<TcxEditorRowItemProperties*>(TCollection::Add());
}

TcxEditorRowItemProperties* TcxEditorPropertiesCollection::GetItem(int index) const
{
    return static_cast<TcxEditorRowItemProperties*>(Items(index));
}

TPersistent* TcxEditorPropertiesCollection::GetOwner()
{
    return row_ ? row_->PropertiesObject() : nullptr;
}

// An unnamed row contributes its own name path instead: a row named Row1 gives "Row1.Editors".
std::string TcxEditorPropertiesCollection::GetNamePath()
{
    std::string owner = row_ ? (row_->Name().empty() ? row_->GetNamePath() : row_->Name()) : std::string();
    return owner + ".Editors";
}

// Renumbers the containers first, even while loading or locked, because an insertion, removal or
// move shifts them: when item 1 of three goes, the former item 2 gets CellIndex 1.
void TcxEditorPropertiesCollection::Update(TCollectionItem*)
{
    for (int i = 0; i < Count(); ++i)
        GetItem(i)->EditContainer()->CellIndex = i;
    TcxCustomVerticalGrid* grid = row_ ? row_->VerticalGrid() : nullptr;
    if (!grid || grid->IsLoading())
        return;
    // Comes before the lock test, so a locked move closes the open editor too.
    grid->HideEdit();
    TcxMultiEditorRowProperties* owner = MultiPropertiesOf(row_);
    if (owner && owner->EditorsLocked)
        return;
    // The focus is released before the row reports its change, as the focused cell's index may now
    // belong to a different editor.
    if (grid->GetFocusedRow() == row_)
        grid->SetFocusedRow(nullptr);
    row_->Changed(false);
}

// One focusable editor is enough, provided the row itself allows focus; a row with no editors
// never takes it.
bool TcxCustomMultiEditorRow::CanFocus() const
{
    if (!Options()->Focusing())
        return false;
    for (int i = 0; i < GetEditContainerCount(); ++i)
        if (GetEditContainer(i)->Options()->Focusing())
            return true;
    return false;
}

int TcxCustomMultiEditorRow::GetEditContainerCount() const
{
    TcxMultiEditorRowProperties* properties = Properties();
    return properties && properties->Editors() ? properties->Editors()->Count() : 0;
}

// The range check also guards the pointers below: the count is 0 when the properties or the
// collection are absent, so every index is refused then.
TcxCellEdit* TcxCustomMultiEditorRow::GetEditContainer(int index) const
{
    if (index < 0 || index >= GetEditContainerCount())
        return nullptr;
    return Properties()->Editors()->GetItem(index)->EditContainer();
}

void TcxCustomMultiEditorRow::SetVerticalGrid(TcxCustomVerticalGrid* grid)
{
    TcxCustomRow::SetVerticalGrid(grid);
    for (int i = 0; i < GetEditContainerCount(); ++i)
        GetEditContainer(i)->SetEditingControl(grid);
}

// The tallest editor decides: base 18 with editors of 17 and 24 gives 26. Editors without edit
// properties add nothing.
int TcxCustomMultiEditorRow::GetDefaultHeight() const
{
    int height = TcxCustomRow::GetDefaultHeight();
    TcxCustomVerticalGrid* grid = VerticalGrid();
    if (!grid || !grid->ViewInfo())
        return height;
    for (int i = 0; i < GetEditContainerCount(); ++i) {
        TcxCellEdit* container = GetEditContainer(i);
        if (TcxCustomEditProperties* properties = container->GetPropertiesValue())
            height = std::max(height, grid->ViewInfo()->GetDefaultEditHeight(container, properties) + 2);
    }
    return height;
}

} // namespace cx
