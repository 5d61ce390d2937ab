// The port path an ordinary user set names no line they can open: 打开串口 raises one box, on the
// X server with a window manager, that says in the program's words what the path is (a folder, a
// plain file, a device that is no terminal) or that the rights are missing, with the advice to
// join dialout only for a device of that group which joining would give. The box's text is read
// as the operator copies it (Ctrl+C in the box) by another program on the display.
#include "OtherProgramOnX.h"
#include "PtyPair.h"
#include "RunOnXAsUser.h"
#include "console/FFrmMain.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QToolButton>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace portpathboxonx {

enum class TPath { Folder, PlainFile, NoTerminal, TtyDevice, DialoutDevice };

struct TPathCase {
    const char* Name;
    TPath Path;
    const char* Said;  // after "串口<path>打开失败:"
};

class PortPathBoxOnX : public userrun::RunOnXAsUser<::testing::TestWithParam<TPathCase>> {
protected:
    void SetUp() override
    {
        ::chmod(dir.path().toLocal8Bit().constData(), 0755);
        const std::string root = dir.path().toStdString();
        switch (GetParam().Path) {
        case TPath::Folder:
            path = root + "/ttyS9";
            ::mkdir(path.c_str(), 0755);
            break;
        case TPath::PlainFile:
            path = root + "/ttyS9";
            std::ofstream(path) << "x";
            ::chmod(path.c_str(), 0644);  // root's: the user may read it, not write it
            break;
        case TPath::NoTerminal: path = "/dev/null"; break;
        case TPath::TtyDevice:
        case TPath::DialoutDevice: {
            if (::geteuid() != 0)
                GTEST_SKIP() << "only root gives a device to a group";
            const group* owner = ::getgrnam(GetParam().Path == TPath::TtyDevice ? "tty" : "dialout");
            if (!owner)
                GTEST_SKIP() << "no such group here";
            path = pty.SlavePath();
            ASSERT_EQ(::chown(path.c_str(), 0, owner->gr_gid), 0);
            ASSERT_EQ(::chmod(path.c_str(), GetParam().Path == TPath::TtyDevice ? 0620 : 0660), 0);
            break;
        }
        }
        userrun::RunOnXAsUser<::testing::TestWithParam<TPathCase>>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        other.emplace(x->Display());
        ASSERT_TRUE(other->Ready()) << "the other program could not reach the display";
    }
    void Settings(rtl::TIniFile& ini) override { ini.WriteString("系统", "串口设备", path); }
    // The program's windows besides its main window, as they stand now.
    std::vector<xcb_window_t> Boxes()
    {
        std::vector<xcb_window_t> boxes;
        for (const auto& [w, title] : x->Stacking())
            if (w != run->Main())
                boxes.push_back(w);
        return boxes;
    }
    QTemporaryDir dir;
    PtyPair pty;
    std::string path;
    std::optional<otherprogram::TOtherProgram> other;
};

TEST_P(PortPathBoxOnX, OpeningSaysWhatThePathIsInOneBox)
{
    ASSERT_TRUE(Boxes().empty()) << "a box stood before the port was opened";
    Click(run->Replica().TbtnComOpen);
    std::vector<xcb_window_t> boxes;
    ASSERT_TRUE(WaitUntil([&] {
        boxes = Boxes();
        return boxes.size() == 1 && x->Focus() == boxes[0];
    }, testwait::kBound)) << boxes.size() << " boxes; " << run->Errors();
    EXPECT_EQ(x->Title(boxes[0]), "Ammerlin");
    std::optional<std::string> text;
    ASSERT_TRUE(WaitUntil([&] {
        other->CtrlC();
        return (text = other->ClipboardText(std::chrono::seconds(2))).has_value();
    }, testwait::kBound)) << "the box's text could not be copied";
    const std::string said = "串口" + path + "打开失败:" + GetParam().Said;
    EXPECT_NE(text->find(said), std::string::npos) << "wanted \"" << said << "\" in:\n" << *text;
    EXPECT_EQ(text->find("dialout") != std::string::npos, GetParam().Path == TPath::DialoutDevice)
        << "the advice to join dialout: " << *text;
    x->Key(0xFF0D);  // Return
    ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); }, testwait::kBound)) << "the box stayed";
    ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
    EXPECT_TRUE(Boxes().empty()) << "a second box came for the same cause";
}

INSTANTIATE_TEST_SUITE_P(
    PortPathOnX, PortPathBoxOnX,
    ::testing::Values(TPathCase{"AFolder", TPath::Folder, "这是一个文件夹,不是串口设备"},
                      TPathCase{"APlainFileOfRoots", TPath::PlainFile, "这是一个普通文件,不是串口设备"},
                      TPathCase{"ADeviceThatIsNoTerminal", TPath::NoTerminal, "这个设备不是终端,不是串口设备"},
                      TPathCase{"ATerminalOfTheTtyGroup", TPath::TtyDevice, "没有读写权限"},
                      TPathCase{"ATerminalOfTheDialoutGroup", TPath::DialoutDevice,
                                "没有读写权限,用户须属于dialout组(加入后重新登录生效):\nsudo usermod -aG dialout 用户名"}),
    [](const ::testing::TestParamInfo<TPathCase>& i) { return std::string(i.param.Name); });

} // namespace portpathboxonx
#endif
