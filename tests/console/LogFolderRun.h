// The program started in a folder of the test's choosing with no log folder given (or a relative
// one), as an operator starts it from a shell, and what its logs hold there: for the tests of a log
// folder that goes away, comes back or is reached through a link.
#pragma once

#include "MainWindowHarness.h"
#include "console/LogMemo.h"
#include "platform/rtl/CodePage.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace logfolderrun {

namespace fs = std::filesystem;

// The time every log file of these runs is named by.
inline const std::string kStamp = "20261215151500";

// Every "*.log" in the folder, read together; empty when there is no folder.
inline std::string AllLogs(const fs::path& folder)
{
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        all += out.str();
    }
    return all;
}

// Whether the log's bytes (GBK) hold `line` (UTF-8) as a whole line.
inline bool HasLine(const std::string& bytes, const std::string& line)
{
    return ("\n" + bytes).find("\n" + rtl::Utf8ToGbk(line) + "\r\n") != std::string::npos;
}

// The working directory and $PWD as they were, given back at the end.
struct TWorkingDirectoryKept {
    TWorkingDirectoryKept() : previous(fs::current_path())
    {
        if (const char* pwd = std::getenv("PWD"))
            previousPwd = pwd;
    }
    ~TWorkingDirectoryKept()
    {
        std::error_code ignored;
        fs::current_path(previous, ignored);
        if (previousPwd)
            ::setenv("PWD", previousPwd->c_str(), 1);
        else
            ::unsetenv("PWD");
    }
    TWorkingDirectoryKept(const TWorkingDirectoryKept&) = delete;
    TWorkingDirectoryKept& operator=(const TWorkingDirectoryKept&) = delete;
    fs::path previous;
    std::optional<std::string> previousPwd;
};

// The program started in `start` with $PWD `pwd` (the shell's name of it), the log folder
// `logFolder` given (none: the working directory), its panes keeping five lines; message boxes
// recorded.
struct TProgram {
    TProgram(const fs::path& start, const std::string& pwd, const fs::path& ini, const std::string& logFolder = {})
    {
        EnsureQtApp();
        fs::current_path(start);
        ::setenv("PWD", pwd.c_str(), 1);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
        TFrmMainOptions options;
        options.IniPath = ini.string();
        options.LogFolder = logFolder;
        options.Clock = [] { return TMeterTime{2022, 12, 31, 23, 59, 59}; };
        options.LogTime = [] { return kStamp; };
        options.StartTimers = false;
        window = std::make_unique<TFrmMain>(options);
        window->Notify = [this](const std::string& text) { messages.push_back(text); };
        window->NotifyError = [this](const std::string& text) { messages.push_back(text); };
        window->FormCreate();
    }
    // The lines `prefix`from .. `prefix`to-1 into the pane of the frames sent, shown.
    void Lines(const std::string& prefix, int from, int to)
    {
        for (int n = from; n < to; ++n)
            window->AddLog(window->MemoTx, prefix + std::to_string(n));
        window->MemoTx->Flush();
    }
    std::unique_ptr<TFrmMain> window;
    std::vector<std::string> messages;
};

// A folder "日志" made in a temporary folder of its own, with a place for the settings file beside
// it; the working directory and $PWD given back at the end.
struct TLogFolderMade {
    TLogFolderMade() { fs::create_directory(Work); }
    TWorkingDirectoryKept kept;
    QTemporaryDir dir;
    const fs::path Work = fs::path(dir.path().toStdString()) / "日志";
    const fs::path Ini = fs::path(dir.path().toStdString()) / "ammerlin.INI";
};

// The program as it ships: started in its log folder (`Work`, which $PWD names), no log folder
// given.
struct TStartedInItsLogFolder : TLogFolderMade, TProgram {
    TStartedInItsLogFolder() : TProgram(Work, Work.string(), Ini) {}
};

} // namespace logfolderrun
