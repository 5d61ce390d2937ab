// The program ended from outside while a popup of its own stands: the tool bar's drop-down menu
// (which runs an event loop of its own), a drop-down list, the field menu. As an ordinary user
// on an X server with a window manager, real X input: a setting made through the window, the
// popup opened, then the signal (to the program alone, or a hang-up to the program and the X
// server together). The program ends by itself, not by the signal's default, and the setting
// made is in the settings file, as when no popup stands.
#include "UserRunReplica.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace signalpopup {

using userrun::TRunAndReplica;

enum class TPopup { ModeMenu, VoltageList, FieldMenu };

struct TCase {
    const char* Name;
    TPopup Popup;
    bool HangUpBoth;  // SIGHUP to the server and the program; else SIGTERM to the program alone
};

class SignalOverAPopup : public userrun::OnXAsUser<::testing::TestWithParam<TCase>> {
protected:
    void SetUp() override
    {
        OnXAsUser::SetUp();
        if (IsSkipped())
            return;
        run.emplace(*x, user);
        ASSERT_EQ(run->Fault(), "");
    }
    // The mode menu dropped down from its tool button, `item` clicked in it (where it stands in the
    // same menu here).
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
    // A click with `button` on the program's `widget`; the popup it opened.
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

TEST_P(SignalOverAPopup, TheProgramEndsAndKeepsWhatWasSet)
{
    const TCase& c = GetParam();
    TFrmMain& replica = run->Replica();
    // Settings of the run: the white-list test, then "通道芯片" (which the relay test, the first
    // start's, does not keep), both in the mode menu.
    ChooseFromTheModeMenu(replica.TmiModes[1]);
    ASSERT_FALSE(HasFatalFailure());
    replica.TmiModes[1]->trigger();  // the same here: the tool bar shows other buttons
    QCoreApplication::processEvents();
    ChooseFromTheModeMenu(replica.TmiChipKind);
    ASSERT_FALSE(HasFatalFailure());
    xcb_window_t popup = 0;
    switch (c.Popup) {
    case TPopup::ModeMenu: popup = OpenBy(replica.TbtnPara, 1); break;
    case TPopup::VoltageList: popup = OpenBy(replica.CbbxVolt[0], 1); break;
    case TPopup::FieldMenu: popup = OpenBy(replica.EditPw, 3); break;
    }
    ASSERT_NE(popup, 0u) << "the popup did not open: " << run->Errors();
    if (c.HangUpBoth)
        x->SignalServer(SIGHUP);
    run->Signal(c.HangUpBoth ? SIGHUP : SIGTERM);
    ASSERT_TRUE(run->Ends(testwait::kBound)) << "the program did not end: " << run->Errors();
    EXPECT_EQ(run->Ending().rfind("exit ", 0), 0u) << run->Ending() << " " << run->Errors();
    const rtl::TIniFile kept(run->Ini().string());
    EXPECT_EQ(kept.ReadInteger("系统", "测试类型", 0), 2) << run->Errors();
    EXPECT_EQ(kept.ReadInteger("系统", "通道芯片", 0), 1);
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "123456");
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, SignalOverAPopup,
                         ::testing::Values(TCase{"TheModeMenuStandsAtSIGTERM", TPopup::ModeMenu, false},
                                           TCase{"TheVoltageListStandsAtSIGTERM", TPopup::VoltageList, false},
                                           TCase{"TheFieldMenuStandsAtSIGTERM", TPopup::FieldMenu, false},
                                           TCase{"TheModeMenuStandsWhenTheTerminalHangsUp", TPopup::ModeMenu, true},
                                           TCase{"TheFieldMenuStandsWhenTheTerminalHangsUp", TPopup::FieldMenu, true}),
                         [](const ::testing::TestParamInfo<TCase>& i) { return std::string(i.param.Name); });

} // namespace signalpopup
#endif
