#include "console/LogSaver.h"

#include "console/ErrorTexts.h"
#include "platform/rtl/CodePage.h"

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

// Writes (or appends) the lines as GBK with CR LF after each.
void WriteLines(const std::string& path, const std::vector<std::string>& lines, const char* mode)
{
    std::string bytes;
    for (const auto& line : lines) {
        bytes += rtl::Utf8ToGbk(line);
        bytes += "\r\n";
    }
    // The file name is GBK-free on Linux: paths stay UTF-8, only the contents are GBK.
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        throw ELogSaveError("日志文件" + ShownPath(path) + "无法创建:" + SystemErrorText(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = written ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        throw ELogSaveError("日志文件" + ShownPath(path) + "无法写入:" + SystemErrorText(written ? errno : writeError));
}

} // namespace

std::vector<std::string> SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder,
                                  const std::string& stamp)
{
    std::vector<std::string> written;
    for (const auto& page : pages) {
        if (page.Lines.empty())
            continue;
        const std::string path = LogPath(folder, page.Kind, stamp);
        WriteLines(path, page.Lines, "wb");
        written.push_back(path);
    }
    return written;
}

std::string LogPath(const std::string& folder, const std::string& kind, const std::string& stamp)
{
    std::string path = kind + stamp + ".log";
    if (!folder.empty())
        path = folder + (folder.back() == '/' ? "" : "/") + path;
    return path;
}

void AppendLogLines(const std::string& path, const std::vector<std::string>& lines)
{
    WriteLines(path, lines, "ab");
}
