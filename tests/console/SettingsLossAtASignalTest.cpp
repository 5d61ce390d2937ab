// The program ended from outside (SIGTERM as a session ends, SIGHUP as its terminal closes) asks
// nothing and no box may hold its end: log lines that cannot be written are told on standard error.
// The settings that cannot be written are a sibling loss of the same end, told the same way.
#include "MainWindowHarness.h"
#include "ProgramRun.h"
#include "console/FFrmMain.h"
#include "console/SignalClose.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace settingslossatasignal {

namespace fs = std::filesystem;

// What the process writes to standard error while it stands, given on to it at the end.
class TStandardError {
public:
    TStandardError()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        if (file_ && saved_ >= 0)
            ::dup2(::fileno(file_), 2);
    }
    ~TStandardError()
    {
        const std::string all = Text();
        if (saved_ >= 0) {
            [[maybe_unused]] const ssize_t n = ::write(saved_, all.data(), all.size());
            ::dup2(saved_, 2);
            ::close(saved_);
        }
        if (file_)
            std::fclose(file_);
    }
    std::string Text()
    {
        std::fflush(stderr);
        std::string text;
        if (!file_)
            return text;
        std::rewind(file_);
        for (int c; (c = std::fgetc(file_)) != EOF;)
            text += static_cast<char>(c);
        std::fseek(file_, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// The ending signals caught as the program has them, given back as they were at the end.
class TSignals {
public:
    TSignals()
    {
        for (std::size_t i = 0; i < std::size(Signals); ++i) {
            ::sigaction(Signals[i], nullptr, &before_[i]);
            ::signal(Signals[i], SIG_DFL);
        }
    }
    ~TSignals()
    {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &before_[i], nullptr);
    }

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before_[std::size(Signals)] {};
};

const std::string utf8 = "\xEF\xBB\xBF[系统]\r\n测试类型=2\r\n串口设备=/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00\r\n"
                         "[电表]\r\n密码=246813\r\n";

// How the end comes from outside.
enum class TEnd {
    Signal,           // the signal, over the window
    SignalOverDialog, // the signal while "串口配置" stands (closed first, as Esc closes it)
    DisplayEnded,     // the display's connection broken: the keeping runs, and no close follows
};

struct TRow {
    const char* Name;
    TEnd End;
    int Signal;
    bool ReadAsConverted;  // a UTF-8 file read as converted, opened mid-run in a closed folder (the
                           // later save refuses for want of a copy); else a read-only GBK file
};

std::size_t Count(const std::string& text, const std::string& word)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// The settings file cannot be written when the program is ended from outside. No box holds the
// end (it stood before, and the program ran on behind it until a second signal, standard error
// saying nothing of the settings): the window closes, and standard error says once what could
// not be kept, as it does for the log lines that wait.
TEST(SettingsLossAtASignal, IsToldOnStandardErrorAndHoldsNoBox)
{
    const TRow rows[] = {{"SIGTERM, a read-only settings file", TEnd::Signal, SIGTERM, false},
                         {"SIGHUP, a read-only settings file", TEnd::Signal, SIGHUP, false},
                         {"SIGHUP, a UTF-8 file whose later save refuses", TEnd::Signal, SIGHUP, true},
                         {"SIGTERM while the serial dialog stands", TEnd::SignalOverDialog, SIGTERM, false},
                         {"SIGHUP while the serial dialog stands, a UTF-8 file whose later save refuses",
                          TEnd::SignalOverDialog, SIGHUP, true},
                         {"the display ended, a read-only settings file", TEnd::DisplayEnded, 0, false},
                         {"the display ended, a UTF-8 file whose later save refuses", TEnd::DisplayEnded, 0, true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        MainWindowHarness h(TMeterTime{2022, 12, 31, 23, 59, 59}, false);
        const std::string folder = h.dir.path().toStdString() + "/settings";
        fs::create_directory(folder);
        h.iniPath = folder + "/ammerlin.INI";
        if (row.ReadAsConverted)
            std::ofstream(h.iniPath, std::ios::binary) << utf8;
        else
            std::ofstream(h.iniPath, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n测试类型=2\r\n[电表]\r\n密码=246813\r\n");
        ::chmod(h.dir.path().toUtf8().constData(), 0777);
        ::chmod(h.iniPath.c_str(), 0444);
        ::chmod(folder.c_str(), 0555);
        TSignals signalsKept;
        TStandardError standardError;
        {
            TOrdinaryFileRights user;
            ASSERT_TRUE(user.Binding());
            h.Create();
            h.messages.clear();
            h.errors.clear();
        }
        if (row.ReadAsConverted)
            ::chmod(h.iniPath.c_str(), 0666);
        {
            TOrdinaryFileRights user;
            TFrmMain& w = h.Shown();
            TFrmMain* window = &w;
            CloseOnSignals(w, [window] { window->EndFromOutside(); });
            w.EditPw->setText(QStringLiteral("135790"));  // a change the end must keep or tell
            switch (row.End) {
            case TEnd::Signal:
                ::kill(::getpid(), row.Signal);
                break;
            case TEnd::SignalOverDialog:
                QTimer::singleShot(0, window, [signal = row.Signal] { ::kill(::getpid(), signal); });
                w.ToolButton1Click();  // "串口配置", modal until the signal closes it
                break;
            case TEnd::DisplayEnded:
                // What the watch of the display runs before Qt ends the program: no close follows,
                // the window goes as one destroyed unclosed.
                window->EndFromOutside();
                break;
            }
            if (row.End != TEnd::DisplayEnded) {
                EXPECT_TRUE(testwait::SpinAtMost([window] { return !window->isVisible(); }, testwait::kBound))
                    << "the window did not close";
            }
            h.window.reset();
        }
        const std::string told = standardError.Text();
        EXPECT_TRUE(h.messages.empty()) << "a box at the end: " << h.messages.front();
        EXPECT_EQ(Count(told, "设置文件" + h.iniPath + "无法写入"), 1u) << "standard error: " << told;
        ::chmod(folder.c_str(), 0755);
    }
}

} // namespace settingslossatasignal
