// A filtered edit that already holds text: whatever road puts text in at the caret or over a
// selection gives the text typing the same characters there gives.
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <chrono>
#include <functional>

namespace {

enum class TRoad { Keys, CtrlV, ShiftInsert, Menu, Drop, InputMethod };

const std::pair<TRoad, const char*> Roads[] = {
    {TRoad::Keys, "typed keys"},   {TRoad::CtrlV, "Ctrl+V"},   {TRoad::ShiftInsert, "Shift+Insert"},
    {TRoad::Menu, "the field menu"}, {TRoad::Drop, "a drop"}, {TRoad::InputMethod, "an input method's commit"},
};

bool SpinUntilTrue(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), text, mods);
}

// Puts `text` in at the edit's caret (over its selection) by the road.
void Put(QLineEdit* edit, TRoad road, const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    switch (road) {
    case TRoad::Keys:
        for (const QChar c : text)
            Key(edit, Qt::Key_unknown, Qt::NoModifier, QString(c));
        break;
    case TRoad::CtrlV:
        clipboard->setText(text);
        Key(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        break;
    case TRoad::ShiftInsert:
        clipboard->setText(text);
        Key(edit, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case TRoad::Menu: {
        clipboard->setText(text);
        const QPoint at(4, edit->height() / 2);
        QContextMenuEvent open(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &open);
        QMenu* menu = nullptr;
        ASSERT_TRUE(SpinUntilTrue([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible();
        })) << "the field menu did not open";
        QTest::keyClick(menu, Qt::Key_P);
        ASSERT_TRUE(SpinUntilTrue([] { return QApplication::activePopupWidget() == nullptr; }));
        break;
    }
    case TRoad::Drop: {
        // Dropped where the caret stands (a drop moves the caret to the point it lands at).
        QMimeData mime;
        mime.setText(text);
        const int x = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        const QPoint at(x, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        break;
    }
    case TRoad::InputMethod: {
        QInputMethodEvent composing(QStringLiteral("dianbiao"), {});
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    }
    QCoreApplication::processEvents();
}

struct TStart {
    const char* Name;
    TKeyFilterKind Kind;
    int Length;
    QString Text;
    int SelStart, SelLength;  // the caret at SelStart when SelLength is 0
};

} // namespace

namespace {

const TStart Starts[] = {
    {"hex, caret in the middle", TKeyFilterKind::Hex, 12, QStringLiteral("12345678"), 4, 0},
    {"hex, a selection", TKeyFilterKind::Hex, 12, QStringLiteral("123456789012"), 2, 3},
    {"digits, caret at the start", TKeyFilterKind::Digit, 6, QStringLiteral("1234"), 0, 0},
    {"bytes, caret in the middle", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 3, 0},
    {"bytes, a selection", TKeyFilterKind::HexSpaced, 767, QStringLiteral("12 34 56"), 1, 4},
    {"amount, caret after the point", TKeyFilterKind::Amount, 9, QStringLiteral("000012.50"), 7, 0},
};

// A filtered edit with the keyboard, on a window of its own.
struct TFieldWindow {
    TFieldWindow()
    {
        EnsureQtApp();
        edit = new TFilterEdit(&window);
        edit->resize(300, 24);
        window.show();
        window.activateWindow();
        edit->setFocus();
        focused = SpinUntilTrue([&] { return QApplication::focusWidget() == edit; });
    }
    // The text, caret and selection of `s`.
    void Prepare(const TStart& s)
    {
        SetFieldLength(edit, s.Length);
        edit->SetFilter(s.Kind);
        edit->setText(s.Text);
        if (s.SelLength > 0)
            edit->setSelection(s.SelStart, s.SelLength);
        else
            edit->setCursorPosition(s.SelStart);
    }
    QWidget window;
    TFilterEdit* edit = nullptr;
    bool focused = false;
};

} // namespace

// Into the middle of a field and over a selection, each road gives what typing gives there (a
// drop lands at the caret and replaces no selection, as the edit drops).
TEST(FieldTextRoads, IntoTextThatStandsEveryRoadGivesTheTypedText)
{
    TFieldWindow f;
    ASSERT_TRUE(f.focused);
    for (const TStart& s : Starts) {
        const bool selection = s.SelLength > 0;
        // Over a selection the first character is one the field takes (see the test below for
        // one it refuses).
        const QString texts[] = {selection ? QStringLiteral("9电表zz a") : QStringLiteral("电表zz 9a"), QStringLiteral("7")};
        for (const QString& text : texts) {
            f.Prepare(s);
            Put(f.edit, TRoad::Keys, text);
            const std::string typed = f.edit->text().toStdString();
            for (const auto& [road, name] : Roads) {
                if (road == TRoad::Drop && selection)
                    continue;
                SCOPED_TRACE(std::string(s.Name) + " by " + name + " of \"" + text.toStdString() + "\"");
                f.Prepare(s);
                Put(f.edit, road, text);
                EXPECT_EQ(f.edit->text().toStdString(), typed);
            }
        }
    }
}
