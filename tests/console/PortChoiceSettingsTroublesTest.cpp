// A port chosen in "串口设置" is written twice (the dialog's section at its close, the window's at
// once): whatever keeps the settings file from taking it is one cause, told in one box, by every
// way the file stops taking writes (a read-only file, in a folder the user may write or not; a
// full disk), for a path the
// file can hold as for one it cannot.
#include "FullDisk.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "tests/common/ModalAnswer.h"
#include "console/FDlgComSet.h"
#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace portchoicetroubles {

namespace fs = std::filesystem;

// The port `path` typed into the dialog's port box and "打开" pressed; the boxes of the choice
// that name the settings file `ini` (the port, which names no device here, has a box of its own).
std::vector<std::string> Choose(TFrmMain* w, std::vector<std::string>& errors, const std::string& path,
                                const std::string& ini)
{
    errors.clear();
    testmodal::TModalAnswer answer("the port dialog");
    answer.WhenShown().Then([w, path] {
        w->ComSetDialog->CbbxNo->setEditText(QString::fromStdString(path));
        w->ComSetDialog->CbbxNoExit();
        w->ComSetDialog->OKBtnClick();
    });
    w->ToolButton1Click();
    std::vector<std::string> told;
    for (const std::string& m : errors)
        if (m.find(ini) != std::string::npos)
            told.push_back(m);
    return told;
}

struct TStop {
    const char* Name;
    // Makes the folder of the settings file take no write; empty, or why the row cannot run.
    std::function<std::string(const fs::path& folder, const std::string& ini)> Stop;
};

TEST(PortChoiceSettingsTroubles, AFileThatTakesNoWriteIsOneBoxForOneChoice)
{
    const TStop stops[] = {
        {"a read-only file in a folder the user may not write",
         [](const fs::path& folder, const std::string& ini) -> std::string {
             ::chmod(ini.c_str(), 0444);
             ::chmod(folder.c_str(), 0555);
             return {};
         }},
        {"a read-only file in a folder the user may write",
         [](const fs::path& folder, const std::string& ini) -> std::string {
             ::chmod(ini.c_str(), 0444);
             ::chmod(folder.c_str(), 0777);
             return {};
         }},
    };
    const std::string paths[] = {"/dev/ttyUSB7", "/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00"};
    for (const TStop& stop : stops) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(stop.Name) + ", " + path);
            MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
            ::chmod(h.dir.path().toLocal8Bit().constData(), 0755);
            h.CreateWith("串口设备=/dev/ttyUSB0\r\n");
            ::chmod(h.iniPath.c_str(), 0666);
            const std::string why = stop.Stop(fs::path(h.dir.path().toStdString()), h.iniPath);
            ASSERT_EQ(why, "");
            std::vector<std::string> boxes;
            {
                TOrdinaryFileRights user;
                ASSERT_TRUE(user.Binding());
                boxes = Choose(h.window.get(), h.errors, path, h.iniPath);
            }
            ::chmod(h.dir.path().toLocal8Bit().constData(), 0755);
            EXPECT_EQ(boxes.size(), 1u) << "boxes for one choice: " << boxes.size();
            h.errors.clear();
        }
    }
}

// The same on a full disk of its own (the settings file there, the folder writable).
TEST(PortChoiceSettingsTroubles, AFullDiskIsOneBoxForOneChoice)
{
    EnsureQtApp();
    TFullDisk disk;
    if (!disk.why.empty())
        GTEST_SKIP() << disk.why;
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    h.iniPath = disk.Path("ammerlin.INI");
    h.CreateWith("串口设备=/dev/ttyUSB0\r\n");
    ASSERT_TRUE(disk.Fill());
    const std::vector<std::string> boxes = Choose(h.window.get(), h.errors, "/dev/ttyUSB7", h.iniPath);
    EXPECT_EQ(boxes.size(), 1u) << "boxes for one choice: " << boxes.size();
    for (const std::string& m : boxes)
        EXPECT_NE(m.find("磁盘已满"), std::string::npos) << m;
    h.errors.clear();
}

} // namespace portchoicetroubles
