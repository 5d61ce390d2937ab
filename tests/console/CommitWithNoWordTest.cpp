// An input method that commits a text with no word composed before it (a compose sequence, a
// phrase or symbol picker, a voice or handwriting tool) puts it into a filtered edit of the
// console as typing the same characters does: the filter takes what it takes wherever in the
// text it stands.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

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
