// The filter builder's model: its criteria, the row tree, building between the two, applying to
// the host, streams and files.
#include "toolkit/grid/cxFilterControl.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxDataConsts.h"
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxEditControl.h"
#include "toolkit/editors/cxTextEdit.h"

namespace cx {

// --- the operator texts ------------------------------------------------------------------------------
namespace {
// Holds one text per operator, shared by all the builder controls. The position in the vector is
// the operator's enum value, so the lookup relies on fcoNone being 0.
std::vector<std::string>& ConditionTexts()
{
    static std::vector<std::string> texts;
    return texts;
}
std::vector<std::string>& BoolOperatorTexts()
{
    static std::vector<std::string> texts;
    return texts;
}
} // namespace

// Builds both tables from the current resource strings. The old operator texts are cleared and the
// bool texts replaced, so a second call refreshes the tables instead of appending to them.
void cxFilterControlFillTexts()
{
    auto& conditions = ConditionTexts();
    conditions.clear();
    for (int op = fcoNone; op <= fcoInFuture; ++op)
        conditions.push_back(GetFilterControlOperatorText(static_cast<TcxFilterControlOperator>(op)));
    // The order has to follow TcxFilterBoolOperatorKind, since cxGetBoolOperatorText indexes by
    // the enum's value.
    BoolOperatorTexts() = {cxFilterControlString(&cxSFilterBoolOperatorAnd), cxFilterControlString(&cxSFilterBoolOperatorOr),
                           cxFilterControlString(&cxSFilterBoolOperatorNotAnd),
                           cxFilterControlString(&cxSFilterBoolOperatorNotOr)};
}

// The tables are filled on the first request. A value outside the table makes at() throw
// std::out_of_range.
std::string cxGetConditionText(TcxFilterControlOperator op)
{
    if (ConditionTexts().empty())
        cxFilterControlFillTexts();
    return ConditionTexts().at(static_cast<std::size_t>(op));
}

std::string cxGetBoolOperatorText(TcxFilterBoolOperatorKind kind)
{
    if (BoolOperatorTexts().empty())
        cxFilterControlFillTexts();
    return BoolOperatorTexts().at(static_cast<std::size_t>(kind));
}

// The supported operations are known to an instance, not to the class, so a temporary ownerless
// properties object is created and asked. A null class counts as not filterable.
bool IsSupportFiltering(TcxCustomEditPropertiesClass propertiesClass)
{
    if (!propertiesClass)
        return false;
    std::unique_ptr<TcxCustomEditProperties> properties(propertiesClass.Create(nullptr));
    return properties->GetSupportedOperations().Contains(esoFiltering);
}

// --- criteria ----------------------------------------------------------------------------------------
TcxFilterControlCriteria::TcxFilterControlCriteria(TcxCustomFilterControl* control) : control_(control)
{
    SetVersion(cxDataFilterVersion);
}

TcxFilterCriteriaItemClass TcxFilterControlCriteria::GetItemClass()
{
    return TcxFilterCriteriaItemClass::Of<TcxFilterControlCriteriaItem>();
}

IcxFilterControl* TcxFilterControlCriteria::Link() { return control_ ? control_->GetFilterLink() : nullptr; }

// Finds the host's current index of an item by comparing link pointers. Answers -1 both without a
// host and for an item the host does not list, and the callers below treat the two alike.
int TcxFilterControlCriteria::IndexOfItemLink(TObject* itemLink)
{
    IcxFilterControl* link = Link();
    if (!link)
        return -1;
    for (int i = 0, n = link->GetFilterCount(); i < n; ++i)
        if (link->GetFilterItemLink(i) == itemLink)
            return i;
    return -1;
}

int TcxFilterControlCriteria::GetIDByItemLink(TObject* itemLink)
{
    int index = IndexOfItemLink(itemLink);
    // A found index implies that Link() was not null, so it is used here without another test.
    return index < 0 ? -1 : Link()->GetFilterItemLinkID(index);
}

std::string TcxFilterControlCriteria::GetNameByItemLink(TObject* itemLink)
{
    int index = IndexOfItemLink(itemLink);
    return index < 0 ? std::string() : Link()->GetItemLinkName(index);
}

TObject* TcxFilterControlCriteria::GetItemLinkByID(int id)
{
    IcxFilterControl* link = Link();
    if (!link)
        return nullptr;
    for (int i = 0, n = link->GetFilterCount(); i < n; ++i)
        if (link->GetFilterItemLinkID(i) == id)
            return link->GetFilterItemLink(i);
    return nullptr;
}

// Names are compared without regard to case, and the first match wins if two items share a name.
TObject* TcxFilterControlCriteria::GetItemLinkByName(const std::string& name)
{
    IcxFilterControl* link = Link();
    if (!link)
        return nullptr;
    for (int i = 0, n = link->GetFilterCount(); i < n; ++i)
        if (SameText(link->GetItemLinkName(i), name))
            return link->GetFilterItemLink(i);
    return nullptr;
}

// The cast gives null for an item that sits in some other kind of criteria. Link, IsValid and the
// captions then fall back to null, false and empty text.
TcxCustomFilterControl* TcxFilterControlCriteriaItem::Control()
{
    auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(GetCriteria());
    return criteria ? criteria->Control() : nullptr;
}

IcxFilterControl* TcxFilterControlCriteriaItem::Link()
{
    TcxCustomFilterControl* control = Control();
    return control ? control->GetFilterLink() : nullptr;
}

int TcxFilterControlCriteriaItem::ItemIndex()
{
    auto* criteria = dynamic_cast<TcxFilterControlCriteria*>(GetCriteria());
    return criteria ? criteria->IndexOfItemLink(ItemLink()) : -1;
}

// The index is looked up anew on each call, so an item the host has since dropped becomes invalid
// without any notice to this object.
bool TcxFilterControlCriteriaItem::IsValid()
{
    IcxFilterControl* link = Link();
    int index = ItemIndex();
    return link && index >= 0 && index < link->GetFilterCount();
}

Variant TcxFilterControlCriteriaItem::GetDataValue(void*) { return Null; }

std::string TcxFilterControlCriteriaItem::GetFieldCaption()
{
    return IsValid() ? Link()->GetFilterCaption(ItemIndex()) : std::string();
}

std::string TcxFilterControlCriteriaItem::GetFieldName()
{
    return IsValid() ? Link()->GetFilterFieldName(ItemIndex()) : std::string();
}

// The inherited choice is handed to the control, which may replace it before it is used.
TcxFilterOperatorClass TcxFilterControlCriteriaItem::GetFilterOperatorClass()
{
    TcxFilterOperatorClass result = TcxFilterCriteriaItem::GetFilterOperatorClass();
    if (TcxCustomFilterControl* control = Control())
        control->CorrectOperatorClass(result);
    return result;
}

// --- rows --------------------------------------------------------------------------------------------
cxFilterControl::TcxCustomRowViewInfo::TcxCustomRowViewInfo(TcxCustomFilterControl* control, TcxGroupViewInfo* parent,
                                           TcxCustomFilterCriteriaItem*)
    : control_(control), parent_(parent)
{
    // The root row has no parent and shows its own caption; every other row shows "...".
    buttonText_ = parent ? std::string("...") : cxFilterControlString(&cxSFilterRootButtonCaption);
    // A row enters its parent's child list by being constructed, and the parent deletes it later.
    // That is why the builders below can create rows with new and drop the pointer.
    if (parent_)
        parent_->children_.push_back(this);
}

cxFilterControl::TcxCustomRowViewInfo::~TcxCustomRowViewInfo()
{
    if (parent_) {
        // Searched from the end: a group clears its children last first, and a long group would
        // otherwise be scanned once per child.
        auto& siblings = parent_->children_;
        // Turns the reverse iterator into a forward one to the same element. With children a, b, c
        // and c found, it.base() is end() while std::next(it).base() points at c.
        if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend())
            siblings.erase(std::next(it).base());
    }
}

// Counts the groups above the row: the root is at level 0, its direct children at level 1.
int cxFilterControl::TcxCustomRowViewInfo::Level() const
{
    int level = 0;
    for (TcxGroupViewInfo* p = parent_; p; p = p->Parent())
        ++level;
    return level;
}

// The root has no siblings and counts as last. For other rows the parent's list holds at least
// this row, so ChildCount() - 1 is a valid index.
bool cxFilterControl::TcxCustomRowViewInfo::IsLast() const
{
    return !parent_ || parent_->Children(parent_->ChildCount() - 1) == this;
}

TcxFilterControlViewInfo* cxFilterControl::TcxCustomRowViewInfo::ViewInfo() const { return control_->ViewInfo(); }

TcxGroupViewInfo::TcxGroupViewInfo(TcxCustomFilterControl* control, TcxGroupViewInfo* parent,
                                   TcxCustomFilterCriteriaItem* criteriaItem)
    : TcxCustomRowViewInfo(control, parent, criteriaItem)
{
    // The item is null or no list for a group that does not come from criteria; the group then
    // keeps its default operator.
    if (auto* list = dynamic_cast<TcxFilterCriteriaItemList*>(criteriaItem))
        boolOperator_ = list->BoolOperatorKind();
    caption_ = cxFilterControlString(&cxSFilterGroupCaption);
}

// The children go while children_ still exists, because each child's destructor erases itself from
// that list.
TcxGroupViewInfo::~TcxGroupViewInfo() { ClearChildren(); }

// Deletes the whole subtree, as a child group clears its own children in turn. The control's flat
// row list is not touched here, so whoever clears rows that are in it must reset it too.
void TcxGroupViewInfo::ClearChildren()
{
    while (!children_.empty())
        delete children_.back();   // a row leaves its parent's list when destroyed
}

int TcxGroupViewInfo::IndexOf(const TcxCustomRowViewInfo* row) const
{
    auto it = std::find(children_.begin(), children_.end(), row);
    return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

TcxValueInfo::TcxValueInfo() : Value(Null) {}
TcxValueInfo::~TcxValueInfo() { delete valueViewInfo_; }

// Takes ownership of the new view info and deletes the old one. Without the test for the same
// pointer, setting it again would delete the object that is then kept.
void TcxValueInfo::SetValueViewInfo(TcxCustomEditViewInfo* value)
{
    if (value == valueViewInfo_)
        return;
    delete valueViewInfo_;
    valueViewInfo_ = value;
}

TcxValuesViewInfo::TcxValuesViewInfo(TcxConditionViewInfo* condition) : condition_(condition) {}
TcxValuesViewInfo::~TcxValuesViewInfo() { Clear(); }

// The value stays owned by this list, and the caller gets a pointer that lasts until RemoveValue
// or Clear.
TcxValueInfo* TcxValuesViewInfo::AddValue()
{
    auto* value = new TcxValueInfo;
    items_.push_back(value);
    return value;
}

// An index out of range is ignored. The value leaves the list first, then the control is told, and
// only then is it deleted, so the control can drop its references while the object still exists.
void TcxValuesViewInfo::RemoveValue(int index)
{
    if (index < 0 || index >= Count())
        return;
    TcxValueInfo* value = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    condition_->Control()->ValueGone(value);
    delete value;
}

void TcxValuesViewInfo::Clear()
{
    // The list is emptied before the loop starts, so code reached through ValueGone finds no
    // values here instead of ones about to be deleted.
    for (TcxValueInfo* value : std::exchange(items_, {})) {
        condition_->Control()->ValueGone(value);
        delete value;
    }
}

// --- conditions ---------------------------------------------------------------------------------------
namespace {
bool IsBetween(TcxFilterControlOperator op) { return op == fcoBetween || op == fcoNotBetween; }
bool IsList(TcxFilterControlOperator op) { return op == fcoInList || op == fcoNotInList; }

std::string BlankText() { return cxSFilterString(&cxSFilterBlankCaption); }

// A Null value reads as the blank caption. With emptyIsBlank an empty string does too; without it
// the value's own text is returned, so that a comparison with an empty string stays distinct from
// one with Null.
std::string ValueTextOf(const TcxValueInfo* value, bool emptyIsBlank)
{
    if (value->Value.IsNull())
        return BlankText();
    if (emptyIsBlank && VarIsStr(value->Value) && VarToStr(value->Value).empty())
        return BlankText();
    return value->ValueText;
}
} // namespace

// Builds a row from a criteria condition, or a default row for SetItem to fill when there is none.
// If an exception leaves the constructor, the base destructor still runs and takes the row out of
// its parent's list.
TcxConditionViewInfo::TcxConditionViewInfo(TcxCustomFilterControl* control, TcxGroupViewInfo* parent,
                                           TcxCustomFilterCriteriaItem* criteriaItem)
    : TcxCustomRowViewInfo(control, parent, criteriaItem), values_(std::make_unique<TcxValuesViewInfo>(this))
{
    auto* item = dynamic_cast<TcxFilterCriteriaItem*>(criteriaItem);
    if (!item) {
        SetItem(-1);
        return;
    }
    itemLink_ = item->ItemLink();
    itemIndex_ = control->Criteria()->IndexOfItemLink(itemLink_);
    IcxFilterControl* link = control->GetFilterLink();
    // HasItems comes first because it also proves that link is not null. An item unknown to the
    // host cannot be shown as a row.
    if (!control->HasItems() || itemIndex_ < 0 || itemIndex_ >= link->GetFilterCount())
        FilterControlError(cxFilterControlString(&cxSFilterErrorBuilding));
    itemText_ = link->GetFilterCaption(itemIndex_);
    operator_ = GetFilterControlOperator(item->OperatorKind(), item->ValueIsNull(item->Value()));
    const Variant& value = item->Value();
    if ((IsBetween(operator_) || IsList(operator_)) && value.IsArray()) {
        // The position lives outside the loop so that extraction goes on through the joined text
        // from one value to the next. For the array 10, 20 with the text "10;20" the values get
        // the texts "10" and "20".
        std::size_t position = 0;
        for (int i = value.LowBound(); i <= value.HighBound(); ++i) {
            TcxValueInfo* v = values_->AddValue();
            v->Value = value[i];
            v->ValueText = ExtractFilterDisplayValue(item->DisplayValue(), position);
        }
    } else {
        // A between operator whose value is not an array also comes here and gets a single value.
        // Ready then answers false, since it needs two.
        TcxValueInfo* v = values_->AddValue();
        v->Value = value;
        v->ValueText = item->DisplayValue();
    }
    InternalInit();
}

TcxConditionViewInfo::~TcxConditionViewInfo()
{
    // Clearing the values calls the control through this row, so it is done while the row is still
    // whole.
    values_->Clear();
    FreeEditData();
}

void TcxConditionViewInfo::FreeEditData()
{
    delete editData_;
    editData_ = nullptr;
}

// Index and link must both match. If the host has removed or reordered its items, the index may
// still be in range but point at another item, and the row then no longer counts as complete.
bool TcxConditionViewInfo::HasItemAndOperator()
{
    IcxFilterControl* link = control_->GetFilterLink();
    return link && control_->HasItems() && itemIndex_ >= 0 && itemIndex_ < link->GetFilterCount() &&
           link->GetFilterItemLink(itemIndex_) == itemLink_ && operator_ != fcoNone;
}

// Gives 0 for blanks and the relative date operators, 2 for between and not between, and 1 for the
// rest. A list needs at least one value and may hold more.
int TcxConditionViewInfo::NeededValueCount() const { return !HasDisplayValues() ? 0 : IsBetween(operator_) ? 2 : 1; }

bool TcxConditionViewInfo::Ready() { return HasItemAndOperator() && values_->Count() >= NeededValueCount(); }

// Blank tests and the relative date operators take no value from the user. The range test relies
// on fcoYesterday to fcoInFuture standing together in the enum.
bool TcxConditionViewInfo::HasDisplayValues() const
{
    return operator_ != fcoBlanks && operator_ != fcoNonBlanks && (operator_ < fcoYesterday || operator_ > fcoInFuture);
}

// Derives everything that depends on the row's item: host properties, filter helper, the row's own
// properties object, value type and supported operators. The operator and the values are left to
// the caller, which must choose them from the new operator set.
void TcxConditionViewInfo::InternalInit()
{
    FreeEditData();
    properties_.reset();
    IcxFilterControl* link = control_->GetFilterLink();
    // HasItems is tested first, as it guarantees a link for the calls that follow.
    bool validIndex = control_->HasItems() && itemIndex_ >= 0 && itemIndex_ < link->GetFilterCount();
    hostProperties_ = validIndex ? link->GetFilterProperties(itemIndex_) : nullptr;
    // From here on there are host properties to ask, even for a row without a valid item.
    if (!hostProperties_)
        hostProperties_ = control_->GetDefaultProperties();
    helper_ = FilterEditsController()->FindHelper(&hostProperties_->ClassType());
    if (!helper_)
        helper_ = TcxCustomFilterEditHelper::Of<TcxFilterTextEditHelper>();
    TcxCustomEditPropertiesClass propertiesClass = helper_->GetFilterEditPropertiesClass();
    // A helper that names no properties class of its own leaves the host's class in use.
    if (!propertiesClass)
        propertiesClass = TcxCustomEditPropertiesClass::FromMeta(&hostProperties_->ClassType());
    if (propertiesClass) {
        properties_.reset(propertiesClass.Create(nullptr));
        // The copy belongs to the row, so it is set up from the host's properties without the
        // host's object being edited.
        helper_->InitializeProperties(properties_.get(), hostProperties_, true);
    }
    valueTypeClass_ = validIndex ? link->GetFilterValueType(itemIndex_) : nullptr;
    supportedOperators_ = helper_->GetSupportedFilterOperators(hostProperties_, valueTypeClass_, true);
    control_->ValidateConditions(supportedOperators_);
}

// Brings the value list to the size the operator needs. Going from between 10 and 20 to equal with
// keep set leaves 10; going back adds an empty second value. Operators without display values drop
// everything and get one fresh value.
void TcxConditionViewInfo::InitValues(bool keep)
{
    // A between condition always ends with two values and every other one with at least one, so
    // that building criteria never reads a value that is not there.
    if (keep && HasDisplayValues()) {
        if (IsBetween(operator_))
            while (values_->Count() > 2)
                values_->RemoveValue(values_->Count() - 1);
        else if (!IsList(operator_))
            while (values_->Count() > 1)
                values_->RemoveValue(values_->Count() - 1);
    } else
        values_->Clear();
    int needed = IsBetween(operator_) ? 2 : 1;
    while (values_->Count() < needed)
        values_->AddValue();
}

// Moves the row to another host item and resets its operator and values. A negative index asks for
// the default item; the index the row already has changes nothing, so its values survive.
void TcxConditionViewInfo::SetItem(int index)
{
    if (index >= 0 && index == itemIndex_)
        return;
    IcxFilterControl* link = control_->GetFilterLink();
    int count = control_->HasItems() ? link->GetFilterCount() : 0;
    if (index < 0) {
        index = 0;
        // With sorted items the default is the one whose caption sorts first, not the one the host
        // lists first. For "Price", "Amount", "Name" the index becomes 1. Of equal captions the
        // earlier one stays.
        if (control_->SortItems() && count > 0) {
            std::string first = link->GetFilterCaption(0);
            for (int i = 1; i < count; ++i) {
                std::string caption = link->GetFilterCaption(i);
                if (AnsiCompareText(caption, first) < 0) {
                    first = caption;
                    index = i;
                }
            }
        }
    }
    itemIndex_ = index;
    // Without host items index is 0 and count is 0, so the link is null and the caption empty.
    // Such a row never becomes ready.
    itemLink_ = index < count ? link->GetFilterItemLink(index) : nullptr;
    itemText_ = index < count ? link->GetFilterCaption(index) : std::string();
    // Must run before the operator is chosen, because it fills supportedOperators_ for the new
    // item.
    InternalInit();
    operator_ = fcoNone;
    // Like is preferred; otherwise the first supported operator in enum order is taken. If none is
    // supported the operator stays fcoNone, which makes the row incomplete.
    if (supportedOperators_.Contains(fcoLike))
        operator_ = fcoLike;
    else
        for (int op = fcoEqual; op <= fcoInFuture; ++op)
            if (supportedOperators_.Contains(static_cast<TcxFilterControlOperator>(op))) {
                operator_ = static_cast<TcxFilterControlOperator>(op);
                break;
            }
    // The old values belonged to another item and are dropped. This follows the choice of
    // operator, which decides how many values are created.
    InitValues(false);
    // Values can be laid out only once the view info exists and has a row height.
    if (ViewInfo() && ViewInfo()->RowHeight() > 0)
        values_->Calc();
    if (TcxCustomEdit* editor = control_->ValueEditor())
        if (editor->Properties() && control_->InplaceEditList())
            control_->InplaceEditList()->RemoveItem(
                TcxCustomEditPropertiesClass::FromMeta(&editor->Properties()->ClassType()));
}

// Writes this row as one condition. The branches read values[0] and values[1] without testing the
// count, so the rows must have passed CheckRowsReady first.
void TcxConditionViewInfo::AddToCriteria(TcxFilterCriteriaItemList* list)
{
    TcxValuesViewInfo& values = *values_;
    Variant value = values.Count() > 0 ? values[0]->Value : Null;
    std::string displayValue;
    switch (operator_) {
    case fcoEqual:
    case fcoNotEqual:
        displayValue = ValueTextOf(values[0], false);
        break;
    case fcoBlanks:
    case fcoNonBlanks:
        displayValue = BlankText();
        break;
    case fcoBetween:
    case fcoNotBetween: {
        TcxValueInfo* low = values[0];
        TcxValueInfo* high = values[1];
        // The criteria gets its bounds in ascending order whatever order they were typed in: 20
        // and 10 give the array 10, 20 and the text "10;20". Only the local pointers are swapped,
        // not the row's values.
        if (VarCompare(low->Value, high->Value) >= 0)
            std::swap(low, high);
        VarBetweenArrayCreate(value, low->Value, high->Value);
        displayValue = ValueTextOf(low, false) + ";" + ValueTextOf(high, false);
        break;
    }
    case fcoInList:
    case fcoNotInList:
        // The first value creates the array and the others are appended. The text is joined with
        // ";" in the same order, which lets the row constructor pair texts with values again.
        VarListArrayCreate(value, values[0]->Value);
        displayValue = ValueTextOf(values[0], false);
        for (int i = 1; i < values.Count(); ++i) {
            VarListArrayAddValue(value, values[i]->Value);
            displayValue += ";" + ValueTextOf(values[i], false);
        }
        break;
    default:
        // Here an empty string shows as blank, unlike in the equality branches. Relative date
        // operators also come here and, with their one Null value, get the blank caption.
        displayValue = values.Count() > 0 ? ValueTextOf(values[0], true) : BlankText();
        break;
    }
    list->AddItem(itemLink_, GetFilterOperatorKind(operator_), value, displayValue);
}

// --- the control: construction -------------------------------------------------------------------------
TcxCustomFilterControl::TcxCustomFilterControl(TComponent* owner) : TcxControl(owner)
{
    SetWantTabs(false);
    // The criteria comes before the root row, which takes its operator from the criteria's root
    // list.
    criteria_ = GetFilterControlCriteriaClass().Create(this);
    root_ = new TcxGroupViewInfo(this, nullptr, criteria_->Root());
    rows_.push_back(root_);
    viewInfo_ = GetViewInfoClass().Create(this);
    const TColor colors[4] = {clRed, clGreen, clMaroon, clBlue};
    for (int i = 0; i < 4; ++i) {
        fonts_[i] = new TFont;
        fonts_[i]->Assign(Font());
        fonts_[i]->SetColor(colors[i]);
        if (i != fcfValue)
            fonts_[i]->SetStyle(FontStyle(fsUnderline));
        // The handler is attached last, so the Assign, SetColor and SetStyle calls above do not
        // reach it while the control is still being built.
        fonts_[i]->OnChange = [this](TObject* sender) { FontChangedHandler(sender); };
    }
    CreateInternalControls();
    CheckInplaceControlsColor();
    SetBounds(0, 0, 300, 200);
    // Focus needs a row from the start, and the root is the one row that exists as long as the
    // control.
    focusedInfo_.Row = root_;
    focusedInfo_.HitTest = fhtBoolOperator;
    hotTrackOnUnfocused_ = true;
    nullString_ = cxFilterControlString(&cxSFilterControlNullString);
    showLevelLines_ = true;
    cxFormatController()->AddListener(this);
    SetColor(clBtnFace);
}

TcxCustomFilterControl::~TcxCustomFilterControl()
{
    // BeforeDestruction makes the same two calls, so in an ordinary destruction they run twice and
    // have to tolerate that.
    cxFormatController()->RemoveListener(this);
    EndMouseTracking(this);
    DestroyInternalControls();
    delete criteria_;
    criteria_ = nullptr;
    delete viewInfo_;
    viewInfo_ = nullptr;
    // The flat list only points at rows. It is emptied before root_, which owns the tree, deletes
    // them.
    rows_.clear();
    delete root_;
    root_ = nullptr;
    for (TFont*& font : fonts_) {
        delete font;
        font = nullptr;
    }
}

// Leaves the format listeners and mouse tracking before any destructor runs, so no notification
// reaches a partly destroyed control.
void TcxCustomFilterControl::BeforeDestruction()
{
    cxFormatController()->RemoveListener(this);
    EndMouseTracking(this);
    TcxControl::BeforeDestruction();
}

TcxFilterControlCriteriaClass TcxCustomFilterControl::GetFilterControlCriteriaClass()
{
    return TcxFilterControlCriteriaClass::Of<TcxFilterControlCriteria>();
}

TcxFilterControlViewInfoClass TcxCustomFilterControl::GetViewInfoClass()
{
    return TcxFilterControlViewInfoClass::Of<TcxFilterControlViewInfo>();
}

// --- rows ----------------------------------------------------------------------------------------------
int TcxCustomFilterControl::IndexOfRow(const TcxCustomRowViewInfo* row) const
{
    auto it = std::find(rows_.begin(), rows_.end(), row);
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// Lists the tree in display order, each group directly before its children, using a stack instead
// of recursion. Children are pushed last to first so that they pop first to last: a root with A, a
// group of B and C, and D gives root, A, group, B, C, D.
void TcxCustomFilterControl::RebuildRowList()
{
    rows_.clear();
    std::vector<TcxCustomRowViewInfo*> stack{root_};
    while (!stack.empty()) {
        TcxCustomRowViewInfo* row = stack.back();
        stack.pop_back();
        rows_.push_back(row);
        if (auto* group = dynamic_cast<TcxGroupViewInfo*>(row))
            for (int i = group->ChildCount() - 1; i >= 0; --i)
                stack.push_back(group->Children(i));
    }
}

// Deletes all rows but the root and resets whatever could still point at a deleted one: the flat
// list, the focus and the hot-track information. It does no layout, so callers put it between
// BeginUpdate and EndUpdate.
void TcxCustomFilterControl::ClearRows()
{
    root_->ClearChildren();
    root_->SetBoolOperator(fboAnd);
    rows_.assign(1, root_);
    focusedInfo_.Row = root_;
    focusedInfo_.HitTest = fhtBoolOperator;
    focusedInfo_.ValueIndex = -1;
    hotTrackInfo_ = {};
    topVisibleRow_ = 0;
    leftOffset_ = 0;
}

// The count never drops below zero on an unmatched call. LayoutChanged is called each time, for
// nested updates too.
void TcxCustomFilterControl::EndUpdate()
{
    if (lockCount_ > 0)
        --lockCount_;
    LayoutChanged();
}

// True also guarantees that GetFilterLink is not null, which the rows rely on when they test this
// before using the link.
bool TcxCustomFilterControl::HasItems()
{
    IcxFilterControl* link = GetFilterLink();
    return link && link->GetFilterCount() > 0;
}

// Checks the flat list, so it judges the tree as of the last RebuildRowList.
bool TcxCustomFilterControl::IsValid()
{
    return std::all_of(rows_.begin(), rows_.end(), [](TcxCustomRowViewInfo* row) { return row->Ready(); });
}

// --- criteria to rows and back ----------------------------------------------------------------------
namespace {
// Mirrors a criteria list in a group row, recursing into nested lists. New rows attach themselves
// to the group, so if one of them fails, those already built are still owned by the tree.
void BuildGroup(TcxCustomFilterControl* control, TcxGroupViewInfo* group, TcxFilterCriteriaItemList* list)
{
    group->SetBoolOperator(list->BoolOperatorKind());
    for (int i = 0; i < list->Count(); ++i) {
        TcxCustomFilterCriteriaItem* item = list->Items(i);
        if (auto* childList = dynamic_cast<TcxFilterCriteriaItemList*>(item))
            BuildGroup(control, new TcxGroupViewInfo(control, group, childList), childList);
        else
            new TcxConditionViewInfo(control, group, item);
    }
}

// The reverse of BuildGroup. A row that is not a group is taken to be a condition without a check,
// so a third kind of row would need its own branch here.
void BuildList(TcxGroupViewInfo* group, TcxFilterCriteriaItemList* list)
{
    list->SetBoolOperatorKind(group->BoolOperator());
    for (int i = 0; i < group->ChildCount(); ++i) {
        TcxFilterRowViewInfo* row = group->Children(i);
        // The fboAnd is a placeholder: the recursive call first sets the child group's own
        // operator on the new list.
        if (auto* childGroup = dynamic_cast<TcxGroupViewInfo*>(row))
            BuildList(childGroup, list->AddItemList(fboAnd));
        else
            static_cast<TcxConditionViewInfo*>(row)->AddToCriteria(list);
    }
}
} // namespace

void TcxCustomFilterControl::BuildFromCriteria()
{
    BeginUpdate();
    const vcl::UndoScope update(this, [this] { EndUpdate(); });
    ClearRows();
    // Declared after the update scope so that it ends before it: the flat list is complete when
    // EndUpdate lays out the rows. It also runs if BuildGroup throws, so rows_ then matches
    // whatever part of the tree was built.
    const vcl::UndoScope rebuild(this, [this] { RebuildRowList(); });
    BuildGroup(this, root_, criteria_->Root());
}

// The message names what the first incomplete row lacks.
void TcxCustomFilterControl::CheckRowsReady()
{
    for (int i = 0; i < RowCount(); ++i) {
        TcxCustomRowViewInfo* row = rows_[static_cast<std::size_t>(i)];
        if (row->Ready())
            continue;
        const TResStringRec* text = &cxSFilterErrorIncompleteRow;
        // With item and operator present, only values can be lacking: a between with one value
        // reports missing values, an equal with none a missing value. The number in the message is
        // the row's index, where the root is 0.
        if (auto* condition = dynamic_cast<TcxConditionViewInfo*>(row); condition && condition->HasItemAndOperator())
            text = condition->NeededValueCount() > 1 ? &cxSFilterErrorMissingValues : &cxSFilterErrorMissingValue;
        FilterControlError(Format(cxFilterControlString(text), i));
    }
}

// Replaces the criteria with what the rows say. The value editor is closed first, so that the
// check and the build read rows no longer being edited.
void TcxCustomFilterControl::BuildFromRows()
{
    ValueEditorHide(true);
    // Comes before the criteria is cleared, so an incomplete row raises its error with the old
    // criteria still in place.
    CheckRowsReady();
    criteria_->BeginUpdate();
    const vcl::UndoScope update(this, [this] { criteria_->EndUpdate(); });
    criteria_->Clear();
    BuildList(root_, criteria_->Root());
    // Runs once the whole tree is in place but still inside the update.
    criteria_->Prepare();
}

void TcxCustomFilterControl::Clear()
{
    ValueEditorHide(false);
    BeginUpdate();
    ClearRows();
    criteria_->Clear();
    EndUpdate();
}

void TcxCustomFilterControl::ApplyFilter() { DoApplyFilter(); }

namespace {

// The host's criteria takes over the builder's conditions and settings. Assign hands over the
// source's handlers too, and the builder's criteria has none of its own: the host would lose the
// ones its program set (told of every change of the filter, asked for its lists of values).
void TakeOverKeepingHandlers(TcxFilterCriteria* host, TcxFilterCriteria* builder)
{
    const auto changed = host->OnChanged;
    // Only a data criteria has the value list event; for other hosts the cast gives null and the
    // event is skipped.
    auto* data = dynamic_cast<TcxDataFilterCriteria*>(host);
    const TcxDataFilterGetValueListEvent valueList = data ? data->OnGetValueList : TcxDataFilterGetValueListEvent{};
    host->Assign(builder, false);
    host->OnChanged = changed;
    if (data)
        data->OnGetValueList = valueList;
}

} // namespace

// Turns the rows into criteria, hands them to the host, then shows the host's result. Without a
// host criteria nothing happens, and an incomplete row stops it before the host is touched.
void TcxCustomFilterControl::DoApplyFilter()
{
    IcxFilterControl* link = GetFilterLink();
    TcxFilterCriteria* hostCriteria = link ? link->GetFilterCriteria() : nullptr;
    if (!hostCriteria)
        return;
    BuildFromRows();
    // A host may hand out the builder's own criteria. There is then nothing to copy in either
    // direction.
    bool other = hostCriteria != criteria_;
    rtl::FirstFailure failure;
    hostCriteria->BeginUpdate();
    // An exception from the host or the event is held back until the host's update has ended and
    // the rows are rebuilt, then raised again at the end.
    failure.Run([&] {
        if (other)
            TakeOverKeepingHandlers(hostCriteria, criteria_);
        (void)vcl::Fire(this, OnApplyFilter, this);
    });
    hostCriteria->EndUpdate();
    // Copies the host's criteria back, since the host or the event handler may have changed it.
    // The rows built next then show the filter the host really holds.
    if (other)
        criteria_->Assign(hostCriteria, false);
    BuildFromCriteria();
    failure.Rethrow();
}

// Not a plain getter: it closes the value editor, rebuilds the criteria and raises an error if a
// row is incomplete. GetFilterText does the same.
std::string TcxCustomFilterControl::GetFilterCaption()
{
    BuildFromRows();
    return criteria_->GetFilterCaption();
}

std::string TcxCustomFilterControl::GetFilterText()
{
    BuildFromRows();
    return criteria_->GetFilterText();
}

// --- streams and files ---------------------------------------------------------------------------------
namespace {
// A filter stream keeps its texts in code page 936, as the program's other stored files do, so
// that files move between it and other tools. Streams of earlier builds hold UTF-8; nothing in
// the stream says which, so the texts read decide (a second read takes them as GBK).
void ReadFilterStream(TcxFilterCriteria* criteria, TStream* stream)
{
    // Remembered because a GBK stream is read a second time from the same place. The filter need
    // not begin at the stream's start.
    const std::int64_t start = stream->Position();
    std::vector<std::string> texts;
    // Runs on an exception as well, so the criteria never keeps a pointer to the local texts or a
    // GBK setting beyond this call.
    const vcl::UndoScope reset(vcl::Unwatched(), [criteria] {
        criteria->StreamTexts = nullptr;
        criteria->StreamTextEncoding = TcxFilterCriteria::steUtf8;
    });
    criteria->StreamTexts = &texts;
    criteria->ReadData(stream);
    criteria->StreamTexts = nullptr;
    std::string all;
    // The line break keeps the last byte of one text from pairing with the first byte of the next
    // into a GBK character that neither contains.
    for (const std::string& text : texts)
        all += text + '\n';
    if (IsGbkStoredText(all)) {
        stream->SetPosition(start);
        criteria->StreamTextEncoding = TcxFilterCriteria::steGbk;
        // Reads the same bytes again, now as GBK, replacing what the first read produced.
        // StreamTexts is null by now, so no texts are collected.
        criteria->ReadData(stream);
    }
}

// Texts GBK cannot hold, or would not give back as they were, are written as UTF-8 instead:
// nothing is lost, and the program reads them back.
void WriteFilterStream(TcxFilterCriteria* criteria, TStream* stream)
{
    std::vector<std::string> texts;
    const vcl::UndoScope reset(vcl::Unwatched(), [criteria] {
        criteria->StreamTexts = nullptr;
        criteria->StreamTextEncoding = TcxFilterCriteria::steUtf8;
    });
    // The first write is a trial that gathers the texts; its bytes are thrown away. The encoding
    // must be settled before the first real byte, because it holds for the whole stream.
    TMemoryStream probe;
    criteria->StreamTexts = &texts;
    criteria->WriteData(&probe);
    criteria->StreamTexts = nullptr;
    criteria->StreamTextEncoding = GbkKeepsStoredTexts(texts) ? TcxFilterCriteria::steGbk : TcxFilterCriteria::steUtf8;
    criteria->WriteData(stream);
}
} // namespace

// Reads into the criteria alone. The rows still show the earlier filter until BuildFromCriteria is
// called.
void TcxCustomFilterControl::ReadData(TStream* stream) { ReadFilterStream(criteria_, stream); }
void TcxCustomFilterControl::WriteData(TStream* stream) { WriteFilterStream(criteria_, stream); }

void TcxCustomFilterControl::SaveToStream(TStream* stream)
{
    // An incomplete row raises here, before anything has been written to the stream.
    BuildFromRows();
    WriteData(stream);
}

// Leaves the stream just after the filter, so a host can go on reading its own data.
void TcxCustomFilterControl::LoadFromStream(TStream* stream) { LoadFilter(stream, false); }

void TcxCustomFilterControl::LoadFilter(TStream* stream, bool wholeStream)
{
    // A stream names its items, and without host items there is nothing to resolve them against.
    if (!HasItems())
        FilterControlError(cxFilterControlString(&cxSFilterErrorBuilding));
    // Read and build aside, so that a malformed stream leaves the rows and the criteria as they were.
    std::unique_ptr<TcxFilterControlCriteria> loaded(GetFilterControlCriteriaClass().Create(this));
    ReadFilterStream(loaded.get(), stream);
    // A filter file is the filter alone: bytes left after it mean something else that only began
    // like a filter (a picture, random data), and is refused as unreadable. A host's own stream
    // goes on after the filter, and its reading goes on from there.
    if (wholeStream && stream->Position() != stream->Size())
        throw EReadError(LoadResString(&cxSDataReadError));
    // Builds a trial tree to find conditions that cannot become rows, such as one on an item the
    // host does not have. The tree has no parent and never enters rows_, so the visible rows are
    // unaffected if it fails.
    std::unique_ptr<TcxGroupViewInfo> probe(new TcxGroupViewInfo(this, nullptr, loaded->Root()));
    BuildGroup(this, probe.get(), loaded->Root());
    probe.reset();
    ValueEditorHide(false);
    BeginUpdate();
    const vcl::UndoScope update(this, [this] { EndUpdate(); });
    // The old rows go before the criteria they were built from is replaced. BuildFromCriteria
    // clears again and opens its own update inside this one.
    ClearRows();
    criteria_->Assign(loaded.get(), false);
    BuildFromCriteria();
}

void TcxCustomFilterControl::LoadFromFile(const std::string& fileName)
{
    // Others may still read the file while it is open here, but not write to it.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFilter(&stream, true);
}

void TcxCustomFilterControl::SaveToFile(const std::string& fileName)
{
    // The filter is first written to memory, so an incomplete row raises its error before the file
    // is touched.
    TMemoryStream stream;
    SaveToStream(&stream);
    // The file is replaced only once the filter is whole on disk; a link is followed and stays.
    rtl::ReplaceFileWith(fileName, {reinterpret_cast<const char*>(stream.Bytes().data()), stream.Bytes().size()});
}

// --- the published control -------------------------------------------------------------------------------
TcxFilterControl::TcxFilterControl(TComponent* owner) : TcxCustomFilterControl(owner) {}

TcxFilterControl::~TcxFilterControl()
{
    // Without this the linked component would later notify a control that no longer exists.
    if (linkComponent_)
        linkComponent_->RemoveFreeNotification(this);
}

IcxFilterControl* TcxFilterControl::GetFilterLink() { return dynamic_cast<IcxFilterControl*>(linkComponent_); }

// A component that is not a filter host is treated as null and so removes the current link. Free
// notifications move from the old component to the new one, and the rows are then reloaded from
// the new host.
void TcxFilterControl::SetLinkComponent(TComponent* value)
{
    if (value && !dynamic_cast<IcxFilterControl*>(value))
        value = nullptr;
    if (value == linkComponent_)
        return;
    if (linkComponent_)
        linkComponent_->RemoveFreeNotification(this);
    linkComponent_ = value;
    if (linkComponent_)
        linkComponent_->FreeNotification(this);
    UpdateFilter();
}

// Reloads the builder from the host, discarding unapplied edits in the rows. Without a host
// criteria the builder is emptied.
void TcxFilterControl::UpdateFilter()
{
    IcxFilterControl* link = GetFilterLink();
    TcxFilterCriteria* hostCriteria = link ? link->GetFilterCriteria() : nullptr;
    if (!hostCriteria) {
        Clear();
        return;
    }
    if (hostCriteria != Criteria())
        Criteria()->Assign(hostCriteria, false);
    BuildFromCriteria();
}

void TcxFilterControl::Notification(TComponent* component, TOperation operation)
{
    TcxCustomFilterControl::Notification(component, operation);
    if (operation == opRemove && component == linkComponent_) {
        // The pointer is cleared before the update, so UpdateFilter finds no host and clears the
        // builder instead of calling a component that is being removed.
        linkComponent_ = nullptr;
        UpdateFilter();
    }
}

} // namespace cx
