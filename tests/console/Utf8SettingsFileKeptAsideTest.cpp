// A settings file an operator wrote in UTF-8, with one line GBK cannot hold (a by-id device path)
// beside values GBK holds, where the copy of the file as written (<file>.utf8) cannot be made
// although the file itself takes writes: a folder the user may not write holding a file the user
// may (the program's folder of a shared install), or the copy's name taken by a folder. The
// operator's values GBK holds are this run's and every later run's, and the file stays one file
// of one code page.
#include "FullDisk.h"
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "Utf8SettingsFiles.h"

#include <gtest/gtest.h>

#include <QByteArrayView>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace utf8keptaside {

namespace fs = std::filesystem;

using settingsfiles::FileBytes;

struct TBlocked {
    const char* Name;
    const char* Copy;  // the copy's name after the settings file's, or nullptr: none can be made
    std::function<void(const fs::path& folder, const std::string& ini)> Block;
    std::function<void(const fs::path& folder, const std::string& ini)> Unblock;
};

// Expected: the run uses the operator's 密码 and 测试类型 (the file read as it was written, or
// converted without the line it cannot hold), the next run too, and the file is not made of
// UTF-8 and GBK lines at once.
// Seen: the note says the file was not converted ("原文件无法保留到…,未转换"); the run reads the
// UTF-8 bytes as GBK, finds none of its Chinese keys, and uses the defaults (密码 271828, the
// plain test); the close then writes what the window shows, in GBK, into the UTF-8 file: the
// file holds both code pages, is no longer UTF-8, and every later run reads the defaults the
// close wrote, never the operator's values (which stand in the file unread). Before the copy
// was asked for, the conversion kept every line but the one GBK cannot hold.
TEST(Utf8SettingsFileKeptAside, WhereTheCopyCannotBeMadeTheValuesGbkHoldsAreStillUsed)
{
    const TBlocked rows[] = {
        {"a folder the user may not write, the file the user's to write", nullptr,
         [](const fs::path& folder, const std::string& ini) {
             ::chmod(ini.c_str(), 0666);
             ::chmod(folder.c_str(), 0555);
         },
         [](const fs::path& folder, const std::string&) { ::chmod(folder.c_str(), 0755); }},
        {"the copy's name taken by a folder", "_2.utf8",
         [](const fs::path& folder, const std::string& ini) {
             ::chmod(ini.c_str(), 0666);
             ::chmod(folder.c_str(), 0777);
             fs::create_directory(ini + ".utf8");
         },
         [](const fs::path& folder, const std::string&) { ::chmod(folder.c_str(), 0755); }},
    };
    for (const TBlocked& row : rows) {
        SCOPED_TRACE(row.Name);
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        const fs::path folder = h.dir.path().toStdString();
        std::ofstream(h.iniPath, std::ios::binary)
            << "[系统]\r\n测试类型=2\r\n串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00\r\n[电表]\r\n密码=246813\r\n";
        row.Block(folder, h.iniPath);
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            h.Create();
            h.window->MemoRes->Flush();
            EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "this run's password";
            EXPECT_EQ(h.window->Core->GetTestMode(), 2) << "this run's test";
            const std::string shown = h.window->MemoRes->toPlainText().toStdString();
            if (row.Copy) {
                EXPECT_NE(FileBytes(h.iniPath + row.Copy).find("Straße"), std::string::npos) << "no copy " << row.Copy;
                EXPECT_NE(shown.find("原文件保留为" + h.iniPath + row.Copy), std::string::npos) << shown;
            } else {
                // The line that is on disk no more is named, its key and its text as read.
                EXPECT_NE(shown.find("“串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00”"), std::string::npos)
                    << shown;
                EXPECT_NE(shown.find("原文件无法另存"), std::string::npos) << shown;
            }
            h.Close();
            h.window.reset();
        }
        const std::string bytes = FileBytes(h.iniPath);
        const bool utf8 = QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
        const bool gbkOnly = rtl::Utf8ToGbk(rtl::GbkToUtf8(bytes)) == bytes && bytes.find("\xE5\xAF\x86") == std::string::npos;
        EXPECT_TRUE(utf8 || gbkOnly) << "the file holds two code pages";
        {
            TOrdinaryFileRights user;
            h.Create();
            EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "the next run's password";
            h.Close();
            h.window.reset();
        }
        row.Unblock(folder, h.iniPath);
    }
}

// Judgement (low): two starts, each on a UTF-8 file the operator wrote, each with its own line GBK
// cannot hold (the second written after the first was converted, so without the first's line).
// Expected: the first file as written stays on disk as the first start said ("原文件保留为
// <file>.utf8"): its line is on disk nowhere else.
// Seen: the second start writes its own file as written over <file>.utf8; the first's line is
// gone from the disk.
TEST(Utf8SettingsFileKeptAside, ASecondConversionKeepsTheFirstFileAsWritten)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const std::string first = "/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00";
    const std::string second = "/dev/serial/by-id/usb-Åström_AB-if00";
    std::ofstream(h.iniPath, std::ios::binary) << "[系统]\r\n串口设备=" << first << "\r\n";
    h.Create();
    h.Close();
    h.window.reset();
    ASSERT_NE(FileBytes(h.iniPath + ".utf8").find(first), std::string::npos) << "the first file is not kept";
    std::ofstream(h.iniPath, std::ios::binary) << "[系统]\r\n串口设备=" << second << "\r\n";
    h.Create();
    h.window->MemoRes->Flush();
    const std::string shown = h.window->MemoRes->toPlainText().toStdString();
    EXPECT_NE(shown.find("原文件保留为" + h.iniPath + "_2.utf8"), std::string::npos) << shown;
    h.Close();
    h.window.reset();
    std::string everything;
    for (const auto& file : fs::directory_iterator(h.dir.path().toStdString()))
        if (file.is_regular_file())
            everything += FileBytes(file.path().string());
    EXPECT_NE(everything.find(first), std::string::npos) << "the first file's line is on disk nowhere";
    EXPECT_NE(everything.find(second), std::string::npos) << "the second file's line is on disk nowhere";
    EXPECT_NE(FileBytes(h.iniPath + "_2.utf8").find(second), std::string::npos) << "the second copy's name";
}

// The settings file named by a link: the copy stands beside the name the program was given, the
// file the link names is converted and the link stays.
TEST(Utf8SettingsFileKeptAside, AFileNamedByALinkIsConvertedWhereTheLinkPoints)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const fs::path folder = h.dir.path().toStdString();
    fs::create_directory(folder / "real");
    const std::string real = (folder / "real" / "ammerlin.INI").string();
    std::ofstream(real, std::ios::binary)
        << "[系统]\r\n串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00\r\n[电表]\r\n密码=246813\r\n";
    fs::create_symlink(real, h.iniPath);
    h.Create();
    EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813");
    h.Close();
    h.window.reset();
    EXPECT_TRUE(fs::is_symlink(h.iniPath)) << "the link was replaced";
    EXPECT_EQ(rtl::TIniFile(real).ReadString("电表", "密码", ""), "246813");
    EXPECT_NE(FileBytes(h.iniPath + ".utf8").find("Straße"), std::string::npos) << "the file as written is not kept";
}

// Where the file cannot be converted (a disk that takes nothing more, a read-only file in a
// read-only folder), the run still uses the operator's values GBK holds and says once why the
// file stays UTF-8; the file stays as written, without a copy. Where the close can write again,
// it converts the file then and keeps it as written beside; nothing of it is lost either way.
TEST(Utf8SettingsFileKeptAside, WhereTheFileCannotBeConvertedTheRunReadsItAsConvertedAndKeepsItWhole)
{
    struct TRow {
        const char* Name;
        const char* Why;
        bool FullDisk;
        bool FreedBeforeTheClose;
    };
    const TRow rows[] = {
        {"a full disk", "磁盘已满", true, false},
        {"a full disk, freed before the close", "磁盘已满", true, true},
        {"a read-only file in a read-only folder", "没有权限", false, false},
        {"a read-only file in a read-only folder, opened before the close", "没有权限", false, true},
    };
    const std::string written = "\xEF\xBB\xBF[系统]\r\n测试类型=2\r\n串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00\r\n"
                                "[电表]\r\n密码=246813\r\n";
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TFullDisk disk;
        if (row.FullDisk && !disk.mounted)
            GTEST_SKIP() << disk.why;
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        const std::string folder = row.FullDisk ? disk.here.path().toStdString() : h.dir.path().toStdString();
        h.iniPath = folder + "/ammerlin.INI";
        std::ofstream(h.iniPath, std::ios::binary) << written;
        if (row.FullDisk) {
            // The user's own file (the disk's folder is sticky, as /tmp is).
            ASSERT_EQ(::chown(h.iniPath.c_str(), TOrdinaryFileRights::Uid(), TOrdinaryFileRights::Gid()), 0);
            ::chmod(h.dir.path().toUtf8().constData(), 0777);  // the log folder
            ASSERT_TRUE(disk.Fill());
        } else {
            ::chmod(h.iniPath.c_str(), 0444);
            ::chmod(folder.c_str(), 0555);
        }
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            h.Create();
            EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "this run's password";
            EXPECT_EQ(h.window->Core->GetTestMode(), 2) << "this run's test";
            h.window->MemoRes->Flush();
            const std::string shown = h.window->MemoRes->toPlainText().toStdString();
            const std::string said = "设置文件" + h.iniPath + "是UTF-8编码,无法转换为GBK:" + row.Why;
            EXPECT_NE(shown.find(said), std::string::npos) << shown;
            EXPECT_EQ(shown.find(said), shown.rfind(said)) << "told more than once: " << shown;
            EXPECT_NE(shown.find("“串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00”"), std::string::npos) << shown;
            EXPECT_TRUE(h.errors.empty()) << h.errors.front();
        }
        if (row.FreedBeforeTheClose) {
            if (row.FullDisk) {
                std::remove(disk.Path("filler").c_str());
            } else {
                ::chmod(h.iniPath.c_str(), 0666);
                ::chmod(folder.c_str(), 0777);
            }
        }
        {
            TOrdinaryFileRights user;
            h.Close();
            h.window.reset();
        }
        if (!row.FullDisk)
            ::chmod(folder.c_str(), 0755);
        if (row.FreedBeforeTheClose) {
            // Converted at the close, the file as written kept beside it.
            EXPECT_EQ(FileBytes(h.iniPath + ".utf8"), written);
            const std::string bytes = FileBytes(h.iniPath);
            EXPECT_EQ(rtl::Utf8ToGbk(rtl::GbkToUtf8(bytes)), bytes) << "not GBK";
            EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos) << "not GBK";
            EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("电表", "密码", ""), "246813");
            EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("系统", "测试类型", ""), "2");
            EXPECT_TRUE(h.errors.empty()) << h.errors.front();
        } else {
            EXPECT_EQ(FileBytes(h.iniPath), written) << "the file as written was changed";
            EXPECT_FALSE(fs::exists(h.iniPath + ".utf8"));
        }
    }
}

} // namespace utf8keptaside
