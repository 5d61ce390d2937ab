#pragma once
// The key filters of meter/FFunct.h on a QLineEdit: the one place where the console's edits filter
// what goes into them (the composer's and dialogs' plain edits, and the main window's
// TFilterEdit). The filter is the edit's validator, which the edit asks about every change of its
// text, whatever brought it: typed keys, Ctrl+V and Shift+Insert, the middle button, the field
// menu's paste, a drop, an input method's commit. What the change put in is typed through the
// filter character by character at the place it went, as if typed there, so a hex edit with
// blanks keeps its "12 34 56" form whichever way text arrives, and what a road brings is never
// taken whole. A change of which nothing passes is refused whole, and the edit takes it back
// itself: its selection, caret and undo history stand as if the keys had never reached it.
// A change the filter alters (a paste it takes in part, a byte key after which it adds a blank)
// is refused too, and what the filter makes of it then goes in as the edit's own insert, the
// moment the edit has taken the change back (when the event that brought the change has been
// handled): the edit drops its undo history when its validator hands back another text, and
// this way Ctrl+Z gives back the text before the change, whatever road brought it. A change taken
// back keeps the step of the edit's undo history that a move of the caret (or an undo) ended
// before it: the keys typed next are a step of their own, as they are without the change. While
// an input method composes a word, the filtered piece goes in by the input method's own road
// with the word still composed after it, so the input method is never told to end its word.
// The edit's redo can leave it a selection that starts before its text (the next key would then
// take away characters far from the caret): the filter drops such a selection as soon as it
// stands.
// Deleting (Backspace, Delete, cut) stays as the edit does it; a text the program sets itself
// (setText), and one Ctrl+Z or redo gives back, is taken as it stands.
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

    State validate(QString& input, int& pos) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TEditKeyFilter(QLineEdit* edit);
    void Changed();
    void Remember(bool text);

    // The edit as it was before the change the edit asks about.
    struct TBefore {
        QString Text;
        int Cursor = 0;
        int SelStart = 0;
        int SelLength = 0;
        bool Redo = false;  // the edit held undone steps
    };
    // A key typed into `state` as the filter allows it; false when it is dropped.
    bool Type(TBefore& state, QChar c) const;
    int Limit() const;

    // What the filter made of a change it refused: [Start, End) of the text Before replaced by
    // Text, the caret then at Cursor; a step of its own in the edit's undo history when the
    // change brought more than one character (a paste, a drop, a committed word), else it joins
    // the typing around it as a typed key does.
    // A change refused whole has no Text to put in; it is deferred only to end the step again.
    struct TComposing {
        QString Preedit;
        QList<QInputMethodEvent::Attribute> Attributes;
    };
    struct TFiltered {
        QString Before;
        bool Refused = false;
        int Start = 0;
        int End = 0;
        QString Text;
        int Cursor = 0;
        bool Step = false;
        bool StepEnded = false;  // a step had ended before the change (the edit lost that end)
        std::optional<TComposing> Composing;  // the word an input method composes after the change
    };
    void Defer(TFiltered filtered) const;
    void PutFiltered();
    // Ends the edit's step of typing: the caret moves away and back, its selection kept.
    void EndStep();
    // Moves the caret off its place (which ends the step); false in an empty edit.
    bool StepAway();

    QLineEdit* edit_;
    std::optional<TKeyFilterKind> kind_;
    Rule rule_;
    int maxLength_;
    TBefore before_;
    mutable bool validating_ = false;  // a change is being judged
    mutable std::optional<TFiltered> filtered_;  // to go in once the edit took the change back
    bool putting_ = false;  // the filtered change is going in
    // A caret move, a selection or an undo ended the step of typing since the last change typed.
    bool stepEnded_ = false;
    // The input method's event being delivered, and the word it leaves composed.
    bool inInputMethod_ = false;
    TComposing composing_;
};

// The maximum length of an edit, kept by its filter when it has one.
void SetFieldLength(QLineEdit* edit, int length);
int FieldLength(const QLineEdit* edit);
