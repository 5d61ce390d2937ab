#pragma once
// The roads by which text reaches a console edit, driven as an operator drives them: typed keys,
// Ctrl+V, Shift+Insert, the middle button, the field menu's 粘贴, a drop and an input method's
// commit. Each puts its text in where the edit's caret stands (the keys, the pastes and the
// commit over its selection; the middle button and a drop land at a point, as the edit takes
// them there, and replace no selection).
#include "ProgramRun.h"
#include "console/QtApp.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <string>

namespace fieldroads {

enum class TRoad { Keys, CtrlV, ShiftInsert, MiddleButton, Menu, Drop, InputMethod };

struct TRoadName {
    TRoad Road;
    const char* Name;
};

// The reference road first: the others must give what it gives.
inline constexpr TRoadName Roads[] = {
    {TRoad::Keys, "typed keys"},          {TRoad::CtrlV, "Ctrl+V"},
    {TRoad::ShiftInsert, "Shift+Insert"}, {TRoad::MiddleButton, "the middle button"},
    {TRoad::Menu, "the field menu"},      {TRoad::Drop, "a drop"},
    {TRoad::InputMethod, "an input method's commit"},
};

// Whether the road is there: the middle button pastes the selection only where the window system
// keeps one (X11; not the offscreen screen the tests run on, see RunOnX).
inline bool Open(TRoad road)
{
    return road != TRoad::MiddleButton || QApplication::clipboard()->supportsSelection();
}

// Whether the road lands at a point of its own rather than over the edit's selection.
inline bool AtAPoint(TRoad road)
{
    return road == TRoad::MiddleButton || road == TRoad::Drop;
}

// The widget that has the keyboard: checked, since keys sent to nobody prove nothing.
inline QWidget* Focused()
{
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr) << "no widget has the keyboard";
    return focus;
}

// A key as the X server's keyboard gives it to the program, with its text (Ctrl+A carries the
// control character 01, not "a"), to the widget that has the keyboard.
inline void KeyClick(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    if (QWidget* focus = Focused())
        QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(key), text, modifiers);
}

// Ctrl+Z as the keyboard gives it.
inline void Undo()
{
    KeyClick(Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)));
}

// The operator's road into a field of a window: the window made active, a click into the field
// near its left end, Ctrl+A over what it holds.
inline testing::AssertionResult ClickedInAndSelected(QWidget* window, QLineEdit* edit)
{
    window->activateWindow();
    if (!SpinUntil([&] { return window->isActiveWindow(); }))
        return testing::AssertionFailure() << "the window never became active";
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    if (!SpinUntil([&] { return QApplication::focusWidget() == edit; }))
        return testing::AssertionFailure() << "the click gave the field no keyboard";
    KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
    return testing::AssertionSuccess();
}

// The point of the edit where its caret stands.
inline QPoint AtTheCaret(QLineEdit* edit)
{
    return {edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), edit->height() / 2};
}

// The field menu as the right button (or the menu key) opens it, and one of its items chosen by its
// key: P for 粘贴(&P), U for 撤消(&U), R for 重做(&R).
inline void ChooseFromMenu(QLineEdit* edit, Qt::Key item,
                           QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    const QPoint at(4, edit->height() / 2);
    QContextMenuEvent open(reason, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &open);
    QMenu* menu = nullptr;
    ASSERT_TRUE(SpinUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    })) << "the field menu did not open";
    QTest::keyClick(menu, item);
    ASSERT_TRUE(SpinUntil([] { return QApplication::activePopupWidget() == nullptr; }))
        << "the field menu stayed open";
}

// The field menu's paste.
inline void PasteByMenu(QLineEdit* edit) { ChooseFromMenu(edit, Qt::Key_P); }

// A drop at the caret as the window system hands it on: only to a widget that takes drops.
inline void Drop(QLineEdit* edit, const QString& text)
{
    if (!edit->acceptDrops())
        return;
    QMimeData mime;
    mime.setText(text);
    const QPoint at = AtTheCaret(edit);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    if (!enter.isAccepted())
        return;
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
}

// Puts `text` into the focused edit by the road, where its caret stands.
inline void Put(QLineEdit* edit, TRoad road, const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    switch (road) {
    case TRoad::Keys:
        for (const QChar c : text)
            KeyClick(Qt::Key_unknown, Qt::NoModifier, QString(c));
        break;
    case TRoad::CtrlV:
        clipboard->setText(text);
        KeyClick(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        break;
    case TRoad::ShiftInsert:
        clipboard->setText(text);
        KeyClick(Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case TRoad::MiddleButton:
        clipboard->setText(text, QClipboard::Selection);
        QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, AtTheCaret(edit));
        break;
    case TRoad::Menu:
        clipboard->setText(text);
        PasteByMenu(edit);
        break;
    case TRoad::Drop:
        Drop(edit, text);
        break;
    case TRoad::InputMethod: {
        QInputMethodEvent composing(QStringLiteral("dianbiao"), {});
        QApplication::sendEvent(edit, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    }
    // What the road posted (a paste from the window system's clipboard) has arrived.
    QCoreApplication::processEvents();
}

#ifdef AMMERLIN_HAS_PROGRAM
// Where the middle button has no selection to paste (the offscreen screen), this test program
// runs `test` again on an X server of its own, and answers for it: true then, and the caller
// returns. False where the test runs here with every road.
inline bool RunOnX(const char* test)
{
    if (QApplication::clipboard()->supportsSelection())
        return false;
    TXSession x(false);
    if (!x.Ready()) {
        ADD_FAILURE() << "no X server for the middle button: " << x.Why();
        return true;
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.Display()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_OUTPUT", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(test)), QStringLiteral("--gtest_brief=1")});
    const bool ended = run.waitForFinished(10 * 60 * 1000);
    if (!ended)
        run.kill();
    run.waitForFinished(5000);
    const std::string output = run.readAll().toStdString();
    EXPECT_TRUE(ended) << "the run on X did not end within ten minutes:\n" << output;
    EXPECT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return true;
}
#endif

} // namespace fieldroads
