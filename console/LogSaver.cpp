#include "console/LogSaver.h"

#include "console/ErrorTexts.h"
#include "platform/rtl/CodePage.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// Writes the bytes to the end of an open file and closes it; throws with the file's name when it
// fails. A write that fails leaves the file as it was (a file it made is gone): lines the disk took
// in part would stand as a save cut short, or stand twice once the pane that keeps them is
// written again.
void WriteAndClose(std::FILE* file, const std::string& path, const std::string& bytes, bool made)
{
    const int fd = ::fileno(file);
    const off_t before = ::lseek(fd, 0, SEEK_END);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int writeError = written ? 0 : errno;
    if (!written && before >= 0) {
        // What the disk took goes again; should that fail too, the error told is the write's.
        [[maybe_unused]] const int cut = ::ftruncate(fd, before);
    }
    const bool closed = std::fclose(file) == 0;
    const int error = written ? errno : writeError;
    if (written && closed)
        return;
    if (made)
        std::remove(path.c_str());
    throw FileError(path, "日志文件" + ShownPath(path) + "无法写入:" + SystemErrorText(error), error);
}

[[noreturn]] void CannotCreate(const std::string& path, int error)
{
    throw FileError(path, "日志文件" + ShownPath(path) + "无法创建:" + SystemErrorText(error), error);
}

} // namespace

std::vector<std::string> SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder,
                                  const std::string& stamp)
{
    std::vector<std::string> written;
    for (const auto& page : pages) {
        if (page.Lines.empty())
            continue;
        // A file of the name is there (a save in the same second, after the panes were emptied
        // by "计数复位"): this one takes the next free name instead of replacing it.
        std::string path;
        std::FILE* file = nullptr;
        for (int copy = 1; !file; ++copy) {
            path = LogPath(folder, page.Kind, stamp, copy);
            // The file name is GBK-free on Linux: paths stay UTF-8, only the contents are GBK.
            file = std::fopen(path.c_str(), "wbx");
            if (!file && errno != EEXIST)
                CannotCreate(path, errno);
        }
        WriteAndClose(file, path, GbkLines(page.Lines), true);
        written.push_back(path);
    }
    return written;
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
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        CannotCreate(path, errno);
    WriteAndClose(file, path, GbkLines(lines), false);
}
