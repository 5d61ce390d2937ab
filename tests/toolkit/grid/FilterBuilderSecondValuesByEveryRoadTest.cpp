// The values of a condition that holds more than one (between: its second bound; in list: its
// second entry) in the vertical grid's filter builder, given the texts a Chinese user writes by
// every road: keys, an input method's commit whole, a character and a word at a time, Ctrl+V,
// Shift+Insert, the middle button and the field menu's 粘贴. Enter takes there what the same text
// pasted into an equality's one value takes, and one Ctrl+Z or one 撤消 gives the text before back.
#include "tests/toolkit/grid/FilterValueByEveryRoad.h"
#include "tests/common/FocusKeys.h"
#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"

namespace filter_second_values {

using namespace filterroads;

class FilterSecondValuesTest : public FilterValueByEveryRoadTest {};

const char* const kTexts[] = {"1,234.50",   "１，２３４．５０", "0001-01-01", "0099-12-31", "0100-01-01", "0999-12-31",
                              "9999-12-31", "24年3月5日",      "２０２４年３月５日", "电表读数", "12,345"};

struct Slot {
    const char* name;
    TcxFilterControlOperator op;
    int index;
};
constexpr Slot kSlots[] = {{"between's second bound", fcoBetween, 1}, {"in list's second entry", fcoInList, 1},
                           {"in list's first entry", fcoInList, 0}};

// Every slot, every kind, every text, every road: Enter takes what Ctrl+V of the same text takes in
// an equality's one value.
TEST_F(FilterSecondValuesTest, EveryRoadGivesASecondValueWhatTheWholeTextGivesAnEquality)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts) {
            std::string reference;
            {
                TcxConditionViewInfo* c = Open(item.item, fcoEqual, 0, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), Road::CtrlV);
                reference = Take(c, 0);
            }
            for (const Slot& slot : kSlots)
                for (Road road : kRoads) {
                    const bool pieces = road == Road::Keys || road == Road::CommitEach || road == Road::CommitWords;
                    if (pieces && (item.item == 2 || item.item == 3))
                        continue;
                    TcxConditionViewInfo* c = Open(item.item, slot.op, slot.index, item.initial);
                    if (!c) {
                        ADD_FAILURE() << item.kind << ", " << slot.name << ": no editor opened";
                        continue;
                    }
                    Give(QString::fromUtf8(text), road);
                    EXPECT_EQ(Take(c, slot.index), reference)
                        << item.kind << ", " << slot.name << " given \"" << text << "\" by " << kRoadNames[int(road)];
                }
        }
}

// Every slot, kind, text and road: one Ctrl+Z, or one 撤消 of the field's menu, gives the text back.
TEST_F(FilterSecondValuesTest, OneUndoOfEitherKindGivesASecondValuesTextBack)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts)
            for (const Slot& slot : kSlots)
                for (Road road : kRoads)
                    for (bool byMenu : {false, true}) {
                        TcxConditionViewInfo* c = Open(item.item, slot.op, slot.index, item.initial);
                        if (!c) {
                            ADD_FAILURE() << item.kind << ", " << slot.name << ": no editor opened";
                            continue;
                        }
                        const std::string before = FieldText(ValueEditor());
                        Give(QString::fromUtf8(text), road);
                        const std::string after = FieldText(ValueEditor());
                        if (after == before) {
                            // Refused whole: nothing changed, nothing to undo.
                        } else if (byMenu) {
                            QWidget* w = QApplication::focusWidget();
                            ASSERT_NE(w, nullptr);
                            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "撤消(&U)"))
                                << "no 撤消 after " << kRoadNames[int(road)];
                        } else {
                            testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                        }
                        vcl::DrainPostedMessages();
                        EXPECT_EQ(FieldText(ValueEditor()), before)
                            << item.kind << ", " << slot.name << " given \"" << text << "\" by " << kRoadNames[int(road)]
                            << " (it showed \"" << after << "\"), then " << (byMenu ? "撤消" : "Ctrl+Z");
                        if (TcxCustomTextEdit* e = ValueEditor()) {
                            QTest::keyClick(Field(e), Qt::Key_Escape);
                            vcl::DrainPostedMessages();
                        }
                        shown.clear();
                    }
}

// A value's editor given its own text again (by keys, a commit a word at a time, Ctrl+V), or given
// Delete with the caret at its start (which empties the date), is undone by one Ctrl+Z to the text
// before, never to a part of it ("2023-1", "023-1-1").
TEST_F(FilterSecondValuesTest, AValueGivenItsOwnTextOrDeleteAtItsStartIsUndoneToItsText)
{
    NewBuilder();
    const Item date = Items()[3];
    for (int change = 0; change < 4; ++change) {
        const char* names[] = {"its own text by keys", "its own text a word at a time", "its own text by Ctrl+V",
                               "Delete at the start"};
        TcxConditionViewInfo* c = Open(date.item, fcoEqual, 0, date.initial);
        ASSERT_NE(c, nullptr);
        const std::string before = FieldText(ValueEditor());
        if (change == 3) {
            testkeys::Key(Qt::Key_Home);
            testkeys::Key(Qt::Key_Delete);
        } else {
            const Road roads[] = {Road::Keys, Road::CommitWords, Road::CtrlV};
            Give(QString::fromStdString(before), roads[change]);
        }
        const std::string after = FieldText(ValueEditor());
        testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
        vcl::DrainPostedMessages();
        EXPECT_EQ(FieldText(ValueEditor()), before) << "the date value given " << names[change] << " (it showed \"" << after
                                                    << "\"), then Ctrl+Z";
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
        }
        shown.clear();
    }
}

} // namespace filter_second_values
