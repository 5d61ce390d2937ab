#pragma once
// The built program as an ordinary user on an X server of the test's, and its main window made
// in the test on the same settings, which tells where each widget stands in the program's window.
#include "ProgramRun.h"
#include "QtApp.h"
#include "console/FFrmMain.h"
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef AMMERLIN_HAS_PROGRAM
namespace userrun {

namespace fs = std::filesystem;

// The program run as an ordinary user on `x` from a folder of its own (its settings file beside
// it, the user's to write, with `settings` written there first), and the same main window made
// here on a copy of the same settings: where a widget stands in it is where it stands in the
// program's window.
class TRunAndReplica {
public:
    TRunAndReplica(TXSession& x, const TOrdinaryUser& user,
                   const std::function<void(rtl::TIniFile&)>& settings = {})
        : x_(x)
    {
        ::chmod(dir_.path().toLocal8Bit().constData(), 0755);
        const fs::path root = dir_.path().toStdString();
        fs::create_directories(root / "run");
        fs::create_directories(root / "home");
        const std::string program = CopyProgram((root / "run").string());
        if (program.empty()) {
            fault_ = "the program could not be copied";
            return;
        }
        ini_ = root / "run/ammerlin.INI";
        {
            rtl::TIniFile ini(ini_.string());
            ini.WriteString("电表", "密码", "123456");
            if (settings)
                settings(ini);
        }
        for (const fs::path& p : {root / "run", ini_, root / "home"}) {
            if (::chown(p.c_str(), user.Uid, user.Gid) != 0) {
                fault_ = "the folders could not be given to the user";
                return;
            }
        }
        process_.setProcessEnvironment(UserEnvironment((root / "home").string(), x.Display()));
        process_.setWorkingDirectory(QString::fromStdString((root / "run").string()));
        StartAsUser(process_, user, program);
        if (!process_.waitForStarted(5000) || !WaitUntil([this] { return Main() != 0; }, testwait::kBound) ||
            !x.ManagerRoundTrip(testwait::kBound)) {
            fault_ = "the program did not start: " + Errors();
            return;
        }
        const std::string copy = here_.filePath(QStringLiteral("ammerlin.INI")).toStdString();
        fs::copy_file(ini_, copy);
        TFrmMainOptions options;
        options.IniPath = copy;
        options.StartTimers = false;
        replica_ = std::make_unique<TFrmMain>(options);
        replica_->NotifyError = replica_->Notify = [](const std::string&) {};
        replica_->FormCreate();
        replica_->show();
        if (!Exposed(replica_.get())) {
            fault_ = "the replica was not shown";
            return;
        }
        main_ = x.Geometry(Main());
        if (main_.Width != replica_->width() || main_.Height != replica_->height())
            fault_ = "the program's window is not laid out as this one";
    }
    ~TRunAndReplica()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // What keeps the test from going on; empty when nothing does.
    const std::string& Fault() const { return fault_; }
    TFrmMain& Replica() { return *replica_; }
    xcb_window_t Main() { return MainWindowOn(x_); }
    // Where `widget` of the replica stands on the screen in the program's window.
    QPoint On(QWidget* widget) const
    {
        const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
        return {main_.X + at.x(), main_.Y + at.y()};
    }
    // A popup the program opened since `before`, or 0.
    xcb_window_t NewPopup(const std::vector<xcb_window_t>& before)
    {
        for (const xcb_window_t w : x_.Popups())
            if (std::find(before.begin(), before.end(), w) == before.end())
                return w;
        return 0;
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(process_.processId()), signal); }
    bool Ends(std::chrono::milliseconds timeout)
    {
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(static_cast<int>(timeout.count()));
    }
    // "exit <code>", or "signal <number>" for a death by a signal.
    std::string Ending() const
    {
        return (process_.exitStatus() == QProcess::NormalExit ? "exit " : "signal ") + std::to_string(process_.exitCode());
    }
    std::string Errors() { return process_.readAllStandardError().toStdString(); }
    const fs::path& Ini() const { return ini_; }

private:
    TXSession& x_;
    QTemporaryDir dir_;
    QTemporaryDir here_;
    fs::path ini_;
    QProcess process_;
    std::unique_ptr<TFrmMain> replica_;
    TXSession::TRect main_{};
    std::string fault_;
};

// An ordinary user and an X server with a window manager, the test's own; a test that cannot have
// either is skipped with the reason.
template <class Base = ::testing::Test>
class OnXAsUser : public Base {
protected:
    void SetUp() override
    {
        if (!user.Usable)
            GTEST_SKIP() << user.Why;
        x.emplace(true);
        if (!x->Ready())
            GTEST_SKIP() << x->Why();
    }
    const TOrdinaryUser user = OrdinaryUser();
    std::optional<TXSession> x;
};

} // namespace userrun
#endif
