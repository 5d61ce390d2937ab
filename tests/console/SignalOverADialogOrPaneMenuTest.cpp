// The program ended from outside while the serial settings dialog stands over its window (a modal
// dialog of its own, in its own event loop), or while a log pane's menu "保存数据" stands. As an
// ordinary user on an X server with a window manager, real X input: settings made through the
// window, the dialog or the menu opened, then the signal (to the program alone, or a hang-up to the
// program and the X server together). The program ends by itself and the settings made are in the
// settings file.
#include "UserRunReplica.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace signaldialog {

using userrun::TRunAndReplica;

enum class TStands { SerialDialog, LogPaneMenu };

struct TCase {
    const char* Name;
    TStands Stands;
    bool HangUpBoth;  // SIGHUP to the server and the program; else SIGTERM to the program alone
};

class SignalOverADialogOrPaneMenu : public userrun::OnXAsUser<::testing::TestWithParam<TCase>> {
protected:
    void SetUp() override
    {
        OnXAsUser::SetUp();
        if (IsSkipped())
            return;
        run.emplace(*x, user);
        ASSERT_EQ(run->Fault(), "");
    }
    // The mode menu dropped down from its tool button, `item` clicked in it.
    void ChooseFromTheModeMenu(QAction* item)
    {
        TFrmMain& replica = run->Replica();
        const xcb_window_t menu = OpenBy(replica.TbtnPara, 1);
        ASSERT_NE(menu, 0u) << "the mode menu did not open";
        replica.PmPara->popup(QPoint());
        const QRect at = replica.PmPara->actionGeometry(item);
        replica.PmPara->hide();
        const TXSession::TRect shown = x->Geometry(menu);
        x->Click(shown.X + at.center().x(), shown.Y + at.center().y());
        ASSERT_TRUE(WaitUntil([&] {
            const auto now = x->Popups();
            return std::find(now.begin(), now.end(), menu) == now.end() && x->PointerFree();
        }, testwait::kBound)) << "the menu stayed";
    }
    xcb_window_t OpenBy(QWidget* widget, int button)
    {
        const std::vector<xcb_window_t> before = x->Popups();
        const QPoint at = run->On(widget);
        x->Click(at.x(), at.y(), button);
        xcb_window_t popup = 0;
        WaitUntil([&] { return (popup = run->NewPopup(before)) != 0 && x->Viewable(popup); }, testwait::kBound);
        return popup;
    }
    std::optional<TRunAndReplica> run;
};

TEST_P(SignalOverADialogOrPaneMenu, TheProgramEndsAndKeepsWhatWasSet)
{
    const TCase& c = GetParam();
    TFrmMain& replica = run->Replica();
    ChooseFromTheModeMenu(replica.TmiModes[1]);
    ASSERT_FALSE(HasFatalFailure());
    replica.TmiModes[1]->trigger();
    QCoreApplication::processEvents();
    ChooseFromTheModeMenu(replica.TmiChipKind);
    ASSERT_FALSE(HasFatalFailure());
    if (c.Stands == TStands::SerialDialog) {
        const QPoint at = run->On(replica.ToolButton1);  // "串口设置"
        x->Click(at.x(), at.y());
        ASSERT_TRUE(WaitUntil([&] {
            const auto stacking = x->Stacking();
            return !stacking.empty() && stacking.back().second == "串口配置";
        }, testwait::kBound)) << "the serial dialog did not come up: " << run->Errors();
    } else {
        ASSERT_NE(OpenBy(replica.MemoRes, 3), 0u) << "the pane's menu did not open: " << run->Errors();
    }
    if (c.HangUpBoth)
        x->SignalServer(SIGHUP);
    run->Signal(c.HangUpBoth ? SIGHUP : SIGTERM);
    ASSERT_TRUE(run->Ends(testwait::kBound)) << "the program did not end: " << run->Errors();
    EXPECT_EQ(run->Ending().rfind("exit ", 0), 0u) << run->Ending() << " " << run->Errors();
    const rtl::TIniFile kept(run->Ini().string());
    EXPECT_EQ(kept.ReadInteger("系统", "测试类型", 0), 2) << run->Errors();
    EXPECT_EQ(kept.ReadInteger("系统", "通道芯片", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFile, SignalOverADialogOrPaneMenu,
    ::testing::Values(TCase{"TheSerialDialogStandsAtSIGTERM", TStands::SerialDialog, false},
                      TCase{"TheSerialDialogStandsWhenTheTerminalHangsUp", TStands::SerialDialog, true},
                      TCase{"ALogPanesMenuStandsAtSIGTERM", TStands::LogPaneMenu, false},
                      TCase{"ALogPanesMenuStandsWhenTheTerminalHangsUp", TStands::LogPaneMenu, true}),
    [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.Name); });

} // namespace signaldialog
#endif
