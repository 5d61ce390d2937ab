/*
 * Gives filter control tests a host and a control on one form, with shortcuts for filling rows and
 * for moving criteria through streams. The host answers index-based questions from its item list,
 * and two switches change what it answers. Tests can build rows by hand with NewCondition and
 * SetValues, or take bytes from HostStream, pass them to Load and compare what Save returns. SetUp
 * itself makes no call that connects the control to the host.
 */
#pragma once
// A filter builder on a form with a small fake host: items with captions, IDs, names and value
// types (text editing for all), the host's own criteria resolving its links by ID and name, and
// switches that make the host fail in the middle of a stream write.
#include <memory>
#include <vector>

#include "HostCriteriaTestSupport.h"
#include "VGridTestSupport.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxFilterControl.h"

namespace fctest {

using namespace cx;

class FakeFilterHost : public TComponent, public IcxFilterControl {
    RTL_CLASS(FakeFilterHost, TComponent)
    explicit FakeFilterHost(TComponent* owner)
        : TComponent(owner), criteria(this), properties(std::make_unique<TcxTextEditProperties>(nullptr))
    {
    }
    // The host owns the link object, and its address identifies the item. Holding it by pointer
    // keeps that address fixed when the vector grows and moves its items.
    struct Item {
        std::string caption;
        int id;
        std::string name;
        TcxValueTypeClass type;
        std::unique_ptr<TObject> link;
    };
    // An item with the next ID and the name "Item<ID>" unless given.
    TObject* Add(const std::string& caption, TcxValueTypeClass type = TcxStringValueType::Class(), int id = -1,
                 const std::string* name = nullptr)
    {
        // The default ID is the item's future index, so the third item gets ID 2 and the name
        // "Item2". IDs passed in are not checked for duplicates.
        if (id < 0)
            id = static_cast<int>(items.size());
        items.push_back({caption, id, name ? *name : "Item" + std::to_string(id), type, std::make_unique<TObject>()});
        return items.back().link.get();
    }
    // Guards the index-based getters, which answer an index out of range with an empty string,
    // null or -1.
    bool Valid(int i) const { return i >= 0 && i < static_cast<int>(items.size()); }
    std::string GetFilterCaption(int i) override { return Valid(i) ? items[std::size_t(i)].caption : ""; }
    int GetFilterCount() override { return static_cast<int>(items.size()); }
    TcxFilterCriteria* GetFilterCriteria() override { return hasCriteria ? &criteria : nullptr; }
    TObject* GetFilterItemLink(int i) override { return Valid(i) ? items[std::size_t(i)].link.get() : nullptr; }
    int GetFilterItemLinkID(int i) override { return Valid(i) ? items[std::size_t(i)].id : -1; }
    std::string GetItemLinkName(int i) override
    {
        // Thrown before the index is looked at, so with the switch on any call fails.
        if (failNames)
            throw EWriteError("host gone");
        return Valid(i) ? items[std::size_t(i)].name : "";
    }
    std::string GetFilterFieldName(int i) override { return Valid(i) ? "F" + items[std::size_t(i)].caption : ""; }
    TcxCustomEditProperties* GetFilterProperties(int i) override { return Valid(i) ? properties.get() : nullptr; }
    TcxValueTypeClass GetFilterValueType(int i) override { return Valid(i) ? items[std::size_t(i)].type : nullptr; }

    // Declared before the criteria, so the links are destroyed after them.
    std::vector<Item> items;
    HostCriteria criteria;
    std::unique_ptr<TcxTextEditProperties> properties;
    bool hasCriteria = true;
    bool failNames = false;
};

class FilterControlTest : public vgtest::VGridTest {
protected:
    FilterControlTest() : VGridTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        host = new FakeFilterHost(form);
        control = new TcxFilterControl(form);
        control->Font()->SetHeight(-16);
    }
    void TearDown() override
    {
        // Freeing the form also frees the host and the control it owns. The pointer is cleared
        // before the base class tears down, so no freed form is found there.
        form->Free();
        form = nullptr;
        VGridTest::TearDown();
    }
    TcxFilterCriteriaItemList* HostRoot() { return host->criteria.Root(); }
    static TcxFilterCriteriaItem* Condition(TcxFilterCriteriaItemList* list, int i)
    {
        // Null if the entry is a nested list rather than a condition.
        return dynamic_cast<TcxFilterCriteriaItem*>(list->Items(i));
    }
    TcxConditionViewInfo* ConditionRow(int row) { return dynamic_cast<TcxConditionViewInfo*>(control->Rows(row)); }
    // A condition added by hand under the group (the default item, as the user adds one).
    TcxConditionViewInfo* NewCondition(TcxGroupViewInfo* group = nullptr)
    {
        auto* row = new TcxConditionViewInfo(control, group ? group : control->Root(), nullptr);
        // The row was created directly, so the list behind Rows has to be rebuilt by hand.
        control->RebuildRowList();
        return row;
    }
    static void SetValues(TcxConditionViewInfo* row, TcxFilterControlOperator op, const std::vector<Variant>& values)
    {
        row->SetOperator(op);
        // Setting the operator may leave values behind. Clearing them afterwards makes the row
        // hold exactly those given.
        row->Values()->Clear();
        for (const Variant& v : values) {
            TcxValueInfo* value = row->Values()->AddValue();
            value->Value = v;
            // A null value gets an empty text: 1 and null become "1" and "".
            value->ValueText = v.IsNull() ? std::string() : VarToStr(v);
        }
    }
    // Writes the host criteria in the given version.
    std::vector<Byte> HostStream(Byte version)
    {
        TMemoryStream stream;
        host->criteria.WriteData(&stream, version);
        return stream.Bytes();
    }
    void Load(const std::vector<Byte>& bytes)
    {
        TMemoryStream stream(bytes);
        control->LoadFromStream(&stream);
    }
    std::vector<Byte> Save()
    {
        TMemoryStream stream;
        control->SaveToStream(&stream);
        return stream.Bytes();
    }

    FakeFilterHost* host = nullptr;
    TcxFilterControl* control = nullptr;
};

} // namespace fctest
