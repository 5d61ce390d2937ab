// The program ended from outside while something of its own stands over its window (a dialog, a
// menu, a drop-down list): the program run as an ordinary user on an X server with a window
// manager, real X input; settings made through the window, the thing opened, then the signal (to
// the program alone, or a hang-up to the program and the X server together). The program ends by
// itself, not by the signal's default, and the settings made are in the settings file.
#pragma once

#include "RunOnXAsUser.h"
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
namespace signalover {

// A case: what stands when the signal comes (`Stands`, the test's own kinds of it), and which signal.
template <class Stands>
struct TSignalCase {
    const char* Name;
    Stands What;
    bool HangUpBoth;  // SIGHUP to the server and the program; else SIGTERM to the program alone
    bool ServerDiesFirst = false;  // the X server killed, no signal to the program
};

// The run and its replica, for the cases of what `Stands` names.
template <class Stands>
class SignalOverAWindow : public userrun::RunOnXAsUser<::testing::TestWithParam<TSignalCase<Stands>>> {
public:
    // The case's name, as the test's name ends.
    static std::string CaseName(const ::testing::TestParamInfo<TSignalCase<Stands>>& info) { return info.param.Name; }

protected:
    using userrun::RunOnXAsUser<::testing::TestWithParam<TSignalCase<Stands>>>::run;
    // Settings of the run: the white-list test, then "通道芯片" (which the relay test, the first
    // start's, does not keep), both in the mode menu.
    void MakeTheSettings()
    {
        TFrmMain& replica = run->Replica();
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheModeMenu(replica.TmiModes[1]));
        replica.TmiModes[1]->trigger();  // the same here: the tool bar shows other buttons
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheModeMenu(replica.TmiChipKind));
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
        const TXSession::TRect shown = this->x->Geometry(menu);
        this->x->Click(shown.X + at.center().x(), shown.Y + at.center().y());
        ASSERT_TRUE(WaitUntil([&] {
            const auto now = this->x->Popups();
            return std::find(now.begin(), now.end(), menu) == now.end() && this->x->PointerFree();
        }, testwait::kBound)) << "the menu stayed";
    }
    // A click with `button` on the program's `widget`; the popup it opened (0 when none did).
    xcb_window_t OpenBy(QWidget* widget, int button)
    {
        const std::vector<xcb_window_t> before = this->x->Popups();
        this->Click(widget, button);
        xcb_window_t popup = 0;
        WaitUntil([&] { return (popup = run->NewPopup(before)) != 0 && this->x->Viewable(popup); }, testwait::kBound);
        return popup;
    }
    // The signal: SIGHUP to the server and the program when `hangUpBoth`, else SIGTERM to the program
    // alone. The program ends by an exit of its own and the settings file keeps what
    // MakeTheSettings set.
    // With `serverDies`, the X server is killed and the program hears of it only by its broken
    // connection.
    void SignalAndCheckKept(bool hangUpBoth, bool serverDies = false)
    {
        if (serverDies)
            this->x->SignalServer(SIGKILL);
        else if (hangUpBoth)
            this->x->SignalServer(SIGHUP);
        if (!serverDies)
            run->Signal(hangUpBoth ? SIGHUP : SIGTERM);
        ASSERT_TRUE(run->Ends(testwait::kBound)) << "the program did not end: " << run->Errors();
        EXPECT_EQ(run->Ending().rfind("exit ", 0), 0u) << run->Ending() << " " << run->Errors();
        const rtl::TIniFile kept(run->Ini().string());
        EXPECT_EQ(kept.ReadInteger("系统", "测试类型", 0), 2) << run->Errors();
        EXPECT_EQ(kept.ReadInteger("系统", "通道芯片", 0), 1);
    }
};

} // namespace signalover
#endif
