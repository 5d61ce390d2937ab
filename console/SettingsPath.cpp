#include "console/SettingsPath.h"

#include "console/ErrorTexts.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/IniFiles.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file a write at `file` reaches: its links followed, as the save does (a link's target
// is rewritten, not the link).
fs::path WrittenFile(fs::path file)
{
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(file, ec)))
            break;
        const fs::path target = fs::read_symlink(file, ec);
        if (ec)
            break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

// Why the settings file cannot be written at `file`, as an errno value (0 when it can). The folder
// of the file the write reaches must let the user in and take new files, and the file, if there is
// one, must be writable; a folder's access() says nothing of a file, and a settings path that is
// itself a folder (or any other non-file) is no file to write. Asked with the effective user's
// rights, which the writes will have.
int WriteErrorAt(const fs::path& path)
{
    const fs::path file = WrittenFile(path);
    if (::euidaccess(file.parent_path().c_str(), W_OK | X_OK) != 0)
        return errno;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found)
        return 0;
    if (ec)
        return ec.value();
    if (fs::is_directory(status))
        return EISDIR;
    if (!fs::is_regular_file(status))
        return EINVAL;
    return ::euidaccess(file.c_str(), W_OK) == 0 ? 0 : errno;
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

namespace {

// A copy in the configuration folder is the user's to write: a new one whatever the mode of the
// file it came from, and one left read-only (as an earlier version made them) once the user owns
// it. A copy that stays unwritable is told, not used in silence.
void MakeOwnCopyWritable(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

} // namespace

TSettingsLocation SettingsLocationFor(const std::string& exePath, const std::string& configDir)
{
    fs::path beside(exePath);
    beside.replace_extension(".INI");
    const int besideError = WriteErrorAt(beside);
    if (besideError == 0)
        return {beside.string(), {}};

    const fs::path inConfig = fs::path(configDir) / beside.filename();
    TSettingsLocation where{inConfig.string(),
                            "设置文件" + beside.string() + "无法写入:" + SystemErrorText(besideError) + ",设置保存在" +
                                inConfig.string()};
    std::error_code ec;
    fs::create_directories(configDir, ec);
    if (ec) {
        where.Note += ",但无法创建文件夹" + configDir + ":" + SystemErrorText(ec.value()) + ",设置不会保存";
        return where;
    }
    // The shipped settings as a start, written as the settings file is: a copy the disk cannot
    // take whole leaves no file cut short, which every later start would read as the settings.
    // Another console starting or closing at once finds the copy there or not at all.
    if (const rtl::TIniFileLock lock(inConfig.string()); !fs::exists(inConfig, ec) && fs::is_regular_file(beside, ec)) {
        QFile shipped(QString::fromStdString(beside.string()));
        if (shipped.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = shipped.readAll();
            try {
                rtl::SaveIniFile(inConfig.string(), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            } catch (const rtl::EIniFileException& e) {
                where.Note += ",但设置无法复制到该处:" + SystemErrorText(e.Error()) + ",本次使用默认设置";
                return where;
            }
        }
    }
    MakeOwnCopyWritable(inConfig);
    // The file named at start must take the settings at close; where it cannot, the operator
    // learns it now, and what would let them be kept there.
    if (const int configError = WriteErrorAt(inConfig); configError != 0)
        where.Note += ",但该文件也无法写入:" + SystemErrorText(configError) + ",设置不会保存(使" + inConfig.string() +
                      "可写后即可保存)";
    return where;
}

const TSettingsLocation& SettingsLocation()
{
    static const TSettingsLocation where = SettingsLocationFor(
        QCoreApplication::applicationFilePath().toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/Ammerlin");
    return where;
}

std::string SettingsFilePath()
{
    return SettingsLocation().Path;
}

std::string PrepareSettingsFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return {};
    const std::string head = "设置文件" + path;
    if (fs::is_directory(path, ec))
        return head + "无法读取:" + SystemErrorText(EISDIR) + ",使用默认设置";
    // What another console writes meanwhile is neither read half-way nor written over.
    const rtl::TIniFileLock lock(path);
    QFile in(QString::fromStdString(path));
    if (!in.open(QIODevice::ReadOnly))
        return head + "无法读取:" + SystemErrorText(EACCES) + ",使用默认设置";
    const QByteArray bytes = in.readAll();
    in.close();
    static const char bom[] = "\xEF\xBB\xBF";
    const bool hasBom = bytes.startsWith(bom);
    const QByteArray body = hasBom ? bytes.mid(3) : bytes;
    const bool wide = std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    if (!(hasBom || wide) || !QByteArrayView(body).isValidUtf8())
        return {};
    const std::string gbk = WithCrLf(rtl::Utf8ToGbk(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
    try {
        rtl::SaveIniFile(path, gbk);
    } catch (const rtl::EIniFileException& e) {
        return head + "是UTF-8编码,无法转换为GBK:" + SystemErrorText(e.Error());
    }
    return head + "是UTF-8编码,已转换为GBK编码(CR LF换行)保存";
}
