// A UTF-8 settings file the start could not convert (a read-only file in a read-only folder) is
// read for the run as converted. What happens to it mid-run (opened, saved by another console,
// removed, saved again by an editor, named by a link) and the road that writes it first (the
// close, the serial dialog's OK) must leave the operator's values used and no line of theirs lost
// in silence. And the copy of the file as written (<file>.utf8) is no more open than the file.
#include "FullDisk.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "console/FDlgComSet.h"
#include "console/FFrmOrd.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "tests/common/Waits.h"
#include "Utf8SettingsFiles.h"
#include "Utf8SettingsRuns.h"

#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace utf8readasconverted {

namespace fs = std::filesystem;

using settingsfiles::FileBytes;
using settingsfiles::GbkOnly;
const std::string& lost = settingsfiles::kLostPath;
const std::string& written = settingsfiles::kWritten;

enum class TRoad { Close, SerialOk };

// The roads that write the settings during a run, each followed by the close.
struct TWriteRoad {
    const char* Name;
    std::function<void(MainWindowHarness&)> Write;
};

const TWriteRoad writeRoads[] = {
    {"the close", [](MainWindowHarness&) {}},
    {"the serial dialog's OK", [](MainWindowHarness& h) { h.window->ComSetDialog->OKBtnClick(); }},
    {"the composer's list (a meter added, the composer closed)", [](MainWindowHarness& h) { AddAMeterInTheComposer(h); }},
    {"the writing at a signal", [](MainWindowHarness& h) { h.window->KeepSettings(); }},
};

struct TMidRun {
    const char* Name;
    // Done as the administrator between the start and the write: `folder` holds `ini`.
    std::function<void(const std::string& folder, const std::string& ini)> Change;
    bool Converted;       // the file ends as GBK
    bool OtherConsoles;   // another console's key stays
    bool LineOnDisk;      // the operator's line GBK cannot hold is still on disk after the change
};

// Every row ends with the operator's password and test in the file or the file as written, and the
// line GBK cannot hold on disk somewhere (or said to be lost, in a box).
TEST(Utf8SettingsReadAsConverted, WhatHappensToTheFileMidRunAndTheRoadThatWritesIt)
{
    const TMidRun rows[] = {
        {"nothing: the file stays as written", [](const std::string&, const std::string&) {}, false, false, true},
        {"the folder and the file opened", [](const std::string& folder, const std::string& ini) {
             ::chmod(ini.c_str(), 0666);
             ::chmod(folder.c_str(), 0777);
         }, true, false, true},
        {"another console saves the file (GBK) meanwhile", [](const std::string& folder, const std::string& ini) {
             ::chmod(folder.c_str(), 0777);
             std::remove(ini.c_str());
             std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n测试类型=2\r\n[其他]\r\n备注=另一台\r\n[电表]\r\n密码=246813\r\n");
             ::chmod(ini.c_str(), 0666);
         }, true, true, false},
        {"the file removed, the folder opened", [](const std::string& folder, const std::string& ini) {
             ::chmod(folder.c_str(), 0777);
             std::remove(ini.c_str());
         }, true, false, false},
        {"an editor saves the same bytes again, file and folder opened", [](const std::string& folder, const std::string& ini) {
             ::chmod(folder.c_str(), 0777);
             std::remove(ini.c_str());
             std::ofstream(ini, std::ios::binary) << written;
             ::chmod(ini.c_str(), 0666);
         }, true, false, true},
    };
    for (const TWriteRoad& road : writeRoads) {
        for (const TMidRun& row : rows) {
            SCOPED_TRACE(std::string(row.Name) + ", " + road.Name);
            MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
            std::string folder;
            ASSERT_NO_FATAL_FAILURE(CreateOnAClosedFile(h, written, folder));
            EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "this run's password";
            row.Change(folder, h.iniPath);
            {
                TOrdinaryFileRights user;
                road.Write(h);
                h.Close();
                h.window.reset();
            }
            ::chmod(folder.c_str(), 0755);
            std::string everything;
            for (const auto& file : fs::directory_iterator(folder))
                if (file.is_regular_file())
                    everything += FileBytes(file.path().string());
            std::string boxes;
            for (const std::string& text : h.messages)
                boxes += text + "\n";
            if (row.LineOnDisk) {
                EXPECT_TRUE(everything.find(lost) != std::string::npos || boxes.find(lost) != std::string::npos)
                    << "the line GBK cannot hold is on disk nowhere and no box says so; boxes: " << boxes;
            }
            const std::string bytes = FileBytes(h.iniPath);
            if (!row.Converted) {
                EXPECT_EQ(bytes, written) << "the file as written was changed";
                continue;
            }
            EXPECT_TRUE(GbkOnly(bytes)) << "not GBK: " << bytes;
            EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("电表", "密码", ""), "246813");
            EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("系统", "测试类型", ""), "2");
            if (road.Write && std::string(road.Name).starts_with("the composer")) {
                EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("命令帧信息", "通信表号1", ""), "000000000022") << "the list";
            }
            if (row.OtherConsoles) {
                EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("其他", "备注", ""), "另一台");
            }
            EXPECT_TRUE(h.errors.empty()) << h.errors.front();
        }
    }
}

// A UTF-8 file the start could not convert (a read-only file in a read-only folder; the start says
// "…无法转换为GBK:没有权限;文件保持原样,…(“串口设备=…”含有GBK无法保存的字符,本次不使用)"), the
// file made writable mid-run, its folder still taking no new file: the first write (the close, the
// serial dialog's OK) keeps the line GBK cannot hold (in the file or its copy <file>.utf8), or tells
// the operator it is gone.
TEST(Utf8SettingsReadAsConverted, AFileOpenedMidRunInAClosedFolderLosesNoLineInSilence)
{
    for (const TRoad road : {TRoad::Close, TRoad::SerialOk}) {
        SCOPED_TRACE(road == TRoad::Close ? "the close" : "the serial dialog's OK");
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        std::string folder;
        ASSERT_NO_FATAL_FAILURE(CreateOnAClosedFile(h, written, folder));
        ::chmod(h.iniPath.c_str(), 0666);  // the file opened; the folder takes no copy
        {
            TOrdinaryFileRights user;
            if (road == TRoad::SerialOk)
                h.window->ComSetDialog->OKBtnClick();
            h.window->MemoRes->Flush();
            h.Close();
            h.window->MemoRes->Flush();
            std::string said = h.window->MemoRes->toPlainText().toStdString();
            for (const std::string& text : h.messages)
                said += "\n" + text;
            h.window.reset();
            ::chmod(folder.c_str(), 0755);
            const std::string bytes = FileBytes(h.iniPath);
            const bool kept = bytes.find(lost) != std::string::npos || fs::exists(h.iniPath + ".utf8");
            const size_t start = said.find("无法转换为GBK");
            const bool toldGone = start != std::string::npos && said.find("已不在文件中", start) != std::string::npos;
            EXPECT_TRUE(kept || toldGone) << "converted: " << GbkOnly(bytes) << "; said: " << said;
        }
    }
}

struct TCopyRow {
    const char* Name;
    mode_t Mode;
    mode_t Umask;
    bool OwnGroup;  // the file's group is not the user's own: a group of operators shares it
    bool Link;      // the settings file is named by a link
};

// Converts a UTF-8 file of the row's mode as the ordinary user and checks that the copy of the file
// as written (<file>.utf8) is open to no one the file is not: no more mode bits, and group bits
// only for the file's group.
void CheckCopy(const TCopyRow& row)
{
    SCOPED_TRACE(row.Name);
    const gid_t shared = 4242;
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const std::string folder = h.dir.path().toStdString();
    ::chmod(folder.c_str(), 0777);
    std::string file = folder + "/ammerlin.INI";
    if (row.Link) {
        fs::create_directory(folder + "/real");
        ::chmod((folder + "/real").c_str(), 0777);
        file = folder + "/real/ammerlin.INI";
        fs::create_symlink(file, h.iniPath);
    }
    ASSERT_EQ(h.iniPath, folder + "/ammerlin.INI");
    std::ofstream(file, std::ios::binary) << written;
    ASSERT_EQ(::chown(file.c_str(), TOrdinaryFileRights::Uid(), row.OwnGroup ? shared : TOrdinaryFileRights::Gid()), 0);
    ::chmod(file.c_str(), row.Mode);
    const mode_t before = ::umask(row.Umask);
    // The user is one of the group that shares the file, as its other operators are.
    gid_t groups[64];
    const int groupCount = ::getgroups(64, groups);
    ASSERT_GE(groupCount, 0);
    if (row.OwnGroup) {
        ASSERT_EQ(::setgroups(1, &shared), 0);
    }
    {
        TOrdinaryFileRights user;
        ASSERT_TRUE(user.Binding());
        h.Create();
        h.Close();
        h.window.reset();
    }
    ::umask(before);
    ASSERT_EQ(::setgroups(static_cast<size_t>(groupCount), groups), 0);
    struct stat copy {};
    ASSERT_EQ(::stat((h.iniPath + ".utf8").c_str(), &copy), 0) << "no copy";
    struct stat converted {};
    ASSERT_EQ(::stat(h.iniPath.c_str(), &converted), 0);
    EXPECT_EQ(converted.st_mode & 07777, row.Mode) << "the converted file's mode";
    const gid_t group = row.OwnGroup ? shared : TOrdinaryFileRights::Gid();
    EXPECT_EQ(converted.st_gid, group) << "the converted file's group";
    EXPECT_EQ(copy.st_mode & 07777 & ~row.Mode, 0u) << std::oct << "the copy's mode " << (copy.st_mode & 07777);
    if (copy.st_mode & 070) {
        EXPECT_EQ(copy.st_gid, group) << "the copy is open to group " << copy.st_gid << ", the file to " << group;
    }
}

// The copy of a file of the user's own group is no more open than the file.
TEST(Utf8SettingsReadAsConverted, TheCopyIsNoMoreOpenThanTheFile)
{
    for (const TCopyRow& row : {TCopyRow{"0600", 0600, 022, false, false}, TCopyRow{"0640", 0640, 022, false, false},
                                TCopyRow{"0644", 0644, 022, false, false}, TCopyRow{"0600, umask 0", 0600, 0, false, false},
                                TCopyRow{"0600 named by a link", 0600, 022, false, true}})
        CheckCopy(row);
}

// A settings file a group of operators shares (mode 0640 or 0660, the group not the user's own),
// converted by one of them: the copy <file>.utf8 (which holds the meter's 密码) is open to no one
// the file is not: its group bits for the file's group, or none.
TEST(Utf8SettingsReadAsConverted, TheCopyOfAGroupSharedFileIsOpenToNoOtherGroup)
{
    for (const TCopyRow& row : {TCopyRow{"0660 shared with a group, umask 002", 0660, 002, true, false},
                                TCopyRow{"0640 shared with a group", 0640, 022, true, false}})
        CheckCopy(row);
}

} // namespace utf8readasconverted
