// The record search and the incremental filter take a text from the program (what the user typed,
// pasted or a file gave): empty, over-long, with control characters, broken multi-byte sequences,
// full-width digits, ideographs. Each is searched in a string field and in an integer field: the
// call answers (found or not) without a failure, a text no record starts with finds nothing and
// filters everything out, and the controller shows all its rows again once the filter is cleared.
#include <gtest/gtest.h>

#include "tests/toolkit/data/DataControllerTestHelpers.h"

#include <string>
#include <vector>

using namespace cx;
using namespace cxtest;

namespace searchtexts {

TEST(TheSearchOfTheProgramsTexts, AnswersEveryTextAndFiltersOnlyWhatStartsWithIt)
{
    TTestDataController dc;
    const int s = dc.AddColumn(TcxStringValueType::Class());
    const int n = dc.AddColumn(TcxIntegerValueType::Class());
    Fill(dc, s, {std::string("电表一"), std::string("abc"), std::string("１２３"), std::string("12"), std::string("")});
    Fill(dc, n, {10, 123, 7, 12, -5});
    const struct Text {
        const char* name;
        std::string text;
        int stringMatches;   // records whose string field starts with it (case-insensitive), -1: not checked
    } texts[] = {
        {"empty", "", -1},
        {"ideographs", "电表", 1},
        {"full-width digits", "１２", 1},
        {"ASCII digits", "12", 1},
        {"upper case of a record", "AB", 1},
        {"over-long (1 MB)", std::string(1 << 20, 'a'), 0},
        {"control characters", std::string("a\x01\x02\r\n\t", 6), 0},
        {"a NUL inside", std::string("ab\0c", 4), 0},
        {"a cut multi-byte sequence", std::string("电").substr(0, 2), 0},
        {"bytes that are no text", std::string("\xff\xfe\x80", 3), 0},
        {"a minus sign alone", "-", 0},
    };
    for (const Text& t : texts)
        for (const int item : {s, n}) {
            SCOPED_TRACE(std::string(t.name) + (item == s ? ", string field" : ", integer field"));
            dc.ChangeFocusedRecordIndex(0);
            bool found = false;
            EXPECT_NO_THROW(found = dc.Search()->Locate(item, t.text));
            if (item == s && t.stringMatches == 0) {
                EXPECT_FALSE(found);
            }
            int filtered = -2;
            EXPECT_NO_THROW(filtered = dc.SetIncrementalFilter(item, t.text));
            (void)filtered;
            if (item == s && t.stringMatches >= 0) {
                EXPECT_EQ(dc.GetRowCount(), t.stringMatches);
            }
            EXPECT_NO_THROW(dc.SetIncrementalFilter(item, ""));
            EXPECT_EQ(dc.GetRowCount(), 5) << "the rows did not come back once the filter was cleared";
        }
}

} // namespace searchtexts
