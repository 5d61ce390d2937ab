#include "console/SettingsPath.h"

#include "console/ErrorTexts.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileSave.h"
#include "platform/rtl/IniFiles.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Why the settings file cannot be written at `path`, as an errno value (0 when it can). The folder
// of the file the write reaches (its links followed, as the save follows them) must let the user
// in and take new files, and the file, if there is one, must be writable; a folder's access() says
// nothing of a file, and a settings path that is itself a folder (or any other non-file) is no
// file to write. Asked with the effective user's rights, which the writes will have.
int WriteErrorAt(const fs::path& path)
{
    std::string written = path.string();
    if (int error = 0; !rtl::FollowLinks(written, error))
        return error;
    const fs::path file(written);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::euidaccess(folder.c_str(), W_OK | X_OK) != 0)
        return errno;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (!S_ISREG(st.st_mode))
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

// The `copy`th name of the settings file kept as written: "<file>.utf8", then "<file>_2.utf8"...
// ("_" sorts after ".": a listing by name shows the copies in the order made).
std::string OriginalCopyPath(const std::string& path, int copy)
{
    return path + (copy > 1 ? "_" + std::to_string(copy) : "") + ".utf8";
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
                            "设置文件" + beside.string() + "无法写入:" + FileErrorText(beside.string(), besideError) +
                                ",设置保存在" + inConfig.string()};
    std::error_code ec;
    fs::create_directories(configDir, ec);
    if (ec) {
        where.Note += ",但无法创建文件夹" + configDir + ":" + SystemErrorText(ec.value()) + ",设置不会保存";
        return where;
    }
    // The shipped settings as a start, written as the settings file is: a copy the disk cannot
    // take whole leaves no file cut short, which every later start would read as the settings.
    // Another console starting or closing at once finds the copy there or not at all.
    if (const rtl::TIniFileLock lock(inConfig.string()); !fs::exists(inConfig, ec)) {
        std::string shipped;
        if (int error = 0; rtl::ReadWholeFile(beside.string(), shipped, error)) {
            try {
                rtl::SaveIniFile(inConfig.string(), shipped);
            } catch (const rtl::EIniFileException& e) {
                where.Note += ",但设置无法复制到该处:" + FileErrorText(e.FileName(), e.Error()) + ",本次使用默认设置";
                return where;
            }
        }
    }
    MakeOwnCopyWritable(inConfig);
    // The file named at start must take the settings at close; where it cannot, the operator
    // learns it now, and what would let them be kept there.
    if (const int configError = WriteErrorAt(inConfig); configError != 0)
        where.Note += ",但该文件也无法写入:" + FileErrorText(inConfig.string(), configError) + ",设置不会保存(使" +
                      inConfig.string() + "可写后即可保存)";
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

namespace {

// A settings file saved as UTF-8, and what converting it to GBK gives.
struct TUtf8Settings {
    std::string Written;  // the bytes as the operator saved them, a byte order mark and all
    std::string Gbk;      // the converted file: the lines GBK holds, in GBK, with CR LF
    std::string NotKept;  // the lines left out, each in quotes, for the log
};

// Whether `body` is a settings file saved as UTF-8 (valid UTF-8 with bytes above 127, or a byte
// order mark), and if so what it converts to. Lines GBK has no letters for would come back with
// '?' in their place (a device path that names nothing, the operator's text gone from the disk):
// they are left out, with the keys of a section whose name GBK cannot hold.
bool ReadAsUtf8(const std::string& written, TUtf8Settings& settings)
{
    static constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::string body = written;
    const bool hasBom = body.starts_with(bom);
    if (hasBom)
        body.erase(0, bom.size());
    const bool wide = std::any_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    if (!(hasBom || wide) || !QByteArrayView(body.data(), static_cast<qsizetype>(body.size())).isValidUtf8())
        return false;
    std::string kept;
    std::string notKept;
    bool sectionKept = true;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = std::min(body.find('\n', at), body.size());
        std::string line = body.substr(at, end - at);
        const std::string text = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        const bool holds = rtl::GbkToUtf8(rtl::Utf8ToGbk(text)) == text;
        if (text.starts_with('['))
            sectionKept = holds;
        if (holds && sectionKept)
            kept += line + (end < body.size() ? "\n" : "");
        else if (!text.empty())
            notKept += (notKept.empty() ? "“" : "、“") + text + "”";
        at = end + 1;
    }
    settings = {written, WithCrLf(rtl::Utf8ToGbk(kept)), notKept};
    return true;
}

// Writes the converted file in the place of `path`; a failure throws EIniFileException and leaves
// the file as written. The file as written is kept first under a name no earlier conversion took
// ("<file>.utf8", then "<file>_2.utf8", "_3" and so on, as saves that meet a name taken do): an
// earlier copy holds lines that may be on disk nowhere else. Where no copy can be made beside it
// (a folder that takes no new file of the user's, a full disk), the file is converted all the
// same: the lines GBK holds are this run's and every later run's, and the file stays of one code
// page. Returns the copy's name, or in `noCopy` why there is none. The caller holds the lock.
std::string ConvertUtf8(const std::string& path, const TUtf8Settings& settings, std::string& noCopy,
                        bool onlyWithACopy = false)
{
    std::string original;
    std::string copyName;  // the copy that could not be made
    int copyError = 0;
    if (!settings.NotKept.empty()) {
        // The copy is no more open than the file (which may hold the meter's password): the save
        // gives it no mode bit the file has not, and the file's group bits only with the file's own group.
        for (int copy = 1; original.empty() && noCopy.empty(); ++copy) {
            const std::string name = OriginalCopyPath(path, copy);
            if (struct stat st {}; ::lstat(name.c_str(), &st) == 0)
                continue;
            const rtl::TFileSaveResult saved =
                rtl::SaveWholeFile(name, settings.Written, rtl::TFileSaveMode::NewName, 07777, path);
            if (saved.Ok())
                original = name;
            else if (!(saved.Step == rtl::TFileSaveStep::Place && saved.Error == EEXIST))
            {
                noCopy = FileErrorText(name, saved.Error);
                copyName = name;
                copyError = saved.Error;
            }
        }
    }
    // A conversion at a later save (the start said the file stays as written, and nothing is
    // said after it) loses no line without its copy: the save fails as the start's did and the
    // file stays whole. What refused is the copy, not the file (which may be writable): the
    // failure names it, so every road that tells a failed save tells what would let it be kept.
    if (onlyWithACopy && !settings.NotKept.empty() && original.empty())
        throw ESettingsCopyRefused(path, copyName.empty() ? OriginalCopyPath(path, 1) : copyName,
                                   copyError ? copyError : EACCES);
    try {
        rtl::SaveIniFile(path, settings.Gbk);
    } catch (const rtl::EIniFileException&) {
        // The file stays as written: a copy of it would only be one more at every start.
        if (!original.empty())
            ::unlink(original.c_str());
        throw;
    }
    return original;
}

} // namespace

std::string PrepareSettingsFile(const std::string& path)
{
    const std::string head = "设置文件" + path;
    // What another console writes meanwhile is neither read half-way nor written over.
    const rtl::TIniFileLock lock(path);
    // A name that stands for no regular file (a folder, a FIFO, a link loop) is told and never
    // opened: a FIFO would hold the start until something wrote to it.
    std::string body;
    if (int error = 0; !rtl::ReadWholeFile(path, body, error))
        return error == ENOENT ? std::string() : head + "无法读取:" + FileErrorText(path, error) + ",使用默认设置";
    TUtf8Settings settings;
    if (!ReadAsUtf8(body, settings))
        return {};
    std::string original;
    std::string noCopy;
    try {
        original = ConvertUtf8(path, settings, noCopy);
    } catch (const rtl::EIniFileException& e) {
        // The run reads the file as the conversion would have left it, and the file stays as the
        // operator wrote it, whole; the first save that changes it converts it then (keeping the
        // file as written beside it), or fails as this did and leaves it so.
        rtl::ReadIniFileAs(path, settings.Written, settings.Gbk, [path, settings] {
            std::string unused;
            ConvertUtf8(path, settings, unused, true);
        });
        std::string note = head + "是UTF-8编码,无法转换为GBK:" + FileErrorText(path, e.Error()) +
                           ";文件保持原样,本次使用其中GBK能保存的设置";
        if (!settings.NotKept.empty())
            note += "(" + settings.NotKept + "含有GBK无法保存的字符,本次不使用)";
        return note;
    }
    std::string note = head + "是UTF-8编码,已转换为GBK编码(CR LF换行)保存";
    if (!original.empty())
        note += ",其中" + settings.NotKept + "含有GBK无法保存的字符,未写入转换后的文件,本次不使用(原文件保留为" +
                original + ")";
    else if (!settings.NotKept.empty())
        note += ",其中" + settings.NotKept + "含有GBK无法保存的字符,未写入转换后的文件,本次不使用;原文件无法另存(" +
                noCopy + "),这些行已不在文件中";
    return note;
}
