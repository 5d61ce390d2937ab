// A field the operator cannot change (N 相电流 stands read-only: the meter's neutral current is
// the program's own) takes nothing by any road: typed keys, an input method's word sent to it as
// the focus object, a paste, a drop. What it shows is what the meter answers with.
#include "FieldRoads.h"
#include "MainWindowHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace fieldroads;

namespace {

struct TRoadRow {
    const char* Name;
    std::function<void(QLineEdit*)> Put;
};

// Each road into N 相电流 from the text it shows, the field focused as a Tab gives it and left as a
// Tab leaves it: the text stays.
void ExpectUnchangedByEach(const std::vector<TRoadRow>& roads)
{
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=3\r\n");
    TFrmMain& w = h.Shown();
    QLineEdit* edit = w.EdtAmpN;
    ASSERT_TRUE(edit->isReadOnly());
    const std::string before = edit->text().toStdString();
    for (const TRoadRow& road : roads) {
        SCOPED_TRACE(road.Name);
        edit->setText(QString::fromStdString(before));  // what the program shows there
        edit->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        road.Put(edit);
        QCoreApplication::processEvents();
        w.EditPw->setFocus(Qt::TabFocusReason);  // left as a Tab leaves it
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text().toStdString(), before);
    }
}

} // namespace

TEST(ReadOnlyField, TakesNoKeysPasteOrDrop)
{
    ExpectUnchangedByEach({
        {"keys", [](QLineEdit* e) { QTest::keyClicks(e, QStringLiteral("34")); }},
        {"Ctrl+V", [](QLineEdit* e) {
             QApplication::clipboard()->setText(QStringLiteral("34"));
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         }},
        {"a drop", [](QLineEdit* e) { Drop(e, QStringLiteral("34")); }},
    });
}

// The read-only N 相电流 takes no input method's word, whole or composed: "0.000" stays, as after the
// keys, Ctrl+V and a drop, and leaving the field hands the meter no current nobody typed.
TEST(ReadOnlyField, TakesNoInputMethodWord)
{
    ExpectUnchangedByEach({
        {"an input method's word", [](QLineEdit* e) {
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("34"));
             QApplication::sendEvent(e, &commit);
         }},
        {"a word composed, then committed", [](QLineEdit* e) {
             Compose(e, QStringLiteral("34"));
             Compose(e, QString(), QStringLiteral("34"));
         }},
    });
}
