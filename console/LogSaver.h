#pragma once
// Saving the ten log pages of the main window at once: one file per non-empty log in a folder
// (the working directory in the program), named by the log's kind and the time of the save,
// GBK text with CR LF line ends.
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

// One log page as the window holds it.
struct TLogPage {
    std::string Kind;                // "通信记录", "通信报文", ... (the start of the file name)
    std::vector<std::string> Lines;  // UTF-8, without line ends
};

// The kind words of the ten logs, in the order they are saved.
extern const char* const LogKinds[10];

// A log file that could not be created or written; the message names the file. The cause is what
// the file shares with the others that fail with it: a folder that takes no file (no right to
// write it, a read-only or full disk) is "日志文件夹<folder>无法写入:<reason>", whichever file met
// it; otherwise the message itself.
class ELogSaveError : public std::runtime_error {
public:
    ELogSaveError(const std::string& message, std::string cause)
        : std::runtime_error(message), cause_(std::move(cause)) {}
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// "yyyymmddhhnnss" of a local time.
std::string LogStamp(const std::tm& local);

// Writes every page that holds at least one line to a new file "<folder>/<Kind><stamp>.log"; where
// a file of that name is there already, to "<Kind><stamp>_2.log", "_3" and so on: a save never
// replaces a file. A page that cannot be written stops the save there (the files written before
// it stay) and throws ELogSaveError. Returns the paths written, in order.
std::vector<std::string> SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder,
                                  const std::string& stamp);
// The same, adding each path to `written` as soon as its file stands: a save stopped by a page that
// cannot be written still tells which files it wrote before.
void SaveLogs(const std::vector<TLogPage>& pages, const std::string& folder, const std::string& stamp,
              std::vector<std::string>& written);

// The log folder by its absolute path, taken now; the empty folder is the working directory, named
// as the shell that started the program names it (its PWD, when that is the same folder) so that a
// folder reached through a link is found through it again. Log files named by it never depend on
// the working directory, which stays the removed folder when the folder is made again under its
// name. A working directory that can no longer be named leaves the folder as given.
std::string LogFolderPath(const std::string& folder);

// "<folder>/<kind><stamp>.log" (the bare name for an empty folder); the `copy`th file of that name
// is "<kind><stamp>_<copy>.log".
std::string LogPath(const std::string& folder, const std::string& kind, const std::string& stamp, int copy = 1);

// Appends the lines to a log file (created when missing), GBK with CR LF; throws ELogSaveError
// when the file cannot be opened or written.
void AppendLogLines(const std::string& path, const std::vector<std::string>& lines);
