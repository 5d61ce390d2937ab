// The program ended from outside while the serial settings dialog stands over its window (a modal
// dialog of its own, in its own event loop), or while a log pane's menu "保存数据" stands. As an
// ordinary user on an X server with a window manager, real X input: settings made through the
// window, the dialog or the menu opened, then the signal (to the program alone, or a hang-up to the
// program and the X server together). The program ends by itself and the settings made are in the
// settings file.
#include "SignalOverAWindow.h"

#include <gtest/gtest.h>

#include <string>

#ifdef AMMERLIN_HAS_PROGRAM
namespace signaldialog {

enum class TStands { SerialDialog, LogPaneMenu };

using TCase = signalover::TSignalCase<TStands>;

class SignalOverADialogOrPaneMenu : public signalover::SignalOverAWindow<TStands> {};

TEST_P(SignalOverADialogOrPaneMenu, TheProgramEndsAndKeepsWhatWasSet)
{
    const TCase& c = GetParam();
    TFrmMain& replica = run->Replica();
    ASSERT_NO_FATAL_FAILURE(MakeTheSettings());
    if (c.What == TStands::SerialDialog) {
        const QPoint at = run->On(replica.ToolButton1);  // "串口设置"
        x->Click(at.x(), at.y());
        ASSERT_TRUE(WaitUntil([&] {
            const auto stacking = x->Stacking();
            return !stacking.empty() && stacking.back().second == "串口配置";
        }, testwait::kBound)) << "the serial dialog did not come up: " << run->Errors();
    } else {
        ASSERT_NE(OpenBy(replica.MemoRes, 3), 0u) << "the pane's menu did not open: " << run->Errors();
    }
    SignalAndCheckKept(c.HangUpBoth, c.ServerDiesFirst);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SignalOverADialogOrPaneMenu,
    ::testing::Values(TCase{"TheSerialDialogStandsAtSIGTERM", TStands::SerialDialog, false},
                      TCase{"TheSerialDialogStandsWhenTheTerminalHangsUp", TStands::SerialDialog, true},
                      TCase{"ALogPanesMenuStandsAtSIGTERM", TStands::LogPaneMenu, false},
                      TCase{"ALogPanesMenuStandsWhenTheTerminalHangsUp", TStands::LogPaneMenu, true},
                      TCase{"ALogPanesMenuStandsWhenTheServerDies", TStands::LogPaneMenu, false, true}),
    SignalOverADialogOrPaneMenu::CaseName);

} // namespace signaldialog
#endif
