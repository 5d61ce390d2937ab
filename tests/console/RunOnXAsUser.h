#pragma once
// The program run as an ordinary user on the test's own X server with a window manager, started in
// SetUp on the settings the test writes, with its replica that tells where a widget stands: for the
// tests that reach the program by real X input. A test that cannot have the user or the server is
// skipped with the reason; a run that cannot start fails the test.
#include "UserRunReplica.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>

#include <optional>

#ifdef AMMERLIN_HAS_PROGRAM
namespace userrun {

template <class Base = ::testing::Test>
class RunOnXAsUser : public OnXAsUser<Base> {
protected:
    void SetUp() override
    {
        OnXAsUser<Base>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        run.emplace(*this->x, this->user, [this](rtl::TIniFile& ini) { Settings(ini); });
        ASSERT_EQ(run->Fault(), "");
    }
    // The settings the run starts with, written before it starts; none unless the test has some.
    virtual void Settings(rtl::TIniFile&) {}
    // A click with `button` at the centre of the program's `widget`.
    void Click(QWidget* widget, int button = 1)
    {
        const QPoint at = run->On(widget);
        this->x->Click(at.x(), at.y(), button);
    }
    std::optional<TRunAndReplica> run;
};

} // namespace userrun
#endif
