// A value of the vertical grid's filter builder given the texts a Chinese user writes (amounts with
// group separators, dates of every year and in the common forms, full-width digits, ideographs) by
// every road a user has: keys, an input method's commit whole, a character and a word at a time,
// Ctrl+V, Shift+Insert, the middle button and the field menu's 粘贴. Enter takes what Ctrl+V of the
// same text takes; one Ctrl+Z gives the text before it back.
#include "tests/toolkit/grid/FilterValueByEveryRoad.h"
#include "tests/common/FocusKeys.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace filter_one_text_every_road {

using namespace filterroads;

class FilterOneTextEveryRoadTest : public FilterValueByEveryRoadTest {};

const char* const kTexts[] = {"1,234.50",   "１，２３４．５０", "0001-01-01", "0099-12-31", "0100-01-01",
                              "0999-12-31", "9999-12-31",      "24/3/5",     "24年3月5日", "2024.3.5",
                              "２０２４年３月５日", "电表读数"};

// Every value kind, every text, every road: Enter takes what Ctrl+V of the text takes.
TEST_F(FilterOneTextEveryRoadTest, EveryRoadGivesAValueWhatTheWholeTextGives)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts) {
            std::string reference;
            {
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), Road::CtrlV);
                reference = Take(c);
            }
            for (Road road : kRoads) {
                // A number's field judges a text given in pieces piece by piece (the editors' own
                // road tables hold what such a text must still give).
                const bool pieces = road == Road::Keys || road == Road::CommitEach || road == Road::CommitWords;
                if (road == Road::CtrlV || (pieces && (item.item == 2 || item.item == 3)))
                    continue;
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), road);
                EXPECT_EQ(Take(c), reference) << item.kind << " value given \"" << text << "\" by "
                                              << kRoadNames[int(road)];
            }
        }
}

// Every value kind, every text, every road: one Ctrl+Z gives back the text before it.
TEST_F(FilterOneTextEveryRoadTest, OneUndoInAValueGivesTheTextBackAfterEveryRoad)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts)
            for (Road road : kRoads) {
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                const std::string before = FieldText(ValueEditor());
                Give(QString::fromUtf8(text), road);
                const std::string after = FieldText(ValueEditor());
                testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                vcl::DrainPostedMessages();
                EXPECT_EQ(FieldText(ValueEditor()), before) << item.kind << " value given \"" << text << "\" by "
                                                            << kRoadNames[int(road)] << " (it showed \"" << after
                                                            << "\"), then Ctrl+Z";
                if (TcxCustomTextEdit* e = ValueEditor()) {
                    QTest::keyClick(Field(e), Qt::Key_Escape);
                    vcl::DrainPostedMessages();
                }
                shown.clear();
            }
}

// A value given whole (Ctrl+V) is the value its text reads as: a grouped amount that amount, the
// dates a Chinese user writes those dates, a date of the first centuries that date; a date before
// the year 100 is refused or no date, never a date of another century.
TEST_F(FilterOneTextEveryRoadTest, AValueGivenWholeIsTheValueItsTextReads)
{
    NewBuilder();
    const auto day = [](int y, int m, int d) { return TextInputTest::ValueShown(Variant::FromDate(rtl::EncodeDate(y, m, d))); };
    const struct {
        int item;
        const char* text;
        std::string value;   // empty: refused, or no value
    } rows[] = {{3, "1,234.50", TextInputTest::ValueShown(Variant(1234.5))},
                {3, "１，２３４．５０", TextInputTest::ValueShown(Variant(1234.5))},
                {4, "24/3/5", day(2024, 3, 5)},
                {4, "24年3月5日", day(2024, 3, 5)},
                {4, "2024.3.5", day(2024, 3, 5)},
                {4, "２０２４年３月５日", day(2024, 3, 5)},
                {4, "0100-01-01", day(100, 1, 1)},
                {4, "0999-12-31", day(999, 12, 31)},
                {4, "0099-12-31", ""},
                {4, "0001-01-01", ""}};
    for (const auto& row : rows)
        for (Road road : {Road::CtrlV, Road::OneCommit}) {
            const Variant initial = row.item == 3 ? Variant(7.0) : Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
            TcxConditionViewInfo* c = Open(row.item, initial);
            ASSERT_NE(c, nullptr) << row.text << ": no editor opened";
            Give(QString::fromUtf8(row.text), road);
            const std::string seen = Take(c);
            if (row.value.empty()) {
                EXPECT_TRUE(seen.rfind("(refused", 0) == 0 || seen == "(null)" || seen == day(2023, 1, 1))
                    << "\"" << row.text << "\" by " << kRoadNames[int(road)] << ": " << seen;
            } else {
                EXPECT_EQ(seen, row.value) << "\"" << row.text << "\" by " << kRoadNames[int(road)];
            }
        }
}

} // namespace filter_one_text_every_road
