// A filtered edit beside a plain one: what the filter refuses must leave the filtered edit exactly
// as the plain edit stands that never got it, through caret moves, selections by keys and by the
// mouse, deleting keys, pastes, input-method commits, and undo and redo by keys and by the field
// menu. The plain edit is the operator's reference: a refused key does nothing.
#include "FieldRoads.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <chrono>
#include <random>
#include <string>

using namespace fieldroads;
using namespace std::chrono_literals;

namespace {

struct TPair {
    TPair()
    {
        EnsureQtApp();
        window.resize(420, 80);
        filtered = new TFilterEdit(&window);
        plain = new QLineEdit(&window);
        // The reference never takes the focus: a click on it would take it from the filtered
        // edit, whose selection would then go.
        plain->setFocusPolicy(Qt::NoFocus);
        filtered->setGeometry(10, 10, 300, 24);
        plain->setGeometry(10, 44, 300, 24);
        window.show();
        window.activateWindow();
        filtered->setFocus();
        focused = SpinUntil([&] { return QApplication::focusWidget() == filtered; }, 5s);
    }
    void Start(TKeyFilterKind kind, int length, const QString& text)
    {
        SetFieldLength(filtered, length);
        filtered->SetFilter(kind);
        filtered->setText(text);
        plain->setMaxLength(length);
        plain->setText(text);
    }
    QWidget window;
    TFilterEdit* filtered = nullptr;
    QLineEdit* plain = nullptr;
    bool focused = false;
};

std::string Describe(const QLineEdit* e)
{
    std::string s = "\"" + e->text().toStdString() + "\" caret " + std::to_string(e->cursorPosition());
    if (e->hasSelectedText())
        s += " selection " + std::to_string(e->selectionStart()) + "+" + std::to_string(e->selectedText().size());
    s += e->isUndoAvailable() ? " undo" : "";
    s += e->isRedoAvailable() ? " redo" : "";
    return s;
}

void Send(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), text, mods);
    QCoreApplication::processEvents();
}

void Paste(QLineEdit* e, const QString& text)
{
    QApplication::clipboard()->setText(text);
    Send(e, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
}

void Commit(QLineEdit* e, const QString& text, bool composeAfter)
{
    QInputMethodEvent composing(QStringLiteral("ci"), {});
    QApplication::sendEvent(e, &composing);
    QInputMethodEvent commit(composeAfter ? QStringLiteral("ci") : QString(), {});
    commit.setCommitString(text);
    QApplication::sendEvent(e, &commit);
    if (composeAfter) {
        QInputMethodEvent end;
        QApplication::sendEvent(e, &end);
    }
    QCoreApplication::processEvents();
}

QString DigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}


// One step of an operator on both edits: "k5" a digit key, "rz" a key the field refuses (to the
// filtered edit only), "m<n>" the n-th moving or deleting key, "u"/"U" undo/redo by keys, "mu"/"mr"
// undo/redo by the menu, "c<x>"/"d<x>" a click/double click at pixel x, "p<text>" a paste by
// Ctrl+V (the plain edit gets its digits; "S", "P" and "D" the same by Shift+Insert, the field
// menu's 粘贴 and a drop), "i<text>" an input method's commit, "I<text>" one with a word still
// composed after it.
const std::pair<int, Qt::KeyboardModifiers> Moves[] = {
    {Qt::Key_Left, Qt::NoModifier},    {Qt::Key_Right, Qt::NoModifier},   {Qt::Key_Home, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},     {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier},  {Qt::Key_Backspace, Qt::NoModifier},
    {Qt::Key_Delete, Qt::NoModifier},  {Qt::Key_A, Qt::ControlModifier},
};

void Apply(TPair& p, const QString& op)
{
    QLineEdit* both[] = {p.filtered, p.plain};
    const QString arg = op.mid(1);
    switch (op.at(0).unicode()) {
    case 'k':
        for (QLineEdit* e : both)
            Send(e, Qt::Key_unknown, Qt::NoModifier, arg);
        break;
    case 'r':
        Send(p.filtered, Qt::Key_unknown, Qt::NoModifier, arg);
        break;
    case 'm':
        if (arg == QLatin1String("u") || arg == QLatin1String("r")) {
            const bool redo = arg == QLatin1String("r");
            for (QLineEdit* e : both) {
                // The menu offers only what the edit can do.
                if (redo ? e->isRedoAvailable() : e->isUndoAvailable())
                    ChooseFromMenu(e, redo ? Qt::Key_R : Qt::Key_U);
            }
        } else {
            const auto& [key, mods] = Moves[arg.toInt()];
            const QString text = key == Qt::Key_Backspace ? QStringLiteral("\b")
                                 : key == Qt::Key_Delete  ? QString(QChar(0x7F))
                                 : key == Qt::Key_A       ? QString(QChar(0x01))
                                                          : QString();
            for (QLineEdit* e : both)
                Send(e, key, mods, text);
        }
        break;
    case 'u':
    case 'U':
        for (QLineEdit* e : both)
            Send(e, Qt::Key_Z, op.at(0) == QLatin1Char('U') ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier,
                 QString(QChar(0x1A)));
        break;
    case 'c':
    case 'd':
        for (QLineEdit* e : both) {
            const QPoint at(arg.toInt(), e->height() / 2);
            if (op.at(0) == QLatin1Char('d'))
                QTest::mouseDClick(e, Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
        }
        break;
    case 'p':
        Paste(p.filtered, arg);
        Paste(p.plain, DigitsOf(arg));
        break;
    case 'S':
    case 'P':
    case 'D':
        for (QLineEdit* e : both) {
            const QString text = e == p.plain ? DigitsOf(arg) : arg;
            if (text.isEmpty())
                continue;  // nothing to paste: the plain edit never gets it
            const TRoad road = op.at(0) == QLatin1Char('S') ? TRoad::ShiftInsert : op.at(0) == QLatin1Char('P') ? TRoad::Menu : TRoad::Drop;
            if (road == TRoad::ShiftInsert) {
                QApplication::clipboard()->setText(text);
                Send(e, Qt::Key_Insert, Qt::ShiftModifier);
            } else if (road == TRoad::Menu) {
                QApplication::clipboard()->setText(text);
                PasteByMenu(e);
            } else {
                Drop(e, text);
            }
            QCoreApplication::processEvents();
        }
        break;
    case 'i':
    case 'I':
        Commit(p.filtered, arg, op.at(0) == QLatin1Char('I'));
        Commit(p.plain, DigitsOf(arg), op.at(0) == QLatin1Char('I'));
        break;
    }
}

}  // namespace

namespace {

// Runs each script from "123456" with the caret at the end, the two edits compared after each step.
void RunScripts(TPair& p, QStringList scripts)
{
    if (qEnvironmentVariableIsSet("FIELD_UNDO_SCRIPT"))
        scripts = {qEnvironmentVariable("FIELD_UNDO_SCRIPT")};
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        p.Start(TKeyFilterKind::Digit, 12, QStringLiteral("123456"));
        int n = 0;
        for (const QString& op : script.split(QStringLiteral(" | "))) {
            Apply(p, op);
            ++n;
            EXPECT_EQ(Describe(p.filtered), Describe(p.plain)) << "after step " << n << " (" << op.toStdString() << ")";
            if (Describe(p.filtered) != Describe(p.plain))
                break;
        }
    }
}

}  // namespace

// A key, a paste or a word the field refuses after a caret move, a paste, a word committed or a
// paste the filter altered: the keys typed next are the step the plain edit makes of them, and
// Ctrl+Z takes back that step alone.
TEST(FieldUndoWalk, ARefusedChangeAfterAStepEndedKeepsTheStepsOfThePlainEdit)
{
    TPair p;
    ASSERT_TRUE(p.focused);
    ASSERT_EQ(Focused(), p.filtered);
    RunScripts(p, {
                      QStringLiteral("k9 | rz | k5 | u"),
                      QStringLiteral("k9 | m2 | m3 | rz | k5 | u"),
                      QStringLiteral("k9 | c20 | pzz | k5 | u"),
                      QStringLiteral("p5 | pzz | k5 | u"),
                      QStringLiteral("i5 | rz | k5 | u"),
                      QStringLiteral("k7 | p 5 | k4 | u"),
                      QStringLiteral("k7 | P 5z | k4 | u | u"),
                      QStringLiteral("k7 | D5 | rz | k4 | u | u"),
                  });
}
