// An input method that commits a text with no word composed before it (a compose sequence, a
// phrase or symbol picker, a voice or handwriting tool) puts it into a filtered edit of the
// console as typing the same characters does: the filter takes what it takes wherever in the
// text it stands.
#include "FieldRoads.h"
#include "tests/common/XSession.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace fieldroads;

namespace {

// What `put` leaves in the edit once it is left, the edit emptied and focused before.
QString Left(TFrmMain& w, QLineEdit* edit, const std::function<void()>& put)
{
    if (!ClickedInAndSelected(&w, edit)) {
        ADD_FAILURE() << "the edit was not reached";
        return {};
    }
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    put();
    QCoreApplication::processEvents();
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    return edit->text();
}

} // namespace

TEST(CommitWithNoWord, GivesInEveryFilteredMainWindowFieldWhatTypingGives)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.CheckBox2, Qt::LeftButton);  // "自定义数据": the amounts
    const QString text = QStringLiteral("1.5ab 电表电表电表电表电表电表 9 ７ 6F 0.1");
    struct TField {
        const char* Name;
        QLineEdit* Edit;
    };
    const TField fields[] = {{"表号名单1", w.AddressEdits[0]}, {"密码", w.EditPw}, {"剩余金额", w.EditMoney},
                             {"事件上报 响应", w.EventEdits[1]}};
    for (const TField& f : fields) {
        const QString typed = Left(w, f.Edit, [&] {
            for (const QChar c : text)
                KeyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
        });
        const QString committed = Left(w, f.Edit, [&] {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(f.Edit, &commit);
        });
        EXPECT_EQ(committed.toStdString(), typed.toStdString()) << f.Name;
    }
}

#ifdef AMMERLIN_HAS_PROGRAM
namespace {

const char* const kCommitted = "电表zz 12";

} // namespace

// The same through the window system's own input method (Qt's compose input method, the text
// committed by a sequence of the table the test gives it: Pause, 1), the keys coming from the X
// server: each commit into 密码, the field emptied before, must leave what typing gives.
// (Ten in a row: the real program on X lost a commit's last character in some of them.)
TEST(CommitWithNoWord, ByTheComposeInputMethodOnXGivesWhatTypingGives)
{
    if (!QApplication::clipboard()->supportsSelection()) {
        QTemporaryDir dir;
        const std::string table = dir.filePath(QStringLiteral("compose")).toStdString();
        std::ofstream(table) << "<Pause> <1> : \"" << kCommitted << "\"\n";
        ::setenv("QT_IM_MODULE", "compose", 1);
        ::setenv("XCOMPOSEFILE", table.c_str(), 1);
        RunTestOnX("CommitWithNoWord.ByTheComposeInputMethodOnXGivesWhatTypingGives", false);
        ::unsetenv("QT_IM_MODULE");
        ::unsetenv("XCOMPOSEFILE");
        return;
    }
    TXSession x;
    ASSERT_TRUE(x.Ready()) << x.Why();
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");
    TFrmMain& w = h.Shown();
    QLineEdit* const edit = w.EditPw;
    const QString typed = Left(w, edit, [&] {
        for (const QChar c : QString::fromUtf8(kCommitted))
            KeyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
    });
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("commit " + std::to_string(i + 1));
        const QString committed = Left(w, edit, [&] {
            // Emptied again by the X server's input as an operator does: 0 typed, selected by a
            // triple click, Backspace.
            x.KeyToOurFocus('0');
            const QPoint c = edit->mapToGlobal(edit->rect().center());
            x.Click(c.x(), c.y(), 1, 3);
            ASSERT_TRUE(SpinUntil([&] { return edit->selectedText() == QStringLiteral("0"); }));
            x.KeyToOurFocus(0xFF08);  // BackSpace
            ASSERT_TRUE(SpinUntil([&] { return edit->text().isEmpty(); }));
            x.KeyToOurFocus(0xFF13);  // Pause
            x.KeyToOurFocus('1');
            // The commit has come once the keys' round trip is back and the events are handled.
            SpinUntil([&] { return !edit->text().isEmpty(); });
        });
        ASSERT_EQ(committed.toStdString(), typed.toStdString());
    }
}
#endif
