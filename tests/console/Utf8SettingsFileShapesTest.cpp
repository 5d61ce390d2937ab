// Settings files an operator's editor wrote in UTF-8, of the shapes editors and hands make: a byte
// order mark, LF line ends, a name with spaces, the copy's name already standing as a link that
// points nowhere, a file the user may read but not write, and files that are not UTF-8 through and
// through (GBK lines beside UTF-8 ones, a stray byte). Each run is the ordinary user's. What the
// operator set is used by the run that reads it, and the file stays one file of one code page.
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"
#include "Utf8SettingsFiles.h"

#include <gtest/gtest.h>

#include <QByteArrayView>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace utf8shapes {

namespace fs = std::filesystem;

using settingsfiles::FileBytes;

bool ValidUtf8(const std::string& bytes)
{
    return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

using settingsfiles::GbkOnly;

const std::string& kByIdPath = settingsfiles::kLostPath;

struct TShape {
    const char* Name;
    const char* FileName;  // in the harness's folder
    std::string Bytes;     // as the editor wrote them
    std::function<void(const fs::path& folder, const std::string& ini)> Prepare = {};
    const char* Copy = nullptr;  // the copy's name after the file's, where one is to be made
};

// A run reads "测试类型=2" and "密码=246813" from each shape, the file stays of one code page, and
// the next run reads them again.
TEST(Utf8SettingsFileShapes, TheOperatorsValuesAreReadAndTheFileStaysOfOneCodePage)
{
    const std::string values = "[系统]\r\n测试类型=2\r\n[电表]\r\n密码=246813\r\n";
    const TShape shapes[] = {
        {"a byte order mark, every line held", "ammerlin.INI", "\xEF\xBB\xBF" + values},
        {"a byte order mark, a line GBK cannot hold", "ammerlin.INI",
         "\xEF\xBB\xBF[系统]\r\n测试类型=2\r\n串口设备=" + kByIdPath + "\r\n[电表]\r\n密码=246813\r\n", {}, ".utf8"},
        {"LF line ends", "ammerlin.INI", "[系统]\n测试类型=2\n[电表]\n密码=246813\n"},
        {"no line end after the last line", "ammerlin.INI", "[系统]\r\n测试类型=2\r\n[电表]\r\n密码=246813"},
        {"a name with spaces in a folder with spaces", "my settings.INI",
         "[系统]\r\n测试类型=2\r\n串口设备=" + kByIdPath + "\r\n[电表]\r\n密码=246813\r\n",
         [](const fs::path& folder, const std::string&) { fs::create_directory(folder / "a b"); }, ".utf8"},
        {"the copy's name a link that points nowhere", "ammerlin.INI",
         "[系统]\r\n测试类型=2\r\n串口设备=" + kByIdPath + "\r\n[电表]\r\n密码=246813\r\n",
         [](const fs::path& folder, const std::string& ini) {
             fs::create_symlink(folder / "elsewhere" / "made-through-the-link", ini + ".utf8");
         },
         "_2.utf8"},
    };
    for (const TShape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        const fs::path folder = h.dir.path().toStdString();
        ::chmod(folder.c_str(), 0777);
        if (shape.Prepare)
            shape.Prepare(folder, h.iniPath);
        if (std::string(shape.Name).find("spaces") != std::string::npos)
            h.iniPath = (folder / "a b" / shape.FileName).string();
        ::chmod(fs::path(h.iniPath).parent_path().c_str(), 0777);
        std::ofstream(h.iniPath, std::ios::binary) << shape.Bytes;
        ::chmod(h.iniPath.c_str(), 0666);
        for (int run = 0; run < 2; ++run) {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            h.Create();
            EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "run " << run;
            EXPECT_EQ(h.window->Core->GetTestMode(), 2) << "run " << run;
            if (run == 0) {
                h.window->MemoRes->Flush();
                const std::string shown = h.window->MemoRes->toPlainText().toStdString();
                EXPECT_NE(shown.find("已转换为GBK编码"), std::string::npos) << shown;
                if (shape.Copy) {
                    const std::string copy = h.iniPath + shape.Copy;
                    EXPECT_EQ(FileBytes(copy), shape.Bytes) << "the copy " << copy << " is not the file as written";
                    EXPECT_NE(shown.find("原文件保留为" + copy), std::string::npos) << shown;
                } else {
                    EXPECT_FALSE(fs::exists(h.iniPath + ".utf8")) << "a copy of a file converted whole";
                }
            }
            h.Close();
            h.window.reset();
        }
        const std::string bytes = FileBytes(h.iniPath);
        EXPECT_TRUE(GbkOnly(bytes)) << "the file is not GBK after the runs";
        EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF")) << "the byte order mark stayed";
        EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "the copy was written through the link";
    }
}

// A file not UTF-8 through and through is read as GBK, the code page the program writes, and none
// of it is converted: GBK lines with a UTF-8 comment an editor added, and GBK lines with a byte no
// code page reads. What the operator wrote in GBK is this run's, and the bytes the program cannot
// read are left as they stand at the close.
TEST(Utf8SettingsFileShapes, AFileThatIsNotWhollyUtf8IsReadAsGbkAndItsOtherBytesStay)
{
    const std::string gbk = rtl::Utf8ToGbk("[系统]\r\n测试类型=2\r\n[电表]\r\n密码=246813\r\n");
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Kept;  // bytes that stay in the file after the close
    } rows[] = {
        {"GBK lines and a UTF-8 comment", gbk + ";备注:电表房间\r\n", ";备注:电表房间"},
        {"GBK lines and a stray byte", gbk + ";\xFF\xFE\r\n", ";\xFF\xFE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        std::ofstream(h.iniPath, std::ios::binary) << row.Bytes;
        h.Create();
        EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813");
        EXPECT_EQ(h.window->Core->GetTestMode(), 2);
        h.Close();
        h.window.reset();
        const std::string bytes = FileBytes(h.iniPath);
        EXPECT_NE(bytes.find(row.Kept), std::string::npos) << "the bytes the program could not read are gone";
        EXPECT_EQ(rtl::TIniFile(h.iniPath).ReadString("电表", "密码", ""), "246813");
        EXPECT_FALSE(fs::exists(h.iniPath + ".utf8"));
    }
}

// A UTF-8 file the user may read but not write (a file the administrator set up read-only, in a
// folder the user may write; the program's own copy in the configuration folder is made writable,
// this one is not the user's): the run reads the operator's values, as it would from the converted
// file (the start says it could not convert it); the file stays as written.
TEST(Utf8SettingsFileShapes, AFileTheUserMayNotWriteIsStillReadWithItsValues)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    const fs::path folder = h.dir.path().toStdString();
    ::chmod(folder.c_str(), 0777);
    const std::string written = "[系统]\r\n测试类型=2\r\n串口设备=" + kByIdPath + "\r\n[电表]\r\n密码=246813\r\n";
    std::ofstream(h.iniPath, std::ios::binary) << written;
    ::chmod(h.iniPath.c_str(), 0444);
    {
        TOrdinaryFileRights user;
        ASSERT_TRUE(user.Binding());
        h.Create();
        h.window->MemoRes->Flush();
        const std::string shown = h.window->MemoRes->toPlainText().toStdString();
        EXPECT_NE(shown.find("无法转换为GBK"), std::string::npos) << shown;
        EXPECT_EQ(h.window->EditPw->text().toStdString(), "246813") << "this run's password";
        EXPECT_EQ(h.window->Core->GetTestMode(), 2) << "this run's test";
        h.Close();
        h.window.reset();
    }
    EXPECT_EQ(FileBytes(h.iniPath), written) << "the file the user may not write changed";
    EXPECT_FALSE(fs::exists(h.iniPath + ".utf8")) << "a copy of a file that stayed as written";
}

// The copy of a file the operator keeps private (mode 0600: it holds the meter's password),
// under the usual umask 022: the copy "<file>.utf8" is no more open than the file it copies, and
// the converted file keeps the file's mode.
TEST(Utf8SettingsFileShapes, TheCopyOfAPrivateFileIsPrivate)
{
    MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
    std::ofstream(h.iniPath, std::ios::binary)
        << "[系统]\r\n串口设备=" << kByIdPath << "\r\n[电表]\r\n密码=246813\r\n";
    ::chmod(h.iniPath.c_str(), 0600);
    const mode_t umaskBefore = ::umask(022);
    h.Create();
    h.Close();
    h.window.reset();
    ::umask(umaskBefore);
    struct stat file {};
    struct stat copy {};
    ASSERT_EQ(::stat(h.iniPath.c_str(), &file), 0);
    ASSERT_EQ(::stat((h.iniPath + ".utf8").c_str(), &copy), 0) << "no copy was made";
    EXPECT_EQ(file.st_mode & 0777, 0600u) << "the converted file's mode";
    EXPECT_EQ(copy.st_mode & 0077, 0u) << "the copy is open to others: " << std::oct << (copy.st_mode & 0777);
}

} // namespace utf8shapes
