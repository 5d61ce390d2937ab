// The question a close asks while log lines wait in the panes for a folder that takes no file
// ("窗口中暂留的N条记录无法写入文件(…),关闭后将丢失。仍要关闭吗？"), by the roads beside the plain
// close and answer: no line waiting, one line, lines of two panes, the folder made again while the
// question stands (then 关闭, or 取消 and a later close), a second close asked while it stands, and
// the program's own close of its window.
#include "BoxWatch.h"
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

std::string AllLogs(const fs::path& folder)
{
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        all += out.str();
    }
    return all;
}

bool HasLine(const std::string& bytes, const std::string& line)
{
    return ("\n" + bytes).find("\n" + rtl::Utf8ToGbk(line) + "\r\n") != std::string::npos;
}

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
        EnsureQtApp();
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "日志";
        const fs::path ini = fs::path(dir.path().toStdString()) / "ammerlin.INI";
        fs::create_directory(folder);
        std::ofstream(ini, std::ios::binary) << rtl::Utf8ToGbk("[系统]\r\n日志行数=5\r\n");
        TFrmMainOptions options;
        options.IniPath = ini.string();
        options.LogFolder = folder.string();
        options.Clock = [] { return TMeterTime{2022, 12, 31, 23, 59, 59}; };
        options.LogTime = [] { return std::string("20261216060000"); };
        options.StartTimers = false;
        auto window = std::make_unique<TFrmMain>(options);
        std::vector<std::string> messages;
        window->Notify = window->NotifyError = [&messages](const std::string& text) { messages.push_back(text); };
        window->FormCreate();
        window->show();
        Exposed(window.get());
        TFrmMain* w = window.get();

        fs::remove_all(folder);
        for (int n = 0; n < c.TxLines; ++n)
            w->AddLog(w->MemoTx, "报文" + std::to_string(n));
        for (int n = 0; n < c.BwLines; ++n)
            w->AddLog(w->MemoBw, "字节" + std::to_string(n));
        w->MemoTx->Flush();
        w->MemoBw->Flush();
        messages.clear();
        const auto close = [&] {
            if (c.By == TCloseBy::WindowSystem)
                w->windowHandle()->close();
            else
                w->close();
        };

        int questions = 0;
        std::string asked;
        if (c.Asked == 0) {
            TBoxWatch unexpected;
            close();
            SpinUntil([w] { return !w->isVisible(); });
            for (const TBoxWatch::TBox& box : unexpected.Boxes())
                ADD_FAILURE() << "a box where no line waits: " << box.Text;
            EXPECT_FALSE(w->isVisible());
            continue;
        }
        {
            testmodal::TModalAnswer answer("the question at the close", [&](QWidget* box) {
                ++questions;
                auto* question = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(question, nullptr);
                asked = question->text().toStdString();
                if (c.Meanwhile == TMeanwhile::FolderBack)
                    fs::create_directory(folder);
                if (c.Meanwhile == TMeanwhile::CloseAgain)
                    close();
                if (c.Answer == TAnswer::Esc) {
                    testmodal::KeyInBox(question, Qt::Key_Escape);
                    return;
                }
                for (QPushButton* b : question->findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8(c.Answer == TAnswer::Close ? "关闭" : "取消"))
                        QTest::mouseClick(b, Qt::LeftButton);
            });
            close();
            if (c.Answer == TAnswer::Close)
                SpinUntil([w] { return !w->isVisible(); });
        }
        Settle();
        EXPECT_EQ(questions, 1) << "questions asked";
        EXPECT_NE(asked.find(std::to_string(c.Asked) + "条记录"), std::string::npos) << asked;
        EXPECT_TRUE(messages.empty()) << "a box besides the question: " << messages.front();
        const bool closes = c.Answer == TAnswer::Close;
        EXPECT_EQ(w->isVisible(), !closes) << (closes ? "关闭 left the window" : "取消 closed the window");
        if (c.Meanwhile == TMeanwhile::FolderBack && closes) {
            const std::string all = AllLogs(folder);
            for (int n = 0; n < 3; ++n)
                EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " was not written at the close";
        }
        if (closes)
            continue;
        // 取消 kept the program as it was: the lines are in the pane, and a close once the folder is
        // back writes them without asking.
        EXPECT_EQ(w->MemoTx->Lines().front(), "报文0");
        fs::create_directory(folder);
        {
            TBoxWatch unexpected;
            close();
            SpinUntil([w] { return !w->isVisible(); });
            for (const TBoxWatch::TBox& box : unexpected.Boxes())
                ADD_FAILURE() << "asked again with the folder back: " << box.Text;
        }
        const std::string all = AllLogs(folder);
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(HasLine(all, "报文" + std::to_string(n))) << "报文" << n << " was not written at the later close";
    }
}

} // namespace closequestion
