// A reference to test text input against. Seeded random sequences of what a user does (keys with
// Shift and Ctrl, Home and End, arrows, Backspace and Delete; an input method's compositions,
// changed, cancelled, committed, interrupted by a click or a focus change; presses and drags at
// pixels; paste) are played into an editor and into its reference, and after every step the
// text, the caret and the selection must be the same.
// - The text editor and the memo are played beside a plain QLineEdit and QPlainTextEdit set up as
//   their fields are (font, margins, size, style), step by step.
// - The masked, time and date editors have the same characters typed by keys as their reference:
//   an input method's commit, a paste, or a drag over characters then typing must give what typing
//   gives. The editor plays the sequence first, then a twin plays it with keys.
// - The spin and currency editors read a text given at once (pasted, a word of more than one
//   character committed) whole: their twin types what such a text leaves (its full-width forms as
//   ASCII, its group separators out) only where the whole text it makes reads as a number, and
//   nothing of it otherwise. The time editor reads a time written out and given over its whole
//   text whole: its twin types the field's own text of that time.
// - A paste takes any of its roads (Ctrl+V, Shift+Insert, the middle button, the field menu's
//   粘贴), and in the text editor and the memo a paste is now and then undone at once (Ctrl+Z or
//   the menu's 撤消).
// It is the walk REFERENCE (tests/common/SeededWalk.h), one test per editor kind; a seed's kind is
// the seed modulo the kinds. CI plays the fixed seeds below; scripts/reference (scripts/walk) plays
// fresh ones. Every seed that ever failed is added to the fixed seeds of its kind.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "common/SeededWalk.h"
#include "toolkit/editors/cxNumericChars.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>

#include <cstdlib>
#include <random>
#include <sstream>
#include <tuple>

using namespace cx;

namespace {

// ---- what a user does -------------------------------------------------------------------------

enum class RefKind { Text, Memo, Positional, Digits, Expression, ExpressionEx, SpinInt, SpinFloat, Time, Currency, DateMask, Date };

const char* KindName(RefKind k)
{
    const char* names[] = {"text",       "memo",     "positional", "digits", "expression", "expressionex",
                           "spinint",    "spinfloat", "time",      "currency", "datemask",  "date"};
    return names[int(k)];
}

// Played beside a Qt field; the other kinds have typed keys as their reference.
bool HasQtReference(RefKind k) { return k == RefKind::Text || k == RefKind::Memo; }
// Kinds that read a text given at once whole (a number), not character by character.
bool ReadsWhole(RefKind k) { return k == RefKind::SpinInt || k == RefKind::SpinFloat || k == RefKind::Currency; }
// Kinds whose caret is a one-character selection (a positional mask).
bool IsPositional(RefKind k) { return k == RefKind::Positional || k == RefKind::Digits || k == RefKind::Time || k == RefKind::DateMask; }

// The characters a user types into an editor of the kind, words an input method commits there.
QString Alphabet(RefKind k)
{
    switch (k) {
    case RefKind::Text: return QString::fromUtf8("abcxyzABC019 ,.-");
    case RefKind::Memo: return QString::fromUtf8("abcxyzABC019 ,.-\n");
    case RefKind::Positional: return QString::fromUtf8("abyzAB0129 ._-");
    case RefKind::Digits: return QString::fromUtf8("0123456789a-_ ");
    case RefKind::Expression:
    case RefKind::ExpressionEx: return QString::fromUtf8("0123456789:-a");
    case RefKind::SpinInt: return QString::fromUtf8("0123456789-+ae");
    case RefKind::SpinFloat:
    case RefKind::Currency: return QString::fromUtf8("0123456789.,-e。a");
    case RefKind::Time: return QString::fromUtf8("0123456789:a");
    case RefKind::DateMask:
    case RefKind::Date: return QString::fromUtf8("0123456789-/a");
    }
    return {};
}
QString Words(RefKind k)
{
    switch (k) {
    case RefKind::Text:
    case RefKind::Memo:
    case RefKind::Positional: return QString::fromUtf8("电表读数值之水气");
    default: return QString::fromUtf8("０１２９。");
    }
}

// How an input method's composition ends.
enum class Ending { Commit, CommitAndGoOn, Cancel, ClickCommits, ClickDrops, FocusCommits, FocusDrops };
// How characters reach the editor under test (its reference always types them).
enum class Road { Keys, OneCommit, CommitEach, Paste };

struct Point {
    int where = 0;   // per mille of the text's length: the character pressed
    bool after = false;
};

// How a paste is asked for, and how an undo.
enum class PasteBy { CtrlV, ShiftInsert, MiddleButton, Menu };
enum class UndoBy { CtrlZ, Menu };

struct Step {
    enum Op { Key, Type, Compose, Click, Drag, Paste, PasteClipboard, Away, Undo } op = Key;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    QString text;                  // Type: the characters; Compose: the committed word; Paste
    Road road = Road::Keys;
    std::vector<QString> preedits; // Compose: what it shows, one event each
    Ending ending = Ending::Commit;
    Point from, to;
    bool shift = false;            // Click with Shift
    PasteBy pasteBy = PasteBy::CtrlV;
    UndoBy undoBy = UndoBy::CtrlZ;
};

Step KeyStep(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Step s;
    s.key = key;
    s.mods = mods;
    return s;
}

std::string Describe(const Step& s)
{
    std::ostringstream o;
    auto point = [](const Point& p) { return std::to_string(p.where) + (p.after ? "+" : ""); };
    switch (s.op) {
    case Step::Key:
        o << "key " << QKeySequence(QKeyCombination(s.mods, s.key)).toString().toStdString();
        break;
    case Step::Type: o << "type \"" << s.text.toStdString() << "\" road " << int(s.road); break;
    case Step::Compose:
        o << "compose";
        for (const QString& p : s.preedits)
            o << " [" << p.toStdString() << "]";
        o << " ending " << int(s.ending) << " \"" << s.text.toStdString() << "\" at " << point(s.to);
        break;
    case Step::Click: o << (s.shift ? "shift-click " : "click ") << point(s.to); break;
    case Step::Drag: o << "drag " << point(s.from) << " to " << point(s.to); break;
    case Step::Paste: o << "paste \"" << s.text.toStdString() << "\" by " << int(s.pasteBy); break;
    case Step::PasteClipboard: o << "paste the clipboard by " << int(s.pasteBy); break;
    case Step::Away: o << "focus away and back at " << point(s.to); break;
    case Step::Undo: o << "undo by " << int(s.undoBy); break;
    }
    return o.str();
}

class Dice {
public:
    explicit Dice(std::uint64_t seed) : rng_(seed) {}
    int operator()(int n) { return int(rng_() % std::uint64_t(n)); }
    bool Chance(int percent) { return (*this)(100) < percent; }
    QChar Of(const QString& s) { return s[(*this)(int(s.size()))]; }
    QString Word(const QString& alphabet, int most)
    {
        QString w;
        for (int n = 1 + (*this)(most); n > 0; --n)
            w += Of(alphabet);
        return w;
    }
    Point Where() { return {(*this)(1001), Chance(30)}; }

private:
    std::mt19937_64 rng_;
};

// A key a user presses on the kind's field.
Step RandomKey(RefKind kind, Dice& dice)
{
    struct K {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    std::vector<K> keys = {{Qt::Key_Left, {}},
                           {Qt::Key_Right, {}},
                           {Qt::Key_Left, Qt::ShiftModifier},
                           {Qt::Key_Right, Qt::ShiftModifier},
                           {Qt::Key_Home, {}},
                           {Qt::Key_End, {}},
                           {Qt::Key_Home, Qt::ShiftModifier},
                           {Qt::Key_End, Qt::ShiftModifier},
                           {Qt::Key_Left, Qt::ControlModifier},
                           {Qt::Key_Right, Qt::ControlModifier},
                           {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
                           {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
                           {Qt::Key_Backspace, {}},
                           {Qt::Key_Delete, {}},
                           {Qt::Key_Backspace, {}},
                           {Qt::Key_Delete, {}},
                           {Qt::Key_A, Qt::ControlModifier},
                           {Qt::Key_X, Qt::ControlModifier},
                           {Qt::Key_C, Qt::ControlModifier},
                           {Qt::Key_Shift, Qt::ShiftModifier},   // alone: switches the input method
                           {Qt::Key_Up, {}},
                           {Qt::Key_Down, {}}};
    if (kind == RefKind::Memo) {
        keys.push_back({Qt::Key_Up, Qt::ShiftModifier});
        keys.push_back({Qt::Key_Down, Qt::ShiftModifier});
        keys.push_back({Qt::Key_Home, Qt::ControlModifier});
        keys.push_back({Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier});
        keys.push_back({Qt::Key_Return, {}});
    }
    if (!HasQtReference(kind)) {
        // Keys the editor acts on itself: its reference is the same editor, so any key will do.
        keys.push_back({Qt::Key_Return, {}});
        keys.push_back({Qt::Key_Escape, {}});
        keys.push_back({Qt::Key_PageUp, {}});
        keys.push_back({Qt::Key_B, Qt::ControlModifier});
        keys.push_back({Qt::Key_Backspace, Qt::ShiftModifier});
    }
    const K k = keys[std::size_t(dice(int(keys.size())))];
    Step s;
    s.op = Step::Key;
    s.key = k.key;
    s.mods = k.mods;
    return s;
}

std::vector<Step> RandomSteps(RefKind kind, Dice& dice, int count)
{
    const QString alphabet = Alphabet(kind);
    const QString words = Words(kind);
    std::vector<Step> steps;
    for (int i = 0; i < count; ++i) {
        Step s;
        const int what = dice(100);
        if (what < 34) {
            s = RandomKey(kind, dice);
        } else if (what < 56) {
            s.op = Step::Type;
            s.text = dice.Word(alphabet, 3);
            s.road = Road(dice(4));
        } else if (what < 72) {
            s.op = Step::Compose;
            // An input method composes no line breaks.
            const QString word = dice.Word(dice.Chance(50) ? words : QString(alphabet).remove(u'\n'), 2);
            for (int n = dice(3); n > 0; --n)
                s.preedits.push_back(dice.Word(QString::fromUtf8("dianbo"), 3));
            s.preedits.push_back(word);
            s.ending = Ending(dice(7));
            s.text = word;
            s.to = dice.Where();
        } else if (what < 82) {
            s.op = Step::Click;
            s.to = dice.Where();
            s.shift = dice.Chance(15);
        } else if (what < 90) {
            s.op = Step::Drag;
            s.from = dice.Where();
            s.to = dice.Where();
        } else if (what < 96) {
            s.op = Step::Paste;
            s.text = dice.Word(dice.Chance(30) ? words : alphabet, 4);
        } else if (what < 98) {
            s.op = Step::PasteClipboard;
        } else {
            s.op = Step::Away;
            s.to = dice.Where();
        }
        steps.push_back(std::move(s));
    }
    return steps;
}

// The roads added to a sequence, drawn from dice of their own (so that a seed's steps stay what
// they were): the road of each paste, and for the editors played beside Qt now and then an undo
// right after a paste, which takes back the paste and nothing else. (Where undo steps begin and end
// around typing and commits is the Qt fields' own bookkeeping, which the editors do not copy.)
void AddRoads(RefKind kind, std::uint64_t seed, std::vector<Step>& steps)
{
    Dice dice(seed ^ 0x9E3779B97F4A7C15u);
    std::vector<Step> out;
    for (Step& s : steps) {
        const bool paste = s.op == Step::Paste || s.op == Step::PasteClipboard;
        if (paste)
            s.pasteBy = PasteBy(dice(4));
        out.push_back(s);
        if (HasQtReference(kind) && paste && dice.Chance(40)) {
            Step undo;
            undo.op = Step::Undo;
            undo.undoBy = UndoBy(dice(2));
            out.push_back(undo);
        }
    }
    steps = std::move(out);
}

// ---- the fields' states -----------------------------------------------------------------------

struct State {
    std::u16string text;
    int anchor = 0, caret = 0;
    friend bool operator==(const State&, const State&) = default;
};

std::ostream& operator<<(std::ostream& os, const State& s)
{
    return os << "\"" << rtl::Utf16ToUtf8(s.text) << "\" anchor " << s.anchor << " caret " << s.caret;
}

State StateOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        const int caret = line->cursorPosition();
        int anchor = caret;
        if (line->hasSelectedText())
            anchor = caret == line->selectionStart() ? line->selectionEnd() : line->selectionStart();
        return {line->text().toStdU16String(), anchor, caret};
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(w);
    const QTextCursor c = memo->textCursor();
    return {memo->toPlainText().toStdU16String(), c.anchor(), c.position()};
}

// Moves the caret without a selection, keeping the text and what the field can undo.
void SetCaret(QWidget* w, int pos)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setCursorPosition(pos);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(w);
    QTextCursor c = memo->textCursor();
    c.setPosition(pos);
    memo->setTextCursor(c);
}

void SetState(QWidget* w, const State& s)
{
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(QString::fromStdU16String(s.text));
        line->setCursorPosition(s.anchor);
        if (s.caret != s.anchor)
            line->setSelection(s.anchor, s.caret - s.anchor);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(w);
    memo->setPlainText(QString::fromStdU16String(s.text));
    QTextCursor c = memo->textCursor();
    c.setPosition(s.anchor);
    c.setPosition(s.caret, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}

// Our editor's field: its text, anchor and caret (positions as the platform counts them).
State StateOf(TcxCustomTextEdit* e)
{
    vcl::EditBox* box = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box();
    int start = 0, end = 0;
    box->GetSelection(start, end);
    const int caret = box->CaretIndex();
    return {box->Text(), caret == start ? end : start, caret};
}

bool CommitsWord(Ending e)
{
    return e == Ending::Commit || e == Ending::CommitAndGoOn || e == Ending::ClickCommits || e == Ending::FocusCommits;
}

// ---- the player -------------------------------------------------------------------------------

// A plain Qt memo whose viewport margins can be set as the platform's memo sets them.
class ReferenceMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    using QPlainTextEdit::setViewportMargins;
};

class EditorReferenceTest : public TextInputTest {
public:
    void SetUp() override
    {
        TextInputTest::SetUp();
        form->SetBounds(100, 100, 660, 260);   // room for a Qt field beside the editor
    }

    // Plays one seed's sequence; the empty answer is a pass, otherwise what went wrong and where.
    std::string Play(std::uint64_t seed, walk::Log& log);
    static RefKind KindOf(std::uint64_t seed) { return RefKind(seed % kKinds); }
    static constexpr int kKinds = 12;
    static constexpr int kSteps = 40;

protected:
    // The pixels a step presses at, found on the editor before the step (the same for its
    // reference, whose field is laid out alike).
    struct Pixels {
        QPoint from, to, away;
    };
    TcxCustomTextEdit* Make(RefKind kind);
    QWidget* MakeQtReference(TcxCustomTextEdit* e);
    std::string PlayBesideQt(RefKind kind, const std::vector<Step>& steps, walk::Log& log);
    std::string PlayAgainstTyping(RefKind kind, const std::vector<Step>& steps, walk::Log& log);
    std::vector<State> PlayAlone(RefKind kind, const std::vector<Step>& steps, bool typed);
    Pixels Resolve(TcxCustomTextEdit* e, const Step& s);
    bool TooLong(RefKind kind, TcxCustomTextEdit* e);
    void Apply(RefKind kind, TcxCustomTextEdit* e, const Step& s, const Pixels& at, bool typed);
    // Answers whether the Qt field's history of what it can undo was reset by the step.
    bool ApplyToQt(QWidget* w, const Step& s, const Pixels& at);
    void TypeText(TcxCustomTextEdit* e, const QString& text);
    void PasteByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text, PasteBy by);
    void NumberByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text);
    void GivenWholeByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text);
    void DragByKeys(TcxCustomTextEdit* e, RefKind kind, QPoint from, QPoint to);
    static void PasteByRoad(TcxCustomTextEdit* e, PasteBy by);
    std::unique_ptr<QWidget> reference_;
    std::unique_ptr<TestInputMethod> im_;
};

TcxCustomTextEdit* EditorReferenceTest::Make(RefKind kind)
{
    TcxCustomTextEdit* e = nullptr;
    switch (kind) {
    case RefKind::Text: e = Place(new TcxTextEdit(form), 10); break;
    case RefKind::Memo: e = Place(new TcxMemo(form), 10, 150); break;
    case RefKind::Positional: e = Masked(emkStandard, "CCCCCC;1;_", "abc", 0); break;
    case RefKind::Digits: e = Masked(emkStandard, "000-0000;1;_", "1234", 0); break;
    case RefKind::Expression: e = Masked(emkRegExpr, "\\d\\d:\\d\\d", "", 0); break;
    case RefKind::ExpressionEx: e = Masked(emkRegExprEx, "\\d{3}-\\d{2}", "", 0); break;
    case RefKind::SpinInt: e = Place(new TcxSpinEdit(form), 10); break;
    case RefKind::SpinFloat: {
        auto* spin = Place(new TcxSpinEdit(form), 10);
        spin->Properties()->SetValueType(vtFloat);
        e = spin;
        break;
    }
    case RefKind::Time: e = Time(10.5); break;
    case RefKind::Currency: e = Place(new TcxCurrencyEdit(form), 10); break;
    case RefKind::DateMask: e = DateMask(); break;
    case RefKind::Date: e = Place(new TcxDateEdit(form), 10); break;
    }
    e->SetBounds(10, 10, 300, kind == RefKind::Memo ? 150 : 24);
    Focus(e);
    Key(e, kind == RefKind::Memo ? Qt::Key_Home : Qt::Key_End, kind == RefKind::Memo ? Qt::ControlModifier : Qt::NoModifier);
    return e;
}

// A plain Qt field made as the editor's field is (its Qt editor: font, margins, frame, size and
// style), beside it on the form, so that a pixel is the same character in both. It never takes
// the focus: the input method's events go to the focus widget, the editor's field.
QWidget* EditorReferenceTest::MakeQtReference(TcxCustomTextEdit* e)
{
    QWidget* field = Field(e);
    QWidget* ref = nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        auto* r = new QLineEdit(form->Peer());
        r->setFrame(line->hasFrame());
        r->setTextMargins(line->textMargins());
        r->setAlignment(line->alignment());
        ref = r;
    } else {
        auto* memo = qobject_cast<QPlainTextEdit*>(field);
        auto* r = new ReferenceMemo(form->Peer());
        r->document()->setDocumentMargin(memo->document()->documentMargin());
        r->setFrameShape(memo->frameShape());
        r->setLineWrapMode(memo->lineWrapMode());
        r->setWordWrapMode(memo->wordWrapMode());
        r->setHorizontalScrollBarPolicy(memo->horizontalScrollBarPolicy());
        r->setVerticalScrollBarPolicy(memo->verticalScrollBarPolicy());
        r->setTabChangesFocus(false);
        ref = r;
    }
    reference_.reset(ref);
    ref->setFocusPolicy(Qt::NoFocus);
    ref->setStyle(field->style());
    ref->setFont(field->font());
    ref->setGeometry(QRect(QPoint(330, 10), field->size()));
    ref->show();
    QCoreApplication::processEvents();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        // The memo's viewport leaves the margins the platform gives it (the reference laid out
        // first, so that its own viewport is where its margins are measured from).
        auto* r = static_cast<ReferenceMemo*>(ref);
        const QRect v = memo->viewport()->geometry(), mine = r->viewport()->geometry();
        r->setViewportMargins(v.left() - mine.left(), v.top() - mine.top(), mine.right() - v.right(),
                              mine.bottom() - v.bottom());
        QCoreApplication::processEvents();
        EXPECT_EQ(r->viewport()->geometry(), v);
    }
    EXPECT_EQ(QGuiApplication::focusObject(), field);
    return ref;
}

EditorReferenceTest::Pixels EditorReferenceTest::Resolve(TcxCustomTextEdit* e, const Step& s)
{
    const int length = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->Length();
    auto pixel = [&](const Point& p) { return CharPoint(e, p.where * (length + 1) / 1001, p.after); };
    return {pixel(s.from), pixel(s.to), CharPoint(other, 0)};
}

// A text that grows past the field would scroll it: the step starts with a cleared text then.
bool EditorReferenceTest::TooLong(RefKind kind, TcxCustomTextEdit* e)
{
    vcl::EditBox* box = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box();
    return kind == RefKind::Memo ? box->LineCount() > 6 || box->Length() > 60 : box->Length() > 16;
}

void EditorReferenceTest::TypeText(TcxCustomTextEdit* e, const QString& text)
{
    for (QChar c : text) {
        if (c == QChar(u'\n'))
            Key(e, Qt::Key_Return, Qt::NoModifier, "\r");
        else if (c.isUpper())
            Key(e, Qt::Key(c.unicode()), Qt::ShiftModifier, QString(c));
        else
            Type(e, QString(c));
    }
}

// A paste's reference: its characters typed by keys. Ctrl+V is a key that may change the text, so
// its character starts the editing (the editor asks DoEditing), also when nothing of what it
// pastes is taken; the reference starts it too, and leaves the clipboard as the paste does. The
// other roads of a paste start it only with what they type.
// A date editor reads a whole date pasted over its whole text (or into its empty field) as that
// date, in whatever form it was written ("2024年3月5日", " 203-03-13"): its reference types the
// field's own text of the date over the whole field. (A mask typing the characters as they come
// would keep only the part it can take, at the caret.)
void EditorReferenceTest::PasteByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text, PasteBy by)
{
    Clipboard()->SetAsText(text.toStdString());
    // Ctrl+V is a key that types a character: the editing starts with it, whatever is taken.
    if (by == PasteBy::CtrlV)
        e->DoEditing();
    if (auto* date = dynamic_cast<TcxCustomDateEdit*>(e)) {
        const int length = int(Utf8ToUtf16(date->Text()).size());
        const bool whole = date->SelLength() >= length || date->Text() == date->ActiveProperties()->GetEmptyDisplayValue(true);
        TDateTime read = NullDate;
        if (whole && TextToDateEx(text.toStdString(), read)) {
            Key(e, Qt::Key_Home);
            Key(e, Qt::Key_End, Qt::ShiftModifier);
            TypeText(e, QString::fromStdString(date->ActiveProperties()->CanonicalText(read)));
            return;
        }
    }
    GivenWholeByKeys(e, kind, text);
}

// A text given at once (pasted, or a word of more than one character committed): a number's read
// whole; a time written out over the whole text ("1:30", not typed over the positions as 13:00)
// is that time, whose reference types the field's own text of the time over the whole field; any
// other text typed as it comes.
void EditorReferenceTest::GivenWholeByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text)
{
    if (ReadsWhole(kind)) {
        NumberByKeys(e, kind, text);
        return;
    }
    if (auto* time = dynamic_cast<TcxCustomTimeEdit*>(e)) {
        const TcxTimeEditLayout layout = time->ActiveProperties()->Layout();
        TDateTime read = 0;
        if (time->SelLength() >= int(Utf8ToUtf16(time->Text()).size()) &&
            cxTimeEditReadGivenText(layout, text.toStdU16String(), read)) {
            Key(e, Qt::Key_Home);
            Key(e, Qt::Key_End, Qt::ShiftModifier);
            TypeText(e, QString::fromStdU16String(layout.FormatTime(read)));
            return;
        }
    }
    TypeText(e, text);
}

// What a text given at once leaves in a number's field: its full-width forms as ASCII, its group
// separators and the blanks around it left out; taken only where the whole text it makes there
// reads as a number (the kind's own reading of a text), or is one awaiting its exponent's digits
// ("1e", as typing leaves it), typed then by keys. A currency's decimals
// beyond its places cannot be typed: its field takes that text as the editor's paste does.
void EditorReferenceTest::NumberByKeys(TcxCustomTextEdit* e, RefKind kind, const QString& text)
{
    std::u16string number;
    for (QChar c : text) {
        const char16_t ascii = NumericTypedChar(c.unicode());
        if (ascii != u',')
            number.push_back(ascii);
    }
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\u00A0'; };
    while (!number.empty() && blank(number.front()))
        number.erase(number.begin());
    while (!number.empty() && blank(number.back()))
        number.pop_back();
    if (number.empty())
        return;
    const State now = StateOf(e);
    const auto low = std::size_t(std::min(now.anchor, now.caret)), high = std::size_t(std::max(now.anchor, now.caret));
    const std::u16string whole = now.text.substr(0, low) + number + now.text.substr(high);
    const auto reads = [e](const std::u16string& t) {
        Variant v(rtl::Utf16ToUtf8(t));
        return e->ActiveProperties()->IsDisplayValueValid(v, true);
    };
    if (!(reads(whole) || AwaitsExponentDigits(whole, reads)) || !e->DoEditing())
        return;
    if (kind == RefKind::Currency) {
        const std::string typed = rtl::Utf16ToUtf8(number);
        e->InnerEdit()->GetControl()->Perform(EM_REPLACESEL, 1, LPARAM(typed.c_str()));
        return;
    }
    TypeText(e, QString::fromStdU16String(number));
}

// The clipboard pasted by one of the roads a paste takes.
void EditorReferenceTest::PasteByRoad(TcxCustomTextEdit* e, PasteBy by)
{
    switch (by) {
    case PasteBy::CtrlV: Key(e, Qt::Key_V, Qt::ControlModifier, "v"); break;
    case PasteBy::ShiftInsert: Key(e, Qt::Key_Insert, Qt::ShiftModifier); break;
    case PasteBy::MiddleButton:
        vcl::input::ResetClickCount();
        QTest::mouseClick(Field(e), Qt::MiddleButton, Qt::NoModifier, CharPoint(e, 0));
        vcl::DrainPostedMessages();
        break;
    case PasteBy::Menu: ChooseInFieldMenu(e, "粘贴(&P)"); break;
    }
}

// The characters a drag goes over, selected by keys from a click: Shift+Right from a click on the
// first, or Shift+Left from a click on the last (a positional mask's caret already is its character).
void EditorReferenceTest::DragByKeys(TcxCustomTextEdit* e, RefKind kind, QPoint from, QPoint to)
{
    vcl::EditBox* box = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box();
    const int i = box->CharFromPos({from.x(), from.y()}), j = box->CharFromPos({to.x(), to.y()});
    if (i == j) {
        Click(e, from);
        return;
    }
    const int low = std::min(i, j), high = std::max(i, j);
    const bool positional = IsPositional(kind);
    const int keys = high - low - (positional ? 1 : 0);
    if (i < j) {
        Click(e, CharPoint(e, low));
        for (int n = 0; n < keys; ++n)
            Key(e, Qt::Key_Right, Qt::ShiftModifier);
    } else {
        Click(e, CharPoint(e, positional ? high - 1 : high));
        for (int n = 0; n < keys; ++n)
            Key(e, Qt::Key_Left, Qt::ShiftModifier);
    }
}

// One step into one of our editors. `typed` plays the reference of a kind without a Qt field:
// the same characters typed by keys, a drag's characters selected by keys.
void EditorReferenceTest::Apply(RefKind kind, TcxCustomTextEdit* e, const Step& s, const Pixels& at, bool typed)
{
    switch (s.op) {
    case Step::Key:
        if (s.key == Qt::Key_Shift) {
            QTest::sendKeyEvent(QTest::Press, Field(e), Qt::Key_Shift, QString(), Qt::ShiftModifier);
            QTest::sendKeyEvent(QTest::Release, Field(e), Qt::Key_Shift, QString(), Qt::NoModifier);
            vcl::DrainPostedMessages();
        } else {
            QString text;
            if (s.key == Qt::Key_Backspace)
                text = "\b";
            else if (s.key == Qt::Key_Return)
                text = "\r";
            else if (s.key == Qt::Key_Escape)
                text = QString(QChar(27));
            Key(e, s.key, s.mods, text);
        }
        break;
    case Step::Type:
        if (typed || s.road == Road::Keys || HasQtReference(kind)) {
            if (typed && s.road == Road::Paste) {
                PasteByKeys(e, kind, s.text, PasteBy::CtrlV);
            } else if (typed && s.road == Road::OneCommit && s.text.size() > 1) {
                GivenWholeByKeys(e, kind, s.text);
            } else {
                if (typed && s.road == Road::CommitEach)
                    e->DoEditing();   // each character was composed first: see Step::Compose
                TypeText(e, s.text);
            }
        } else if (s.road == Road::OneCommit) {
            im_->Commit(s.text);
        } else if (s.road == Road::CommitEach) {
            for (QChar c : s.text) {
                im_->Compose("x");
                im_->Commit(QString(c));
            }
        } else {
            Paste(e, s.text);
        }
        break;
    case Step::Compose:
        if (typed) {
            // The editor's editing starts with a composition (the inner edit asks DoEditing before
            // it shows one), also with one that commits nothing: so it does for the reference.
            e->DoEditing();
            // A word of one character is what a key of the input method's full-width mode types.
            if (CommitsWord(s.ending) && s.text.size() > 1)
                GivenWholeByKeys(e, kind, s.text);
            else if (CommitsWord(s.ending))
                TypeText(e, s.text);
        } else {
            for (const QString& p : s.preedits)
                im_->Compose(p);
            switch (s.ending) {
            case Ending::Commit: im_->Commit(s.text); break;
            case Ending::CommitAndGoOn:
                im_->Commit(s.text, "x");
                im_->Compose("");
                break;
            case Ending::Cancel: im_->Compose(""); break;
            default:
                im_->SetAnswer(CommitsWord(s.ending) ? TestInputMethod::Commits : TestInputMethod::Drops);
                break;
            }
        }
        if (s.ending == Ending::FocusCommits || s.ending == Ending::FocusDrops)
            Click(other, at.away);
        if (s.ending >= Ending::ClickCommits)
            Click(e, at.to);
        break;
    case Step::Click:
        if (s.shift) {
            vcl::input::ResetClickCount();
            QTest::mousePress(Field(e), Qt::LeftButton, Qt::ShiftModifier, at.to);
            QTest::mouseRelease(Field(e), Qt::LeftButton, Qt::ShiftModifier, at.to);
            QTest::sendKeyEvent(QTest::Release, Field(e), Qt::Key_Shift, QString(), Qt::NoModifier);
            vcl::DrainPostedMessages();
        } else {
            Click(e, at.to);
        }
        break;
    case Step::Drag:
        if (typed)
            DragByKeys(e, kind, at.from, at.to);
        else
            Drag(e, at.from, at.to);
        break;
    case Step::Paste:
        if (typed) {
            PasteByKeys(e, kind, s.text, s.pasteBy);
        } else {
            Clipboard()->SetAsText(s.text.toStdString());
            PasteByRoad(e, s.pasteBy);
        }
        break;
    case Step::PasteClipboard:
        if (typed) {
            // What a paste takes: the clipboard's first line.
            const QString text = QString::fromStdString(Clipboard()->AsText());
            const int end = int(text.indexOf(QRegularExpression("[\r\n]")));
            PasteByKeys(e, kind, end < 0 ? text : text.left(end), s.pasteBy);
        } else {
            PasteByRoad(e, s.pasteBy);
        }
        break;
    case Step::Away:
        Click(other, at.away);
        Click(e, at.to);
        break;
    case Step::Undo:
        if (s.undoBy == UndoBy::CtrlZ)
            Key(e, Qt::Key_Z, Qt::ControlModifier);
        else
            ChooseInFieldMenu(e, "撤消(&U)");
        break;
    }
}

// The same step into the plain Qt field. Where the fields' rules differ (narrow exceptions, each
// with its reason), the reference is made to follow the platform's rule.
bool EditorReferenceTest::ApplyToQt(QWidget* w, const Step& s, const Pixels& at)
{
    bool historyReset = false;
    QWidget* target = w;
    QPoint offset;
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        target = memo->viewport();
        offset = memo->viewport()->geometry().topLeft();
    }
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QTest::sendKeyEvent(QTest::Click, w, k, text, mods);
    };
    auto type = [&](const QString& text) {
        for (QChar c : text) {
            if (c == QChar(u'\n'))
                key(Qt::Key_Return, Qt::NoModifier, "\r");
            else
                key(Qt::Key(c.toUpper().unicode()), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        }
    };
    auto click = [&](QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(target, Qt::LeftButton, mods, p - offset);
        QTest::mouseRelease(target, Qt::LeftButton, mods, p - offset);
    };
    auto ime = [&](const QString& preedit, const QString& commit) {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
    };
    switch (s.op) {
    case Step::Key:
        if (s.key == Qt::Key_Shift)
            break;
        // Left or Right without Shift over a selection puts the editor's caret at the selection's
        // start or end (the text editor's own rule, with Ctrl too); Qt's field moves from its
        // caret, a character or a word.
        if ((s.key == Qt::Key_Left || s.key == Qt::Key_Right) && !(s.mods & Qt::ShiftModifier)) {
            const State now = StateOf(w);
            if (now.anchor != now.caret) {
                const int end = s.key == Qt::Key_Left ? std::min(now.anchor, now.caret) : std::max(now.anchor, now.caret);
                SetCaret(w, end);
                break;
            }
        }
        // Ctrl+Backspace and Ctrl+Delete delete words in Qt's field; the platform edit has no such
        // keys (the system edit types nothing for them): the reference leaves its text alone.
        if ((s.key == Qt::Key_Backspace || s.key == Qt::Key_Delete) && (s.mods & Qt::ControlModifier))
            break;
        key(s.key, s.mods, s.key == Qt::Key_Backspace ? QString("\b") : s.key == Qt::Key_Return ? QString("\r") : QString());
        break;
    case Step::Type: type(s.text); break;
    case Step::Compose: {
        // Qt's field deletes a selection as a composition starts; the platform edit sets it aside
        // until the commit, so that a composition committing nothing leaves the text as it was.
        const State before = StateOf(w);
        for (const QString& p : s.preedits)
            ime(p, {});
        // A press on the composed text itself would go to Qt's input method; the platform
        // finishes the composition first wherever the press lands, so the reference's is finished
        // before the click too (with the word the input method commits, or without).
        ime({}, CommitsWord(s.ending) ? s.text : QString());
        if (!CommitsWord(s.ending) && before.anchor != before.caret) {
            SetState(w, before);
            historyReset = true;   // Qt's field forgot what it could undo
        }
        if (s.ending >= Ending::ClickCommits)
            click(at.to);
        break;
    }
    case Step::Click: click(at.to, s.shift ? Qt::ShiftModifier : Qt::NoModifier); break;
    case Step::Drag: {
        const QPoint a = at.from - offset, b = at.to - offset;
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, a);
        for (int step = 1; step <= 4; ++step) {
            const QPoint p = a + (b - a) * step / 4;
            QMouseEvent move(QEvent::MouseMove, p, target->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &move);
        }
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, b);
        break;
    }
    case Step::Paste:
    case Step::PasteClipboard: key(Qt::Key_V, Qt::ControlModifier); break;
    case Step::Away:
        // Qt's field drops its selection as the focus leaves; the platform edit keeps it (as the
        // system edit does). The click back decides the selection anyway.
        click(at.to);
        break;
    case Step::Undo:
        break;   // judged by what the paste before it replaced (PlayBesideQt)
    }
    return historyReset;
}

std::string EditorReferenceTest::PlayBesideQt(RefKind kind, const std::vector<Step>& steps, walk::Log& log)
{
    TcxCustomTextEdit* e = Make(kind);
    QWidget* ref = MakeQtReference(e);
    im_ = std::make_unique<TestInputMethod>(TestInputMethod::Commits);
    Clipboard()->SetAsText("剪贴");
    std::string failure;
    // Home, Shift+End, Delete (with Ctrl in a memo): the whole text goes.
    const Qt::KeyboardModifiers ctrl = kind == RefKind::Memo ? Qt::ControlModifier : Qt::NoModifier;
    const Step clear[] = {KeyStep(Qt::Key_Home, ctrl), KeyStep(Qt::Key_End, ctrl | Qt::ShiftModifier),
                          KeyStep(Qt::Key_Delete)};
    std::u16string textBefore;   // the editor's text before the step just played
    for (std::size_t i = 0; i < steps.size() && failure.empty(); ++i) {
        const bool undo = steps[i].op == Step::Undo;
        if (!undo && TooLong(kind, e))
            for (const Step& c : clear) {
                Apply(kind, e, c, {}, false);
                ApplyToQt(ref, c, {});
            }
        const Pixels at = Resolve(e, steps[i]);
        std::ostringstream line;
        line << i << ": " << Describe(steps[i]) << " (pixels " << at.from.x() << " to " << at.to.x() << ")";
        const std::u16string before = StateOf(Field(e)).text;
        Apply(kind, e, steps[i], at, false);
        if (undo) {
            // An undo right after a paste gives back the text before the paste, whatever it
            // replaced. The selection it leaves is the platform edit's (the replaced characters
            // selected again); the reference is set so, and both histories begin there.
            const State ours = StateOf(Field(e));
            line << " -> " << ours;
            log.Step(line.str());
            if (ours.text != textBefore) {
                std::ostringstream o;
                o << "step " << i << " (" << Describe(steps[i]) << "): the editor has " << ours
                  << ", before the paste it had \"" << rtl::Utf16ToUtf8(textBefore) << "\"";
                failure = o.str();
            }
            SetState(ref, ours);
            e->InnerEdit()->GetControl()->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
            continue;
        }
        textBefore = before;
        // Where the reference had to be set as the platform's rule leaves it, its history starts
        // again there, and so does the editor's.
        if (ApplyToQt(ref, steps[i], at))
            e->InnerEdit()->GetControl()->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
        const State ours = StateOf(Field(e)), theirs = StateOf(ref);
        line << " -> " << ours;
        log.Step(line.str());
        if (!(ours == theirs)) {
            std::ostringstream o;
            o << "step " << i << " (" << Describe(steps[i]) << "): the editor has " << ours << ", Qt's field " << theirs;
            failure = o.str();
        }
    }
    im_.reset();
    reference_.reset();
    e->Free();
    return failure;
}

std::vector<State> EditorReferenceTest::PlayAlone(RefKind kind, const std::vector<Step>& steps, bool typed)
{
    TcxCustomTextEdit* e = Make(kind);
    if (!typed)
        im_ = std::make_unique<TestInputMethod>(TestInputMethod::Commits);
    Clipboard()->SetAsText("12");
    const Step clear[] = {KeyStep(Qt::Key_Home), KeyStep(Qt::Key_End, Qt::ShiftModifier), KeyStep(Qt::Key_Delete)};
    std::vector<State> states;
    for (const Step& s : steps) {
        if (TooLong(kind, e))
            for (const Step& c : clear)
                Apply(kind, e, c, {}, typed);
        Apply(kind, e, s, Resolve(e, s), typed);
        states.push_back(StateOf(e));
    }
    im_.reset();
    e->Free();
    other->SetEditValue(Variant(std::string()));
    return states;
}

std::string EditorReferenceTest::PlayAgainstTyping(RefKind kind, const std::vector<Step>& steps, walk::Log& log)
{
    const std::vector<State> given = PlayAlone(kind, steps, false);
    const std::vector<State> typed = PlayAlone(kind, steps, true);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        std::ostringstream line;
        line << i << ": " << Describe(steps[i]) << " -> " << given[i];
        log.Step(line.str());
        if (given[i] == typed[i])
            continue;
        std::ostringstream o;
        o << "step " << i << " (" << Describe(steps[i]) << "): the editor has " << given[i] << ", typed by keys "
          << typed[i];
        return o.str();
    }
    return {};
}

std::string EditorReferenceTest::Play(std::uint64_t seed, walk::Log& log)
{
    const RefKind kind = KindOf(seed);
    log.Note(std::string("kind ") + KindName(kind));
    Dice dice(seed);
    std::vector<Step> steps = RandomSteps(kind, dice, kSteps);
    AddRoads(kind, seed, steps);
    return HasQtReference(kind) ? PlayBesideQt(kind, steps, log) : PlayAgainstTyping(kind, steps, log);
}

// ---- the seeds --------------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Seeds that failed once, kept for ever (the kind is the seed modulo the kinds). The first found
// a cut with nothing selected that broke an expression mask; the others, differences the reference
// now states as exceptions (the text editor's Left and Right over a selection, a composition or
// a paste key starting the editing) or pixels outside a field.
const std::uint64_t kFailedSeeds[] = {
    5306395094292207904u, 5454945062338233309u, 2206742250115196541u, 2860217123771296482u,
    5650394924764592553u, 8561286544330187169u, 9185145014774005641u, 8318596769910158361u,
    2004085044165023541u, 6986976251168271585u, 2370426232043667573u, 8815647829811612713u,
    6501246359333432101u, 4775034348375320641u, 9165632945292062329u, 1638639261191191333u,
    4871948641633111453u, 2252120680729582465u, 1356296117112953773u, 2593344992288239321u,
    6594318929674633645u, 2247735990118042177u, 8030658021241735861u, 1994308394745980629u,
    3916144233452930125u, 5286485174522116321u, 3183394535029396537u, 6831442136542843573u,
    8937440988069350233u, 7270832501447689129u, 2021782176816605641u, 6291298396488031105u,
    6095178234323362141u, 6814334632326786577u, 7682803068392541925u, 944279145317842933u,
    3524236759316478841u, 1947970278763670401u, 461137430152547605u, 4100785083364282657u,
    3019839186385305661u, 598470173505208981u, 8420476244244030781u, 1746799587400456957u,
    4669733138310985129u,
    // A whole date pasted into the emptied date mask is that date (the reference typed it at the
    // caret), and a year under 1000 written with its four digits (it lost its leading place).
    3264867108348141634u, 6883033088151810742u,
    // A whole date pasted by the middle button into the emptied date mask, the caret at its end.
    12198512878551225718u,
};

const walk::Walk kReference("REFERENCE", "EveryKind/EditorReference.SeededSequences/*");

// Each kind's seeds are played in this many tests, so that a test takes a few seconds and ctest
// and the shards spread the kinds' seeds over the cores. A seed's part, as its kind, is worked out
// from the seed alone: the test its replay line names is the one that plays it.
constexpr int kParts = 4;

int PartOf(walk::Seed seed) { return int(seed / walk::Seed(EditorReferenceTest::kKinds) % kParts); }

class EditorReference : public EditorReferenceTest, public ::testing::WithParamInterface<std::tuple<RefKind, int>> {};

// The fixed seeds of the test's kind and part (fewer in the sanitized tree) and every seed of them
// that failed once; or the seeds of its kind and part the walk's environment asks for.
TEST_P(EditorReference, SeededSequences)
{
    const auto [kind, part] = GetParam();
    const auto owns = [kind = kind, part = part](walk::Seed seed) { return KindOf(seed) == kind && PartOf(seed) == part; };
    const int count = kSanitized ? 60 : 500;   // a sanitized step costs many times more
    std::vector<walk::Seed> seeds;
    for (int i = 0; i < count; ++i)
        if (const walk::Seed seed = walk::Seed(int(kind) + kKinds * i); owns(seed))
            seeds.push_back(seed);
    for (walk::Seed seed : kFailedSeeds)
        if (owns(seed))
            seeds.push_back(seed);
    kReference.Run(seeds, [this](walk::Seed seed, walk::Log& log) { return Play(seed, log); }, owns);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EditorReference,
                         ::testing::Combine(::testing::Values(RefKind::Text, RefKind::Memo, RefKind::Positional, RefKind::Digits,
                                                              RefKind::Expression, RefKind::ExpressionEx, RefKind::SpinInt,
                                                              RefKind::SpinFloat, RefKind::Time, RefKind::Currency,
                                                              RefKind::DateMask, RefKind::Date),
                                            ::testing::Range(0, kParts)),
                         [](const ::testing::TestParamInfo<std::tuple<RefKind, int>>& info) {
                             return std::string(KindName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param) + 1) + "of" + std::to_string(kParts);
                         });

} // namespace
