#include "console/ErrorTexts.h"

#include "platform/rtl/IniFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

struct TErrorWords {
    int Error;
    const char* Words;
};

const TErrorWords SystemErrors[] = {
    {EACCES, "没有权限"},
    {EPERM, "不允许此操作"},
    {EROFS, "文件系统只读"},
    {ENOSPC, "磁盘已满"},
    {EDQUOT, "超出磁盘配额"},
    {EISDIR, "这是一个文件夹"},
    {ENOTDIR, "路径中有一部分不是文件夹"},
    {ENOENT, "文件或文件夹不存在"},
    {ENAMETOOLONG, "路径太长"},
    {ELOOP, "符号链接成环或层数太多"},
    {EIO, "输入输出错误"},
    {EBUSY, "设备正忙"},
    {EAGAIN, "设备暂时不可用"},
    {ENXIO, "设备不存在"},
    {ENODEV, "设备不存在"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "打开的文件太多"},
    {ETXTBSY, "文件正被执行"},
    {EINVAL, "参数无效"},
    {EBADF, "文件已关闭"},
    {EPIPE, "对端已关闭"},
    {EHOSTDOWN, "设备已断开"},
};

// A case without words of its own is told by the system's text (often English) after a general
// word; a case with its own words is told by them alone.
std::string WithSystemText(const std::string& words, const std::string& systemText)
{
    return systemText.empty() ? words : words + "(" + systemText + ")";
}

// Why the folder `dir` cannot be made, as an errno value (0 when it exists or could be made): the
// nearest folder above it that exists must take new entries.
int FolderCreateError(std::filesystem::path dir)
{
    std::error_code ec;
    while (!dir.empty() && !std::filesystem::exists(dir, ec)) {
        if (dir == dir.parent_path())
            return 0;
        dir = dir.parent_path();
    }
    if (dir.empty())
        return 0;
    if (!std::filesystem::is_directory(dir, ec))
        return ENOTDIR;
    return ::euidaccess(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

} // namespace

std::string SystemErrorText(int error)
{
    for (const TErrorWords& e : SystemErrors)
        if (e.Error == error)
            return e.Words;
    return WithSystemText("系统错误" + std::to_string(error), std::strerror(error));
}

std::string SystemErrorWords(int error)
{
    for (const TErrorWords& e : SystemErrors)
        if (e.Error == error)
            return e.Words;
    return "系统错误" + std::to_string(error);
}

std::string FileErrorText(const std::string& path, int error)
{
    struct stat st {};
    if (error == EINVAL && ::stat(path.c_str(), &st) == 0) {
        if (S_ISFIFO(st.st_mode))
            return "这是一个命名管道,不是普通文件";
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            return "这是一个设备,不是普通文件";
        if (S_ISSOCK(st.st_mode))
            return "这是一个套接字,不是普通文件";
    }
    return SystemErrorText(error);
}

std::string SerialErrorText(QSerialPort::SerialPortError error, const std::string& systemText)
{
    const char* words = nullptr;
    switch (error) {
    case QSerialPort::DeviceNotFoundError: words = "设备不存在"; break;
    case QSerialPort::PermissionError: words = "没有权限或设备正被其他程序使用"; break;
    case QSerialPort::OpenError: words = "设备已经打开"; break;
    case QSerialPort::WriteError: words = "写入数据出错"; break;
    case QSerialPort::ReadError: words = "读取数据出错"; break;
    // What a device that was unplugged, or a line whose other end went away, reports.
    case QSerialPort::ResourceError: words = "设备已移除或不可用"; break;
    case QSerialPort::UnsupportedOperationError: words = "设备不支持此操作"; break;
    case QSerialPort::TimeoutError: words = "操作超时"; break;
    case QSerialPort::NotOpenError: words = "串口未打开"; break;
    default: break;
    }
    return words ? words : WithSystemText("串口错误", systemText);
}

namespace {

// "设置“<section>/<key>”、“<section>/<key>”的值:\n<value>\n含有设置文件<file>的编码(GBK)无法保存的
// 字符…": keys of one value (one choice the dialog and the window both write) share it, said once; a
// value stands on a line of its own, since a box wraps a long line where it may ("/dev/" at its end).
std::string NotKeptText(const std::string& file, const std::vector<rtl::TIniEntry>& entries)
{
    std::vector<std::pair<std::string, std::string>> byValue;  // value, its keys
    for (const rtl::TIniEntry& entry : entries) {
        auto same = std::find_if(byValue.begin(), byValue.end(), [&entry](const auto& v) { return v.first == entry.Value; });
        if (same == byValue.end())
            same = byValue.insert(byValue.end(), {entry.Value, std::string()});
        same->second += (same->second.empty() ? "“" : "、“") + entry.Section + "/" + entry.Key + "”";
    }
    std::string text = "设置";
    for (const auto& [value, keys] : byValue)
        text += keys + "的值:\n" + value + "\n";
    return text + "含有设置文件" + file + "的编码(GBK)无法保存的字符,文件中保留原值,下次启动时不会使用" +
           (byValue.size() > 1 ? "这些值" : "此值");
}

}  // namespace

void TSettingsTroubles::Add(const rtl::EIniFileException& e)
{
    if (const auto* notKept = dynamic_cast<const rtl::EIniValueNotKept*>(&e)) {
        auto file = std::find_if(notKept_.begin(), notKept_.end(), [&e](const TNotKept& n) { return n.File == e.FileName(); });
        if (file == notKept_.end())
            file = notKept_.insert(notKept_.end(), TNotKept{e.FileName(), {}});
        for (const rtl::TIniEntry& entry : notKept->Entries()) {
            const bool known = std::any_of(file->Entries.begin(), file->Entries.end(), [&entry](const rtl::TIniEntry& k) {
                return k.Section == entry.Section && k.Key == entry.Key && k.Value == entry.Value;
            });
            if (!known)
                file->Entries.push_back(entry);
        }
        return;
    }
    const std::string text = SettingsWriteErrorText(e);
    if (std::find(others_.begin(), others_.end(), text) == others_.end())
        others_.push_back(text);
}

std::vector<std::string> TSettingsTroubles::Texts() const
{
    std::vector<std::string> texts = others_;
    for (const TNotKept& n : notKept_)
        texts.push_back(NotKeptText(n.File, n.Entries));
    return texts;
}

std::string SettingsWriteErrorText(const rtl::EIniFileException& e)
{
    // Values the file's code page has no letters for: the file keeps what it held for them, and
    // the operator learns that the next start will not use them.
    if (const auto* notKept = dynamic_cast<const rtl::EIniValueNotKept*>(&e))
        return NotKeptText(e.FileName(), notKept->Entries());
    const std::string head = "设置文件" + e.FileName() + "无法写入:";
    if (const auto* copy = dynamic_cast<const ESettingsCopyRefused*>(&e)) {
        const std::string folder = std::filesystem::path(copy->CopyPath()).parent_path().string();
        return head + "该文件是UTF-8编码,转换为GBK前须先将原文件另存为" + copy->CopyPath() + ",但文件夹" + folder +
               "中无法创建该文件:" + FileErrorText(copy->CopyPath(), e.Error());
    }
    // A file that cannot be made because its folder cannot be: the folder's cause, not "missing".
    const std::filesystem::path folder = std::filesystem::path(e.FileName()).parent_path();
    if (e.Error() == ENOENT) {
        if (const int error = FolderCreateError(folder))
            return head + "无法创建文件夹" + folder.string() + ":" + SystemErrorText(error);
    }
    return head + FileErrorText(e.FileName(), e.Error());
}
