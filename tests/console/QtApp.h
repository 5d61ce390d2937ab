#pragma once
// One application object per test program, the program's own (each event a dispatch, as in the
// program), created before the first test: serial notifiers and timers need its event dispatcher,
// dialogs need the widget application. Kept until the process ends.
#include "console/ConsoleApplication.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

inline void EnsureQtApp()
{
    if (QCoreApplication::instance())
        return;
    // The windows of a test stand on no screen (the program runs as a process on its own display).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "console_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down among the other static objects at exit crashes.
    new TConsoleApplication(argc, argv);
}

// Made before any test, so that no helper of a lower layer's tests (the platform's fixture)
// makes a plain QApplication first.
class ConsoleAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureQtApp(); }
};
inline ::testing::Environment* const consoleApp = ::testing::AddGlobalTestEnvironment(new ConsoleAppEnvironment);
