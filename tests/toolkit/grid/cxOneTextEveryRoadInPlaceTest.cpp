// A cell's open editor in the vertical grid given the texts a Chinese user writes (amounts with
// group separators, dates of every year and in the common forms, full-width digits, ideographs,
// control characters) by every road a user has: keys, an input method's commit whole, a character
// at a time and a word at a time, Ctrl+V, Shift+Insert, the middle button and the field menu's
// 粘贴. Enter stores the value Ctrl+V of the same text stores; one Ctrl+Z gives the text before back.
#include "tests/toolkit/grid/TextByEveryRoadInPlace.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QInputMethodEvent>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace one_text_every_road_in_place {

using namespace everyroadinplace;

std::vector<CellKind> CellKinds()
{
    const auto date = [](TcxInputKind input) {
        return [input](TcxCustomVerticalGrid* g) {
            TcxEditorRow* row = AddKindRow<TcxDateEditProperties>(g, "date");
            PropertiesOf<TcxDateEditProperties>(row)->SetInputKind(input);
            return row;
        };
    };
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    return {
        {"text", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxTextEditProperties>(g, "text"); },
         Variant(std::string("旧值"))},
        {"memo", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxMemoProperties>(g, "memo"); },
         Variant(std::string("旧值"))},
        {"mask 0000",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxMaskEditProperties>(g, "mask");
             PropertiesOf<TcxMaskEditProperties>(row)->SetEditMask("0000;1;_");
             return row;
         },
         Variant(std::string("1999"))},
        {"time", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxTimeEditProperties>(g, "time"); },
         Variant::FromDate(10.5 / 24)},
        {"date editor", date(ikRegExpr), day},
        {"date mask", date(ikMask), day},
        {"plain date", date(ikStandard), day},
        {"spin", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxSpinEditProperties>(g, "spin"); }, Variant(7)},
        {"float spin",
         [](TcxCustomVerticalGrid* g) {
             TcxEditorRow* row = AddKindRow<TcxSpinEditProperties>(g, "spin");
             PropertiesOf<TcxSpinEditProperties>(row)->SetValueType(vtFloat);
             return row;
         },
         Variant(7.5)},
        {"currency", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxCurrencyEditProperties>(g, "currency"); },
         Variant(7.0)},
        {"calculator", [](TcxCustomVerticalGrid* g) { return AddKindRow<TcxCalcEditProperties>(g, "calc"); },
         Variant(7.0)},
    };
}

const char* const kTexts[] = {"1,234.50",   "１，２３４．５０", "0001-01-01", "0099-12-31", "0100-01-01",
                              "0999-12-31", "1000-01-01",      "9999-12-31", "24/3/5",     "24年3月5日",
                              "2024.3.5",   "２０２４年３月５日", "电表读数",   "12\00134"};

// A number's field judges a text given in pieces (keys, an input method's commits of a character or
// a word) piece by piece, refusing alone a piece it does not take: a text that is no plain number
// is no whole text there (what such a text must still give is in the editors' own road tables).
bool PiecesOfNoNumber(const CellKind& kind, const char* text, Road road)
{
    bool number = false;
    for (const char* name : {"spin", "float spin", "currency", "calculator"})
        number = number || kind.name == std::string(name);
    const bool pieces = road == Road::Keys || road == Road::CommitEach || road == Road::CommitWords;
    return number && pieces && std::string(text) != "12\00134";
}

class OneTextEveryRoadInPlaceTest : public TextByEveryRoadInPlaceTest {};

// Every kind, every text, every road: Enter stores what Ctrl+V of the text stores.
TEST_F(OneTextEveryRoadInPlaceTest, EveryRoadStoresInTheCellWhatTheWholeTextGives)
{
    EveryRoadStoresWhatCtrlVStores(CellKinds(), kTexts, PiecesOfNoNumber);
}

// Every kind, every text, every road: one Ctrl+Z in the open cell gives back the text before.
TEST_F(OneTextEveryRoadInPlaceTest, OneUndoInTheCellGivesTheTextBackAfterEveryRoad)
{
    for (const CellKind& kind : CellKinds())
        for (const char* text : kTexts)
            for (Road road : kRoads) {
                const std::optional<Given> given = OpenAndGive(kind, text, road);
                if (!given)
                    continue;
                KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(FieldText(Editor()), given->before) << kind.name << " cell given \"" << text << "\" by "
                                                              << kRoadNames[int(road)] << " (it showed \"" << given->after
                                                              << "\"), then Ctrl+Z";
                grid->CancelEdit();
                shown.clear();
            }
}

// A "," typed into a number's cell, or committed alone (one character is a key), is the decimal
// key: the user's keypad gives it for the point. A grouped amount typed so is the amount its first
// group and the decimals the field has room for make, the surplus keys refused, the same as typed
// with the point itself; only a paste of the whole text reads the grouping.
TEST_F(OneTextEveryRoadInPlaceTest, ACommaTypedIntoANumbersCellIsItsDecimalKey)
{
    for (const CellKind& kind : CellKinds()) {
        if (kind.name != std::string("currency") && kind.name != std::string("calculator"))
            continue;
        EXPECT_EQ(StoredBy(kind, "1,234.50", Road::CtrlV), "\"1234.5\"") << kind.name;
        for (Road road : {Road::Keys, Road::CommitEach}) {
            const std::string pointed = StoredBy(kind, "1.234.50", road);
            EXPECT_EQ(StoredBy(kind, "1,234.50", road), pointed) << kind.name << " cell by " << kRoadNames[int(road)];
            EXPECT_EQ(StoredBy(kind, "１，２３４．５０", road), pointed)
                << kind.name << " cell given full-width digits by " << kRoadNames[int(road)];
        }
        EXPECT_EQ(StoredBy(kind, "1,234.50", Road::Keys).rfind("\"1.23", 0), 0u) << kind.name;
    }
}

// A whole text pasted into a cell, and a date typed there, store the value the text reads as: the
// grouped amount that amount, the dates a Chinese user writes those dates, a date of the first
// centuries that date; a date before the year 100 is refused and the cell keeps its value.
TEST_F(OneTextEveryRoadInPlaceTest, AWholeTextStoresInTheCellTheValueItReads)
{
    const std::vector<CellKind> kinds = CellKinds();
    const auto kind = [&](const char* name) {
        return *std::find_if(kinds.begin(), kinds.end(), [&](const CellKind& k) { return k.name == std::string(name); });
    };
    // The cell holds the text of its value, a date as the locale writes it.
    const auto day = [](int y, int m, int d) {
        return "\"" + rtl::FormatDateTime("yyyy-m-d", rtl::EncodeDate(y, m, d)) + "\"";
    };
    for (const char* name : {"currency", "float spin", "calculator"})
        for (const char* text : {"1,234.50", "１，２３４．５０", "1，234。50"})
            EXPECT_EQ(StoredBy(kind(name), text, Road::CtrlV), "\"1234.5\"") << name << " cell given \"" << text << "\"";
    const struct {
        const char* text;
        std::string stored;
    } dates[] = {{"24/3/5", day(2024, 3, 5)},      {"24年3月5日", day(2024, 3, 5)},  {"2024.3.5", day(2024, 3, 5)},
                 {"２０２４年３月５日", day(2024, 3, 5)}, {"0100-1-1", day(100, 1, 1)},   {"0999-12-31", day(999, 12, 31)},
                 {"0099-12-31", day(2023, 1, 1)},  {"0001-01-01", day(2023, 1, 1)}};
    for (const char* name : {"date editor", "date mask", "plain date"})
        for (const auto& date : dates)
            for (Road road : {Road::CtrlV, Road::Keys, Road::OneCommit})
                EXPECT_EQ(StoredBy(kind(name), date.text, road), date.stored)
                    << name << " cell given \"" << date.text << "\" by " << kRoadNames[int(road)];
}

// The dates of every year and the grouped and full-width amounts in the cells of the other hosts:
// two records side by side, one of two shown alone, bands, and a one-record grid on a dialog shown
// modally with a Default and a Cancel button. Every road stores what Ctrl+V stores, and one Ctrl+Z
// or the menu's 撤消 gives the text before back.
TEST_F(OneTextEveryRoadInPlaceTest, InEveryOtherHostEveryRoadStoresWhatTheWholeTextGivesAndOneUndoTakesItBack)
{
    const char* const names[] = {"date editor", "date mask", "plain date", "currency", "float spin"};
    const char* const texts[] = {"0001-01-01", "0099-12-31", "0100-01-01", "0999-12-31", "1000-01-01",
                                 "9999-12-31", "2024.3.5",   "1,234.50",   "１，２３４．５０"};
    std::vector<CellKind> kinds;
    for (const CellKind& k : CellKinds())
        for (const char* name : names)
            if (k.name == std::string(name))
                kinds.push_back(k);
    const auto undone = [](const CellKind& kind, const char* text) {
        const std::string k = kind.name, t = text;
        return (k == "date editor" || k == "currency") && (t == "1000-01-01" || t == "9999-12-31" || t == "１，２３４．５０");
    };
    const auto table = [&](const std::string& where) {
        for (const CellKind& kind : kinds)
            for (const char* text : texts) {
                const std::string reference = StoredBy(kind, text, Road::CtrlV);
                for (Road road : kRoads) {
                    if (road != Road::CtrlV && !PiecesOfNoNumber(kind, text, road)) {
                        EXPECT_EQ(StoredBy(kind, text, road), reference)
                            << where << ", " << kind.name << " cell given \"" << text << "\" by " << kRoadNames[int(road)];
                    }
                    // The undo, by both ways, for the kinds and texts the tables above leave untold.
                    if (!undone(kind, text))
                        continue;
                    for (bool menu : {false, true}) {
                        if (!Open(kind)) {
                            ADD_FAILURE() << where << ", " << kind.name << ": no editor opened";
                            continue;
                        }
                        const std::string before = FieldText(Editor());
                        Give(QString::fromUtf8(text), road);
                        if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(Editor()); d && d->DroppedDown())
                            d->SetDroppedDown(false);
                        const std::string after = FieldText(Editor());
                        if (menu) {
                            // A road that changed nothing leaves nothing to undo (撤消 is greyed).
                            if (TcxCustomTextEdit* e = Editor(); e && after != before) {
                                EXPECT_TRUE(TextInputTest::ChooseInFieldMenu(e, "撤消(&U)"))
                                    << where << ", " << kind.name << " cell given \"" << text << "\" by "
                                    << kRoadNames[int(road)] << " (it showed \"" << after << "\"): no 撤消";
                            }
                            Turn();
                        } else {
                            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                        }
                        EXPECT_EQ(FieldText(Editor()), before)
                            << where << ", " << kind.name << " cell given \"" << text << "\" by " << kRoadNames[int(road)]
                            << " (it showed \"" << after << "\"), then " << (menu ? "the menu's 撤消" : "Ctrl+Z");
                        grid->CancelEdit();
                        shown.clear();
                    }
                }
            }
    };
    for (GridHost h : {GridHost::Records, GridHost::OneOfRecords, GridHost::Bands}) {
        host_ = h;
        table(GridHostName(h));
    }
    host_ = GridHost::OneRecord;
    dialog_ = new TForm(nullptr);
    dialog_->SetBounds(120, 120, 520, 400);
    for (bool isCancel : {false, true}) {
        auto* button = new TButton(dialog_);
        button->SetParent(dialog_);
        button->SetBounds(420, isCancel ? 40 : 10, 80, 24);
        (isCancel ? button->Cancel : button->Default) = true;
        button->ModalResult = isCancel ? mrCancel : mrOk;
    }
    int result = 0;
    {
        testmodal::TModalAnswer answer("the dialog of the grid", [&] {
            table("a modal dialog's grid");
            if (grid) {
                grid->Free();
                grid = nullptr;
            }
            if (dialog_->ModalResult() == mrNone)
                dialog_->SetModalResult(mrAbort);
        });
        result = dialog_->ShowModal();
    }
    EXPECT_EQ(result, mrAbort) << "the dialog ended by a key the cell should have had";
    dialog_->Free();
    dialog_ = nullptr;
}

} // namespace one_text_every_road_in_place
