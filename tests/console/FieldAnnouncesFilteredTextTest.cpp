// The edits whose every change is taken at once (the event report's frames go into the meter's
// record, the composer's command fields into the command, on each change of their text): every
// text such an edit announces, by whatever road the text came, is one its filter gives, never
// the text the road brought before the filter had its say (a frame answered in between would
// carry it).
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/FFrmOrd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace announced {

using namespace fieldroads;

// Whether `text` holds only what a byte field's filter puts in: hexadecimal digits and blanks.
bool BytesOnly(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f') || u == ' '))
            return false;
    }
    return true;
}

// Every text `edit` announced while the road put `text` in, after the operator clicked into it and
// emptied it.
std::vector<QString> Announced(QLineEdit* edit, TRoad road, const QString& text)
{
    QWidget* window = edit->window();
    window->show();
    window->raise();
    window->activateWindow();
    EXPECT_TRUE(SpinUntil([&] { return window->isActiveWindow(); }));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    EXPECT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == edit; }));
    KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    std::vector<QString> seen;
    const QMetaObject::Connection spy =
        QObject::connect(edit, &QLineEdit::textChanged, [&seen](const QString& now) { seen.push_back(now); });
    Put(edit, road, text);
    QCoreApplication::processEvents();
    QObject::disconnect(spy);
    return seen;
}

} // namespace announced

TEST(FieldAnnouncesFilteredText, EveryTextAByteFieldAnnouncesIsOneItsFilterGives)
{
    if (fieldroads::RunOnX())
        return;
    MainWindowHarness h(TMeterTime{}, false);
    h.CreateWith("测试类型=2\r\n");  // the white-list test: "组命令帧" on the tool bar
    TFrmMain& w = h.Shown();
    QTest::mouseClick(w.TbtnCmdRd9010, Qt::LeftButton);
    TFrmSend& composer = *w.Composer;
    ASSERT_TRUE(composer.isVisible());
    const std::pair<const char*, QLineEdit*> fields[] = {
        {"响应", w.EventEdits[1]},
        {"数据标识", composer.EditBiaozhi},
        {"控制码", composer.Edit6},
    };
    const QString texts[] = {QStringLiteral("电表zz 12"), QStringLiteral("68 ab 电 CD\t16")};
    for (const auto& [name, edit] : fields) {
        for (const QString& text : texts) {
            for (const fieldroads::TRoadName& road : fieldroads::Roads) {
                if (!fieldroads::Open(road.Road))
                    continue;
                SCOPED_TRACE(std::string(name) + " by " + road.Name + " of \"" + text.toStdString() + "\"");
                for (const QString& now : announced::Announced(edit, road.Road, text))
                    EXPECT_TRUE(announced::BytesOnly(now)) << "announced \"" << now.toStdString() << "\"";
                EXPECT_TRUE(announced::BytesOnly(edit->text())) << edit->text().toStdString();
            }
        }
    }
    composer.close();
}
