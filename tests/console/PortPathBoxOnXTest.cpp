// The port path an ordinary user set names no line they can open (a folder, a plain file of root's,
// a device that is no terminal, a terminal of the tty group or of dialout): 打开串口 raises one box
// for it, on the X server with a window manager, titled with the program's name, over the window
// with the keyboard, and Return closes it; no second box follows for the same cause. (What each
// box says is the text OpenErrorText gives, checked where the causes are told apart.)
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
    x->Key(0xFF0D);  // Return
    ASSERT_TRUE(WaitUntil([&] { return Boxes().empty(); }, testwait::kBound)) << "the box stayed";
    ASSERT_TRUE(x->ManagerRoundTrip(testwait::kBound));
    EXPECT_TRUE(Boxes().empty()) << "a second box came for the same cause";
}

INSTANTIATE_TEST_SUITE_P(
    PortPathOnX, PortPathBoxOnX,
    ::testing::Values(TPathCase{"AFolder", TPath::Folder}, TPathCase{"APlainFileOfRoots", TPath::PlainFile},
                      TPathCase{"ADeviceThatIsNoTerminal", TPath::NoTerminal},
                      TPathCase{"ATerminalOfTheTtyGroup", TPath::TtyDevice},
                      TPathCase{"ATerminalOfTheDialoutGroup", TPath::DialoutDevice}),
    [](const ::testing::TestParamInfo<TPathCase>& i) { return std::string(i.param.Name); });

} // namespace portpathboxonx
#endif
