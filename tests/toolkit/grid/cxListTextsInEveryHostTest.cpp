// The lists whose text must name an item (the combo box of a fixed list and of an edit fixed list,
// the image combo box) given an item's text, in the item's letter case or another, on a form, in
// place in a vertical grid of one record and of many, and as a filter builder's value: every road
// a user has gives the value the whole text pasted gives, an item's text in another letter case is
// that item (its own text stored), and one undo, Ctrl+Z or the menu's 撤消, gives the text before.
#include "tests/common/FocusKeys.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"
#include "tests/toolkit/grid/TextKindsInPlaceTest.h"

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace list_texts_in_every_host {

using namespace fbtest;

using kindtest::GridHost;

using Roads = InPlaceRoads;

// A list kind: its properties as a grid's row has them and its editor on a form.
struct ListKind {
    const char* name;
    TcxCustomEditPropertiesClass properties;
    const char* valueType;
    std::function<void(TcxCustomEditProperties*)> setUp;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    Variant initial;
    bool image;
};

const char* const kItems[] = {"旧值", "电表读数", "A相电压"};
// The units list's items beside 旧值.
const char* const kUnits[] = {"旧值", "mW", "MW"};

std::vector<ListKind> ListKinds()
{
    const auto combo = [](TcxEditDropDownListStyle style) {
        return [style](TcxCustomEditProperties* p) {
            auto* c = static_cast<TcxComboBoxProperties*>(p);
            c->SetItems({kItems[0], kItems[1], kItems[2]});
            c->SetDropDownListStyle(style);
            c->SetImmediateDropDown(false);
        };
    };
    const auto image = [](TcxCustomEditProperties* p) {
        auto* c = static_cast<TcxImageComboBoxProperties*>(p);
        int value = 1;
        for (const char* text : kItems) {
            TcxImageComboBoxItem* item = c->Items()->Add();
            item->SetValue(Variant(value++));
            item->SetDescription(text);
        }
        c->SetImmediateDropDown(false);
    };
    const auto units = [](TcxEditDropDownListStyle style) {
        return [style](TcxCustomEditProperties* p) {
            auto* c = static_cast<TcxComboBoxProperties*>(p);
            c->SetItems({kItems[0], "mW", "MW"});
            c->SetDropDownListStyle(style);
            c->SetImmediateDropDown(false);
        };
    };
    return {
        {"combo of a fixed list", TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>(), "String", combo(lsFixedList),
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, Variant(std::string(kItems[0])), false},
        {"combo of an edit fixed list", TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>(), "String",
         combo(lsEditFixedList), [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); },
         Variant(std::string(kItems[0])), false},
        {"image combo", TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>(), "Integer", image,
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxImageComboBox(o); }, Variant(1), true},
        // Items that differ in letter case alone: milliwatt and megawatt.
        {"units of an image combo", TcxCustomEditPropertiesClass::Of<TcxImageComboBoxProperties>(), "Integer",
         [](TcxCustomEditProperties* p) {
             auto* c = static_cast<TcxImageComboBoxProperties*>(p);
             int value = 1;
             for (const char* text : kUnits) {
                 TcxImageComboBoxItem* item = c->Items()->Add();
                 item->SetValue(Variant(value++));
                 item->SetDescription(text);
             }
             c->SetImmediateDropDown(false);
         },
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxImageComboBox(o); }, Variant(1), true},
        {"units of a fixed list", TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>(), "String", units(lsFixedList),
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, Variant(std::string(kItems[0])), false},
        {"units of an edit fixed list", TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>(), "String",
         units(lsEditFixedList), [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); },
         Variant(std::string(kItems[0])), false},
        // Edit lists: any text, the items completing what is typed.
        {"combo of an edit list", TcxCustomEditPropertiesClass::Of<TcxComboBoxProperties>(), "String", combo(lsEditList),
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxComboBox(o); }, Variant(std::string(kItems[0])), false},
        {"MRU", TcxCustomEditPropertiesClass::Of<TcxMRUEditProperties>(), "String",
         [](TcxCustomEditProperties* p) {
             auto* c = static_cast<TcxMRUEditProperties*>(p);
             c->SetLookupItems({kItems[0], kItems[1], kItems[2]});
             c->SetImmediateDropDown(false);
         },
         [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMRUEdit(o); }, Variant(std::string(kItems[0])), false},
    };
}

enum class Host { Form, OneRecord, ManyRecords, FilterValue };
const char* HostName(Host h)
{
    switch (h) {
    case Host::Form: return "on a form";
    case Host::OneRecord: return "in a cell of one record";
    case Host::ManyRecords: return "in a cell of many records";
    case Host::FilterValue: return "as a filter value";
    }
    return "";
}

std::string Shown(const Variant& v)
{
    if (v.IsNull() || v.IsEmpty())
        return "(null)";
    std::ostringstream o;
    if (VarIsNumeric(v))
        o << v.ToDouble();
    else
        o << '"' << VarToStr(v) << '"';
    return o.str();
}

class ListTextsInEveryHost : public TextKindsInPlaceTest {
protected:
    void TearDown() override
    {
        if (grid && grid->GetIsEditing())
            grid->CancelEdit();
        TextKindsInPlaceTest::TearDown();
    }
    static std::string FieldText(TcxCustomTextEdit* e) { return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text(); }

    // The hosts, made once for a test.
    void MakeGrid(Host h)
    {
        grid = kindtest::NewGridHost(form, h == Host::OneRecord ? GridHost::OneRecord : GridHost::Records);
        rows = AddRowsOfKinds(grid, ListKinds());
        if (!kindtest::TwoRecordsTheLastFocused(grid))
            grid->DataController()->SetRecordCount(1);
        ASSERT_TRUE(kindtest::ShowGridHost(form, grid, 200));
    }
    void MakeBuilder()
    {
        host = new HostGrid(form);
        AddRowsOfKinds(host, ListKinds());
        builder = new TcxFilterControl(form);
        builder->SetBounds(0, 0, 480, 260);
        builder->SetParent(form);
        builder->HandleNeeded();
        builder->SetLinkComponent(host);
        ASSERT_TRUE(Activate(form));
    }

    // What one trial saw: the field after the text came, after the undo (when one was asked), and
    // the value stored once the edit was taken.
    struct Seen {
        std::string field, undone, stored;
    };
    // The text given to the open editor (all of its text selected) by the road, an undo after it
    // when asked, the edit then taken as the host takes it.
    using GiveBy = std::function<void(TcxCustomTextEdit*)>;
    static GiveBy ByRoad(const char* text, Roads::TextRoad road)
    {
        return [text, road](TcxCustomTextEdit* e) { Roads::Give(e, QString::fromUtf8(text), road); };
    }
    static void GiveAndUndo(TcxCustomTextEdit* e, const GiveBy& give, const Roads::UndoRoad* undo, Seen& seen)
    {
        e->InnerEdit()->GetControl()->SetFocus();
        vcl::DrainPostedMessages();
        e->SelectAll();
        give(e);
        if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(e); d && d->DroppedDown())
            d->SetDroppedDown(false);
        seen.field = FieldText(e);
        if (undo) {
            Roads::UndoBy(e, *undo);
            seen.undone = FieldText(e);
        }
    }
    Seen Try(Host h, int index, const ListKind& kind, const char* text, Roads::TextRoad road, const Roads::UndoRoad* undo)
    {
        return Try(h, index, kind, ByRoad(text, road), undo);
    }
    Seen Try(Host h, int index, const ListKind& kind, const GiveBy& give, const Roads::UndoRoad* undo)
    {
        Seen seen;
        switch (h) {
        case Host::Form: {
            TcxCustomTextEdit* e = kind.make(form);
            kind.setUp(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            e->SetEditValue(kind.initial);
            GiveAndUndo(e, give, undo, seen);
            other->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
            seen.stored = Shown(e->EditValue());
            e->Free();
            break;
        }
        case Host::OneRecord:
        case Host::ManyRecords: {
            TcxEditorRow* row = rows[kind.name];
            const int record = grid->DataController()->GetFocusedRowIndex();
            row->Properties()->EditContainer()->SetValue(record, kind.initial);
            grid->SetFocus();
            vcl::DrainPostedMessages();
            grid->FocusRow(row, 0);
            vcl::DrainPostedMessages();
            QTest::keyClick(grid->Peer(), Qt::Key_F2);
            vcl::DrainPostedMessages();
            TcxCustomTextEdit* e = CellEditor(grid);
            if (!e)
                return {"(no editor opened)", "", ""};
            GiveAndUndo(e, give, undo, seen);
            QTest::keyClick(Roads::Field(e), Qt::Key_Return);
            vcl::DrainPostedMessages();
            if (grid->GetIsEditing()) {
                seen.stored = "(still editing)";
                grid->CancelEdit();
            } else {
                seen.stored = Shown(row->Properties()->EditContainer()->GetValue(record));
            }
            break;
        }
        case Host::FilterValue: {
            builder->Clear();
            builder->AddCondition(nullptr);
            auto* c = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
            if (!c)
                return {"(no condition)", "", ""};
            c->SetItem(index);
            c->SetOperator(fcoEqual);
            c->InitValues(false);
            c->Values()->Items(0)->Value = kind.initial;
            c->Values()->Items(0)->ValueText = kItems[0];
            builder->LayoutChanged();
            builder->SetFocus();
            builder->SetFocusedRow(c);
            builder->RowNavigate(fhtValue, 0);
            vcl::DrainPostedMessages();
            QTest::keyClick(builder->Peer(), Qt::Key_Return);
            vcl::DrainPostedMessages();
            auto* e = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor());
            if (!e)
                return {"(no editor opened)", "", ""};
            GiveAndUndo(e, give, undo, seen);
            QTest::keyClick(Roads::Field(e), Qt::Key_Return);
            vcl::DrainPostedMessages();
            if (auto* still = dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor())) {
                seen.stored = "(still editing)";
                QTest::keyClick(Roads::Field(still), Qt::Key_Escape);
                vcl::DrainPostedMessages();
            } else {
                seen.stored = Shown(c->Values()->Items(0)->Value);
            }
            break;
        }
        }
        shown.clear();
        return seen;
    }

    // The list kinds named given each text by each road on the host: the value Ctrl+V stores (on
    // a form and in a cell, the item's own: its text, or the image combo box's value), and one undo
    // by either road after it gives back the text before and leaves the value untouched.
    struct Given {
        const char* text;
        int picks;   // the item's index
    };
    void PlayHost(Host h, const std::string& kindName, const std::vector<Given>& texts,
                  const std::vector<Roads::TextRoad>& roads, const std::vector<Roads::UndoRoad>& undos)
    {
        const std::vector<ListKind> kinds = ListKinds();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const ListKind& kind = kinds[k];
            if (kind.name != kindName)
                continue;
            const std::string untouched = Shown(kind.initial);
            for (const Given& t : texts) {
                const char* const* items = std::string(kind.name).rfind("units", 0) == 0 ? kUnits : kItems;
                const std::string item = kind.image ? std::to_string(t.picks + 1) : std::string("\"") + items[t.picks] + "\"";
                const Seen reference = Try(h, int(k), kind, t.text, Roads::ByPaste, nullptr);
                // As a filter value the combo box takes any text (its filter helper makes it an edit list).
                if (h != Host::FilterValue || kind.image) {
                    EXPECT_EQ(reference.stored, item) << kind.name << " " << HostName(h) << " given \"" << t.text << "\" by Ctrl+V";
                }
                for (Roads::TextRoad road : roads) {
                    const std::string trace =
                        std::string(kind.name) + " " + HostName(h) + " given \"" + t.text + "\" by " + Roads::RoadName(road);
                    if (road != Roads::ByPaste) {
                        const Seen seen = Try(h, int(k), kind, t.text, road, nullptr);
                        EXPECT_EQ(seen.stored, reference.stored) << trace << " (field \"" << seen.field << "\")";
                    }
                    for (Roads::UndoRoad undo : undos) {
                        const Seen back = Try(h, int(k), kind, t.text, road, &undo);
                        EXPECT_EQ(back.undone, kItems[0]) << trace << ", then " << Roads::UndoName(undo);
                        EXPECT_EQ(back.stored, untouched) << trace << ", then " << Roads::UndoName(undo);
                    }
                }
            }
        }
    }

    // A text no item has given by each road: the old item stays, the value untouched.
    void PlayNoItemsText(Host h, const std::string& kindName, const std::vector<const char*>& texts,
                         const std::vector<Roads::TextRoad>& roads)
    {
        const std::vector<ListKind> kinds = ListKinds();
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const ListKind& kind = kinds[k];
            if (kind.name != kindName)
                continue;
            for (const char* text : texts)
                for (Roads::TextRoad road : roads) {
                    const Seen seen = Try(h, int(k), kind, text, road, nullptr);
                    EXPECT_EQ(seen.stored, Shown(kind.initial)) << kind.name << " " << HostName(h) << " given \"" << text
                                                                << "\" by " << Roads::RoadName(road) << " (field \""
                                                                << seen.field << "\")";
                }
        }
    }
    // The list's whole text taken away by the user's cut (Ctrl+X, the menu's 剪切) or the menu's
    // 删除: no item (the combo boxes' empty text, the image combo box's Null), and one undo by either
    // road gives the item back.
    enum EmptyRoad { ByCtrlX, ByMenuCut, ByMenuDelete };
    void PlayEmptied(Host h, const std::string& kindName, const std::vector<EmptyRoad>& by = {ByCtrlX, ByMenuCut, ByMenuDelete})
    {
        const std::vector<ListKind> kinds = ListKinds();
        const std::pair<const char*, GiveBy> roads[] = {
            {"Ctrl+X", [](TcxCustomTextEdit* e) { Roads::Key(e, Qt::Key_X, Qt::ControlModifier); }},
            {"the menu's 剪切", [](TcxCustomTextEdit* e) { EXPECT_TRUE(Roads::ChooseInFieldMenu(e, "剪切(&T)")); }},
            {"the menu's 删除", [](TcxCustomTextEdit* e) { EXPECT_TRUE(Roads::ChooseInFieldMenu(e, "删除(&D)")); }},
        };
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const ListKind& kind = kinds[k];
            if (kind.name != kindName)
                continue;
            for (EmptyRoad road : by) {
                const auto& [name, give] = roads[road];
                const std::string trace = std::string(kind.name) + " " + HostName(h) + " emptied by " + name;
                const Seen seen = Try(h, int(k), kind, give, nullptr);
                EXPECT_EQ(seen.field, "") << trace;
                EXPECT_TRUE(seen.stored == "(null)" || seen.stored == "\"\"") << trace << ": " << seen.stored;
                for (Roads::UndoRoad undo : {Roads::ByCtrlZ, Roads::ByMenuUndo}) {
                    const Seen back = Try(h, int(k), kind, give, &undo);
                    EXPECT_EQ(back.undone, kItems[0]) << trace << ", then " << Roads::UndoName(undo);
                    EXPECT_EQ(back.stored, Shown(kind.initial)) << trace << ", then " << Roads::UndoName(undo);
                }
            }
        }
    }

    // A word an input method composed in the kind's field and commits after the focus left it.
    void CommitAfterTheFocusLeft(Host h, const std::string& kindName);

    TcxCustomVerticalGrid* grid = nullptr;
    std::map<std::string, TcxEditorRow*> rows;
    HostGrid* host = nullptr;
    TcxFilterControl* builder = nullptr;
};

const std::vector<Roads::TextRoad> kEveryRoad(std::begin(Roads::kEveryRoad), std::end(Roads::kEveryRoad));
const std::vector<Roads::UndoRoad> kBothUndos = {Roads::ByCtrlZ, Roads::ByMenuUndo};

class ListTexts : public ListTextsInEveryHost, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override
    {
        ListTextsInEveryHost::SetUp();
        if (HasFatalFailure())
            return;
        switch (GetParam()) {
        case Host::Form: ASSERT_TRUE(Activate(form)); break;
        case Host::OneRecord:
        case Host::ManyRecords: MakeGrid(GetParam()); break;
        case Host::FilterValue: MakeBuilder(); break;
        }
    }
};

TEST_P(ListTexts, AnItemsTextIsThatItemByEveryRoad)
{
    for (const char* kind : {"combo of a fixed list", "combo of an edit fixed list", "image combo"})
        PlayHost(GetParam(), kind, {{"电表读数", 1}, {"a相电压", 2}, {"A相电压", 2}}, kEveryRoad, kBothUndos);
}

// The start of an item's name, given by any road, completes to that item, as typing it does: a
// paste is one step of the list's search, as a word an input method commits is. (As a filter value
// the combo box is an edit list, which takes any text.)
TEST_P(ListTexts, TheStartOfAnItemsNameIsThatItemByEveryRoad)
{
    for (const char* kind : {"combo of a fixed list", "combo of an edit fixed list", "image combo"}) {
        if (GetParam() == Host::FilterValue && kind != std::string("image combo"))
            continue;
        PlayHost(GetParam(), kind, {{"电表", 1}, {"a相", 2}}, kEveryRoad, kBothUndos);
    }
}

// An edit list (a combo of an edit list, the MRU editor, and any combo box as the filter builder's
// value, which its filter helper makes one) completes the start of an item's name typed key by key
// to that item, keeping the letters as typed ("a相" -> "a相电压"): the same text given at once by any
// road is completed the same, and one undo by either road gives the text before.
TEST_P(ListTexts, AnEditListCompletesATextGivenAtOnceAsTypingDoes)
{
    std::vector<const char*> names = {"combo of an edit list", "MRU"};
    if (GetParam() == Host::FilterValue)
        names.insert(names.end(), {"combo of a fixed list", "combo of an edit fixed list"});
    const std::vector<ListKind> kinds = ListKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const ListKind& kind = kinds[k];
        if (std::find(names.begin(), names.end(), std::string(kind.name)) == names.end())
            continue;
        for (const auto& [text, completed] : {std::pair{"电表", "\"电表读数\""}, std::pair{"a相", "\"a相电压\""}}) {
            const Seen typed = Try(GetParam(), int(k), kind, text, Roads::ByKeys, nullptr);
            EXPECT_EQ(typed.stored, completed) << kind.name << " " << HostName(GetParam()) << " typed \"" << text
                                               << "\" (field \"" << typed.field << "\")";
            for (Roads::TextRoad road : kEveryRoad) {
                const std::string trace =
                    std::string(kind.name) + " " + HostName(GetParam()) + " given \"" + text + "\" by " + Roads::RoadName(road);
                if (road != Roads::ByKeys) {
                    const Seen seen = Try(GetParam(), int(k), kind, text, road, nullptr);
                    EXPECT_EQ(seen.stored, typed.stored) << trace << " (field \"" << seen.field << "\")";
                }
                for (Roads::UndoRoad undo : kBothUndos) {
                    const Seen back = Try(GetParam(), int(k), kind, text, road, &undo);
                    EXPECT_EQ(back.undone, kItems[0]) << trace << ", then " << Roads::UndoName(undo);
                    EXPECT_EQ(back.stored, Shown(kind.initial)) << trace << ", then " << Roads::UndoName(undo);
                }
            }
        }
    }
}

// A text no item has (ideographs no item starts with, an item's text in full-width letters) given
// at once, or typed where no item starts with its characters: the list keeps its item. (As a
// filter value the combo box is an edit list, which takes any text.)
TEST_P(ListTexts, ATextNoItemHasLeavesTheItem)
{
    const std::vector<Roads::TextRoad> atOnce = {Roads::ByOneCommit,    Roads::ByCommitWords, Roads::ByPaste,
                                                 Roads::ByShiftInsert,  Roads::ByMiddleButton, Roads::ByMenuPaste};
    for (const char* kind : {"combo of a fixed list", "combo of an edit fixed list", "image combo"}) {
        if (GetParam() == Host::FilterValue && kind != std::string("image combo"))
            continue;
        PlayNoItemsText(GetParam(), kind, {"甲乙", "Ａ相电压"}, atOnce);
        PlayNoItemsText(GetParam(), kind, {"甲乙"}, {Roads::ByKeys, Roads::ByCommitEach});
    }
}

// A list emptied by the user's cut or the menu's 删除 holds no item, and one undo gives it back.
TEST_P(ListTexts, AListEmptiedHoldsNoItemAndOneUndoGivesItBack)
{
    for (const char* kind : {"combo of a fixed list", "combo of an edit fixed list"})
        if (GetParam() != Host::FilterValue)
            PlayEmptied(GetParam(), kind);
    if (GetParam() == Host::Form)
        PlayEmptied(GetParam(), "image combo");
    else
        PlayEmptied(GetParam(), "image combo", {ByMenuDelete});
}

// An image combo box in a grid's cell or as a filter builder's value, its text all selected and
// cut (Ctrl+X or the field menu's 剪切), then Enter: no item (Null), as the menu's 删除 gives there
// and every road gives on a form.
TEST_P(ListTexts, AnImageComboInPlaceCutHoldsNoItem)
{
    if (GetParam() == Host::Form)
        GTEST_SKIP() << "on a form the cut holds no item";
    PlayEmptied(GetParam(), "image combo", {ByCtrlX, ByMenuCut});
}

// The mouse at the list's pixels, where it paints its text (the widget under the point, whatever
// it is): the middle button pastes the item's text as Ctrl+V does, and the menu a right click opens
// there pastes (粘贴) and takes it back (撤消) as the field's own menu does.
TEST_P(ListTexts, TheMouseOnTheListsTextPastesAndUndoesAsTheField)
{
    const auto under = [](TcxCustomTextEdit* e, QPoint& at) -> QWidget* {
        QWidget* top = e->Peer();
        at = QPoint(top->width() / 3, top->height() / 2);
        QWidget* w = top->childAt(at);
        if (!w)
            return top;
        at = w->mapFrom(top, at);
        return w;
    };
    const GiveBy middle = [under](TcxCustomTextEdit* e) {
        Clipboard()->SetAsText("电表读数");
        QPoint at;
        QWidget* w = under(e, at);
        QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
    };
    const GiveBy menuPaste = [under](TcxCustomTextEdit* e) {
        Clipboard()->SetAsText("电表读数");
        QPoint at;
        QWidget* w = under(e, at);
        EXPECT_TRUE(Roads::ChooseInMenuAt(w, at, "粘贴(&P)")) << "no 粘贴 at the list's text";
    };
    const std::vector<ListKind> kinds = ListKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const ListKind& kind = kinds[k];
        if (std::string(kind.name).rfind("units", 0) == 0)
            continue;
        const std::string item = kind.image ? "2" : "\"电表读数\"";
        for (const auto& [name, give] : {std::pair{"the middle button", middle}, std::pair{"the menu's 粘贴", menuPaste}}) {
            const Seen seen = Try(GetParam(), int(k), kind, give, nullptr);
            EXPECT_EQ(seen.stored, item) << kind.name << " " << HostName(GetParam()) << ", " << name << " at its text";
            const GiveBy thenUndo = [give = give, under](TcxCustomTextEdit* e) {
                give(e);
                QPoint at;
                QWidget* w = under(e, at);
                EXPECT_TRUE(Roads::ChooseInMenuAt(w, at, "撤消(&U)")) << "no 撤消 at the list's text";
            };
            const Seen back = Try(GetParam(), int(k), kind, thenUndo, nullptr);
            EXPECT_EQ(back.field, kItems[0]) << kind.name << " " << HostName(GetParam()) << ", " << name << ", then 撤消 at its text";
            EXPECT_EQ(back.stored, Shown(kind.initial)) << kind.name << " " << HostName(GetParam()) << ", " << name
                                                        << ", then 撤消 at its text";
        }
    }
}

// An input method's sequences as a user's pinyin gives them, over the whole field: a composition
// that grows and is committed whole; a commit that comes with the next composition in the same
// event, then the rest; a composition cancelled, then another committed. Every list kind stores
// the item 电表读数, and one Ctrl+Z gives the text before back.
TEST_P(ListTexts, AnInputMethodsSequencesGiveTheItem)
{
    const std::pair<const char*, GiveBy> sequences[] = {
        {"grown, then committed whole",
         [](TcxCustomTextEdit*) {
             TestInputMethod im(TestInputMethod::Commits);
             for (const char* preedit : {"d", "di", "dian", "dian'biao"})
                 im.Compose(QString::fromUtf8(preedit));
             im.Commit(QString::fromUtf8("电表读数"));
         }},
        {"committed with the next composition",
         [](TcxCustomTextEdit*) {
             TestInputMethod im(TestInputMethod::Commits);
             im.Compose("dian'biao");
             im.Commit(QString::fromUtf8("电表"), "du");
             im.Compose("du'shu");
             im.Commit(QString::fromUtf8("读数"));
         }},
        {"cancelled, then another committed",
         [](TcxCustomTextEdit*) {
             TestInputMethod im(TestInputMethod::Commits);
             im.Compose("xx");
             im.Compose({});
             im.Compose("dian'biao'du'shu");
             im.Commit(QString::fromUtf8("电表读数"));
         }},
    };
    const std::vector<ListKind> kinds = ListKinds();
    const Roads::UndoRoad ctrlZ = Roads::ByCtrlZ;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const ListKind& kind = kinds[k];
        if (std::string(kind.name).rfind("units", 0) == 0)
            continue;
        const std::string item = kind.image ? "2" : "\"电表读数\"";
        for (const auto& [name, give] : sequences) {
            const Seen seen = Try(GetParam(), int(k), kind, give, nullptr);
            EXPECT_EQ(seen.stored, item) << kind.name << ", " << name << " (field \"" << seen.field << "\")";
            const Seen back = Try(GetParam(), int(k), kind, give, &ctrlZ);
            EXPECT_EQ(back.undone, kItems[0]) << kind.name << ", " << name << ", then Ctrl+Z";
            EXPECT_EQ(back.stored, Shown(kind.initial)) << kind.name << ", " << name << ", then Ctrl+Z";
        }
    }
}

// A word the input method commits after the focus left the list (composed there, the focus gone
// to another field before the commit): the list takes it as the item it names, on a form and in a
// grid's cell alike.
void ListTextsInEveryHost::CommitAfterTheFocusLeft(Host h, const std::string& kindName)
{
    const std::vector<ListKind> kinds = ListKinds();
    for (const ListKind& kind : kinds) {
        if (kind.name != kindName)
            continue;
        TcxCustomTextEdit* e = nullptr;
        TcxEditorRow* row = nullptr;
        int record = 0;
        if (h == Host::Form) {
            e = kind.make(form);
            kind.setUp(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            e->SetEditValue(kind.initial);
        } else {
            row = rows[kind.name];
            record = grid->DataController()->GetFocusedRowIndex();
            row->Properties()->EditContainer()->SetValue(record, kind.initial);
            grid->SetFocus();
            vcl::DrainPostedMessages();
            grid->FocusRow(row, 0);
            vcl::DrainPostedMessages();
            QTest::keyClick(grid->Peer(), Qt::Key_F2);
            vcl::DrainPostedMessages();
            e = CellEditor(grid);
            ASSERT_NE(e, nullptr) << kind.name << ": F2 opened no editor";
        }
        e->InnerEdit()->GetControl()->SetFocus();
        vcl::DrainPostedMessages();
        e->SelectAll();
        {
            TestInputMethod im(TestInputMethod::DropsLater);
            im.Compose(QString::fromUtf8("电表读数"));
            const QPointer<QWidget> field = Roads::Field(e);
            other->InnerEdit()->GetControl()->SetFocus();
            vcl::DrainPostedMessages();
            im.CommitLate(field, QString::fromUtf8("电表读数"));
        }
        const std::string item = kind.image ? "2" : "\"电表读数\"";
        const Variant value = row ? row->Properties()->EditContainer()->GetValue(record) : e->EditValue();
        EXPECT_EQ(Shown(value), item) << kind.name << " " << HostName(h);
        if (row && grid->GetIsEditing())
            grid->CancelEdit();
        if (!row)
            e->Free();
        shown.clear();
    }
}

TEST_P(ListTexts, AWordCommittedAfterTheFocusLeftIsTheItem)
{
    if (GetParam() == Host::FilterValue)
        GTEST_SKIP() << "the builder's value editor ends as its focus goes";
    for (const char* kind : {"combo of a fixed list", "combo of an edit fixed list", "image combo"})
        CommitAfterTheFocusLeft(GetParam(), kind);
}

// Items that differ in letter case alone (旧值, mW, MW), on a form or in a grid's cell: an item's
// own text pasted (Ctrl+V, Shift+Insert), committed or typed into an edit fixed list, or set by the
// program as the Text or the EditValue, is that item, never the other one (a megawatt never
// becomes a milliwatt).
TEST_P(ListTexts, AnItemsOwnTextPastedIsThatItemNotOneInAnotherLetterCase)
{
    if (GetParam() == Host::FilterValue)
        GTEST_SKIP() << "as a filter value the combo box is an edit list";
    PlayHost(GetParam(), "units of a fixed list", {{"MW", 2}, {"mW", 1}}, {Roads::ByPaste, Roads::ByShiftInsert}, {});
    PlayHost(GetParam(), "units of an edit fixed list", {{"MW", 2}, {"mW", 1}},
             {Roads::ByKeys, Roads::ByOneCommit, Roads::ByPaste, Roads::ByShiftInsert}, {});
    PlayHost(GetParam(), "units of an image combo", {{"MW", 2}, {"mW", 1}}, {Roads::ByPaste, Roads::ByShiftInsert}, {});
    if (GetParam() == Host::Form)
        for (const char* name : {"units of a fixed list", "units of an edit fixed list", "units of an image combo"}) {
            const std::vector<ListKind> kinds = ListKinds();
            const ListKind& kind = *std::find_if(kinds.begin(), kinds.end(), [&](const ListKind& k) { return k.name == std::string(name); });
            TcxCustomTextEdit* e = kind.make(form);
            kind.setUp(e->Properties());
            e->SetParent(form);
            e->SetBounds(10, 10, 200, 24);
            e->SetText("MW");
            EXPECT_EQ(Shown(e->EditValue()), kind.image ? "3" : "\"MW\"") << name << ": the program's Text";
            if (!kind.image) {
                e->SetEditValue(Variant(std::string("MW")));
                EXPECT_EQ(Shown(e->EditValue()), "\"MW\"") << name << ": the program's EditValue";
            }
            e->Free();
        }
}

// The same items, the first letter of one typed: the search while typing completes the item that
// starts with it as typed (M: MW, m: mW), not the first that starts with it in another letter case.
TEST_P(ListTexts, TypingAnItemsFirstLetterCompletesTheItemSpeltSo)
{
    if (GetParam() == Host::FilterValue)
        GTEST_SKIP() << "as a filter value the combo box is an edit list";
    const std::vector<ListKind> kinds = ListKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const ListKind& kind = kinds[k];
        if (std::string(kind.name).rfind("units", 0) != 0)
            continue;
        for (const Given& typed : std::vector<Given>{{"M", 2}, {"m", 1}}) {
            const std::string item = kind.image ? std::to_string(typed.picks + 1) : std::string("\"") + kUnits[typed.picks] + "\"";
            const Seen seen = Try(GetParam(), int(k), kind, typed.text, Roads::ByKeys, nullptr);
            EXPECT_EQ(seen.stored, item) << kind.name << " " << HostName(GetParam()) << " typed \"" << typed.text
                                         << "\" (field \"" << seen.field << "\")";
        }
    }
}

std::string HostTestName(const ::testing::TestParamInfo<Host>& info)
{
    const char* const names[] = {"OnAForm", "InACellOfOneRecord", "InACellOfManyRecords", "AsAFilterValue"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Hosts, ListTexts, ::testing::Values(Host::Form, Host::OneRecord, Host::ManyRecords, Host::FilterValue),
                         HostTestName);

} // namespace list_texts_in_every_host
