// Lines pushed out of a full pane while its log folder was away wait in the pane ("记录暂留在窗口
// 中"). What the close does with them, by the road it comes (the window's close button, a signal)
// and whether the folder is back by then: they are written, or the operator is asked before they
// are lost, or, where no box may hold the end, standard error says how many went and why.
#include "BoxWatch.h"
#include "LogFolderLines.h"
#include "console/FFrmMain.h"
#include "console/LogMemo.h"
#include "console/QtApp.h"
#include "console/SignalClose.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace waitingatclose {

namespace fs = std::filesystem;

using logfolderlines::AllLogs;
using logfolderlines::HasLine;

// What the process writes to standard error while it stands.
class TStandardErrorKept {
public:
    TStandardErrorKept()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        if (file_ && saved_ >= 0)
            ::dup2(::fileno(file_), 2);
    }
    // What was written goes on to standard error as it was (a warning the test did not look for).
    ~TStandardErrorKept()
    {
        std::fflush(stderr);
        if (file_ && saved_ >= 0) {
            std::rewind(file_);
            char bytes[4096];
            for (std::size_t n; (n = std::fread(bytes, 1, sizeof bytes, file_)) > 0;)
                if (::write(saved_, bytes, n) < 0)
                    break;
        }
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
        if (file_)
            std::fclose(file_);
    }
    // The lines written so far that hold `word`.
    std::vector<std::string> LinesWith(const std::string& word)
    {
        std::fflush(stderr);
        std::vector<std::string> lines;
        if (!file_)
            return lines;
        std::rewind(file_);
        std::string line;
        for (int c; (c = std::fgetc(file_)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            if (line.find(word) != std::string::npos)
                lines.push_back(line);
            line.clear();
        }
        std::fseek(file_, 0, SEEK_END);
        return lines;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// The ending signals as the program has them (caught, whatever this test program was started
// with), given back as they were at the end.
class TSignalsKept {
public:
    TSignalsKept()
    {
        for (std::size_t i = 0; i < std::size(Signals); ++i) {
            ::sigaction(Signals[i], nullptr, &before_[i]);
            ::signal(Signals[i], SIG_DFL);
        }
    }
    ~TSignalsKept()
    {
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            ::sigaction(Signals[i], &before_[i], nullptr);
    }

private:
    static constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction before_[std::size(Signals)] {};
};

// The window shown on its own settings and log folder, its panes keeping five lines, the
// message boxes it notifies recorded (the question at the close is a real box).
struct TProgram {
    TProgram()
    {
        EnsureQtApp();
        fs::create_directory(folder);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
        TFrmMainOptions options;
        options.IniPath = ini.string();
        options.LogFolder = folder.string();
        options.Clock = [] { return TMeterTime{2022, 12, 31, 23, 59, 59}; };
        options.LogTime = [] { return std::string("20261216030000"); };
        options.StartTimers = false;
        window = std::make_unique<TFrmMain>(options);
        window->Notify = [this](const std::string& text) { messages.push_back(text); };
        window->NotifyError = [this](const std::string& text) { messages.push_back(text); };
        window->FormCreate();
        window->show();
        Exposed(window.get());
    }
    // Eight lines into a pane of five while the folder is away: 报文0..报文2 wait in it, told once.
    void LinesWaitForTheFolder()
    {
        fs::remove_all(folder);
        for (int n = 0; n < 8; ++n)
            window->AddLog(window->MemoTx, "报文" + std::to_string(n));
        window->MemoTx->Flush();
        ASSERT_EQ(messages.size(), 1u) << "the run did not tell that the lines wait";
        ASSERT_EQ(window->MemoTx->Waiting(), 3);
        messages.clear();
    }
    bool WaitingLinesOnDisk() const
    {
        const std::string all = AllLogs(folder);
        for (int n = 0; n < 3; ++n)
            if (!HasLine(all, "报文" + std::to_string(n)))
                return false;
        return true;
    }
    // As the window manager's close button (and its menu's close, and Alt+F4) asks it.
    void CloseButton() { window->windowHandle()->close(); }

    QTemporaryDir dir;
    fs::path folder = fs::path(dir.path().toStdString()) / "日志";
    fs::path ini = fs::path(dir.path().toStdString()) / "ammerlin.INI";
    std::unique_ptr<TFrmMain> window;
    std::vector<std::string> messages;
};

enum class TRoad { CloseButton, Sigterm, Sighup };
// How the operator answers the question: 关闭, or one of the ways of 取消.
enum class TAnswer { None, Close, Cancel, Esc, BoxClose };

struct TCase {
    const char* Name;
    TRoad Road;
    bool FolderBack;  // made again before the close
    TAnswer Answer;   // None: no question is to be asked
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class LinesWaitingAtTheClose : public ::testing::TestWithParam<TCase> {};

// Plays the answer on the question once it stands, as the operator does: a click on the button,
// Esc, or the box's own close button. The question's text is noted.
void Answer(QWidget* box, TAnswer answer, std::string& asked)
{
    auto* question = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(question, nullptr) << "not a message box";
    asked = question->text().toStdString();
    QPushButton* button = nullptr;
    for (QPushButton* b : question->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(answer == TAnswer::Close ? "关闭" : "取消"))
            button = b;
    ASSERT_NE(button, nullptr) << "no button " << (answer == TAnswer::Close ? "关闭" : "取消");
    switch (answer) {
    case TAnswer::Close:
    case TAnswer::Cancel:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case TAnswer::Esc:
        testmodal::KeyInBox(question, Qt::Key_Escape);
        break;
    case TAnswer::BoxClose:
        question->windowHandle()->close();
        break;
    case TAnswer::None:
        break;
    }
}

TEST_P(LinesWaitingAtTheClose, AreWrittenOrAskedAboutOrToldOnStandardError)
{
    const TCase& c = GetParam();
    TProgram p;
    p.LinesWaitForTheFolder();
    if (c.FolderBack)
        fs::create_directory(p.folder);
    TSignalsKept signalsKept;
    TFrmMain* w = p.window.get();
    CloseOnSignals(*w, [w] { w->EndFromOutside(); });  // as the program has it
    TStandardErrorKept standardError;
    std::string asked;
    {
        // Where no question is to come, a box is noted and closed (a question so closed keeps the
        // program); where one is, it is answered as the operator does (any other box is a
        // message the window notifies, recorded).
        std::optional<TBoxWatch> unexpected;
        std::unique_ptr<testmodal::TModalAnswer> answer;
        if (c.Answer == TAnswer::None)
            unexpected.emplace();
        else
            answer = std::make_unique<testmodal::TModalAnswer>(
                "the question at the close", [&](QWidget* box) { Answer(box, c.Answer, asked); });
        if (c.Road == TRoad::CloseButton)
            p.CloseButton();
        else
            ::kill(::getpid(), c.Road == TRoad::Sigterm ? SIGTERM : SIGHUP);
        if (c.Road != TRoad::CloseButton || c.Answer == TAnswer::Close || c.Answer == TAnswer::None) {
            EXPECT_TRUE(testwait::SpinAtMost([w] { return !w->isVisible(); }, testwait::kBound))
                << "the window did not close";
        }
        if (unexpected)
            for (const TBoxWatch::TBox& box : unexpected->Boxes())
                ADD_FAILURE() << "a box nobody expected: " << box.Text;
    }
    EXPECT_TRUE(p.messages.empty()) << "a box after the question or the signal: " << p.messages.front();
    const std::vector<std::string> told = standardError.LinesWith("条记录");

    if (c.FolderBack) {
        EXPECT_TRUE(p.WaitingLinesOnDisk()) << "the lines that waited are in no file of the folder made again";
        EXPECT_TRUE(told.empty()) << "told though written: " << told.front();
        return;
    }
    if (c.Road != TRoad::CloseButton) {
        EXPECT_FALSE(w->isVisible());
        ASSERT_EQ(told.size(), 1u) << "standard error did not say once what the close lost";
        EXPECT_NE(told[0].find("3条记录"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(p.folder.string()), std::string::npos) << "the cause names no folder: " << told[0];
        return;
    }
    EXPECT_NE(asked.find("3条记录"), std::string::npos) << "the question does not count the lines: " << asked;
    EXPECT_NE(asked.find(p.folder.string()), std::string::npos) << "the question names no folder: " << asked;
    EXPECT_TRUE(told.empty()) << "an asked close told standard error: " << told.front();
    if (c.Answer == TAnswer::Close) {
        EXPECT_FALSE(w->isVisible()) << "关闭 did not close";
        return;
    }
    // 取消: the program runs as it was, the lines still in the pane; with the folder back, the
    // next close writes them without asking.
    ASSERT_TRUE(w->isVisible()) << "取消 closed the window";
    EXPECT_NE(w->Core, nullptr) << "the console core went";
    EXPECT_EQ(w->MemoTx->Waiting(), 3);
    EXPECT_EQ(w->MemoTx->Lines().front(), "报文0");
    fs::create_directory(p.folder);
    {
        TBoxWatch unexpected;
        p.CloseButton();
        EXPECT_TRUE(testwait::SpinAtMost([w] { return !w->isVisible(); }, testwait::kBound))
            << "the window did not close with the folder back";
        for (const TBoxWatch::TBox& box : unexpected.Boxes())
            ADD_FAILURE() << "asked again with the folder back: " << box.Text;
    }
    EXPECT_TRUE(p.WaitingLinesOnDisk()) << "the lines kept by 取消 were not written at the later close";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LinesWaitingAtTheClose,
    ::testing::Values(TCase{"CloseButtonFolderBack", TRoad::CloseButton, true, TAnswer::None},
                      TCase{"CloseButtonAnsweredClose", TRoad::CloseButton, false, TAnswer::Close},
                      TCase{"CloseButtonAnsweredCancel", TRoad::CloseButton, false, TAnswer::Cancel},
                      TCase{"CloseButtonAnsweredEsc", TRoad::CloseButton, false, TAnswer::Esc},
                      TCase{"CloseButtonAnsweredByTheBoxsClose", TRoad::CloseButton, false, TAnswer::BoxClose},
                      TCase{"SigtermFolderBack", TRoad::Sigterm, true, TAnswer::None},
                      TCase{"SigtermFolderAway", TRoad::Sigterm, false, TAnswer::None},
                      TCase{"SighupFolderBack", TRoad::Sighup, true, TAnswer::None},
                      TCase{"SighupFolderAway", TRoad::Sighup, false, TAnswer::None}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.Name); });

// A signal while the question stands: the question goes, as Esc would take it, and the end goes
// on without asking again; standard error says what was lost.
TEST(LinesWaitingAtTheCloseQuestion, ASignalWhileItStandsEndsTheProgramWithoutAnotherBox)
{
    TProgram p;
    p.LinesWaitForTheFolder();
    TSignalsKept signalsKept;
    TFrmMain* w = p.window.get();
    CloseOnSignals(*w, [w] { w->EndFromOutside(); });
    TStandardErrorKept standardError;
    {
        // (A box standing after the signal fails the answer's watchdog, by name.)
        testmodal::TModalAnswer answer("the question at the close", [] { ::kill(::getpid(), SIGTERM); });
        p.CloseButton();
        EXPECT_TRUE(testwait::SpinAtMost([w] { return !w->isVisible(); }, testwait::kBound))
            << "the signal over the question did not end the window";
    }
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    const std::vector<std::string> told = standardError.LinesWith("条记录");
    ASSERT_EQ(told.size(), 1u) << "standard error did not say once what the end lost";
    EXPECT_NE(told[0].find("3条记录"), std::string::npos) << told[0];
}

// SIGTERM while the serial settings dialog stands, lines waiting in the panes and the operation
// pane full: the end writes what it can, closes the dialog (whose cancel logs the port closed,
// one more line out of the full pane), then the window. Standard error says once what the end
// lost, with the final count (it said the count at the signal, then again at the close).
TEST(LinesWaitingAtTheEndFromOutside, ASignalOverTheSerialDialogTellsTheLossOnceWithTheFinalCount)
{
    TProgram p;
    p.LinesWaitForTheFolder();
    TFrmMain* w = p.window.get();
    for (int n = 0; n < 5; ++n)
        w->AddLog(w->MemoRes, "操作" + std::to_string(n));
    w->MemoRes->Flush();
    p.messages.clear();
    const auto waiting = [w] {
        int count = 0;
        for (const TLogMemo* memo : w->LogMemos())
            count += memo->Waiting();
        return count;
    };
    const int atTheSignal = waiting();
    TSignalsKept signalsKept;
    CloseOnSignals(*w, [w] { w->EndFromOutside(); });
    TStandardErrorKept standardError;
    {
        testmodal::TModalAnswer answer("the serial settings dialog", [] { ::kill(::getpid(), SIGTERM); });
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        EXPECT_TRUE(testwait::SpinAtMost([w] { return !w->isVisible(); }, testwait::kBound))
            << "the signal over the serial settings dialog did not end the window";
    }
    EXPECT_TRUE(p.messages.empty()) << p.messages.front();
    const int atTheEnd = waiting();
    EXPECT_GT(atTheEnd, atTheSignal) << "the dialog's close logged no line into the full pane";
    const std::vector<std::string> told = standardError.LinesWith("条记录");
    std::string all;
    for (const std::string& line : told)
        all += "\n" + line;
    ASSERT_EQ(told.size(), 1u) << "standard error did not say once what the end lost:" << all;
    EXPECT_NE(told[0].find("窗口中暂留的" + std::to_string(atTheEnd) + "条记录"), std::string::npos)
        << told[0] << " (lines lost: " << atTheEnd << ")";
}

// A failure the run never told: lines past the cap not yet shown when the close comes, their
// first write failing then. The question is the one box of that cause; none follows the close.
TEST(LinesWaitingAtTheCloseQuestion, AFailureNewsAtTheCloseIsAskedOnceAndNotToldAgain)
{
    TProgram p;
    fs::remove_all(p.folder);
    for (int n = 0; n < 8; ++n)
        p.window->AddLog(p.window->MemoTx, "报文" + std::to_string(n));
    std::string asked;
    int questions = 0;
    testmodal::TModalAnswer answer("the question at the close", [&](QWidget* box) {
        ++questions;
        Answer(box, TAnswer::Close, asked);
    });
    p.CloseButton();
    EXPECT_TRUE(testwait::SpinAtMost([&p] { return !p.window->isVisible(); }, testwait::kBound))
        << "关闭 did not close the window";
    EXPECT_EQ(questions, 1);
    EXPECT_NE(asked.find("3条记录"), std::string::npos) << asked;
    EXPECT_TRUE(p.messages.empty()) << "a second box of the cause: " << p.messages.front();
}

} // namespace waitingatclose
