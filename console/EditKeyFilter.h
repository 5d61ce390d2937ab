#pragma once
// The key filters of meter/FFunct.h on a QLineEdit: the one place where the console's edits filter
// what goes into them (the composer's and dialogs' plain edits, and the main window's
// TFilterEdit).
//
// A filtered edit behaves as a plain edit that never got what the filter refuses. The filter
// holds that plain edit: a hidden QLineEdit of its own (the model), never shown, which gets the
// operator's steps as the plain edit's own operations, and whose text, caret, selection and undo
// history are the field's. The visible edit shows the model after every step; its own undo
// history is never used (Qt drops or cuts it whenever a validator refuses or alters a change),
// so nothing depends on how Qt keeps it.
// - Every change of the visible edit's text, whatever brought it (typed keys, Ctrl+V and
//   Shift+Insert, the middle button, the field menu's paste, a drop, an input method's commit,
//   Backspace, Delete, cut), reaches the filter as the edit's validator. What the change put in
//   is typed through the filter character by character at the place it went; the piece that
//   passes goes into the model as the plain edit's insert there (a paste as the plain edit's
//   paste, a step of its own; typed keys, a drop and a committed word join the typing around
//   them). A deletion is the model's own deletion. A change of which nothing passes leaves the
//   model as it stands (only a paste, taken or not, ends the step of typing before it, as any
//   paste does).
// - Which changes are pastes: those the paste keys and the middle button bring, those of
//   Paste, and a change no event of the edit's brought (a call of the edit's paste() or insert(),
//   by the field menu or the program) that puts in the text the clipboard holds. The edit's
//   paste() leaves no other mark, whoever calls it; a program's insert() of the very text the
//   clipboard holds is taken for a paste (its typing before and after are steps of their own).
// - Caret moves and selections, by keys or the mouse, go to the model as they happen; they end
//   the step of typing there as in the plain edit.
// - Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y, and the field menu's 撤消 and 重做 (found by the slot they
//   run, not by their names, and enabled as the model's history allows), run the model's undo
//   and redo.
// - A text the program sets on the edit (setText, or a new field length) clears the model's
//   history as it clears a plain edit's.
// Two things of the plain edit the model leaves out: Qt's redo can leave the caret past the end
// of the text (the next key would put blanks before it), a selection before its start (the
// next key would take away characters far from the caret), or a selection it does not report (an
// empty text's, which the next key would select); the model's caret goes to the end and such a
// selection is dropped.
// While an input method composes a word, the edit shows the model by the input method's own
// road: the model's text as a commit over the edit's whole text, the word composed again at the
// model's caret, so no later event (its next, the focus leaving) works from a text the model no
// longer holds. The word stays as a plain edit keeps it: across the focus leaving, at the caret
// when the text around it changes, ended when the edit moves its caret itself or a click lands on
// it; no menu opens while it stands.
//
// The filter keeps the edit's maximum length itself: the edit would cut a paste to the room left
// before the filter saw it, so a paste of "电表zz 12" into a six-digit edit lost its digits. Set
// and read the length of a filtered edit with SetFieldLength and FieldLength, not with the edit's
// own setMaxLength and maxLength.
#include "meter/FFunct.h"

#include <QInputMethodEvent>
#include <QList>
#include <QValidator>

#include <functional>
#include <optional>
#include <string>
#include <utility>

class QContextMenuEvent;
class QLineEdit;

class TEditKeyFilter : public QValidator {
    Q_OBJECT
public:
    // Decides a printable key on the text before it; a key that passes is inserted as typed.
    using Rule = std::function<bool(const std::string& textBefore, char key)>;

    // The filter is owned by the edit.
    static TEditKeyFilter* Attach(QLineEdit* edit);  // no filter until one is set
    static TEditKeyFilter* Attach(QLineEdit* edit, TKeyFilterKind kind);
    static TEditKeyFilter* Attach(QLineEdit* edit, Rule rule);
    // The filter of an edit, if it has one.
    static TEditKeyFilter* Of(const QLineEdit* edit);

    // A pure filter, or none (std::nullopt); replaces a rule.
    void SetKind(std::optional<TKeyFilterKind> kind);
    std::optional<TKeyFilterKind> Kind() const { return kind_; }
    void SetRule(Rule rule);
    bool Filtered() const { return kind_.has_value() || static_cast<bool>(rule_); }

    // The edit's maximum length (the filter keeps it while it filters).
    void SetMaxLength(int length);
    int MaxLength() const;

    // A text put in at the cursor as if its characters were typed one after another (replacing
    // the selection), as a paste puts it in.
    void Paste(const QString& text);

    // The field's undo and redo, as its keys and its menu run them.
    void Undo();
    void Redo();
    bool UndoAvailable() const;
    bool RedoAvailable() const;

    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TEditKeyFilter(QLineEdit* edit);
    void Changed();
    int Limit() const;

    // A text with its caret: the selection [Start, Start + Length), the caret at one of its ends;
    // Length 0 without one.
    struct TCaret {
        int Cursor = 0;
        int Start = 0;
        int Length = 0;
        bool operator==(const TCaret&) const = default;
    };
    static TCaret CaretOf(const QLineEdit* edit);
    static void SetCaret(QLineEdit* edit, const TCaret& caret);

    // The edit as the filter types into it.
    struct TBefore {
        QString Text;
        int Cursor = 0;
        int SelStart = 0;
        int SelLength = 0;
    };
    // A key typed into `state` as the filter allows it; false when it is dropped.
    bool Type(TBefore& state, QChar c) const;

    State Judge(QString& input, int& pos);
    // Whether the edit's change stands as the model made it; else the edit takes it back and
    // shows the model once the event that brought it has been handled.
    State Settle(const QString& input, int pos);
    // Ends the model's step of typing, as a move of its caret does, its caret and selection kept.
    void EndModelStep();
    // Ctrl+A or the menu's select all, before the edit selects: the step ends as in the plain edit.
    void SelectAll();
    // The model's caret back within its text after Qt's redo (see the header).
    void KeepModelCaretInText();
    // The model follows the edit's caret and selection; the model takes a text the program set.
    void FollowCaret();
    void FollowText();
    // A setText of the program that left the text as it was cleared the edit's history only:
    // the model's goes too.
    void FollowClearedHistory();
    void DropSelectionBeforeText();
    // The visible edit shows the model: text, caret, selection, what can be undone and redone.
    void Show();
    void ShowComposed(const QString& text, const TCaret& caret, bool undo, bool redo);
    bool WordStands() const;
    // Shows what waits to be shown now (a change the program made through the edit).
    void Flush();
    void WhenHandled(std::function<void()> action);
    bool OpenMenu(QContextMenuEvent* event);

    // What brings a change: an event of the edit's that types (a key, an input method's commit, a
    // drop) or pastes (the paste keys, the middle button), or none (a call of the edit's own
    // functions: the field menu's, the program's).
    enum class TRoad { Outside, Typed, Paste };
    // The road of the changes the event being delivered brings, until it has been handled.
    void Through(TRoad road);
    // Whether the change that put in `piece` is a paste.
    bool Pasted(const QString& piece) const;

    // What an input method composes after its event.
    struct TComposing {
        QString Preedit;
        QList<QInputMethodEvent::Attribute> Attributes;
    };
    void StepHistory(void (QLineEdit::*step)(), bool (TEditKeyFilter::*available)() const);

    QLineEdit* edit_;
    QLineEdit* model_;
    std::optional<TKeyFilterKind> kind_;
    Rule rule_;
    int maxLength_;
    bool validating_ = false;  // a change is being typed through the filter
    bool showing_ = false;     // the edit is being made to show the model
    bool putting_ = false;     // the model goes into the edit as an input method's commit
    bool pending_ = false;     // the edit took back a change; it shows the model when its event ends
    TRoad road_ = TRoad::Outside;
    // The input method's event being delivered and the word it leaves composed; whether a word
    // stands composed in the edit.
    bool inInputMethod_ = false;
    bool wordChanges_ = false;  // the event begins, changes or ends the word
    // The characters around the caret the event's commit replaces (from the caret, how many).
    std::optional<std::pair<int, int>> replacing_;
    TComposing composing_;
    bool composed_ = false;
};

// The maximum length of an edit, kept by its filter when it has one.
void SetFieldLength(QLineEdit* edit, int length);
int FieldLength(const QLineEdit* edit);
