// A handler that frees its own control, for every event of every control kind the toolkit and
// the platform build (EveryEventTable.h; EveryEvent.h says how the rows are found); the console's
// kinds run in the console's tests.
//
// Each kind is a test of its own (HandlersFreeTheirControl/EveryKind.*/<layer>_<kind>), so that
// ctest and sharded runs spread the table over the cores; HandlersFreeTheirControl.TheTableHasARowForEveryEvent
// walks every kind without running rows and checks what the kinds say of their events. Run the
// whole table with --gtest_filter='HandlersFreeTheirControl*'. The number of rows the table runs is
// the property "rows" of TheTableHasARowForEveryEvent (--gtest_output=xml:FILE); each kind's test
// records the rows it ran under the same name.
#include "tests/toolkit/lifetime/EveryEventTable.h"

using namespace lifetime;

namespace {

class HandlersFreeTheirControl : public EveryEventTable {
protected:
    const std::vector<LayerKind>& Kinds() const override { return TableKinds(); }
};

// The list of events is the headers': every event a control's header declares is in the table's
// list or among the events that are no control's (each with its reason), and nothing else is.
TEST_F(HandlersFreeTheirControl, TheListOfEventsIsTheHeaders)
{
    std::set<std::string> listed;
    for (const EventInfo* e : ControlEvents())
        EXPECT_TRUE(listed.insert(e->Key()).second) << e->Key() << " is listed twice";
    for (const auto& [key, why] : OtherEvents()) {
        EXPECT_FALSE(why.empty()) << key;
        EXPECT_TRUE(listed.insert(key).second) << key << " is listed twice";
    }
    const std::set<std::string> declared = EventsInHeaders();
    EXPECT_GT(declared.size(), 100u);
    for (const std::string& key : declared)
        EXPECT_TRUE(listed.count(key)) << key << " is declared but has no place in the table";
    for (const std::string& key : listed)
        EXPECT_TRUE(declared.count(key)) << key << " is listed but no header declares it";
}

// Every event of every kind has a row or a reason (no row runs here).
TEST_F(HandlersFreeTheirControl, TheTableHasARowForEveryEvent) { CheckEveryEventHasARow(); }

class EveryKind : public HandlersFreeTheirControl, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryKind, EveryEventEndsCleanlyAndTheFormWorksOn) { RunKind(GetParam()); }

INSTANTIATE_TEST_SUITE_P(HandlersFreeTheirControl, EveryKind, ::testing::Range<std::size_t>(0, TableKinds().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return TableTestName(TableKinds(), info.param); });

} // namespace
