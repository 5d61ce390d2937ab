#pragma once
// Keys typed as a user types them: to the widget that has the keyboard focus, which the test
// checks is there. On a loaded machine a dialog that is still opening has not taken the focus
// yet; a key sent then to no widget would stop the whole program on Qt's test library's own
// assertion. These wait for the focus (the events that give it run meanwhile) and, when none
// arrives within the bound, fail the test at the line that typed, naming the window that was
// active, and type nothing.
#include "tests/common/Waits.h"

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <string>

namespace testkeys {

// The class and title of a window, for a failure's text.
inline std::string Describe(const QWidget* w)
{
    if (!w)
        return "none";
    std::string s = w->metaObject()->className();
    if (!w->windowTitle().isEmpty())
        s += " \"" + w->windowTitle().toStdString() + "\"";
    return s;
}

// The widget that has the focus, once one has it; null, with a failure at the caller's line,
// when none has it after testwait::kBound.
inline QWidget* Focus(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (QWidget* w = QApplication::focusWidget())
        return w;
    QElapsedTimer clock;
    clock.start();
    while (!QApplication::focusWidget()) {
        if (clock.elapsed() > testwait::kBound.count()) {
            ADD_FAILURE_AT(file, line) << "no widget has the focus after " << testwait::kBound.count() / 1000
                                       << " s to type into (active window: " << Describe(QApplication::activeWindow())
                                       << ", modal: " << Describe(QApplication::activeModalWidget()) << ")";
            return nullptr;
        }
        testwait::Turn();
    }
    return QApplication::focusWidget();
}

// Where a key typed now goes, as the window system delivers it: the widget that grabbed the
// keyboard, the focus of an open popup, the focus widget, else the active window itself; waited
// for (with a failure at the caller's line, and null) when there is none.
inline QWidget* Target(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const auto now = []() -> QWidget* {
        if (QWidget* w = QWidget::keyboardGrabber())
            return w;
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        if (QWidget* w = QApplication::focusWidget())
            return w;
        return QApplication::activeWindow();
    };
    if (QWidget* w = now())
        return w;
    QElapsedTimer clock;
    clock.start();
    while (!now()) {
        if (clock.elapsed() > testwait::kBound.count()) {
            ADD_FAILURE_AT(file, line) << "no window is active to type into after " << testwait::kBound.count() / 1000
                                       << " s";
            return nullptr;
        }
        testwait::Turn();
    }
    return now();
}

// Text typed where the window system delivers it now (see Target).
inline bool TypeToTarget(const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    QWidget* w = Target(file, line);
    if (w)
        QTest::keyClicks(w, text);
    return w;
}

// A key pressed and released at the focus; false (nothing typed) when no widget has it.
inline bool Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* file = __builtin_FILE(),
                int line = __builtin_LINE())
{
    QWidget* w = Focus(file, line);
    if (w)
        QTest::keyClick(w, key, mods);
    return w;
}

// Text typed at the widget that has the focus as the typing begins.
inline bool Keys(const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE())
{
    QWidget* w = Focus(file, line);
    if (w)
        QTest::keyClicks(w, text, mods);
    return w;
}

// A key event of Qt's test library (press, release or click; a text of its own) at the focus.
inline bool Send(QTest::KeyAction action, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    QWidget* w = Focus(file, line);
    if (w)
        QTest::sendKeyEvent(action, w, key, text, mods);
    return w;
}

} // namespace testkeys
