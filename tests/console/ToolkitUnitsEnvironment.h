#pragma once
// The delay dialog's grid starts the toolkit's units on first use; a test program that may show it
// shuts them down after its last test, while everything they registered with is still alive
// (left to the exit, their finalizers ran after the application and crashed).
#include "console/ToolkitTexts.h"
#include "console/ToolkitUnits.h"

#include <gtest/gtest.h>

namespace delay_test {

class ToolkitUnitsEnvironment : public ::testing::Environment {
public:
    void TearDown() override { FinalizeToolkitUnits(); }
};
inline ::testing::Environment* const toolkitUnits = ::testing::AddGlobalTestEnvironment(new ToolkitUnitsEnvironment);

// A fixture of the toolkit's tests (the lifetime table's) that starts and ends the toolkit's units
// around each test and clears the texts put in place of the toolkit's own, as the console keeps
// them: the units stay started and the texts Chinese for the tests that run after it.
template <class Fixture>
class AsTheConsoleKeepsTheUnits : public Fixture {
protected:
    void SetUp() override
    {
        InitializeToolkitUnits();
        Fixture::SetUp();
    }
    void TearDown() override
    {
        Fixture::TearDown();
        TranslateToolkitTexts();
    }
};

} // namespace delay_test
