#pragma once
// The roads by which text reaches a console edit, driven as an operator drives them: typed keys,
// Ctrl+V, Shift+Insert, the middle button, the field menu's 粘贴, a drop and an input method's
// commit, and the program's own paste() and insert(). Each puts its text in where the edit's caret
// stands (the keys, the pastes, the commit and insert() over its selection; the middle button and a drop
// land at a point, as the edit takes them there, and replace no selection).
#include "ProgramRun.h"
#include "console/EditKeyFilter.h"
#include "console/FFrmMainWidgets.h"
#include "console/QtApp.h"
#include "tests/common/Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace fieldroads {

enum class TRoad { Keys, CtrlV, ShiftInsert, MiddleButton, Menu, Drop, InputMethod, ProgramPaste, Program };

struct TRoadName {
    TRoad Road;
    const char* Name;
};

// The reference road first: the others must give what it gives.
inline constexpr TRoadName Roads[] = {
    {TRoad::Keys, "typed keys"},          {TRoad::CtrlV, "Ctrl+V"},
    {TRoad::ShiftInsert, "Shift+Insert"}, {TRoad::MiddleButton, "the middle button"},
    {TRoad::Menu, "the field menu"},      {TRoad::Drop, "a drop"},
    {TRoad::InputMethod, "an input method's commit"}, {TRoad::ProgramPaste, "the program's paste()"},
    {TRoad::Program, "the program's insert()"},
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

// The field menu opened as the right button opens it and an item chosen by `choose`, where the
// edit opens one (a plain edit opens none while an input method composes a word in it); whether it
// did.
inline bool ChooseFromMenuIfOpen(QLineEdit* edit, const std::function<void(QMenu*)>& choose)
{
    const QPoint at(4, edit->height() / 2);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &open);
    QCoreApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return false;
    choose(menu);
    EXPECT_TRUE(SpinUntil([] { return QApplication::activePopupWidget() == nullptr; })) << "the field menu stayed open";
    return true;
}

// The same with the item chosen by its key.
inline bool ChooseFromMenuIfOpen(QLineEdit* edit, Qt::Key item)
{
    return ChooseFromMenuIfOpen(edit, [item](QMenu* menu) { QTest::keyClick(menu, item); });
}

// The menu's item that names the shortcut of `key` beside its text ("全选 Ctrl+A"), clicked: select
// all has no key of its own in the menu. A click on a disabled item (select all where everything is
// selected) does nothing, and Esc closes the menu.
inline void ClickItemNaming(QMenu* menu, QKeySequence::StandardKey key)
{
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().endsWith(QLatin1Char('\t') + shortcut)) {
            if (action->isEnabled())
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            else
                QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
    }
    ADD_FAILURE() << "the field menu has no item for " << shortcut.toStdString();
    menu->close();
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
    case TRoad::ProgramPaste:
        clipboard->setText(text);
        edit->paste();
        break;
    case TRoad::Program:
        // A text of the program's own: one the clipboard holds would be taken for a paste, which
        // nothing else tells from insert().
        clipboard->clear();
        edit->insert(text);
        break;
    }
    // What the road posted (a paste from the window system's clipboard) has arrived.
    QCoreApplication::processEvents();
}

// The word an input method's last event left composed in an edit.
class TWordWatch : public QObject {
public:
    explicit TWordWatch(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }
    const QString& Word() const { return word_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod)
            word_ = static_cast<const QInputMethodEvent*>(event)->preeditString();
        return QObject::eventFilter(watched, event);
    }

private:
    QString word_;
};

// A filtered digit field beside a plain edit, the operator's reference: the plain edit gets only
// what the field takes (a key the field refuses does nothing), and after every step both show the
// same text, caret, selection and history. The plain edit never takes the focus: a click on it
// would take it from the field, whose selection would then go. With a button, the focus can leave
// the field (by Tab to the button) and come back.
struct TBesidePlainOptions {
    bool Button = false;
    int Length = 12;  // the field's, and the plain edit's
    TKeyFilterKind Kind = TKeyFilterKind::Digit;
};

struct TBesidePlain {
    explicit TBesidePlain(TBesidePlainOptions options = {}) : length(options.Length), kind(options.Kind)
    {
        EnsureQtApp();
        // A click soon after a double click at the same place is a triple click (everything
        // selected) for as long as the edit's own timer for it runs; clicked one after the other,
        // one edit could still count it and the other no longer. With no such time the timer ends
        // on the next turn of the event loop, which every step runs: no click is a triple click.
        doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
        window.resize(420, options.Button ? 120 : 80);
        filtered = new TFilterEdit(&window);
        plain = new QLineEdit(&window);
        plain->setFocusPolicy(Qt::NoFocus);
        plainWord = new TWordWatch(plain);
        filtered->setGeometry(10, 10, 300, 24);
        plain->setGeometry(10, 44, 300, 24);
        if (options.Button) {
            other = new QPushButton(QStringLiteral("其他"), &window);
            other->setGeometry(10, 80, 80, 24);
        }
        window.show();
        window.activateWindow();
        filtered->setFocus();
        focused = SpinUntil([&] { return QApplication::focusWidget() == filtered; });
    }
    ~TBesidePlain() { QGuiApplication::styleHints()->setMouseDoubleClickInterval(doubleClick); }
    TBesidePlain(const TBesidePlain&) = delete;
    TBesidePlain& operator=(const TBesidePlain&) = delete;

    // Both edits hold `text`, the caret at its end, with nothing to undo; the field of the kind.
    void Start(const QString& text)
    {
        SetFieldLength(filtered, length);
        filtered->SetFilter(kind);
        filtered->setText(text);
        plain->setMaxLength(length);
        plain->setText(text);
        wordStood = WordDrawn();
    }

    // Qt's plain edit can leave its caret past the end of its text: after a redo (the next key
    // then puts blanks before it), or a click beyond the text while a word is composed (it counts
    // the word). Its redo can leave a selection that starts before the text (the next key takes
    // away characters far from the caret) or one it does not report (an empty text's: the next
    // key typed is selected). A selecting key at the end moves its caret into a word composed
    // there. A word composed stays drawn where it stood when keys, a paste, undo
    // or redo change the text around it, away from the caret where its commit will go. The field
    // leaves these out, its caret at the end of its text, no selection, and the word composed at
    // the caret; the reference does too, or it would hold blanks a digit field never takes.
    void KeepPlainInText(bool afterUndoOrRedo = false)
    {
        const int size = static_cast<int>(plain->text().size());
        // A caret past the end that a click or a key put there (which ended the word) goes to the
        // end, a selection kept from its start; one an undo or a redo left, with no selection.
        if (plain->cursorPosition() > size && !afterUndoOrRedo) {
            const int anchor = plain->hasSelectedText() && plain->selectionStart() >= 0 ? plain->selectionStart() : size;
            plain->setSelection(anchor, size - anchor);
            wordStood = WordDrawn();
            return;
        }
        if (!plain->hasSelectedText() || plain->selectionStart() < 0 || plain->selectionEnd() > size)
            plain->deselect();
        // A caret an undo or a redo left past the end is drawn where nothing tells whether a word
        // stands (a word that had ended can pass for one, one that stands for none). An undo or a
        // redo neither begins nor ends a word: it stands as it stood before the step.
        const bool stood = plain->cursorPosition() > size ? wordStood : WordDrawn();
        // The caret an undo or a redo left past the end goes to the end by a move the operator never
        // made, which ends a word in the edit: the word stands as it did, at the caret.
        if (plain->cursorPosition() > size)
            plain->setSelection(size, 0);
        if (stood) {
            // An input method's event without a commit puts the word at the caret.
            QInputMethodEvent again(plainWord->Word(), {});
            QApplication::sendEvent(plain, &again);
        }
        wordStood = stood;
    }

    // Whether a word stands composed in the plain edit, read where its caret stands within its
    // text: a word puts the caret after its characters (these words put it at their end), so a
    // caret drawn at the edit's own means there is none.
    bool WordDrawn() const
    {
        if (plainWord->Word().isEmpty())
            return false;
        const QRect drawn = plain->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return plain->cursorPositionAt(drawn.center()) != plain->cursorPosition();
    }

    // What the plain edit gets of `text` put in where its caret stands (over its selection), or
    // at the point `at` (no selection), or by an input method's commit in place of the `replaced`
    // characters before the caret (after the selection went, as the edit takes it): the
    // characters the field's filter takes when they are typed one after another over that span,
    // within the length.
    QString Passed(const QString& text, int replaced = 0, std::optional<int> at = std::nullopt) const
    {
        const int size = static_cast<int>(plain->text().size());
        int from = at.value_or(plain->cursorPosition());
        int to = from;
        if (plain->hasSelectedText() && !at) {
            from = plain->selectionStart();
            to = plain->selectionEnd();
        }
        if (replaced > 0) {
            // The caret moves back by as many (not before the start); as many go from there.
            const int back = std::max(from - replaced, 0);
            to = std::min(to + std::max(back + replaced - from, 0), size);
            from = back;
        }
        TEditState s{plain->text().toStdString(), from, from, to - from};
        for (const QChar c : text) {
            if (c.unicode() < 32 || c.unicode() > 126)
                continue;
            const TKeyResult r = FilterKey(kind, s, static_cast<char>(c.unicode()));
            if (!r.Accepted || static_cast<int>(r.Text.size()) > length)
                continue;
            s = {r.Text, r.Cursor, r.Cursor, 0};
        }
        if (s.SelLength > 0)
            return {};  // nothing was taken: the span stands
        const int kept = size - (to - from);
        return QString::fromStdString(s.Text.substr(static_cast<std::size_t>(from), s.Text.size() - static_cast<std::size_t>(kept)));
    }

    int length;
    TKeyFilterKind kind;
    int doubleClick = 0;
    QWidget window;
    TFilterEdit* filtered = nullptr;
    QLineEdit* plain = nullptr;
    TWordWatch* plainWord = nullptr;
    QPushButton* other = nullptr;  // with the button only
    bool focused = false;
    bool wordStood = false;  // whether a word stood composed in the plain edit after the last step
};

// What an edit shows the operator, to compare: its text, caret, selection, undo and redo.
inline std::string Describe(const QLineEdit* e)
{
    std::string s = "\"" + e->text().toStdString() + "\" caret " + std::to_string(e->cursorPosition());
    if (e->hasSelectedText())
        s += " selection " + std::to_string(e->selectionStart()) + "+" + std::to_string(e->selectedText().size());
    s += e->isUndoAvailable() ? " undo" : "";
    s += e->isRedoAvailable() ? " redo" : "";
    return s;
}

// What of a text a digit field takes.
inline QString DigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// A key as the X keyboard gives it, to a given edit (the plain edit, which never has the focus,
// gets the keys the field gets this way).
inline void Send(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), text, mods);
    QCoreApplication::processEvents();
}

// An input method's event: a word composed (`preedit`; empty, none), and what it commits.
inline void Compose(QLineEdit* e, const QString& preedit, const QString& commit = {})
{
    QInputMethodEvent event(preedit, {});
    if (!commit.isNull())
        event.setCommitString(commit);
    QApplication::sendEvent(e, &event);
    QCoreApplication::processEvents();
}

// The focus leaves the field by Tab to the button and comes back as a click gives it; the plain
// edit, which never takes the focus, gets the same focus events.
inline void LeaveAndComeBack(TBesidePlain& b)
{
    ASSERT_NE(b.other, nullptr) << "no button to leave the field for";
    b.other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == b.other; })) << "the button never took the focus";
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(b.plain, &out);
    b.filtered->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(SpinUntil([&] { return QApplication::focusWidget() == b.filtered; })) << "the field never took the focus back";
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(b.plain, &in);
    QCoreApplication::processEvents();
}

// Where the middle button has no selection to paste (the offscreen screen), this test program
// runs the test that calls it again on an X server of its own, and answers for it: true then, and
// the caller returns. False where the test runs here with every road, and in a build without the
// program, whose tests run where they are.
inline bool RunOnX()
{
#ifdef AMMERLIN_HAS_PROGRAM
    if (QApplication::clipboard()->supportsSelection())
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    RunTestOnX((std::string(test->test_suite_name()) + "." + test->name()).c_str(), false);
    return true;
#else
    return false;
#endif
}

} // namespace fieldroads
