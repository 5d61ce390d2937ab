// A password the equipment changed on the line (a DL/T 645-2007 change of password, which the meter
// takes, as docs/meter.md says) is kept in the settings like a typed one, also when the display ends
// with the program: the program as an ordinary user on an X server with a window manager, its port
// on a pseudo-terminal whose master is the test's; the protocol and the port chosen through the
// window, the frame sent, the new password shown, then the end (the program alone told to end, the
// terminal of the server and the program hanging up, the server dying first).
#include "PtyPair.h"
#include "RunOnXAsUser.h"
#include "common/Frame645.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QToolButton>

#include <sys/stat.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace linepassword {

using Bytes = std::vector<std::uint8_t>;

struct TEnd {
    const char* Name;
    int ServerSignal;   // 0: the server stays
    int ProgramSignal;  // 0: none, the program learns of the end from the broken connection
};

class PasswordChangedOnTheLine : public userrun::RunOnXAsUser<::testing::TestWithParam<TEnd>> {
protected:
    void SetUp() override
    {
        ::chmod(pty.SlavePath().c_str(), 0666);  // the line is the user's to open
        RunOnXAsUser::SetUp();
    }
    void Settings(rtl::TIniFile& ini) override
    {
        ini.WriteInteger("系统", "测试类型", 3);  // the black list, nothing checked: every address answered
        ini.WriteString("系统", "串口设备", pty.SlavePath());
    }
    // The program's text in `edit`, as a double click selects it (empty when it did not answer).
    std::string Selected(QWidget* edit)
    {
        const QPoint at = run->On(edit);
        x->Click(at.x(), at.y(), 1, 2);
        return x->PrimaryText(std::chrono::seconds(10)).value_or("");
    }
    PtyPair pty;
};

TEST_P(PasswordChangedOnTheLine, IsKeptWhenTheProgramEnds)
{
    const TEnd& c = GetParam();
    TFrmMain& replica = run->Replica();
    // "DL/T645-2007", its tariff question answered by Esc; then "串口打开".
    Click(replica.Rule07645);
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& [w, title] : x->Stacking())
            if (title == "最大费率号")
                return true;
        return false;
    }, testwait::kBound)) << "no tariff question: " << run->Errors();
    ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
    x->Key(0xFF1B);  // Esc
    ASSERT_TRUE(WaitUntil([&] { return x->Stacking().size() == 1; }, testwait::kBound)) << "the question stayed";
    // Known open by the input it drops last (a frame written before that drop is lost).
    pty.WatchInputDrop();
    Click(replica.TbtnComOpen);
    ASSERT_TRUE(WaitUntil([&] { return pty.InputDropped(); }, testwait::kBound)) << "the port did not open: " << run->Errors();
    ASSERT_EQ(pty.Baud(), 9600);

    // The change: level 02, the old password 123456 of the settings (sent last pair first), new
    // 11 22 33.
    const Bytes meter(6, 0x88);
    const Bytes change = testsupport::MakeFrame(meter, 0x18, {0x02, 0x0C, 0x00, 0x04, 0x02, 0x56, 0x34, 0x12, 0x02, 0x11, 0x22, 0x33});
    const auto replies = pty.Exchange({change});
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_GE(replies[0].size(), 9u) << "no answer to the change";
    EXPECT_EQ(replies[0][8], 0x98);
    std::string shown;
    ASSERT_TRUE(WaitUntil([&] { return (shown = Selected(replica.EditPw)) == "332211"; }, testwait::kBound))
        << "the new password is not shown: \"" << shown << "\" " << x->SelectionWhy();

    if (c.ServerSignal)
        x->SignalServer(c.ServerSignal);
    if (c.ProgramSignal)
        run->Signal(c.ProgramSignal);
    ASSERT_TRUE(run->Ends(testwait::kBound)) << run->Errors();
    EXPECT_EQ(run->Ending().rfind("exit ", 0), 0u) << run->Ending() << " " << run->Errors();
    const rtl::TIniFile kept(run->Ini().string());
    EXPECT_EQ(kept.ReadString("电表", "密码", ""), "332211") << run->Errors();
}

INSTANTIATE_TEST_SUITE_P(SettingsFile, PasswordChangedOnTheLine,
                         ::testing::Values(TEnd{"TheProgramIsToldToEnd", 0, SIGTERM},
                                           TEnd{"TheTerminalHangsUp", SIGHUP, SIGHUP},
                                           TEnd{"TheServerDiesFirst", SIGKILL, 0}),
                         [](const ::testing::TestParamInfo<TEnd>& i) { return std::string(i.param.Name); });

} // namespace linepassword
#endif
