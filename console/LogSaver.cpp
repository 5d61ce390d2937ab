#include "console/LogSaver.h"

#include "console/ErrorTexts.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

const char* const LogKinds[10] = {
    "通信记录", "通信报文", "完整侦听记录", "A相侦听记录", "B相侦听记录",
    "C相侦听记录", "完整侦听报文", "A相侦听报文", "B相侦听报文", "C相侦听报文",
};

std::string LogStamp(const std::tm& local)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

namespace {

// The file as the operator finds it: a name in the working directory is shown with its folder.
std::string ShownPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string GbkLines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const auto& line : lines) {
        bytes += rtl::Utf8ToGbk(line);
        bytes += "\r\n";
    }
    return bytes;
}

// The error of a file that failed with `error`: the folder's cause when the folder takes no file
// at all or its disk takes nothing more, the file's own otherwise.
ELogSaveError FileError(const std::string& path, const std::string& message, int error)
{
    const std::string shown = ShownPath(path);
    const std::string folder = std::filesystem::path(shown).parent_path().string();
    int folderError = 0;
    if (error == EROFS || error == ENOSPC || error == EDQUOT)
        folderError = error;
    else if (::euidaccess(folder.c_str(), W_OK | X_OK) != 0)
        folderError = errno;
    if (folderError == 0)
        return ELogSaveError(message, message);
    return ELogSaveError(message, "日志文件夹" + folder + "无法写入:" + SystemErrorText(folderError));
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw FileError(path, "日志文件" + ShownPath(path) + "无法创建:" + FileErrorText(path, error), error);
}

[[noreturn]] void CannotWrite(const std::string& path, int error)
{
    throw FileError(path, "日志文件" + ShownPath(path) + "无法写入:" + FileErrorText(path, error), error);
}

// Whether a file (or anything else) stands under the name.
bool Taken(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::vector<std::string> SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder,
                                  const std::string& stamp)
{
    std::vector<std::string> written;
    SaveLogs(pages, folder, stamp, written);
    return written;
}

void SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder, const std::string& stamp,
              std::vector<std::string>& written)
{
    for (const auto& page : pages) {
        if (page.Lines.empty())
            continue;
        const std::string bytes = GbkLines(page.Lines);
        // A file of the name is there (a save in the same second, after the panes were emptied
        // by "计数复位"): this one takes the next free name instead of replacing it. The file
        // appears whole or not at all, so a save cut short never stands as one.
        for (int copy = 1;; ++copy) {
            // The file name is GBK-free on Linux: paths stay UTF-8, only the contents are GBK.
            const std::string path = LogPath(folder, page.Kind, stamp, copy);
            if (Taken(path))
                continue;
            const rtl::TFileSaveResult saved = rtl::SaveWholeFile(path, bytes, rtl::TFileSaveMode::NewName);
            if (saved.Ok()) {
                written.push_back(path);
                break;
            }
            if (saved.Step == rtl::TFileSaveStep::Place && saved.Error == EEXIST)
                continue;  // taken meanwhile by another save
            if (saved.Step == rtl::TFileSaveStep::Write)
                CannotWrite(path, saved.Error);
            CannotCreate(path, saved.Error);
        }
    }
}

std::string LogFolderPath(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!folder.empty()) {
        const fs::path absolute = fs::absolute(folder, ec);
        return ec ? folder : absolute.lexically_normal().string();
    }
    struct stat here {}, shown {};
    const char* pwd = std::getenv("PWD");
    if (pwd != nullptr && pwd[0] == '/' && ::stat(".", &here) == 0 && ::stat(pwd, &shown) == 0 &&
        here.st_dev == shown.st_dev && here.st_ino == shown.st_ino)
        return fs::path(pwd).lexically_normal().string();
    const fs::path current = fs::current_path(ec);
    return ec ? folder : current.string();
}

std::string LogPath(const std::string& folder, const std::string& kind, const std::string& stamp, int copy)
{
    // "_" sorts after ".": a listing by name shows the saves of one second in the order made.
    std::string path = kind + stamp + (copy > 1 ? "_" + std::to_string(copy) : "") + ".log";
    if (!folder.empty())
        path = folder + (folder.back() == '/' ? "" : "/") + path;
    return path;
}

void AppendLogLines(const std::string& path, const std::vector<std::string>& lines)
{
    // Another console may write to the same file (two started in one folder whose first overflow
    // fell in the same second): one append each, never cut by the other's. A write that fails
    // leaves the file as it was: lines the disk took in part would stand twice once the pane that
    // keeps them is written again. A file that is there and may not be written is told as such,
    // not as one that could not be made.
    const rtl::TFileSaveResult appended = rtl::AppendToFile(path, GbkLines(lines));
    if (appended.Step == rtl::TFileSaveStep::Create)
        CannotCreate(path, appended.Error);
    if (!appended.Ok())
        CannotWrite(path, appended.Error);
}
