// A filtered digit field beside a plain edit that gets only the digits: the roads the field walk
// leaves out. Keys that delete or cut a word or a line, word moves and word selections; a word an
// input method still composes while the operator types, pastes, undoes, clicks or leaves the
// field; the focus leaving and coming back between typing and Ctrl+Z. After every step both hold
// the same text, caret, selection and undo/redo state.
#include "FieldRoads.h"
#include "MainWindowHarness.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/FFrmOrd.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <map>
#include <string>

using namespace fieldroads;

namespace {

struct TKey {
    int Key;
    Qt::KeyboardModifiers Mods;
    QString Text;
};

// The editing keys by name, as the X keyboard gives them.
const std::map<std::string, TKey>& Keys()
{
    static const std::map<std::string, TKey> keys = {
        {"ctrl+backspace", {Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("\b")}},
        {"ctrl+delete", {Qt::Key_Delete, Qt::ControlModifier, QString(QChar(0x7F))}},
        {"ctrl+k", {Qt::Key_K, Qt::ControlModifier, QString(QChar(0x0B))}},
        {"ctrl+u", {Qt::Key_U, Qt::ControlModifier, QString(QChar(0x15))}},
        {"ctrl+x", {Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18))}},
        {"shift+delete", {Qt::Key_Delete, Qt::ShiftModifier, QString(QChar(0x7F))}},
        {"ctrl+left", {Qt::Key_Left, Qt::ControlModifier, {}}},
        {"ctrl+right", {Qt::Key_Right, Qt::ControlModifier, {}}},
        {"ctrl+shift+left", {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {}}},
        {"ctrl+shift+right", {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {}}},
        {"shift+home", {Qt::Key_Home, Qt::ShiftModifier, {}}},
        {"shift+left", {Qt::Key_Left, Qt::ShiftModifier, {}}},
        {"left", {Qt::Key_Left, Qt::NoModifier, {}}},
        {"home", {Qt::Key_Home, Qt::NoModifier, {}}},
        {"delete", {Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F))}},
        {"ctrl+a", {Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01))}},
        {"end", {Qt::Key_End, Qt::NoModifier, {}}},
        {"backspace", {Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")}},
        {"ctrl+z", {Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A))}},
        {"ctrl+shift+z", {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A))}},
        {"ctrl+y", {Qt::Key_Y, Qt::ControlModifier, QString(QChar(0x19))}},
    };
    return keys;
}

// Steps: "k5" a digit to both; "rz" a key only the field gets (refused); "K<name>" a named key to
// both; "p<text>" Ctrl+V (the plain edit pastes the digits, nothing when there are none); "e<word>"
// an input method starts or changes a composed word; "c<text>" it commits the text and the word
// ends; "C<text>" it commits and goes on composing "ci"; "x" the composed word cancelled; "click<x>"
// a click at pixel x; "away" the focus to the button by Tab and back to the field by a click at
// its end; "menu-u"/"menu-r" the field menu's 撤消/重做, "menu-t"/"menu-d" its 剪切/删除, "menu-v" its
// 粘贴 of what the clipboard holds (what a cut put there); "R<n>:<text>" a commit of the text in place
// of the n characters before the caret.
void Apply(TBesidePlain& b, const QString& op)
{
    QLineEdit* both[] = {b.filtered, b.plain};
    if (op.startsWith(QLatin1Char('K'))) {
        const auto it = Keys().find(op.mid(1).toStdString());
        ASSERT_NE(it, Keys().end()) << op.toStdString();
        for (QLineEdit* e : both)
            Send(e, it->second.Key, it->second.Mods, it->second.Text);
        return;
    }
    if (op.startsWith(QLatin1String("click"))) {
        for (QLineEdit* e : both) {
            QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(op.mid(5).toInt(), e->height() / 2));
            QCoreApplication::processEvents();
        }
        return;
    }
    if (op == QLatin1String("away")) {
        LeaveAndComeBack(b);
        return;
    }
    // Pastes by the roads that take the clipboard at the caret: the field menu's 粘贴,
    // Shift+Insert, and the program's own calls of the edit's paste() and insert().
    const auto pasteAtTheCaret = [&](qsizetype prefix, const std::function<void(QLineEdit*, const QString&)>& paste) {
        for (QLineEdit* e : both) {
            const QString text = e == b.plain ? b.Passed(op.mid(prefix)) : op.mid(prefix);
            if (text.isEmpty())
                continue;
            QApplication::clipboard()->setText(text);
            paste(e, text);
            QCoreApplication::processEvents();
        }
    };
    if (op.startsWith(QLatin1String("shift-ins")))
        return pasteAtTheCaret(9, [](QLineEdit* e, const QString&) { Send(e, Qt::Key_Insert, Qt::ShiftModifier); });
    if (op.startsWith(QLatin1String("call-paste")))
        return pasteAtTheCaret(10, [](QLineEdit* e, const QString&) { e->paste(); });
    if (op.startsWith(QLatin1String("call-insert")))
        return pasteAtTheCaret(11, [](QLineEdit* e, const QString& text) {
            // A text of the program's own: one the clipboard holds would be taken for a paste,
            // which nothing else tells from insert().
            QApplication::clipboard()->clear();
            e->insert(text);
        });
    if (op.startsWith(QLatin1String("drop")))
        return pasteAtTheCaret(4, [](QLineEdit* e, const QString& text) { Drop(e, text); });
    if (op.startsWith(QLatin1String("menu-p"))) {
        for (QLineEdit* e : both) {
            const QString text = e == b.plain ? b.Passed(op.mid(6)) : op.mid(6);
            if (text.isEmpty())
                continue;
            QApplication::clipboard()->setText(text);
            PasteByMenu(e);
            QCoreApplication::processEvents();
        }
        return;
    }
    if (op.startsWith(QLatin1String("middle"))) {
        for (QLineEdit* e : both) {
            const QString text = e == b.plain ? b.Passed(op.mid(6), 0, e->cursorPositionAt(QPoint(4, e->height() / 2))) : op.mid(6);
            if (text.isEmpty())
                continue;
            QApplication::clipboard()->setText(text, QClipboard::Selection);
            QTest::mouseClick(e, Qt::MiddleButton, Qt::NoModifier, QPoint(4, e->height() / 2));
            QCoreApplication::processEvents();
        }
        return;
    }
    if (op == QLatin1String("menu-t") || op == QLatin1String("menu-v")) {
        // Both edits cut the same text, so the clipboard holds it for either to paste.
        for (QLineEdit* e : both)
            ChooseFromMenu(e, op == QLatin1String("menu-t") ? Qt::Key_T : Qt::Key_P);
        return;
    }
    if (op == QLatin1String("menu-d")) {
        // 删除 has no key of its own in the menu: its item is clicked.
        for (QLineEdit* e : both) {
            EXPECT_TRUE(ChooseFromMenuIfOpen(e, [](QMenu* menu) {
                for (QAction* action : menu->actions()) {
                    const QString text = action->text().remove(QLatin1Char('&'));
                    if (text == QStringLiteral("删除") || text == QStringLiteral("Delete")) {
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                        return;
                    }
                }
                ADD_FAILURE() << "no delete item";
                menu->close();
            }));
        }
        return;
    }
    if (op == QLatin1String("menu-u") || op == QLatin1String("menu-r")) {
        const bool redo = op == QLatin1String("menu-r");
        for (QLineEdit* e : both)
            if (redo ? e->isRedoAvailable() : e->isUndoAvailable())
                ChooseFromMenu(e, redo ? Qt::Key_R : Qt::Key_U);
        return;
    }
    const QString arg = op.mid(1);
    switch (op.at(0).unicode()) {
    case 'k': {
        // The plain edit gets the key the field takes as the field takes it (with the blank it
        // puts before a byte), none when it refuses it.
        const QString passed = b.Passed(arg);
        Send(b.filtered, Qt::Key_unknown, Qt::NoModifier, arg);
        if (!passed.isEmpty())
            Send(b.plain, Qt::Key_unknown, Qt::NoModifier, passed);
        break;
    }
    case 'r':
        Send(b.filtered, Qt::Key_unknown, Qt::NoModifier, arg);
        break;
    case 'p':
        for (QLineEdit* e : both) {
            const QString text = e == b.plain ? b.Passed(arg) : arg;
            if (text.isEmpty())
                continue;
            QApplication::clipboard()->setText(text);
            Send(e, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        }
        break;
    case 'e':
        for (QLineEdit* e : both)
            Compose(e, arg);
        break;
    case 'c':
        Compose(b.plain, QString(), b.Passed(arg));
        Compose(b.filtered, QString(), arg);
        break;
    case 'C':
        Compose(b.plain, QStringLiteral("ci"), b.Passed(arg));
        Compose(b.filtered, QStringLiteral("ci"), arg);
        break;
    case 'x':
        for (QLineEdit* e : both)
            Compose(e, QString());
        break;
    case 'R': {
        // "R<n>:<text>": the input method commits the text in place of the n characters before
        // the caret (as an input method that corrects what it committed last), the word ended.
        const qsizetype colon = arg.indexOf(QLatin1Char(':'));
        const int n = arg.left(colon).toInt();
        // Where the field takes nothing of the text, the plain edit gets no event (as a key the
        // field refuses leaves what it would have typed over).
        for (QLineEdit* e : both) {
            const QString text = e == b.plain ? b.Passed(arg.mid(colon + 1), n) : arg.mid(colon + 1);
            if (text.isEmpty())
                continue;
            QInputMethodEvent event;
            event.setCommitString(text, -n, n);
            QApplication::sendEvent(e, &event);
            QCoreApplication::processEvents();
        }
        break;
    }
    default:
        FAIL() << "no such step " << op.toStdString();
    }
}

// Each script from `start`, caret at the end; the two edits compared after every step. The steps
// after a difference still run, so that the failure shows whether the field came back to the
// plain edit's state by the end.
void RunScripts(TBesidePlain& b, const QString& start, const QStringList& scripts)
{
    for (const QString& script : scripts) {
        SCOPED_TRACE(script.toStdString());
        for (QLineEdit* e : {static_cast<QLineEdit*>(b.filtered), b.plain})
            Compose(e, QString());  // no word left composed by the script before
        b.Start(start);
        int n = 0;
        std::string trail;
        bool differed = false;
        for (const QString& op : script.split(QStringLiteral(" | "))) {
            Apply(b, op);
            b.KeepPlainInText(op == QLatin1String("Kctrl+z") || op == QLatin1String("Kctrl+shift+z") || op == QLatin1String("Kctrl+y") ||
                              op == QLatin1String("menu-u") || op == QLatin1String("menu-r"));
            ++n;
            const std::string f = Describe(b.filtered), p = Describe(b.plain);
            trail += "\n  " + std::to_string(n) + " " + op.toStdString() + ": field " + f + (f == p ? "" : "  <> plain " + p);
            differed = differed || f != p;
        }
        EXPECT_FALSE(differed) << trail;
    }
}

}  // namespace

// Scripts from a text, each a road the field walk leaves out.
struct TScripts {
    const char* Name;
    QString Start;
    QStringList Scripts;
};

void PrintTo(const TScripts& scripts, std::ostream* os)
{
    *os << scripts.Name;
}

class FieldBesidePlainScripts : public testing::TestWithParam<TScripts> {};

TEST_P(FieldBesidePlainScripts, KeepThePlainEditsSteps)
{
    TBesidePlain b({.Button = true, .Length = 20});
    ASSERT_TRUE(b.focused);
    ASSERT_EQ(Focused(), b.filtered);
    RunScripts(b, GetParam().Start, GetParam().Scripts);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FieldBesidePlainScripts,
    testing::Values(
        // Keys that take away a word or the rest of the line, cut, and word moves and selections,
        // with a refused key between and Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y after. The text holds
        // blanks as a program may set them, so that the words are words.
        TScripts{"WordAndLineKeys", QStringLiteral("12 34 56"),
                 {
                     QStringLiteral("k7 | Kctrl+backspace | rz | Kctrl+z | Kctrl+z | Kctrl+shift+z"),
                     QStringLiteral("Khome | Kctrl+delete | k9 | rz | Kctrl+z | Kctrl+z | Kctrl+y"),
                     QStringLiteral("Kctrl+left | Kctrl+k | k8 | Kctrl+z | Kctrl+z | Kctrl+shift+z | Kctrl+shift+z"),
                     QStringLiteral("Kctrl+left | Kctrl+u | k8 | Kctrl+z | Kctrl+z"),
                     QStringLiteral("Kctrl+shift+left | Kctrl+x | rz | k1 | Kctrl+z | Kctrl+z | Kctrl+shift+z"),
                     QStringLiteral("Kshift+home | Kshift+delete | p4z5 | Kctrl+z | Kctrl+z | menu-r | menu-r"),
                     // The field menu's cut and delete beside the keys, its paste of what was cut.
                     QStringLiteral("Kshift+home | menu-t | rz | k1 | Kctrl+z | Kctrl+z | menu-r"),
                     QStringLiteral("Kctrl+shift+left | menu-d | k9 | rz | Kctrl+z | menu-u | Kctrl+shift+z"),
                     QStringLiteral("Kctrl+shift+left | menu-t | k5 | menu-v | rz | Kctrl+z | menu-u | menu-u | menu-r"),
                     QStringLiteral("Kctrl+left | Kctrl+shift+right | k0 | rz | Kctrl+z | Kctrl+shift+z"),
                     QStringLiteral("k7 | Kctrl+left | Kctrl+left | k6 | Kctrl+right | k5 | Kctrl+z | Kctrl+z | Kctrl+z"),
                 }},
        // A word the input method still composes while the operator types, slips, pastes, deletes,
        // undoes, clicks or leaves the field; then the word is committed, cancelled or composed on.
        TScripts{"AWordStillComposed", QStringLiteral("123456"),
                 {
                     QStringLiteral("edian | k7 | cdian8"),
                     QStringLiteral("edian | rz | c8"),
                     QStringLiteral("edian | p7z | c8"),
                     QStringLiteral("edian | p7 | c8 | Kctrl+z"),
                     QStringLiteral("k9 | edian | Kctrl+z | c8 | Kctrl+z"),
                     QStringLiteral("k9 | edian | Kbackspace | c8 | Kctrl+z"),
                     QStringLiteral("k9 | edian | Kleft | c8 | Kctrl+z"),
                     QStringLiteral("edian | click20 | c8 | Kctrl+z"),
                     QStringLiteral("k9 | edian | away | c8 | Kctrl+z"),
                     QStringLiteral("edian | menu-u | c8"),
                     QStringLiteral("k9 | C7z | k5 | x | Kctrl+z | Kctrl+z"),
                     QStringLiteral("k9 | C7 | p5z | c6 | Kctrl+z | Kctrl+z"),
                     QStringLiteral("k9 | Kctrl+z | edian | c7 | Kctrl+shift+z"),
                     QStringLiteral("k9 | Kctrl+z | edian | rz | x | Kctrl+shift+z"),
                     QStringLiteral("k9 | Kctrl+z | edian | Kctrl+shift+z | c8"),
                     QStringLiteral("k9 | edian | Kctrl+a | k7 | c8"),
                     QStringLiteral("k9 | edian | Kshift+home | Kdelete | c8 | Kctrl+z"),
                     QStringLiteral("Kctrl+a | Kdelete | edian | Kleft | k5 | c7"),
                 }},
        // The focus leaving and coming back (Tab away, a click back) between the steps: Ctrl+Z and
        // the menu then take back what they take back in the plain edit, a refused key between
        // changes nothing.
        TScripts{"TheFocusLeavingBetweenSteps", QStringLiteral("123456"),
                 {
                     QStringLiteral("k7 | away | Kctrl+z | Kctrl+shift+z"),
                     QStringLiteral("k7 | away | rz | k8 | Kctrl+z | Kctrl+z"),
                     QStringLiteral("p7z8 | away | menu-u | menu-r"),
                     QStringLiteral("Kshift+home | away | k1 | Kctrl+z"),
                     QStringLiteral("k7 | Kctrl+z | away | rz | Kctrl+shift+z"),
                 }},
        // An input method's commit that replaces the characters before the caret: with digits,
        // with none the field takes, with a word composed, in the middle of the text, over a
        // selection; undone and redone after.
        TScripts{"ACommitReplacingTextBeforeTheCaret", QStringLiteral("123456"),
                 {
                     QStringLiteral("R1:7 | Kctrl+z | Kctrl+shift+z"),
                     QStringLiteral("R2:电7z8 | k9 | Kctrl+z | Kctrl+z"),
                     QStringLiteral("R1:zz | k9 | Kctrl+z"),
                     QStringLiteral("k9 | edian | R1:7 | Kctrl+z"),
                     QStringLiteral("Kleft | Kleft | R2:z0 | k5 | Kctrl+z | Kctrl+z"),
                     QStringLiteral("Kshift+home | R1:3 | Kctrl+z"),
                     QStringLiteral("R2:58 | Kctrl+z | k9"),
                     QStringLiteral("Kleft | R3:3z47 | menu-u | k9"),
                 }}),
    [](const testing::TestParamInfo<TScripts>& info) { return std::string(info.param.Name); });

// Each kind of filtered field of the console beside the plain edit that gets what the field
// takes: text put in by every road that takes it at the caret (Ctrl+V, Shift+Insert, the field
// menu's 粘贴, a drop, the program's paste() and insert(), an input method's commit, one in place
// of the characters before the caret, over a selection too), then keys, undo and redo. (Where
// such a commit goes over a selection the plain edit takes two Ctrl+Z to give back the text before,
// the first leaving a text the operator never had; the field gives it back in one, see below.)
struct TKindScripts {
    const char* Name;
    TKeyFilterKind Kind;
    int Length;
    QString Start;
    QStringList Scripts;
};

void PrintTo(const TKindScripts& scripts, std::ostream* os)
{
    *os << scripts.Name;
}

class FieldKindBesidePlain : public testing::TestWithParam<TKindScripts> {};

TEST_P(FieldKindBesidePlain, EveryRoadKeepsThePlainEditsSteps)
{
    TBesidePlain b({.Button = true, .Length = GetParam().Length, .Kind = GetParam().Kind});
    ASSERT_TRUE(b.focused);
    ASSERT_EQ(Focused(), b.filtered);
    RunScripts(b, GetParam().Start, GetParam().Scripts);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldKindBesidePlain,
    testing::Values(
        TKindScripts{"Digits", TKeyFilterKind::Digit, 12, QStringLiteral("1234"),
                     {
                         QStringLiteral("shift-ins5电z6 | k7 | Kctrl+z | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("k5 | Kleft | call-paste6z7 | Kctrl+z | menu-r"),
                         // The program's paste() beside typing: a step of its own in the plain edit.
                         QStringLiteral("k5 | call-paste6z7 | k8 | Kctrl+z | Kctrl+z | menu-r"),
                         QStringLiteral("k5 | call-insert6z7 | k8 | Kctrl+z"),
                         QStringLiteral("k5 | drop6 z7 | k8 | Kctrl+z | Kctrl+z"),
                         QStringLiteral("Kshift+home | c电9z | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("Kshift+left | Kshift+left | R1:z8电9 | k0"),
                         QStringLiteral("Kleft | R2:z8电9 | k0 | Kctrl+z | Kctrl+shift+z"),
                     }},
        // The password: six hexadecimal digits.
        TKindScripts{"Password", TKeyFilterKind::Hex, 6, QStringLiteral("2718"),
                     {
                         QStringLiteral("p电A z9 | k1 | Kctrl+z | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("Kshift+home | shift-ins12zz34 | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("Kctrl+a | menu-p 12 34 56 78 | k0 | Kctrl+z | menu-u | menu-r"),
                         QStringLiteral("Kleft | Kleft | call-pasteBe电e | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("Kctrl+a | call-insert9 8 | Kctrl+z"),
                         QStringLiteral("drop电aF | k3 | Kctrl+z"),
                         QStringLiteral("Kshift+home | c电1a | Kctrl+z"),
                         QStringLiteral("Kshift+left | Kshift+left | R1:b电c | k4"),
                         QStringLiteral("R1:b电c | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("edian | p3z4 | c5 | Kctrl+z"),
                         QStringLiteral("k5 | Kshift+left | Kshift+left | menu-d | kA | Kctrl+z | Kctrl+z | menu-r"),
                     }},
        // The composer's control code and data identifier: two and eight hexadecimal digits.
        TKindScripts{"ControlCode", TKeyFilterKind::Hex, 2, QStringLiteral("11"),
                     {
                         QStringLiteral("Kctrl+a | p1F电 | k2 | Kctrl+z"),
                         QStringLiteral("Kctrl+a | shift-insg9 | Kctrl+z"),
                         QStringLiteral("Kshift+left | R1:x4 | k2"),
                         QStringLiteral("Kshift+left | Kshift+left | cé1 | Kctrl+z"),
                         QStringLiteral("Kbackspace | drop电f0 | Kctrl+z"),
                     }},
        TKindScripts{"DataIdentifier", TKeyFilterKind::Hex, 8, QStringLiteral("0400"),
                     {
                         QStringLiteral("menu-p01 01 | Kctrl+z | menu-r"),
                         QStringLiteral("Kctrl+a | call-paste０４0001电0102 | Kctrl+z"),
                         QStringLiteral("Kshift+left | R2:aZ电b | k0"),
                         QStringLiteral("R2:aZ电b | k0 | Kctrl+z"),
                     }},
        // The money registers: six digits, a point and two decimals.
        TKindScripts{"Amount", TKeyFilterKind::Amount, 9, QStringLiteral("1234"),
                     {
                         QStringLiteral("p56.789 | Kctrl+z | Kctrl+shift+z"),
                         QStringLiteral("Kshift+home | shift-ins1,234.5 | k0 | Kctrl+z"),
                         QStringLiteral("Khome | menu-p9. | Kctrl+z"),
                         QStringLiteral("Kctrl+a | call-paste3.14元 | Kctrl+z"),
                         QStringLiteral("call-insert５6 | Kctrl+z"),
                         QStringLiteral("drop56.7 | Kctrl+z"),
                         QStringLiteral("k5 | k6 | Kshift+left | R1:.5 | k1"),
                         QStringLiteral("k5 | k6 | R2:.5 | k1 | Kctrl+z"),
                     }},
        // The event report's bytes and the composer's data: bytes with a blank after each.
        TKindScripts{"Bytes", TKeyFilterKind::HexSpaced, 47, QStringLiteral("12 34"),
                     {
                         QStringLiteral("pab cd电 | k1 | Kctrl+z | Kctrl+z"),
                         QStringLiteral("Kshift+home | shift-ins68 zz 11 | Kctrl+z"),
                         QStringLiteral("menu-p0102 | menu-u | menu-r"),
                         QStringLiteral("call-paste9 | Kctrl+z"),
                         QStringLiteral("call-insertFe | k0 | Kctrl+z"),
                         QStringLiteral("drop1 2 | Kctrl+z"),
                         QStringLiteral("Kctrl+a | cAA BB | Kctrl+z"),
                         QStringLiteral("Kshift+left | Kshift+left | R1:cd | k0"),
                         QStringLiteral("R2:cd | Kctrl+z | menu-r"),
                         QStringLiteral("Kshift+left | Kshift+left | menu-d | k5 | k6 | Kctrl+z | menu-r"),
                     }}),
    [](const testing::TestParamInfo<TKindScripts>& info) { return std::string(info.param.Name); });

// An input method's commit in place of the characters before a selection (as an input method
// that corrects the word it committed last while the operator selected after it) is one step in
// every kind of field: what the field takes of it stands, one Ctrl+Z gives back the text before
// with the span the commit replaced selected, and redo puts the commit in again.
TEST(FieldKindBesidePlain, ACommitInPlaceOfTextBeforeASelectionIsOneStep)
{
    struct TCase {
        const char* Name;
        TKeyFilterKind Kind;
        int Length;
        QString Start, Commit, Committed;
    };
    const TCase cases[] = {
        {"digits", TKeyFilterKind::Digit, 12, QStringLiteral("123456"), QStringLiteral("z8电9"), QStringLiteral("12389")},
        {"password", TKeyFilterKind::Hex, 6, QStringLiteral("271828"), QStringLiteral("b电c"), QStringLiteral("271bc")},
        {"amount", TKeyFilterKind::Amount, 9, QStringLiteral("123456"), QStringLiteral(".5"), QStringLiteral("123.5")},
        {"bytes", TKeyFilterKind::HexSpaced, 47, QStringLiteral("12 34 56"), QStringLiteral("cd电"), QStringLiteral("12 34 cd")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBesidePlain b({.Length = c.Length, .Kind = c.Kind});
        ASSERT_TRUE(b.focused);
        b.Start(c.Start);
        Send(b.filtered, Qt::Key_Left, Qt::ShiftModifier);
        Send(b.filtered, Qt::Key_Left, Qt::ShiftModifier);
        QInputMethodEvent commit;
        commit.setCommitString(c.Commit, -1, 1);
        QApplication::sendEvent(b.filtered, &commit);
        QCoreApplication::processEvents();
        EXPECT_EQ(b.filtered->text().toStdString(), c.Committed.toStdString());
        Undo();
        EXPECT_EQ(b.filtered->text().toStdString(), c.Start.toStdString()) << "one Ctrl+Z did not give back the text before";
        EXPECT_EQ(b.filtered->selectedText().size(), 3) << "the span the commit replaced is not selected again";
        KeyClick(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x1A)));
        EXPECT_EQ(b.filtered->text().toStdString(), c.Committed.toStdString()) << "redo did not put the commit in again";
    }
}

// The middle button pastes the window system's selection where it is clicked, a word composed or
// not (a click outside the composed word is no click for the input method): on X.
TEST(FieldBesidePlain, AMiddleButtonPasteWhileAWordIsComposedIsKept)
{
    if (RunOnX())
        return;
    TBesidePlain b({.Button = true, .Length = 20});
    ASSERT_TRUE(b.focused);
    ASSERT_EQ(Focused(), b.filtered);
    RunScripts(b, QStringLiteral("123456"),
               {
                   QStringLiteral("middle7 | k8"),
                   QStringLiteral("edian | middle7 | c8"),
                   QStringLiteral("k9 | edian | middle7z | c8 | Kctrl+z"),
                   QStringLiteral("edian | middle12 34 | x"),
                   QStringLiteral("edian | middle12 34 | c电"),
               });
}

// The same in the main window: the operator empties the meter's number, an input method composes a
// word, the number copied as "0000 0000 001" is pasted (by Ctrl+V: on an emptied field every click
// lands on the composed word, and a plain edit gives such a click to the input method, not to the
// middle button's paste), the word is committed as "2" and the field left; the meter answers to the
// number pasted and typed.
TEST(FieldBesidePlain, TheMetersNumberPastedWhileAWordIsComposedIsTheNumberPasted)
{
    MainWindowHarness h(TMeterTime{}, true);
    TFrmMain& w = h.Shown();
    w.activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }));
    QTest::mouseClick(w.AddressEdits[0], Qt::LeftButton, Qt::NoModifier, QPoint(4, w.AddressEdits[0]->height() / 2));
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == w.AddressEdits[0]; }));
    KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
    KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    ASSERT_EQ(w.AddressEdits[0]->text().toStdString(), "");
    Compose(w.AddressEdits[0], QStringLiteral("dian"));
    QApplication::clipboard()->setText(QStringLiteral("0000 0000 001"));
    KeyClick(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QCoreApplication::processEvents();
    Compose(w.AddressEdits[0], QString(), QStringLiteral("2"));
    EXPECT_EQ(w.AddressEdits[0]->text().toStdString(), "000000000012");
    KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(w.Meter->GetAddressText(), "000000000012");
}

// The password emptied, a word composed, then digits put in beside it (a key after the caret moved
// left into nothing; a paste the filter alters; typed and taken back by Ctrl+Z), then the field
// left by Tab: the field holds the digits put in, and the meter the password of them.
TEST(FieldBesidePlain, APasswordPutInBesideAComposedWordIsThePasswordKept)
{
    struct TCase {
        const char* Name;
        std::function<void()> Put;
        const char* Kept;
    };
    const TCase cases[] = {
        {"Left, then 5", [] { KeyClick(Qt::Key_Left); KeyClick(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("5")); }, "000005"},
        {"Ctrl+V of 12z", [] {
             QApplication::clipboard()->setText(QStringLiteral("12z"));
             KeyClick(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
         }, "000012"},
        // Ctrl+Z takes back the typing and the emptying before it, one step in a plain edit.
        {"12 typed, Ctrl+Z", [] {
             KeyClick(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("1"));
             KeyClick(Qt::Key_unknown, Qt::NoModifier, QStringLiteral("2"));
             Undo();
         }, "271828"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MainWindowHarness h(TMeterTime{}, true);
        TFrmMain& w = h.Shown();
        w.activateWindow();
        ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }));
        QTest::mouseClick(w.EditPw, Qt::LeftButton, Qt::NoModifier, QPoint(4, w.EditPw->height() / 2));
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == w.EditPw; }));
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        Compose(w.EditPw, QStringLiteral("dian"));
        c.Put();
        QCoreApplication::processEvents();
        EXPECT_EQ(DigitsOf(w.EditPw->text()).toStdString(), w.EditPw->text().toStdString()) << "the field shows what no digit key gave";
        KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::processEvents();
        EXPECT_EQ(w.EditPw->text().toStdString(), c.Kept);
        const std::uint8_t* password = w.Meter->GetPassword();
        const QByteArray want = QByteArray::fromHex(QByteArray(c.Kept));  // most significant first
        EXPECT_EQ(password[0], static_cast<std::uint8_t>(want[2]));
        EXPECT_EQ(password[1], static_cast<std::uint8_t>(want[1]));
        EXPECT_EQ(password[2], static_cast<std::uint8_t>(want[0]));
    }
}


// Every kind of filtered edit of the console, emptied, a word composed, a text the filter alters
// pasted by Ctrl+V, the word committed as "1": the edit holds what typing the text and 1 gives (the event
// report's bytes, an amount, the password, the composer's data field).
TEST(FieldBesidePlain, APasteWhileAWordIsComposedGivesTheTypedTextInEveryKindOfEdit)
{
    MainWindowHarness h(TMeterTime{}, true);
    TFrmMain& w = h.Shown();
    w.activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return w.isActiveWindow(); }));
    struct TCase {
        const char* Name;
        QLineEdit* Edit;
        QString Pasted;
    };
    w.CheckBox2->click();  // the custom-data group with the amounts
    const TCase cases[] = {
        {"event report", w.EventEdits[0], QStringLiteral("68 zz 11")},
        {"amount", w.EditMoney, QStringLiteral("12,345")},
        {"password", w.EditPw, QStringLiteral("12 34")},
        {"the composer's data", w.Composer->EditData2, QStringLiteral("68 zz 11")},
    };
    w.Composer->show();
    w.Composer->RadioButton3->click();  // its self-defined data field
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The reference: the same text typed key by key into the emptied edit.
        c.Edit->window()->activateWindow();
        ASSERT_TRUE(SpinUntil([&] { return c.Edit->window()->isActiveWindow(); }));
        c.Edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == c.Edit; }));
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        for (const QChar ch : c.Pasted + QStringLiteral("1"))
            KeyClick(Qt::Key_unknown, Qt::NoModifier, QString(ch));
        const QString typed = c.Edit->text();
        KeyClick(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01)));
        KeyClick(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
        Compose(c.Edit, QStringLiteral("dian"));
        QApplication::clipboard()->setText(c.Pasted);
        KeyClick(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        QCoreApplication::processEvents();
        Compose(c.Edit, QString(), QStringLiteral("1"));
        EXPECT_EQ(c.Edit->text().toStdString(), typed.toStdString());
    }
}
