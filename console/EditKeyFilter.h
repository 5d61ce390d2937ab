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
// this way Ctrl+Z gives back the text before the change, whatever road brought it.
// Deleting (Backspace, Delete, cut) stays as the edit does it; a text the program sets itself
// (setText), and one Ctrl+Z or redo gives back, is taken as it stands.
//
// The filter keeps the edit's maximum length itself: the edit would cut a paste to the room left
// before the filter saw it, so a paste of "电表zz 12" into a six-digit edit lost its digits. Set
// and read the length of a filtered edit with SetFieldLength and FieldLength, not with the edit's
// own setMaxLength and maxLength.
#include "meter/FFunct.h"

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
    };
    // A key typed into `state` as the filter allows it; false when it is dropped.
    bool Type(TBefore& state, QChar c) const;
    int Limit() const;

    // What the filter made of a change it refused: [Start, End) of the text Before replaced by
    // Text, the caret then at Cursor; a step of its own in the edit's undo history when the
    // change brought more than one character (a paste, a drop, a committed word), else it joins
    // the typing around it as a typed key does.
    struct TFiltered {
        QString Before;
        int Start = 0;
        int End = 0;
        QString Text;
        int Cursor = 0;
        bool Step = false;
    };
    void Defer(TFiltered filtered) const;
    void PutFiltered();

    QLineEdit* edit_;
    std::optional<TKeyFilterKind> kind_;
    Rule rule_;
    int maxLength_;
    TBefore before_;
    mutable bool validating_ = false;  // a change is being judged
    mutable std::optional<TFiltered> filtered_;  // to go in once the edit took the change back
    bool putting_ = false;  // the filtered change is going in
};

// The maximum length of an edit, kept by its filter when it has one.
void SetFieldLength(QLineEdit* edit, int length);
int FieldLength(const QLineEdit* edit);
