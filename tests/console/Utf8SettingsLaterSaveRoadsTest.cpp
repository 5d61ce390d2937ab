// A UTF-8 settings file the start could not convert (a full disk, or a read-only file in a read-only
// folder) is read for the run as converted and left as written. The first save that changes it
// converts it then, keeping the file as written beside it (<file>.utf8, no more open than the
// file), or, where no copy can be made, refuses and leaves the file whole, told as a failed save
// is. Every road that saves settings (the close, the serial dialog's OK, the energy dialog's OK,
// the composer's list, the writing at a signal) meets the same file states.
#include "BoxWatch.h"
#include "FullDisk.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "console/FDlgComSet.h"
#include "console/FDlgKwhInput.h"
#include "console/FFrmOrd.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "tests/common/Waits.h"
#include "Utf8SettingsFiles.h"
#include "Utf8SettingsRuns.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace utf8latersave {

namespace fs = std::filesystem;

using settingsfiles::FileBytes;
using settingsfiles::GbkOnly;
const std::string& lost = settingsfiles::kLostPath;
const std::string& written = settingsfiles::kWritten;

// What a road said: the boxes of the window, the boxes the watch closed, the signal's returns.
struct TSaid {
    std::vector<std::string> Texts;
    bool Mentions(const std::string& what) const
    {
        return std::any_of(Texts.begin(), Texts.end(), [&](const std::string& t) { return t.find(what) != std::string::npos; });
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& t : Texts)
            all += t + "\n";
        return all;
    }
};

struct TSaveRoad {
    const char* Name;
    // Makes a change of the run's settings and saves it by the road; what it tells goes to `said`.
    std::function<void(MainWindowHarness&, TSaid& said)> Save;
};

const TSaveRoad saveRoads[] = {
    {"the close", [](MainWindowHarness& h, TSaid&) {
         // A change of the window's settings: the password typed anew.
         h.window->EditPw->setText(QStringLiteral("135790"));
     }},
    {"the serial dialog's OK", [](MainWindowHarness& h, TSaid&) {
         h.window->ComSetDialog->edtDelayCmd->setText(QStringLiteral("321"));
         h.window->ComSetDialog->OKBtnClick();
     }},
    {"the energy dialog's OK", [](MainWindowHarness& h, TSaid&) {
         TDlgKwhInput dialog(h.window.get(), h.iniPath);
         dialog.edtIn->setText(QStringLiteral("000123.45"));
         dialog.open();
         QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
     }},
    {"the composer's list", [](MainWindowHarness& h, TSaid&) { AddAMeterInTheComposer(h); }},
    {"the writing at a signal", [](MainWindowHarness& h, TSaid& said) {
         h.window->EditPw->setText(QStringLiteral("135790"));
         for (const std::string& text : h.window->KeepSettings())
             said.Texts.push_back(text);
     }},
};

// The later save where the start met a full disk: the disk still full refuses and leaves the file
// whole and told; the disk freed converts it with its copy, no more open than the file. No
// half-written copy or temporary file is left on the disk in either case.
TEST(Utf8SettingsLaterSave, AFullDiskAtTheStartThenStillFullOrFreed)
{
    for (const bool freed : {false, true}) {
        for (const TSaveRoad& road : saveRoads) {
            SCOPED_TRACE(std::string(road.Name) + (freed ? ", the disk freed" : ", the disk still full"));
            TFullDisk disk;
            if (!disk.mounted)
                GTEST_SKIP() << disk.why;
            MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
            ::chmod(h.dir.path().toUtf8().constData(), 0777);  // the log folder
            const std::string folder = disk.Path("settings");
            fs::create_directory(folder);
            ASSERT_EQ(::chown(folder.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
            ::chmod(folder.c_str(), 0700);
            h.iniPath = folder + "/ammerlin.INI";
            std::ofstream(h.iniPath, std::ios::binary) << written;
            ASSERT_EQ(::chown(h.iniPath.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
            ::chmod(h.iniPath.c_str(), 0600);
            ASSERT_TRUE(disk.Fill());
            TSaid said;
            TBoxWatch boxes;
            {
                TOrdinaryFileRights user;
                ASSERT_TRUE(user.Binding());
                h.Create();
                ASSERT_EQ(h.window->EditPw->text().toStdString(), "246813") << "the run reads the file as converted";
                ASSERT_EQ(FileBytes(h.iniPath), written) << "the start could convert on a full disk";
            }
            if (freed)
                std::remove(disk.Path("filler").c_str());
            {
                TOrdinaryFileRights user;
                road.Save(h, said);
                if (!freed) {
                    EXPECT_EQ(FileBytes(h.iniPath), written) << "the refusing save changed the file";
                }
                h.Close();
                h.window.reset();
            }
            for (const std::string& text : h.messages)
                said.Texts.push_back(text);
            for (const TBoxWatch::TBox& box : boxes.Boxes())
                said.Texts.push_back(box.Text);
            if (!freed) {
                EXPECT_TRUE(said.Mentions(h.iniPath)) << "the refusal is told nowhere: " << said.All();
            }
            std::vector<std::string> names;
            for (const auto& file : fs::directory_iterator(folder))
                names.push_back(file.path().filename().string());
            std::sort(names.begin(), names.end());
            const std::string bytes = FileBytes(h.iniPath);
            if (!freed) {
                EXPECT_EQ(bytes, written) << "the file as written was changed on a full disk";
                EXPECT_EQ(names, std::vector<std::string>{"ammerlin.INI"}) << "a leftover on the full disk";
                continue;
            }
            EXPECT_TRUE(GbkOnly(bytes)) << "not converted: " << bytes;
            EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("系统", "测试类型", ""), "2");
            EXPECT_EQ(FileBytes(h.iniPath + ".utf8"), written) << "the copy of the file as written";
            EXPECT_EQ(names, (std::vector<std::string>{"ammerlin.INI", "ammerlin.INI.utf8"}));
            struct stat copy {};
            ASSERT_EQ(::stat((h.iniPath + ".utf8").c_str(), &copy), 0);
            EXPECT_EQ(copy.st_mode & 07777 & ~0600u, 0u) << std::oct << "the copy's mode " << (copy.st_mode & 07777);
            struct stat file {};
            ASSERT_EQ(::stat(h.iniPath.c_str(), &file), 0);
            EXPECT_EQ(file.st_mode & 07777, 0600u) << "the converted file's mode";
            EXPECT_EQ(file.st_uid, TOrdinaryFileRights::Uid());
            EXPECT_TRUE(h.errors.empty()) << h.errors.front();
        }
    }
}

struct TMidRun {
    const char* Name;
    // Done as the administrator between the start and the save: `folder` holds `ini`.
    std::function<void(const std::string& folder, const std::string& ini)> Change;
    bool Refused;  // the save leaves the file whole and says so
    mode_t CopyWithin;  // the mode the copy stays within (0: no copy is made)
};

// The start met a read-only file in a read-only folder. Mid-run the administrator changes the
// file or its folder; the save by every road then converts with a copy no more open than the file
// the save found, or refuses, told, and the file stays whole.
TEST(Utf8SettingsLaterSave, TheFileAndItsFolderChangedMidRun)
{
    const TMidRun rows[] = {
        {"the file made writable, the folder still closed", [](const std::string&, const std::string& ini) {
             ::chmod(ini.c_str(), 0666);
         }, true, 0},
        {"the file given to the user with mode 0600, the folder opened", [](const std::string& folder, const std::string& ini) {
             ::chown(ini.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid());
             ::chmod(ini.c_str(), 0600);
             ::chmod(folder.c_str(), 0777);
         }, false, 0600},
        {"an editor saves the same bytes anew, mode 0640 of root's group, the folder opened",
         [](const std::string& folder, const std::string& ini) {
             ::chmod(folder.c_str(), 0777);
             std::remove(ini.c_str());
             std::ofstream(ini, std::ios::binary) << written;
             ::chown(ini.c_str(), TOrdinaryFileRights::Uid(), 0);
             ::chmod(ini.c_str(), 0640);
         }, false, 0600},
        {"the file removed, the folder opened", [](const std::string& folder, const std::string& ini) {
             ::chmod(folder.c_str(), 0777);
             std::remove(ini.c_str());
         }, false, 0},
    };
    for (const TMidRun& row : rows) {
        for (const TSaveRoad& road : saveRoads) {
            SCOPED_TRACE(std::string(row.Name) + ", " + road.Name);
            MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
            TSaid said;
            TBoxWatch boxes;
            std::string folder;
            ASSERT_NO_FATAL_FAILURE(CreateOnAClosedFile(h, written, folder));
            row.Change(folder, h.iniPath);
            {
                TOrdinaryFileRights user;
                road.Save(h, said);
                if (row.Refused) {
                    EXPECT_EQ(FileBytes(h.iniPath), written) << "the refusing save changed the file";
                }
                h.Close();
                h.window.reset();
            }
            for (const std::string& text : h.messages)
                said.Texts.push_back(text);
            for (const TBoxWatch::TBox& box : boxes.Boxes())
                said.Texts.push_back(box.Text);
            if (row.Refused) {
                EXPECT_TRUE(said.Mentions(h.iniPath)) << "the refusal is told nowhere: " << said.All();
            }
            ::chmod(folder.c_str(), 0755);
            const std::string bytes = FileBytes(h.iniPath);
            if (row.Refused) {
                EXPECT_EQ(bytes, written);
                EXPECT_FALSE(fs::exists(h.iniPath + ".utf8"));
                continue;
            }
            EXPECT_TRUE(GbkOnly(bytes)) << "not converted: " << bytes;
            if (row.CopyWithin == 0) {
                EXPECT_FALSE(fs::exists(h.iniPath + ".utf8")) << "a copy of a file that was no more";
                continue;
            }
            EXPECT_EQ(FileBytes(h.iniPath + ".utf8"), written);
            struct stat copy {};
            ASSERT_EQ(::stat((h.iniPath + ".utf8").c_str(), &copy), 0);
            EXPECT_EQ(copy.st_mode & 07777 & ~row.CopyWithin, 0u) << std::oct << "the copy's mode " << (copy.st_mode & 07777);
            EXPECT_TRUE(h.errors.empty()) << h.errors.front();
        }
    }
}

// The start met a read-only file in a read-only folder; mid-run the file is made writable, the
// folder still takes no new file. A save then refuses, since no copy of the file as written can be
// made. The operator who looks finds the file writable: what is told names what refused, the copy
// <file>.utf8 and its folder, with the cause, in one text whatever road saved.
TEST(Utf8SettingsLaterSave, ARefusalForWantOfACopyNamesWhatRefused)
{
    for (const TSaveRoad& road : saveRoads) {
        SCOPED_TRACE(road.Name);
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        TSaid said;
        TBoxWatch boxes;
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(CreateOnAClosedFile(h, written, folder));
        ::chmod(h.iniPath.c_str(), 0666);
        {
            TOrdinaryFileRights user;
            road.Save(h, said);
            h.Close();
            h.window.reset();
        }
        ::chmod(folder.c_str(), 0755);
        for (const std::string& text : h.messages)
            said.Texts.push_back(text);
        for (const TBoxWatch::TBox& box : boxes.Boxes())
            said.Texts.push_back(box.Text);
        const std::string refusal = "设置文件" + h.iniPath + "无法写入:该文件是UTF-8编码,转换为GBK前须先将原文件另存为" +
                                    h.iniPath + ".utf8,但文件夹" + folder + "中无法创建该文件:没有权限";
        ASSERT_FALSE(said.Texts.empty()) << "the refusal is told nowhere";
        for (const std::string& text : said.Texts)
            EXPECT_EQ(text, refusal);
        EXPECT_EQ(FileBytes(h.iniPath), written) << "the refusing save changed the file";
    }
}

} // namespace utf8latersave
