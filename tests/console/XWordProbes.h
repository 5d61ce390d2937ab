#pragma once
// What the program on the test's X server shows, read as an operator reads it, and what it should
// show: a triple click selects a field's text or a pane's line, and the primary selection the
// program then owns tells it; typing the same text on the window made here (laid out as the
// program's) tells what the program's field must hold.
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QTest>

#include <chrono>
#include <string>

namespace xwordprobe {

// The program's text at the screen point `at`, as a triple click there selects it, once it is
// `wanted` (the program has then handled the input before); what it was at the bound otherwise.
inline std::string SelectedAt(TXSession& x, const QPoint& at, const std::string& wanted)
{
    std::string seen;
    WaitUntil([&] {
        x.Click(at.x(), at.y(), 1, 3);
        return WaitUntil([&] { return (seen = x.PrimaryText(std::chrono::seconds(1)).value_or("")) == wanted; },
                         std::chrono::seconds(5));
    }, testwait::kBound);
    return seen;
}

// `text` typed into the focused field of the window made here, and Tab: what the field holds once
// it is left.
inline std::string TypeAndLeave(QLineEdit* edit, const std::string& text)
{
    for (const QChar c : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier);
    if (edit->hasFocus())
        edit->clearFocus();
    return edit->text().toStdString();
}

// What typing `text` into the field gives once the field is left, on the window made here.
inline std::string Typed(QLineEdit* edit, const std::string& text)
{
    edit->setFocus();
    edit->clear();
    return TypeAndLeave(edit, text);
}

} // namespace xwordprobe
