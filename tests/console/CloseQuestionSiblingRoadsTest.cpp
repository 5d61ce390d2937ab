// The question a close asks while log lines wait in the panes for a folder that takes no file
// ("窗口中暂留的N条记录无法写入文件(…),关闭后将丢失。仍要关闭吗？"), by the roads beside the plain
// close and answer: no line waiting, one line, lines of two panes, the folder made again while the
// question stands (then 关闭, or 取消 and a later close), a second close asked while it stands, and
// the program's own close of its window.
#include "BoxWatch.h"
#include "LogFolderLines.h"
#include "console/FFrmMain.h"
#include "console/LogMemo.h"
#include "console/QtApp.h"
#include "platform/rtl/CodePage.h"
#include "tests/common/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace closequestion {

namespace fs = std::filesystem;

using logfolderlines::AllLogs;
using logfolderlines::HasLine;

enum class TAnswer { Close, Cancel, Esc };
enum class TMeanwhile { Nothing, FolderBack, CloseAgain };
enum class TCloseBy { WindowSystem, ProgramsClose };

struct TCase {
    const char* Name;
    int TxLines;  // into the pane of the frames sent, which keeps five
    int BwLines;  // into the pane of the raw bytes, which keeps five too
    TCloseBy By;
    TMeanwhile Meanwhile;  // while the question stands, before the answer
    TAnswer Answer;
    int Asked;  // the count the question names; 0: no question
};

// One row's run: the window with its lines waiting for a folder that is gone, and its close.
class TCloseRun {
public:
    explicit TCloseRun(const TCase& c) : c_(c)
    {
        EnsureQtApp();
        folder_ = fs::path(dir_.path().toStdString()) / "日志";
        const fs::path ini = fs::path(dir_.path().toStdString()) / "ammerlin.INI";
        fs::create_directory(folder_);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
        TFrmMainOptions options;
        options.IniPath = ini.string();
        options.LogFolder = folder_.string();
        options.Clock = [] { return TMeterTime{2022, 12, 31, 23, 59, 59}; };
        options.LogTime = [] { return std::string("20261216060000"); };
        options.StartTimers = false;
        window_ = std::make_unique<TFrmMain>(options);
        w_ = window_.get();
        w_->Notify = w_->NotifyError = [this](const std::string& text) { messages_.push_back(text); };
        w_->FormCreate();
        w_->show();
        Exposed(w_);
        fs::remove_all(folder_);
        for (int n = 0; n < c.TxLines; ++n)
            w_->AddLog(w_->MemoTx, "报文" + std::to_string(n));
        for (int n = 0; n < c.BwLines; ++n)
            w_->AddLog(w_->MemoBw, "字节" + std::to_string(n));
        w_->MemoTx->Flush();
        w_->MemoBw->Flush();
        messages_.clear();
    }
    void Close()
    {
        if (c_.By == TCloseBy::WindowSystem)
            w_->windowHandle()->close();
        else
            w_->close();
    }
    // A close no box may answer (`why` names the box in a failure).
    void CloseUnasked(const char* why)
    {
        TBoxWatch unexpected;
        Close();
        SpinUntil([this] { return !w_->isVisible(); });
        for (const TBoxWatch::TBox& box : unexpected.Boxes())
            ADD_FAILURE() << why << ": " << box.Text;
    }
    // The close, the question answered as the row says, and what the question said.
    void CloseAndAnswer()
    {
        testmodal::TModalAnswer answer("the question at the close", [this](QWidget* box) {
            ++questions_;
            auto* question = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(question, nullptr);
            asked_ = question->text().toStdString();
            if (c_.Meanwhile == TMeanwhile::FolderBack)
                fs::create_directory(folder_);
            if (c_.Meanwhile == TMeanwhile::CloseAgain)
                Close();
            if (c_.Answer == TAnswer::Esc) {
                testmodal::KeyInBox(question, Qt::Key_Escape);
                return;
            }
            for (QPushButton* b : question->findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(c_.Answer == TAnswer::Close ? "关闭" : "取消"))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        Close();
        if (c_.Answer == TAnswer::Close)
            SpinUntil([this] { return !w_->isVisible(); });
    }
    void ExpectTheAnswerHeld()
    {
        Settle();
        EXPECT_EQ(questions_, 1) << "questions asked";
        EXPECT_NE(asked_.find(std::to_string(c_.Asked) + "条记录"), std::string::npos) << asked_;
        EXPECT_TRUE(messages_.empty()) << "a box besides the question: " << messages_.front();
        const bool closes = c_.Answer == TAnswer::Close;
        EXPECT_EQ(w_->isVisible(), !closes) << (closes ? "关闭 left the window" : "取消 closed the window");
        if (c_.Meanwhile == TMeanwhile::FolderBack && closes)
            ExpectWritten("at the close");
    }
    // 取消 kept the program as it was: the lines are in the pane, and a close once the folder is
    // back writes them without asking.
    void ExpectALaterCloseWritesThem()
    {
        EXPECT_EQ(w_->MemoTx->Lines().front(), "报文0");
        fs::create_directory(folder_);
        CloseUnasked("asked again with the folder back");
        ExpectWritten("at the later close");
    }
    void ExpectWritten(const char* when)
    {
        const std::string all = AllLogs(folder_);
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " was not written " << when;
    }
    bool Visible() const { return w_->isVisible(); }

private:
    const TCase& c_;
    QTemporaryDir dir_;
    fs::path folder_;
    std::vector<std::string> messages_;  // before the window: it may still tell as it goes
    int questions_ = 0;
    std::string asked_;
    std::unique_ptr<TFrmMain> window_;
    TFrmMain* w_ = nullptr;
};

TEST(CloseQuestionSiblingRoads, TheQuestionCountsWhatWaitsAndItsAnswerHolds)
{
    const TCase rows[] = {
        {"no line waiting, the folder away", 5, 0, TCloseBy::WindowSystem, TMeanwhile::Nothing, TAnswer::Close, 0},
        {"one line waiting", 6, 0, TCloseBy::WindowSystem, TMeanwhile::Nothing, TAnswer::Close, 1},
        {"lines of two panes", 8, 9, TCloseBy::WindowSystem, TMeanwhile::Nothing, TAnswer::Close, 7},
        {"the folder made again while asked, 关闭", 8, 0, TCloseBy::WindowSystem, TMeanwhile::FolderBack,
         TAnswer::Close, 3},
        {"the folder made again while asked, 取消", 8, 0, TCloseBy::WindowSystem, TMeanwhile::FolderBack,
         TAnswer::Cancel, 3},
        {"a second close while asked, 关闭", 8, 0, TCloseBy::WindowSystem, TMeanwhile::CloseAgain, TAnswer::Close, 3},
        {"a second close while asked, Esc", 8, 0, TCloseBy::WindowSystem, TMeanwhile::CloseAgain, TAnswer::Esc, 3},
        {"the program's own close, Esc", 8, 0, TCloseBy::ProgramsClose, TMeanwhile::Nothing, TAnswer::Esc, 3},
    };
    for (const TCase& c : rows) {
        SCOPED_TRACE(c.Name);
        TCloseRun run(c);
        if (c.Asked == 0) {
            run.CloseUnasked("a box where no line waits");
            EXPECT_FALSE(run.Visible());
            continue;
        }
        run.CloseAndAnswer();
        run.ExpectTheAnswerHeld();
        if (c.Answer != TAnswer::Close)
            run.ExpectALaterCloseWritesThem();
    }
}

} // namespace closequestion
