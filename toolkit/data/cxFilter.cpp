/*
 * Keeps a filter as a tree of lists and conditions, tests records against it, renders it as text,
 * streams it, and holds the value list a filter choice is made from. A change in the tree climbs
 * through the parents to the criteria, which prepares the operators and then sends its notice once
 * no update is open. Loading and copying both pass through the binary tree format, so its reading
 * and writing halves must keep the same field order. Nodes belong to their list and leave it when
 * freed, so freeing a node is also how it is removed.
 */
#include "toolkit/data/cxFilter.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/Updates.h"
#include "platform/vcl/Unwatched.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/core/cxSortedSearch.h"
#include "toolkit/data/cxDataConsts.h"

namespace cx {

// --- TcxCustomFilterCriteriaItem ---------------------------------------------------------------------
void TcxCustomFilterCriteriaItem::BeforeDestruction()
{
    // Freeing a node takes it out of its parent's items_, and RemoveItem reports the change. The
    // loops that free children until items_ is empty end only because of this step.
    if (parent_)
        parent_->RemoveItem(this);
}

void TcxCustomFilterCriteriaItem::Changed()
{
    // A node that is not connected to a criteria changes silently.
    if (TcxFilterCriteria* c = GetCriteria())
        c->Changed();
}

// Walks up to the root iteratively: a criteria tree may be deep, and every change asks for it.
TcxFilterCriteria* TcxCustomFilterCriteriaItem::GetCriteria() const
{
    // Only the root list has criteria_ set, by the TcxFilterCriteria constructor, so the walk ends
    // there. A node whose topmost list belongs to no criteria gets nullptr.
    for (const TcxFilterCriteriaItemList* list = parent_; list; list = list->parent_)
        if (list->criteria_)
            return list->criteria_;
    return nullptr;
}

// --- TcxFilterCriteriaItemList ---------------------------------------------------------------------------
TcxFilterCriteriaItemList::TcxFilterCriteriaItemList(TcxFilterCriteriaItemList* parent, TcxFilterBoolOperatorKind kind)
    : TcxCustomFilterCriteriaItem(parent), boolOperatorKind_(kind)
{
}

void TcxFilterCriteriaItemList::BeforeDestruction()
{
    // Each Free shortens items_ through the child's own BeforeDestruction and RemoveItem. The
    // children go before this list leaves its parent, so while they are freed they can still reach
    // the criteria.
    while (!items_.empty())
        items_.back()->Free();
    TcxCustomFilterCriteriaItem::BeforeDestruction();
}

TcxFilterCriteria* TcxFilterCriteriaItemList::GetCriteria() const
{
    return criteria_ ? criteria_ : TcxCustomFilterCriteriaItem::GetCriteria();
}

void TcxFilterCriteriaItemList::RemoveItem(TcxCustomFilterCriteriaItem* item)
{
    // From the end: a list frees its items last first.
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    // An item that names this list as its parent but was not yet added to items_ ends here, with
    // no notice sent.
    if (it == items_.rend())
        return;
    // A reverse iterator's base() points one element past the one it stands for, hence the step by
    // std::next before the conversion to the forward iterator that erase needs.
    items_.erase(std::next(it).base());
    item->parent_ = nullptr;
    Changed();
}

TcxFilterCriteriaItem* TcxFilterCriteriaItemList::AddItem(TObject* itemLink, TcxFilterOperatorKind kind,
                                                          const Variant& value, const std::string& displayValue)
{
    // The list must be connected to a criteria, which chooses the class to create.
    // AfterConstruction gives the item its operator before it enters items_, because Changed may
    // at once run Prepare over the whole tree. That first operator raises no change of its own, so
    // adding an item reports one change.
    TcxFilterCriteriaItem* item = GetCriteria()->GetItemClass().Create(this, itemLink, kind, value, displayValue);
    item->AfterConstruction();
    items_.push_back(item);
    Changed();
    return item;
}

TcxFilterCriteriaItemList* TcxFilterCriteriaItemList::AddItemList(TcxFilterBoolOperatorKind kind)
{
    // As in AddItem, the criteria chooses the class, so a list without one cannot take children.
    // The new list starts empty and is filled through its own AddItem and AddItemList.
    TcxFilterCriteriaItemList* list = GetCriteria()->GetItemListClass().Create(this, kind);
    items_.push_back(list);
    Changed();
    return list;
}

void TcxFilterCriteriaItemList::Clear()
{
    const auto freeAll = [this] {
        while (!items_.empty())
            items_.back()->Free();
    };
    // Each freed child reports a change; inside an update these are gathered, so listeners are not
    // called with a half-emptied tree. The criteria is fetched once, beforehand, and a list
    // without one has nobody to notify.
    if (TcxFilterCriteria* criteria = GetCriteria())
        rtl::ChangeInUpdate(*criteria, freeAll, [criteria] { criteria->EndUpdate(); });
    else
        freeAll();
}

TcxCustomFilterCriteriaItem* TcxFilterCriteriaItemList::Items(int index) const
{
    // An index out of range gives nullptr instead of failing.
    return index >= 0 && index < Count() ? items_[index] : nullptr;
}

void TcxFilterCriteriaItemList::SetBoolOperatorKind(TcxFilterBoolOperatorKind value)
{
    if (boolOperatorKind_ != value) {
        boolOperatorKind_ = value;
        Changed();
    }
}

bool TcxFilterCriteriaItemList::DoFilterData(void* data)
{
    // An empty list lets every record pass, whatever its operator, so a filter without conditions
    // hides nothing.
    bool result = true;
    // The negated kinds are worked out child by child: not (a and b) equals !a or !b, and not (a
    // or b) equals !a and !b. For fboNotAnd with children true and false, the first step gives
    // false, the second false || !false, which is true. The result needs no further negation at
    // the end.
    bool negated = boolOperatorKind_ == fboNotAnd || boolOperatorKind_ == fboNotOr;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TcxCustomFilterCriteriaItem* child = items_[i];
        bool c;
        if (child->GetIsItemList()) {
            // A nested list is evaluated by itself, with its own operator, and counts as a single
            // result here.
            c = static_cast<TcxFilterCriteriaItemList*>(child)->DoFilterData(data);
        } else {
            auto* leaf = static_cast<TcxFilterCriteriaItem*>(child);
            TcxFilterCriteria* criteria = GetCriteria();
            try {
                // Both sides go through the same PrepareValue, so that letter case and currency
                // values are treated alike in the record and in the condition.
                Variant d = criteria->PrepareValue(leaf->GetDataValue(data));
                Variant v = criteria->PrepareValue(leaf->Value());
                // With fcoIgnoreNull an empty record value fails the condition, except for the
                // operators that test for null themselves. The false goes on into the list's
                // operator, so under a negated kind it counts as true.
                if (criteria->Options().Contains(fcoIgnoreNull) && !leaf->Operator()->IsNullOperator() && leaf->ValueIsNull(d))
                    c = false;
                else
                    c = leaf->Operator()->CompareValues(d, v);
            } catch (const EVariantError&) {
                // Values that cannot be compared with each other raise EVariantError. With
                // fcoSoftCompare the condition just counts as false; without it the error leaves
                // the whole evaluation.
                if (!criteria->Options().Contains(fcoSoftCompare))
                    throw;
                c = false;
            }
        }
        // The first child sets the result instead of being combined with the initial true, which
        // would make each fboOr list true. Later children are still evaluated once the result is
        // settled, so their errors can surface as well.
        if (i == 0)
            result = negated ? !c : c;
        else {
            switch (boolOperatorKind_) {
            case fboAnd: result = result && c; break;
            case fboOr: result = result || c; break;
            case fboNotAnd: result = result || !c; break;
            case fboNotOr: result = result && !c; break;
            }
        }
    }
    return result;
}

void TcxFilterCriteriaItemList::WriteData(TStream* stream)
{
    // The layout is the operator byte, the child count, then for each child a flag that tells a
    // list from a condition, followed by the child's data. ReadData and ReadChildren take it apart
    // in this order.
    WriteByteProc(stream, static_cast<Byte>(boolOperatorKind_));
    WriteIntegerProc(stream, Count());
    for (TcxCustomFilterCriteriaItem* child : items_) {
        WriteBooleanProc(stream, child->GetIsItemList());
        child->WriteData(stream);
    }
}

namespace {
// No filter a user builds nests lists this deep; a stream that does is damaged, and reading,
// evaluating or rendering it would exhaust the stack.
constexpr int kMaxFilterNesting = 64;

int ListDepth(const TcxFilterCriteriaItemList* list)
{
    // The root has depth 0. The walk stops just above the limit, so its cost stays bounded however
    // deep the tree is.
    int depth = 0;
    for (const TcxFilterCriteriaItemList* p = list->Parent(); p && depth <= kMaxFilterNesting; p = p->Parent())
        ++depth;
    return depth;
}
} // namespace

void TcxFilterCriteriaItemList::ReadChildren(TStream* stream, int count)
{
    // A count below zero is no list: the stream is something else (a picture, a text), and reading
    // no children from it would take it for an empty filter.
    if (count < 0)
        throw EReadError(LoadResString(&cxSDataReadError));
    for (int i = 0; i < count; ++i) {
        TcxCustomFilterCriteriaItem* child;
        // The flag decides which kind of node to create before its data can be read. The values
        // given to the new node are placeholders that its own ReadData replaces.
        if (ReadBooleanFunc(stream)) {
            // The depth is checked before the nested list is created. A list at depth 64 may still
            // hold conditions, but no further list.
            if (ListDepth(this) >= kMaxFilterNesting)
                throw EReadError(LoadResString(&cxSDataReadError));
            child = AddItemList(fboAnd);
        } else {
            child = AddItem(nullptr, foEqual, Null, "");
        }
        {
            // A child cut short keeps nothing half-read.
            vcl::UndoScope cutShort(vcl::Unwatched(), [child] { child->Free(); });
            // The child is already in the tree while it reads, since it needs the criteria for
            // versions, text encoding and item links. If reading throws, the scope frees it, which
            // also takes it out of items_.
            child->ReadData(stream);
            cutShort.Dismiss();
        }
        // Children that are empty after reading are dropped, so Count() can end up lower than the
        // count in the stream.
        if (child->IsEmpty())
            child->Free();
    }
}

void TcxFilterCriteriaItemList::ReadData(TStream* stream)
{
    Byte kind = ReadByteFunc(stream);
    // The byte is checked before the cast, because the switch in DoFilterData has no branch for a
    // value outside the enum.
    if (kind > fboNotOr)
        throw EReadError("Invalid filter operator");
    SetBoolOperatorKind(static_cast<TcxFilterBoolOperatorKind>(kind));
    ReadChildren(stream, ReadIntegerFunc(stream));
}

// --- TcxFilterCriteriaItem ------------------------------------------------------------------------------------
TcxFilterCriteriaItem::TcxFilterCriteriaItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                             TcxFilterOperatorKind kind, const Variant& value,
                                             const std::string& displayValue)
    : TcxCustomFilterCriteriaItem(parent), displayValue_(displayValue), itemLink_(itemLink), operatorKind_(kind), value_(value)
{
}

TcxFilterCriteriaItem::~TcxFilterCriteriaItem() { FreeObject(operator_); }

void TcxFilterCriteriaItem::AfterConstruction()
{
    // These steps need the finished object: the operator class depends on operatorKind_, value_
    // and, through the parent, the criteria's options, and the display text depends on the
    // operator.
    SetItemLink(itemLink_);
    RecreateOperator();
    CheckDisplayValue();
}

// Descendants tie a condition to their kind of data by overriding these three: evaluation calls
// the first, and the filter text calls the other two.
Variant TcxFilterCriteriaItem::GetDataValue(void*) { throw EAbstractError("Abstract Error"); }
std::string TcxFilterCriteriaItem::GetFieldCaption() { throw EAbstractError("Abstract Error"); }
std::string TcxFilterCriteriaItem::GetFieldName() { throw EAbstractError("Abstract Error"); }

std::string TcxFilterCriteriaItem::GetDisplayValue()
{
    // The operator works on a copy, so displayValue_, which is also what gets streamed, stays as
    // it was set.
    std::string text = displayValue_;
    operator_->PrepareDisplayValue(text);
    return text;
}

std::string TcxFilterCriteriaItem::GetExpressionValue(bool displayForm)
{
    // The display form shows the text kept with the condition, while the other form is built by
    // the operator from the value itself.
    return displayForm ? GetDisplayValue() : operator_->GetExpressionValue(value_);
}

TcxFilterOperatorClass TcxFilterCriteriaItem::GetFilterOperatorClass()
{
    // Comparing with null needs an operator of its own, so equality and like turn into a null test
    // and their negations into a not-null test. What counts as null is up to the criteria. Other
    // kinds keep their usual class even with a null value.
    if (ValueIsNull(value_)) {
        if (operatorKind_ == foEqual || operatorKind_ == foLike)
            return TcxFilterOperatorClass::Of<TcxFilterNullOperator>();
        if (operatorKind_ == foNotEqual || operatorKind_ == foNotLike)
            return TcxFilterOperatorClass::Of<TcxFilterNotNullOperator>();
    }
    return cxFilterOperatorClassByKind(operatorKind_);
}

void TcxFilterCriteriaItem::SetItemLink(TObject* value) { itemLink_ = value; }

void TcxFilterCriteriaItem::RecreateOperator()
{
    // The first operator, made in AfterConstruction, sends no notice, since AddItem reports the
    // new condition. A later replacement does, and Changed then also gets the new operator
    // prepared. FreeAndNil leaves no dangling pointer should creating the new one fail.
    bool existed = operator_ != nullptr;
    FreeAndNil(operator_);
    operator_ = GetFilterOperatorClass().Create(this);
    if (existed)
        Changed();
}

bool TcxFilterCriteriaItem::ValueIsNull(const Variant& value)
{
    TcxFilterCriteria* c = GetCriteria();
    // Without a criteria there are no options to ask, so just a real Null counts.
    return c ? c->ValueIsNull(value) : value.IsNull();
}

void TcxFilterCriteriaItem::CheckDisplayValue()
{
    // A test for blanks that came without text gets the standard caption; a text already set is
    // kept.
    if (dynamic_cast<TcxFilterNullOperator*>(operator_) && displayValue_.empty())
        displayValue_ = cxSFilterString(&cxSFilterBlankCaption);
}

void TcxFilterCriteriaItem::SetDisplayValue(const std::string& value)
{
    if (displayValue_ != value) {
        displayValue_ = value;
        Changed();
    }
}

void TcxFilterCriteriaItem::SetOperatorKind(TcxFilterOperatorKind value)
{
    if (operatorKind_ != value) {
        operatorKind_ = value;
        // The operator object is tied to the kind, so a new kind needs a new one. RecreateOperator
        // reports the change.
        RecreateOperator();
    }
}

void TcxFilterCriteriaItem::SetValue(const Variant& value)
{
    if (VarCompare(value_, value) == 0)
        return;
    value_ = value;
    // A new value can turn a comparison into a null test or back, so the operator is chosen again
    // even though the kind is the same.
    RecreateOperator();
}

void TcxFilterCriteriaItem::WriteData(TStream* stream)
{
    TcxFilterCriteria* criteria = GetCriteria();
    // The stream type comes first, as TdxStream in ReadData uses it to tell wide texts from
    // single-byte ones. Then follow the operator, display text, link ID, name and value, in the
    // order in which ReadData takes them.
    dxWriteStreamType(stream);
    WriteByteProc(stream, static_cast<Byte>(operatorKind_));
    WriteAnsiStringProc(stream, criteria->TextToStream(dxStringToAnsiString(displayValue_, 0)));
    WriteIntegerProc(stream, criteria->GetIDByItemLink(ItemLink()));
    // Names exist from version 3 on. SavedVersion is what the criteria's WriteData settled on for
    // this run, and ReadData makes the same test against LoadedVersion; if the two tests differed,
    // the later fields would be read from the wrong place.
    if (criteria->SavedVersion() >= 3)
        WriteAnsiStringProc(stream, criteria->TextToStream(criteria->GetNameByItemLink(ItemLink())));
    WriteVariantProc(stream, criteria->ValueToStream(value_));
}

void TcxFilterCriteriaItem::ReadData(TStream* stream)
{
    TcxFilterCriteria* criteria = GetCriteria();
    TdxStream dx(stream);
    // Wide texts need no encoding setting and are turned into UTF-8 directly. Others go through
    // the criteria, which knows the stream's encoding.
    auto readText = [&]() {
        return dx.IsUnicode() ? Utf16ToUtf8(ReadWideStringFunc(stream))
                              : criteria->TextFromStream(dxAnsiStringToString(ReadAnsiStringFunc(stream), 0));
    };
    Byte kind = ReadByteFunc(stream);
    if (kind > foInFuture)
        throw EReadError("Invalid filter operator");
    SetOperatorKind(static_cast<TcxFilterOperatorKind>(kind));
    SetDisplayValue(readText());
    int id = ReadIntegerFunc(stream);
    std::string name = criteria->LoadedVersion() >= 3 ? readText() : std::string();
    Variant value = criteria->ValueFromStream(ReadVariantFunc(stream));
    // Between and list conditions evaluate and render their value as a one-dimensional array
    // (two bounds for between): anything else would fail at every refresh.
    if (const TcxFilterOperatorKind k = static_cast<TcxFilterOperatorKind>(kind);
        k == foBetween || k == foNotBetween || k == foInList || k == foNotInList) {
        // A between needs exactly two elements: bounds 0 to 1 give 1 and pass, 0 to 2 give 2 and
        // are refused. The subtraction is done in 64 bits so that extreme bounds from a damaged
        // stream cannot overflow it.
        const bool between = k == foBetween || k == foNotBetween;
        if (!VarIsArray(value) || value.DimCount() != 1 ||
            (between && static_cast<std::int64_t>(value.HighBound()) - value.LowBound() != 1))
            throw EReadError(LoadResString(&cxSDataReadError));
    }
    SetValue(value);
    TObject* link = nullptr;
    // The name is the stronger key, because an ID may since have passed to another item. The ID is
    // tried when the name finds nothing, and its item is accepted only if it has no name; a named
    // one is evidently a different item. Say a stream holds name Price and ID 4: if no item is
    // called Price and ID 4 now belongs to Cost, the condition stays without a link.
    if (!name.empty()) {
        link = criteria->GetItemLinkByName(name);
        if (!link) {
            link = criteria->GetItemLinkByID(id);
            if (link && !criteria->GetNameByItemLink(link).empty())
                link = nullptr;
        }
    } else {
        // Streams before version 3, and items saved without a name, have just the ID to go by.
        link = criteria->GetItemLinkByID(id);
    }
    SetItemLink(link);
    // A null test saved without text gets its caption now that value and operator are final.
    CheckDisplayValue();
}

// --- TcxFilterCriteria ------------------------------------------------------------------------------------------
TcxFilterCriteria::TcxFilterCriteria()
{
    root_ = new TcxFilterCriteriaItemList(nullptr, fboAnd);
    // The root has no parent, so this pointer is what ends GetCriteria's walk and connects the
    // whole tree to the criteria.
    root_->criteria_ = this;
}

TcxFilterCriteria::~TcxFilterCriteria()
{
    ++lockCount_;   // tearing down notifies nobody
    root_->Free();
}

void TcxFilterCriteria::EndUpdate()
{
    // Calls must pair with BeginUpdate. Updates nest, and only the outermost end brings lockCount_
    // to 0 and lets a gathered change through.
    --lockCount_;
    CheckChanges();
}

void TcxFilterCriteria::Changed()
{
    changed_ = true;
    CheckChanges();
}

void TcxFilterCriteria::CheckChanges()
{
    // The flag is cleared before the calls, so a change made while they run is noticed in a round
    // of its own and not lost. Prepare comes before Update so that whoever reacts to the notice
    // finds operators ready for evaluation.
    if (changed_ && lockCount_ == 0) {
        changed_ = false;
        Prepare();
        Update();
    }
}

namespace {
void PrepareList(TcxFilterCriteriaItemList* list)
{
    for (int i = 0; i < list->Count(); ++i) {
        TcxCustomFilterCriteriaItem* child = list->Items(i);
        if (child->GetIsItemList())
            PrepareList(static_cast<TcxFilterCriteriaItemList*>(child));
        else if (TcxFilterOperator* op = static_cast<TcxFilterCriteriaItem*>(child)->Operator())
            op->Prepare();
    }
}
} // namespace

void TcxFilterCriteria::Prepare() { PrepareList(root_); }

std::string TcxFilterCriteria::ConvertBoolToStr(const Variant& value) { return VarToStr(value); }

std::string TcxFilterCriteria::ConvertDateToStr(const Variant& value)
{
    // Without a format of its own the date takes the general conversion of variants to text.
    if (!dateTimeFormat_.empty())
        return FormatDateTime(dateTimeFormat_, value.ToDate());
    return VarToStr(value);
}

// Descendants supply the mapping between items and their stored IDs and names. Saving and loading
// conditions rely on it, so a criteria that is streamed, copied or compared has to override these.
int TcxFilterCriteria::GetIDByItemLink(TObject*) { throw EAbstractError("Abstract Error"); }
std::string TcxFilterCriteria::GetNameByItemLink(TObject*) { throw EAbstractError("Abstract Error"); }
TObject* TcxFilterCriteria::GetItemLinkByID(int) { throw EAbstractError("Abstract Error"); }
TObject* TcxFilterCriteria::GetItemLinkByName(const std::string&) { throw EAbstractError("Abstract Error"); }

// AddItem and AddItemList create nodes through these class references, so a descendant can bring
// in its own node types, for loaded trees too.
TcxFilterCriteriaItemClass TcxFilterCriteria::GetItemClass() { return TcxFilterCriteriaItemClass::Of<TcxFilterCriteriaItem>(); }
TcxFilterCriteriaItemListClass TcxFilterCriteria::GetItemListClass() { return TcxFilterCriteriaItemListClass::Of<TcxFilterCriteriaItemList>(); }
TcxFilterValueListClass TcxFilterCriteria::GetValueListClass() { return TcxFilterValueListClass::Of<TcxFilterValueList>(); }

Variant TcxFilterCriteria::PrepareValue(const Variant& value)
{
    // Currency becomes a double so that it is compared as a plain number with values of other
    // numeric types.
    if (value.VType() == varCurrency)
        return Variant(value.ToDouble());
    if (VarIsStr(value) && options_.Contains(fcoCaseInsensitive))
        return Variant(AnsiUpperCase(value.ToString()));
    // The values of a list or between condition are prepared one by one, with the array's bounds
    // kept, so that they match a prepared record value. The original variant is not modified.
    if (value.IsArray()) {
        Variant r = VarArrayCreate(value.LowBound(), value.HighBound(), varVariant);
        for (int i = value.LowBound(); i <= value.HighBound(); ++i)
            r[i] = PrepareValue(value[i]);
        return r;
    }
    return value;
}

bool TcxFilterCriteria::ValueIsNull(const Variant& value)
{
    // With fcoSoftNull the wider test of VarIsSoftNull applies. This one answer steers both the
    // choice of null operators and the handling of null record values.
    return options_.Contains(fcoSoftNull) ? VarIsSoftNull(value) : value.IsNull();
}

TcxFilterCriteriaItem* TcxFilterCriteria::AddItem(TcxFilterCriteriaItemList* parent, TObject* itemLink,
                                                  TcxFilterOperatorKind kind, const Variant& value,
                                                  const std::string& displayValue)
{
    // A null parent means the top level of the filter.
    return (parent ? parent : root_)->AddItem(itemLink, kind, value, displayValue);
}

void TcxFilterCriteria::Clear()
{
    rtl::ChangeInUpdate(
        *this,
        [&] {
            // The root list itself stays, so pointers to it remain valid. Its operator is reset as
            // well; otherwise conditions added later would be joined by that of the old filter.
            root_->Clear();
            root_->SetBoolOperatorKind(fboAnd);
        },
        [this] { EndUpdate(); });
}

bool TcxFilterCriteria::DoFilterData(void* data) { return root_->DoFilterData(data); }

namespace {
TcxFilterCriteriaItem* FindLeaf(TcxFilterCriteriaItemList* list, const std::function<bool(TcxFilterCriteriaItem*)>& match)
{
    // The search goes depth first in child order, so the first match is the one that comes first
    // in the filter text.
    for (int i = 0; i < list->Count(); ++i) {
        TcxCustomFilterCriteriaItem* child = list->Items(i);
        if (child->GetIsItemList()) {
            if (TcxFilterCriteriaItem* r = FindLeaf(static_cast<TcxFilterCriteriaItemList*>(child), match))
                return r;
        } else if (match(static_cast<TcxFilterCriteriaItem*>(child))) {
            return static_cast<TcxFilterCriteriaItem*>(child);
        }
    }
    return nullptr;
}

void RecreateOperators(TcxFilterCriteriaItemList* list)
{
    for (int i = 0; i < list->Count(); ++i) {
        TcxCustomFilterCriteriaItem* child = list->Items(i);
        if (child->GetIsItemList())
            RecreateOperators(static_cast<TcxFilterCriteriaItemList*>(child));
        else
            static_cast<TcxFilterCriteriaItem*>(child)->RecreateOperator();
    }
}
} // namespace

TcxFilterCriteriaItem* TcxFilterCriteria::FindItem(const std::function<bool(TcxFilterCriteriaItem*)>& match)
{
    return FindLeaf(root_, match);
}

TcxFilterCriteriaItem* TcxFilterCriteria::FindItemByItemLink(TObject* itemLink)
{
    return FindItem([itemLink](TcxFilterCriteriaItem* item) { return item->ItemLink() == itemLink; });
}

void TcxFilterCriteria::RemoveItemByItemLink(TObject* itemLink)
{
    BeginUpdate();
    bool removed = false;
    {
        // A failure ends the update as it stands; otherwise the update ends with its notice only
        // when a condition went.
        vcl::UndoScope failed(vcl::Unwatched(), [this] { EndUpdate(); });
        // Each removal can free or move lists, so the search starts again from the root instead of
        // carrying on in a tree that has changed.
        while (TcxFilterCriteriaItem* leaf = FindItemByItemLink(itemLink)) {
            removed = true;
            // The parent has to be noted before Free, after which the leaf can no longer be asked.
            TcxFilterCriteriaItemList* list = leaf->Parent();
            leaf->Free();
            // Tidy up: empty lists vanish, a list of one child hands it to its parent.
            while (list && list != root_) {
                TcxFilterCriteriaItemList* parent = list->Parent();
                // Freeing an empty list may leave its parent empty too, so the check climbs. With
                // a condition alone in list B, and B alone in list A under the root, removing the
                // condition frees B and then A and stops at the root.
                if (list->Count() == 0) {
                    list->Free();
                    list = parent;
                    continue;
                }
                if (list->Count() == 1) {
                    TcxCustomFilterCriteriaItem* child = list->Items(0);
                    // Freeing a list frees what it still holds, so the child is taken out first
                    // and given its new parent before the list goes.
                    list->items_.clear();
                    child->parent_ = parent;
                    parent->items_.push_back(child);
                    list->Free();
                }
                break;
            }
        }
        failed.Dismiss();
    }
    if (removed) {
        changed_ = true;
        EndUpdate();
    } else {
        CancelUpdate();
    }
}

void TcxFilterCriteria::Refresh()
{
    rtl::ChangeInUpdate(
        *this,
        [&] { RecreateOperators(root_); },
        [this] { EndUpdate(); });
}

void TcxFilterCriteria::SetDateTimeFormat(const std::string& value)
{
    if (dateTimeFormat_ != value) {
        dateTimeFormat_ = value;
        Changed();
    }
}

void TcxFilterCriteria::SetOptions(TcxFilterCriteriaOptions value)
{
    if (!(options_ == value)) {
        options_ = value;
        // Changed prepares the operators again before it sends the notice, as it does for the
        // wildcards and the date format below and above.
        Changed();
    }
}

void TcxFilterCriteria::SetPercentWildcard(char value)
{
    if (percentWildcard_ != value) {
        percentWildcard_ = value;
        Changed();
    }
}

void TcxFilterCriteria::SetUnderscoreWildcard(char value)
{
    if (underscoreWildcard_ != value) {
        underscoreWildcard_ = value;
        Changed();
    }
}

void TcxFilterCriteria::SaveToStream(TStream* stream)
{
    const FlagScope saving(savingToStream_, true);
    // The wrapper is a component with the criteria as its published Filter property, which lets
    // the ordinary component writer stream the criteria. The flag marks the criteria as being
    // saved and goes back when the method is left, by an error too.
    TFilterWrapper wrapper;
    wrapper.SetFilter(this);
    stream->WriteComponent(&wrapper);
}

// A stream that fails leaves the criteria as they were: their own stream is written aside first
// and read back over whatever the damaged one had set.
void TcxFilterCriteria::LoadFromStream(TStream* stream)
{
    TMemoryStream saved;
    // The copy is made before BeginUpdate, so a failure here leaves neither an open update nor a
    // changed filter.
    SaveToStream(&saved);
    BeginUpdate();
    // This scope is not dismissed, so the update ends on success and on failure alike, and in the
    // latter case only after the saved state has been read back.
    const vcl::UndoScope ended(vcl::Unwatched(), [this] { EndUpdate(); });
    try {
        ReadWrapper(stream);
    } catch (...) {
        try {
            saved.SetPosition(0);
            ReadWrapper(&saved);
        } catch (...) {
            // What the criteria wrote themselves reads back; should it not, they stay empty.
        }
        // The caller still learns of the failed load, with the original error.
        throw;
    }
}

// The writer leaves out what is at its default: every setting with a default, and the conditions
// of an empty filter (IsStore). So each starts there, and what the stream does not name is what
// it was saved with.
void TcxFilterCriteria::ReadWrapper(TStream* stream)
{
    Clear();
    // The loop goes by the registered properties, so a new one that declares a default and has a
    // setter is reset here without further code.
    for (const TPropInfo* p : GetPropList(ClassType()))
        if (p->HasDefault && p->Set)
            p->Set(this, Variant(p->Default));
    TFilterWrapper wrapper;
    wrapper.SetFilter(this);
    stream->ReadComponent(&wrapper);
}

void TcxFilterCriteria::RestoreDefaults()
{
    BeginUpdate();
    SetOptions({});
    SetPercentWildcard('%');
    BetweenAsComparisons = InListAsComparisons = NotLikeAsNegation = false;
    SetUnderscoreWildcard('_');
    // The three plain flags raise no change when assigned, and the setters stay silent when the
    // value is already the default. Setting changed_ makes the notice go out in either case.
    changed_ = true;
    EndUpdate();
}

// --- copying ------------------------------------------------------------------------------------------------------
void TcxFilterCriteria::Assign(TPersistent* source, bool limitToVersion2)
{
    // Only another criteria can be copied; any other source is left to the base class.
    auto* src = dynamic_cast<TcxFilterCriteria*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    rtl::ChangeInUpdate(
        *this,
        [&] {
            SetDateTimeFormat(src->dateTimeFormat_);
            maxValueListCount_ = src->maxValueListCount_;
            SetOptions(src->options_);
            SetPercentWildcard(src->percentWildcard_);
            BetweenAsComparisons = src->BetweenAsComparisons;
            InListAsComparisons = src->InListAsComparisons;
            NotLikeAsNegation = src->NotLikeAsNegation;
            SetUnderscoreWildcard(src->underscoreWildcard_);
            SupportsLike = src->SupportsLike;
            // The items follow the options and wildcards, so the operators created for them
            // already meet the new settings. The event handlers are copied before the update ends
            // and are therefore in place when its notice is sent.
            AssignItems(src, limitToVersion2);
            AssignEvents(src);
        },
        [this] { EndUpdate(); });
}

void TcxFilterCriteria::AssignEvents(TPersistent* source)
{
    if (auto* src = dynamic_cast<TcxFilterCriteria*>(source))
        OnChanged = src->OnChanged;
}

void TcxFilterCriteria::AssignItems(TcxFilterCriteria* source, bool limitToVersion2)
{
    // Equal trees are left alone, which spares the rebuild and keeps pointers to the existing
    // conditions valid. It also catches a criteria assigned to itself, which the Clear below would
    // empty before it was written.
    if (EqualItems(source, limitToVersion2))
        return;
    rtl::ChangeInUpdate(
        *this,
        [&] {
            Clear();
            TMemoryStream stream;
            {
                // The source's version is lowered just while it writes and comes back even if that
                // fails. WriteData also caps it at this criteria's version: a source at 3 limited
                // to 2 writes version 2.
                const Byte sourceVersion = source->version_;
                if (limitToVersion2)
                    source->version_ = std::min<Byte>(sourceVersion, 2);
                const vcl::UndoScope restore(vcl::Unwatched(),
                                             [source, sourceVersion] { source->version_ = sourceVersion; });
                source->WriteData(&stream, version_);
            }
            stream.SetPosition(0);
            ReadData(&stream);
            // Reached only once the items were read: a failed read put the old ones back.
            changed_ = true;
        },
        [this] { EndUpdate(); });
}

bool TcxFilterCriteria::EqualItems(TcxFilterCriteria* other, bool limitToVersion2)
{
    // The trees are compared by the bytes they write. Each side is capped by the other's version
    // and by the limit, so both use the same format: with versions 3 and 2 both write 2. Below
    // version 3 names are not written, so there links are compared by ID alone.
    Byte limit = limitToVersion2 ? 2 : 3;
    TMemoryStream a, b;
    WriteData(&a, std::min(other->version_, limit));
    other->WriteData(&b, std::min(version_, limit));
    return a.Bytes() == b.Bytes();
}

// --- the criteria stream ------------------------------------------------------------------------------------------
void TcxFilterCriteria::WriteData(TStream* stream, Byte highestVersion)
{
    // The version used is kept in savedVersion_ because the conditions ask for it while they
    // write. A highestVersion of 0 means no cap.
    savedVersion_ = version_;
    if (highestVersion != 0 && highestVersion < savedVersion_)
        savedVersion_ = highestVersion;
    // Negative markers cannot be mistaken for a child count, which is how ReadTree tells versions
    // 2 and 3 from version 1.
    WriteIntegerProc(stream, savedVersion_ == 2 ? -1 : savedVersion_ == 3 ? -2 : 0);
    if (savedVersion_ == 2 || savedVersion_ == 3) {
        root_->WriteData(stream);
        return;
    }
    // Version 1 has no header of its own: its first integer is the root's child count, so a
    // marker of 0 followed by the list would read back as an empty filter.
    stream->Seek(-4, soCurrent);
    // The count overwrites the four bytes of the marker, so the stream must allow seeking back.
    // The root's operator has no place in this version; on reading it is the fboAnd that Clear
    // sets.
    WriteIntegerProc(stream, root_->Count());
    for (TcxCustomFilterCriteriaItem* child : root_->items_) {
        WriteBooleanProc(stream, child->GetIsItemList());
        child->WriteData(stream);
    }
}

void TcxFilterCriteria::ReadData(TStream* stream)
{
    // A damaged stream leaves the filter as it was: what it held is written aside first, in the
    // program's own texts, whatever the stream's encoding.
    TMemoryStream backup;
    // Writing the backup changes savedVersion_ and would add the filter's texts to the list that
    // StreamTexts collects. So these settings are noted, and the collector is unhooked until the
    // backup is written.
    const Byte loadedVersion = loadedVersion_, savedVersion = savedVersion_;
    const TStreamTextEncoding encoding = StreamTextEncoding;
    std::vector<std::string>* texts = std::exchange(StreamTexts, nullptr);
    StreamTextEncoding = steUtf8;
    WriteData(&backup, 0);
    StreamTextEncoding = encoding;
    StreamTexts = texts;
    savedVersion_ = savedVersion;
    BeginUpdate();
    const vcl::UndoScope ended(vcl::Unwatched(), [this] { EndUpdate(); });
    try {
        ReadTree(stream);
    } catch (...) {
        // The backup was written in UTF-8 without a collector and has to be read the same way. The
        // caller's settings return afterwards, before the original error goes on.
        backup.SetPosition(0);
        StreamTextEncoding = steUtf8;
        StreamTexts = nullptr;
        try {
            ReadTree(&backup);
        } catch (...) {
            Clear();
        }
        StreamTextEncoding = encoding;
        StreamTexts = texts;
        loadedVersion_ = loadedVersion;
        throw;
    }
    // A stream read successfully counts as a change even if it brought the same conditions or
    // none. The scope ends the update after this line, so the notice takes it into account.
    changed_ = true;
}

std::string TcxFilterCriteria::TextFromStream(const std::string& bytes)
{
    // The collector receives the bytes as they stand in the stream, before any conversion to
    // UTF-8.
    if (StreamTexts)
        StreamTexts->push_back(bytes);
    return StreamTextEncoding == steGbk ? GbkToUtf8(bytes) : bytes;
}

std::string TcxFilterCriteria::TextToStream(const std::string& text)
{
    // Here the collector receives the program's own UTF-8 text, not the bytes that are written.
    if (StreamTexts)
        StreamTexts->push_back(text);
    return StreamTextEncoding == steGbk ? Utf8ToGbk(text) : text;
}

namespace {
// The value with each of its strings (an array's too) passed through the conversion.
Variant MapStrings(const Variant& value, const std::function<std::string(const std::string&)>& convert)
{
    // Elements are converted one by one in a copy, recursively, so arrays within arrays are
    // covered. Values other than strings pass unchanged.
    if (value.IsArray()) {
        Variant copy = value;
        for (int i = value.LowBound(); i <= value.HighBound(); ++i)
            copy[i] = MapStrings(value[i], convert);
        return copy;
    }
    return value.VType() == varString ? Variant(convert(value.ToString())) : value;
}
} // namespace

Variant TcxFilterCriteria::ValueFromStream(const Variant& value)
{
    // The shortcut is right only while nobody collects texts: under UTF-8 the strings would come
    // out the same, but the collector would miss them.
    if (StreamTextEncoding == steUtf8 && !StreamTexts)
        return value;
    return MapStrings(value, [this](const std::string& s) { return TextFromStream(s); });
}

Variant TcxFilterCriteria::ValueToStream(const Variant& value)
{
    if (StreamTextEncoding == steUtf8 && !StreamTexts)
        return value;
    return MapStrings(value, [this](const std::string& s) { return TextToStream(s); });
}

void TcxFilterCriteria::ReadTree(TStream* stream)
{
    Clear();
    int id = ReadIntegerFunc(stream);
    // The first integer is either a marker or, in version 1, the root's child count: -2 means
    // version 3, -1 version 2, and 5 a version 1 root with five children. Other negative numbers
    // also reach ReadChildren, which refuses them. The version must be set before the conditions
    // are read, as they ask for it.
    loadedVersion_ = id == -2 ? 3 : id == -1 ? 2 : 1;
    if (loadedVersion_ == 1)
        root_->ReadChildren(stream, id);
    else
        root_->ReadData(stream);
}

// --- filter text and caption --------------------------------------------------------------------------------------
std::string TcxFilterCriteria::GetFilterExpression(bool displayForm) { return GetListExpression(root_, displayForm); }

std::string TcxFilterCriteria::GetListExpression(TcxFilterCriteriaItemList* list, bool displayForm)
{
    // A negated kind uses the plain word between its children and puts the negation in front of
    // the whole, so an fboNotOr list reads NOT ((A = 1) OR (B = 2)). Each child has parentheses of
    // its own, so the text does not depend on operator precedence.
    bool isOr = list->BoolOperatorKind() == fboOr || list->BoolOperatorKind() == fboNotOr;
    std::string word = displayForm ? cxSFilterString(isOr ? &cxSFilterOrCaption : &cxSFilterAndCaption) : (isOr ? "OR" : "AND");
    std::string text;
    for (int i = 0; i < list->Count(); ++i) {
        if (i > 0)
            text += " " + word + " ";
        TcxCustomFilterCriteriaItem* child = list->Items(i);
        text += "(";
        text += child->GetIsItemList() ? GetListExpression(static_cast<TcxFilterCriteriaItemList*>(child), displayForm)
                                       : GetItemExpression(static_cast<TcxFilterCriteriaItem*>(child), displayForm);
        text += ")";
    }
    if (list->BoolOperatorKind() == fboNotAnd || list->BoolOperatorKind() == fboNotOr)
        text = (displayForm ? cxSFilterString(&cxSFilterNotCaption) : std::string("NOT")) + " (" + text + ")";
    return text;
}

std::string TcxFilterCriteria::GetItemExpression(TcxFilterCriteriaItem* item, bool displayForm)
{
    // Some operators cannot be written as field, operator and value; they supply the whole
    // condition themselves. The display form keeps the three-part shape for them too.
    if (!displayForm && item->Operator()->IsExpression())
        return item->Operator()->GetExpressionFilterText(item->Value());
    std::string text = GetItemExpressionFieldName(item, displayForm) + " " + GetItemExpressionOperator(item, displayForm);
    std::string value = GetItemExpressionValue(item, displayForm);
    // A condition without value text ends after its operator, with no trailing blank.
    if (!value.empty())
        text += " " + value;
    return text;
}

std::string TcxFilterCriteria::GetItemExpressionFieldName(TcxFilterCriteriaItem* item, bool displayForm)
{
    return displayForm ? item->GetFieldCaption() : item->GetFieldName();
}

std::string TcxFilterCriteria::GetItemExpressionOperator(TcxFilterCriteriaItem* item, bool displayForm)
{
    TcxFilterOperator* op = item->Operator();
    // The operator's description replaces its symbol only in text meant for display, and either
    // the operator or the criteria's option can ask for it.
    if (displayForm && (op->IsDescription() || options_.Contains(fcoShowOperatorDescription)))
        return op->DisplayText();
    return op->FilterText();
}

std::string TcxFilterCriteria::GetItemExpressionValue(TcxFilterCriteriaItem* item, bool displayForm)
{
    return item->GetExpressionValue(displayForm);
}

// --- value list ---------------------------------------------------------------------------------------------------
void TcxFilterValueList::Clear()
{
    // The list owns its entries, so they are deleted before the pointers are dropped.
    for (PcxFilterValueItem p : items_)
        delete p;
    items_.clear();
}

void TcxFilterValueList::Delete(int index)
{
    // at() throws on a bad index, before anything is deleted or erased.
    delete items_.at(index);
    items_.erase(items_.begin() + index);
}

int TcxFilterValueList::CompareItem(int index, const Variant& value, const std::string& displayText)
{
    PcxFilterValueItem item = items_.at(index);
    bool caseInsensitive = criteria_ && criteria_->Options().Contains(fcoCaseInsensitive);
    // The text decides first and the value breaks ties, so two values that look the same remain
    // separate entries. The value section must be sorted by exactly this comparison, because Find
    // searches it by halving.
    if (SortByDisplayText) {
        std::string a = item->DisplayText, b = displayText;
        if (caseInsensitive) {
            a = AnsiUpperCase(a);
            b = AnsiUpperCase(b);
        }
        if (int c = AnsiCompareStr(a, b))
            return c;
    }
    if (!criteria_)
        return VarCompare(item->Value, value);
    // Values are prepared as for evaluation, so under fcoCaseInsensitive abc and ABC count as one
    // value.
    return VarCompare(criteria_->PrepareValue(item->Value), criteria_->PrepareValue(value));
}

int TcxFilterValueList::GetMRUSeparatorIndex() const
{
    // Recently used entries can only stand at the front, closed by their separator. Any other kind
    // met first means that there is no such section.
    for (int i = 0; i < Count(); ++i) {
        if (items_[i]->Kind == fviMRUSeparator)
            return i;
        if (items_[i]->Kind != fviMRU)
            return -1;
    }
    return -1;
}

int TcxFilterValueList::GetStartValueIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->Kind == fviValue)
            return i;
    // Without values the start is Count(), which gives Find an empty range and other entries a
    // place at the end.
    return Count();
}

bool TcxFilterValueList::Find(const Variant& value, const std::string& displayText, int& index)
{
    int separator = GetMRUSeparatorIndex();
    // The recently used entries stand in the order they were added, not sorted, so they are
    // searched one by one, before the values. A separator index of -1 skips the loop.
    for (int i = 0; i < separator; ++i) {
        if (CompareItem(i, value, displayText) == 0) {
            index = i;
            return true;
        }
    }
    // When nothing matches, index receives the place where the value belongs; Add inserts there.
    return HalvingSearch(GetStartValueIndex(), Count() - 1, [&](int i) { return CompareItem(i, value, displayText); },
                         index);
}

void TcxFilterValueList::Add(TcxFilterValueItemKind kind, const Variant& value, const std::string& displayText, bool unsorted)
{
    auto make = [&](TcxFilterValueItemKind k, const Variant& v, const std::string& t) { return new TcxFilterValueItem{k, v, t}; };
    switch (kind) {
    case fviMRU: {
        int separator = GetMRUSeparatorIndex();
        // The first such entry brings the separator with it. The entry goes in just before it: the
        // first lands at 0 with the separator at 1, the next at 1 with the separator at 2.
        if (separator < 0) {
            items_.insert(items_.begin(), make(fviMRUSeparator, Null, ""));
            separator = 0;
        }
        items_.insert(items_.begin() + separator, make(kind, value, displayText));
        return;
    }
    case fviValue: {
        // This path appends without checking for duplicates or the maximum. Find works on the
        // result only if the caller adds the values in sorted order.
        if (unsorted) {
            items_.push_back(make(kind, value, displayText));
            return;
        }
        // A maximum of 0 means no limit. Count() includes the special entries and the recently
        // used ones, so they take up part of the allowance.
        if (MaxCount() != 0 && Count() >= MaxCount())
            return;
        int index;
        if (Find(value, displayText, index))
            return;
        items_.insert(items_.begin() + index, make(kind, value, displayText));
        return;
    }
    default:
        // The special entries go directly before the first value, so they keep the order in which
        // they were added and the value section stays unbroken.
        items_.insert(items_.begin() + GetStartValueIndex(), make(kind, value, displayText));
    }
}

int TcxFilterValueList::FindItemByKind(TcxFilterValueItemKind kind) const
{
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->Kind == kind)
            return i;
    return -1;
}

int TcxFilterValueList::FindItemByKind(TcxFilterValueItemKind kind, const Variant& value) const
{
    // A Null value matches the first entry of the kind, whatever it holds.
    for (int i = 0; i < Count(); ++i)
        if (items_[i]->Kind == kind && (value.IsNull() || VarEquals(items_[i]->Value, value)))
            return i;
    return -1;
}

int TcxFilterValueList::FindItemByValue(const Variant& value)
{
    int index;
    return Find(value, VarToStr(value), index) ? index : -1;
}

int TcxFilterValueList::GetIndexByCriteriaItem(TcxFilterCriteriaItem* item)
{
    // No condition on the item means that all records show. An entry that is not in the list gives
    // -1, here and for the other kinds below.
    if (!item)
        return FindItemByKind(fviAll);
    if (item->ValueIsNull(item->Value())) {
        if (item->OperatorKind() == foEqual)
            return FindItemByKind(fviBlanks);
        if (item->OperatorKind() == foNotEqual)
            return FindItemByKind(fviNonBlanks);
    }
    // Only a plain equality can point at one value of the list. A foLike condition, or an equality
    // whose value is not listed, shows as the custom entry.
    if (item->OperatorKind() == foEqual) {
        int index;
        if (Find(item->Value(), item->DisplayValue(), index))
            return index;
    }
    return FindItemByKind(fviCustom);
}

namespace {
// Initializing this constant registers the properties at program start. SaveToStream,
// LoadFromStream and the reset in ReadWrapper work from this registration.
const bool criteriaPropsRegistered = [] {
    using C = TcxFilterCriteria;
    std::vector<TPropInfo> props;
    auto count = PublishedProp<C, int>("MaxValueListCount", tkInteger, &C::MaxValueListCount, &C::SetMaxValueListCount);
    count.HasDefault = true;
    props.push_back(count);
    TPropInfo options;
    options.Name = "Options";
    options.Kind = tkSet;
    options.SetSize = 1;
    // The names stand in the order of the option bits, so a new option needs its name at the
    // matching position.
    options.EnumNames = {"fcoCaseInsensitive", "fcoShowOperatorDescription", "fcoSoftNull", "fcoSoftCompare",
                         "fcoIgnoreNull"};
    options.HasDefault = true;
    options.Get = [](TObject* o) { return Variant(std::int64_t(static_cast<C*>(o)->Options().Bits())); };
    options.Set = [](TObject* o, const Variant& v) {
        TcxFilterCriteriaOptions value;
        // Each option is one bit, numbered by its enum value: a mask of 5 includes options 0 and
        // 2. Bits above fcoIgnoreNull are ignored, so the loop's bound has to move when an option
        // is added after it.
        for (int i = 0; i <= int(fcoIgnoreNull); ++i)
            if (v.ToInt64() & (std::int64_t(1) << i))
                value.Include(static_cast<TcxFilterCriteriaOption>(i));
        static_cast<C*>(o)->SetOptions(value);
    };
    props.push_back(options);
    auto percent = PublishedProp<C, char>("PercentWildcard", tkChar, &C::PercentWildcard, &C::SetPercentWildcard);
    percent.HasDefault = true;
    // A setting at its default is left out of the stream, so this value must not drift from the
    // one RestoreDefaults sets; the same goes for the underscore below.
    percent.Default = '%';
    props.push_back(percent);
    auto underscore =
        PublishedProp<C, char>("UnderscoreWildcard", tkChar, &C::UnderscoreWildcard, &C::SetUnderscoreWildcard);
    underscore.HasDefault = true;
    underscore.Default = '_';
    props.push_back(underscore);
    RegisterPublishedProperties(C::StaticClass(), std::move(props));
    // Publishing Filter on the wrapper is what brings the criteria into the component stream.
    RegisterPublishedProperties(TFilterWrapper::StaticClass(),
                                {PublishedObjectProp<TFilterWrapper, TcxFilterCriteria>(
                                    "Filter", &TFilterWrapper::Filter, &TFilterWrapper::SetFilter)});
    return true;
}();
} // namespace

} // namespace cx
