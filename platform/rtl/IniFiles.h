#pragma once
// The settings file: an INI reader and writer with the behaviour of the Windows private-profile
// functions that the console was built around. Every call goes to the file itself (read fresh,
// written through at once), so several objects on the same file, in one program or in several,
// never overwrite each other's keys. Section and key names compare without regard to ASCII case; values are trimmed of
// surrounding blanks and one pair of enclosing quotes. Updates change only the line of the key
// (or add a line), so comments, unknown sections and their bytes stay as they were. The file is
// GBK on disk; the interface speaks UTF-8.
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rtl {

// A settings file that could not be written (read-only folder, full disk, ...). The message
// names the file: "Unable to write to <path>"; the file and the system's error number are kept
// for callers that tell the reason in their own words.
class EIniFileException : public std::runtime_error {
public:
    EIniFileException(const std::string& fileName, int error)
        : std::runtime_error("Unable to write to " + fileName), fileName_(fileName), error_(error) {}
    const std::string& FileName() const { return fileName_; }
    int Error() const { return error_; }  // an errno value

private:
    std::string fileName_;
    int error_;
};

// A setting as the file stores it.
struct TIniEntry {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Values the file's code page (GBK) has no place for: stored, they would come back with '?' for
// each such letter, another value read as if it were the one written (a path that names nothing).
// The write keeps what the file held for those keys, writes the rest, and then throws this with
// the entries not kept, for the caller to tell. Its error is EILSEQ.
class EIniValueNotKept : public EIniFileException {
public:
    EIniValueNotKept(const std::string& fileName, std::vector<TIniEntry> entries)
        : EIniFileException(fileName, EILSEQ), entries_(std::move(entries)) {}
    const std::vector<TIniEntry>& Entries() const { return entries_; }

private:
    std::vector<TIniEntry> entries_;
};

// Writes the whole file (GBK bytes) in one step; a failure throws EIniFileException.
void SaveIniFile(const std::string& path, const std::string& bytes);

// Keeps every other writer of the settings files in the folder of `path` waiting while it stands,
// in this program and in any other (two consoles on one file): a write reads the file and writes
// it again, and a write of another program between the two would be lost. Every write of
// TIniFile holds it; hold it around a read of one's own and the SaveIniFile that follows it.
// Where the folder cannot be locked (not readable) the writes go on without it. Not to be taken
// again while it stands: a second one waits for the first.
class TIniFileLock {
public:
    explicit TIniFileLock(const std::string& path);
    ~TIniFileLock();
    TIniFileLock(const TIniFileLock&) = delete;
    TIniFileLock& operator=(const TIniFileLock&) = delete;

private:
    int fd_ = -1;
};

// A file whose bytes on disk are not the text the program reads: one an editor saved in another
// code page that could not be rewritten in GBK at start (a full disk, a file that takes no write).
// While the file holds `onDisk`, every read of it takes `asRead` (GBK) instead, so the run has the
// values the rewrite would give; the first write that changes the text calls `rewrite` first,
// under the write's lock, which leaves `asRead` in the file or throws EIniFileException (the
// write then throws it and the file stays as it was); from then on the file is read as it is.
// Once the file holds other bytes (the user saved it again), it is read as it is too.
void ReadIniFileAs(const std::string& path, std::string onDisk, std::string asRead, std::function<void()> rewrite);

class IniText;

class TIniFile {
public:
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    // Decimal (with sign) or hexadecimal with "0x" or "$"; anything else gives the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    // A value text read as ReadInteger reads it.
    static int ParseInteger(const std::string& text, int defaultValue);
    // Stored as an integer: non-zero is true.
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Each write reaches the disk before it returns; a failure throws EIniFileException, a value
    // the file cannot hold EIniValueNotKept once the others are written.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // The key names of a section, in file order, without duplicates.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // The keys and values of a section in one reading, in file order; of duplicate keys the
    // first counts.
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& section) const;
    // Several keys of a section in one write; the file ends as after WriteString of each pair
    // in order.
    void WriteSectionValues(const std::string& section,
                            const std::vector<std::pair<std::string, std::string>>& values);
    // The whole text as the file holds it now, read once.
    IniText ReadText() const;
    // One read and one write of the file under the lock: `change` gets the text as the file holds
    // it now and changes it. Nothing is written when it leaves the text as it was.
    void Update(const std::function<void(IniText&)>& change);

private:
    std::string fileName_;
};

// The INI text model behind TIniFile, usable on its own (tests, tools). Lines are kept as the raw
// GBK bytes they were read as, with their own line ends.
class IniText {
public:
    explicit IniText(std::string gbkBytes = {});

    const std::string& Bytes() const { return bytes_; }
    bool Find(const std::string& section, const std::string& key, std::string& value) const;
    bool HasSection(const std::string& section) const;
    std::vector<std::string> Keys(const std::string& section) const;
    std::vector<std::pair<std::string, std::string>> Values(const std::string& section) const;
    // A value GBK cannot hold is not set: the text keeps what it held for the key, and the entry
    // is noted in Unkept.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // As Set of each pair in order, with one pass over the text.
    void SetMany(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values);
    // The entries Set and SetMany left out since the text was made.
    const std::vector<TIniEntry>& Unkept() const { return unkept_; }

private:
    struct Line {
        std::size_t begin = 0;   // offset of the line in bytes_
        std::size_t length = 0;  // without the line end
        std::size_t end = 0;     // offset after the line end
    };
    std::vector<Line> Lines() const;
    std::string LineText(const Line& line) const;  // UTF-8
    std::string NewLine() const;

    // Whether the value comes back as it is from the text's bytes; notes it in unkept_ if not.
    bool Keeps(const std::string& section, const std::string& key, const std::string& value);

    std::string bytes_;
    std::vector<TIniEntry> unkept_;
};

} // namespace rtl
