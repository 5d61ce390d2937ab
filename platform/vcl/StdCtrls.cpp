/*
 * Implements edits, memos, buttons, check boxes, radio buttons and labels as controls driven by
 * messages. An edit wraps a Qt editor behind the EditBox interface: Qt's input goes to the peer,
 * comes back as messages through Dispatch and DefaultHandler, and is forwarded to the editor from
 * there. Many setters send the matching message too, so program calls and messages share one path.
 * After an edit, TextEdited compares the text with last_, stores it and tells the parent. The text
 * lives in box_ while the window exists and in the base control otherwise. Buttons and labels
 * paint themselves.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/gdi/Draw.h"
#include "platform/gdi/GdiConsts.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Peer.h"
#include "platform/vcl/SystemFacade.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <map>

namespace vcl {
namespace {

QColor QColorOf(TColor c)
{
    // ColorToRGB comes first because a TColor may name a system colour. The result has red in its
    // lowest byte: 0x0000FF gives red 255, green 0 and blue 0.
    const auto rgb = std::uint32_t(rtl::profile::ColorToRGB(c));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// The device context's font for the field too, so that typed text looks as painted text does;
// Qt draws underline and strike-out itself.
QFont QFontOf(const TFont* f)
{
    QFont q = gdi::QtFontOf(f->GetHandle().lf);
    const TFontStyles st = f->GetStyle();
    q.setUnderline((st & FontStyle(fsUnderline)) != 0);
    q.setStrikeOut((st & FontStyle(fsStrikeOut)) != 0);
    return q;
}

// Qt's input for the inner editor goes to the peer first: keys and input-method text become
// messages there; mouse events are left unaccepted so that Qt hands them to the peer.
bool RouteToPeer(QWidget* self, QEvent* e)
{
    // A result of true ends the event in the editor's event override, so Qt's own handlers see
    // such input only when ForwardKey or ForwardMouse calls them.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
        if (QWidget* peer = self->parentWidget())
            QCoreApplication::sendEvent(peer, e);
        // The key is accepted whatever the peer did with it, so that Qt does not offer it to the
        // parent widgets a second time. An accepted ShortcutOverride also makes Qt deliver the key
        // as a normal press instead of running a shortcut.
        e->accept();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        e->ignore();
        return true;
    default:
        return false;
    }
}

// The font and colours of an edit's Qt editor, and whether its selection shows.
class Look {
public:
    void Set(QWidget* w, const QFont& font, const QColor& text, const QColor& base)
    {
        w->setFont(font);
        text_ = text;
        base_ = base;
        Apply(w);
    }
    void ShowSelection(QWidget* w, bool shown)
    {
        if (shown == shown_)
            return;
        shown_ = shown;
        Apply(w);
    }

private:
    void Apply(QWidget* w) const
    {
        // The widget's present palette is the base, so that roles not named here keep their
        // colours. The standard highlight is read from the application's palette instead, because
        // the widget's own may already hold the colours of a hidden selection.
        QPalette p = w->palette();
        const QPalette standard = QApplication::palette(w);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            // CreateWnd calls ShowSelection before the first SetLook, so the colours can still be
            // invalid here; an invalid colour is passed over and the standard one stays.
            if (text_.isValid())
                p.setColor(group, QPalette::Text, text_);
            if (base_.isValid())
                p.setColor(group, QPalette::Base, base_);
            // A hidden selection is painted in the text's own colours.
            p.setColor(group, QPalette::Highlight,
                       shown_ || !base_.isValid() ? standard.color(group, QPalette::Highlight) : base_);
            p.setColor(group, QPalette::HighlightedText,
                       shown_ || !text_.isValid() ? standard.color(group, QPalette::HighlightedText) : text_);
        }
        w->setPalette(p);
    }
    QColor text_, base_;
    bool shown_ = true;
};

// A line editor's style: its password character (0: the style's own), and a caret only while it
// has the focus (Qt shows one with a selection whatever the focus, so that every field a user
// tabbed through would keep drawing its caret).
class FieldStyle : public QProxyStyle {
public:
    explicit FieldStyle(char16_t c) : c_(c) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter && c_)
            return int(c_);
        // This hint asks whether the caret shows along with a selection. Without a widget, or
        // without the focus, the answer is no.
        if (hint == SH_BlinkCursorWhenTextSelected && !(widget && widget->hasFocus()))
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    char16_t c_;
};

// One style per character, kept for the program's run: a widget does not own its style.
QStyle* FieldStyleOf(char16_t c)
{
    // The map is allocated and never destroyed, so the styles outlive every widget that still
    // points to one while the program shuts down.
    static auto* styles = new std::map<char16_t, QStyle*>;
    QStyle*& s = (*styles)[c];
    if (!s)
        s = new FieldStyle(c);
    return s;
}

std::u16string ToWin(const QString& s)
{
    // A memo's line breaks are CR LF.
    std::u16string out;
    // This reserves room for the text without its added CRs; each line break makes the result one
    // unit longer than the source.
    out.reserve(std::size_t(s.size()));
    for (QChar c : s) {
        if (c == QChar(u'\n') || c == QChar::ParagraphSeparator) {
            out += u"\r\n";
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

// A CR LF pair and a lone CR both become one LF, and a lone LF passes unchanged. ToWin after
// FromWin therefore gives CR LF for every kind of break: "a\rb\nc" becomes "a\r\nb\r\nc".
QString FromWin(const std::u16string& s)
{
    QString out;
    out.reserve(int(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            out.append(QChar(u'\n'));
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            out.append(QChar(s[i]));
        }
    }
    return out;
}

// Set while a typed character goes in: it joins the typing before it in one step to undo, where any
// other replacement (a paste, a cut, a text the program replaces) is a step of its own.
bool typingNow = false;

// The one stretch in which two texts differ: from `start`, `oldLength` characters of the first
// are `newLength` of the second (a surrogate pair is never cut in two).
struct Stretch {
    int start = 0, oldLength = 0, newLength = 0;
};

// The common beginning is measured first, then the common end of what is left. From "abcd" to
// "abXd" the head is 2 and the tail 1, which gives {2, 1, 1}: one character at position 2 is
// replaced by one other.
Stretch DifferingStretch(const QString& before, const QString& after)
{
    int head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    int tail = 0;
    // The tail may only use characters the head has not taken, or the lengths could turn negative.
    // From "aa" to "aaa" the head is 2, the tail stays 0, and the result is {2, 0, 1}.
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // When the last shared unit is the first half of a surrogate pair, the halves after it differ,
    // so the whole pair is moved into the stretch. The test below does the same for a shared tail
    // that begins with a second half.
    if (head > 0 && before[head - 1].isHighSurrogate())
        --head;
    if (tail > 0 && before[before.size() - tail].isLowSurrogate())
        --tail;
    return {head, int(before.size()) - head - tail, int(after.size()) - head - tail};
}

// The stretch a step from `before` to `after` replaces: where they differ, or the whole text when
// they are the same (a text given over itself, whose undo shows it again).
Stretch StepStretch(const QString& before, const QString& after)
{
    if (before == after)
        return {0, int(before.size()), int(after.size())};
    return DifferingStretch(before, after);
}

// An edit control draws its text right at its margins; QLineEdit keeps two pixels more.
constexpr int kQtTextInset = 2;

// The selection (anchor and caret) an input method's composition set aside while it shows.
struct SetAsideSelection {
    bool shown = false;
    int anchor = 0, cursor = 0;
};

// The Qt field behind a one-line edit. ForwardKey and ForwardMouse call QLineEdit's handlers
// directly and so do not pass through RouteToPeer again. The field knows nothing of read-only
// state, case or length limits: TCustomEdit applies those before it changes the text.
class LineBox : public QLineEdit, public EditBox {
public:
    explicit LineBox(QWidget* parent) : QLineEdit(parent)
    {
        // The limit is kept by TCustomEdit::ReplaceSelection, which tells the parent when text is
        // cut. QLineEdit's own default limit would cut long texts silently.
        setMaxLength(std::numeric_limits<int>::max());
        setStyle(FieldStyleOf(0));
        // Clicks and Tab must not move Qt's focus on their own; the edit takes the focus through
        // its window, and the peer's focus proxy passes it on to this widget.
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        // Every edit of the text tells, a character given over itself too; setting the same text
        // does not, and is counted where it is set.
        connect(this, &QLineEdit::textChanged, this, [this] { ++writes_; });
    }
    QWidget* Widget() override { return this; }
    std::u16string Text() const override { return text().toStdU16String(); }
    void SetText(const std::u16string& s) override
    {
        // This counts a text equal to the present one, for which Qt sends no textChanged. A
        // different text is counted twice, which does no harm, as HasInnerSteps only asks whether
        // writes_ and made_ differ.
        ++writes_;
        // What the program sets replaces a selection a composition set aside.
        composition_.shown = false;
        setText(QString::fromStdU16String(s));
        // Qt leaves the cursor behind a new text, whereas a system edit starts with the caret at
        // its beginning.
        setCursorPosition(0);
        // Setting the text emptied Qt's undo history, so no unmerged steps are left.
        made_ = writes_;
    }
    void GetSelection(int& start, int& end) const override
    {
        if (hasSelectedText()) {
            start = selectionStart();
            end = selectionEnd();
        } else {
            start = end = cursorPosition();
        }
    }
    void SetSelection(int start, int end) override
    {
        composition_.shown = false;
        const int len = int(text().size());
        // A negative start removes the selection and leaves the caret where it is.
        if (start < 0) {
            deselect();
            return;
        }
        // A negative end means the end of the text: (0, -1) on a text of 5 selects 0 to 5. An end
        // before the start gives Qt a negative length, so (4, 1) selects 1 to 4 with the caret at
        // 1.
        if (end < 0 || end > len)
            end = len;
        start = std::min(start, len);
        if (start == end)
            setCursorPosition(start);
        else
            setSelection(start, end - start);
    }
    void ReplaceSelection(const std::u16string& s, bool ownStep) override
    {
        ++writes_;
        // EndStep moves the cursor, which would drop a selection that is about to be replaced, so
        // it runs beforehand only when nothing is selected.
        if (ownStep && !hasSelectedText())
            EndStep(true);
        insert(QString::fromStdU16String(s));
        if (ownStep)
            EndStep(false);
    }
    // Qt's field joins inserts in a row into one step to undo and begins a new step where its
    // cursor moves: a move there and back ends the step before. An empty field has nowhere to
    // move: before a step, what went before is forgotten (undo is one level deep, so nothing is
    // lost); after one, the step stays (setting the text would forget the step itself: a whole
    // text deleted could not come back).
    void EndStep(bool beforeStep)
    {
        if (text().isEmpty()) {
            if (beforeStep)
                setText(QString());
            return;
        }
        const int cursor = cursorPosition();
        // At the very start the detour goes forward instead: 0, 1 and back to 0. The text is not
        // empty here, so position 1 exists.
        setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
        setCursorPosition(cursor);
    }
    bool CanUndo() const override { return isUndoAvailable(); }
    void Undo() override { undo(); }
    void MakeOneStepFrom(const std::u16string& before) override
    {
        // The old text is put back without history, then the one stretch that differs is replaced,
        // which leaves a single step to undo. From "cat" to "cart" the stretch is {2, 0, 1}: "r"
        // goes in at 2, and one Undo shows "cat" again.
        const QString after = text();
        const QString old = QString::fromStdU16String(before);
        const Stretch d = StepStretch(old, after);
        // The anchor and the caret are read before the text is set, which moves both. They fit
        // again at the end because the text is then the same as now.
        const int anchor = Anchor();
        const int cursor = cursorPosition();
        setText(old);   // forgets the history
        setCursorPosition(d.start);
        if (d.oldLength > 0)
            setSelection(d.start, d.oldLength);
        insert(after.mid(d.start, d.newLength));
        Select(anchor, cursor);
        made_ = writes_;
    }
    unsigned Writes() const override { return writes_; }
    // True when the text was written since the history was last rebuilt or emptied, so Undo might
    // stop at a state in between.
    bool HasInnerSteps() const override { return writes_ != made_; }
    void ClearUndo() override
    {
        // Setting the text forgets the history; the selection is put back.
        const int anchor = Anchor();
        const int cursor = cursorPosition();
        setText(text());
        Select(anchor, cursor);
        made_ = writes_;
    }
    void SetReadOnly(bool) override {}
    void SetPassword(char16_t c) override
    {
        // The system shows the set character in place of each one typed.
        setStyle(FieldStyleOf(c));
        // The mode falls back to Normal first, so that a character of 0 shows the text again.
        setEchoMode(QLineEdit::Normal);
        if (c)
            setEchoMode(QLineEdit::Password);
    }
    void SetFrame(bool v) override { setFrame(v); }
    void SetAlignment(int a) override
    {
        setAlignment(Qt::AlignVCenter | (a == ES_RIGHT ? Qt::AlignRight : a == ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft));
    }
    void SetMargins(int left, int right) override
    {
        // Qt adds its inset itself, so it is taken off here: an edit margin of 2 becomes a text
        // margin of 0, and a margin of 0 becomes -2.
        setTextMargins(left - kQtTextInset, 0, right - kQtTextInset, 0);
    }
    void SetLook(const QFont& font, const QColor& text, const QColor& base) override { look_.Set(this, font, text, base); }
    void ShowSelection(bool shown) override { look_.ShowSelection(this, shown); }
    // For a single line the answer is the index of the first visible character, found just inside
    // the left edge, because such an edit has no lines to scroll.
    int FirstVisibleLine() const override { return CharFromPos({contentsRect().left() + 1, height() / 2}); }
    void ScrollCaret() override {}
    int CharFromPos(const TPoint& p) const override
    {
        return const_cast<LineBox*>(this)->cursorPositionAt(QPoint(p.X, p.Y));
    }
    TPoint PosFromChar(int pos) const override
    {
        // From the caret's place, by the widths of the characters between.
        const QString shown = displayText();
        const QFontMetrics fm(font());
        const int caret = cursorPosition();
        const int caretX = cursorRect().left() + 5;
        // The caret's x already contains the field's scrolling. If the text before pos is 10 wide
        // and the text before the caret 30, the character lies 20 to the left of the caret; one
        // that is scrolled out can get a negative x.
        const int x = caretX + fm.horizontalAdvance(shown.left(pos)) - fm.horizontalAdvance(shown.left(caret));
        return {x, cursorRect().top()};
    }
    TRect CaretRect() const override
    {
        const QRect r = cursorRect();
        return {r.left() + 5, r.top(), r.left() + 6, r.bottom() + 1};
    }
    int CaretIndex() const override { return cursorPosition(); }
    void ForwardKey(QKeyEvent* e) override { QLineEdit::keyPressEvent(e); }
    void ForwardMouse(QMouseEvent* e) override
    {
        // A composition still showing ends where it was composed before the click moves the caret.
        if (e->type() != QEvent::MouseMove)
            ShowComposition({});
        switch (e->type()) {
        case QEvent::MouseButtonPress: QLineEdit::mousePressEvent(e); break;
        case QEvent::MouseButtonRelease: QLineEdit::mouseReleaseEvent(e); break;
        case QEvent::MouseButtonDblClick: QLineEdit::mouseDoubleClickEvent(e); break;
        case QEvent::MouseMove: QLineEdit::mouseMoveEvent(e); break;
        default: break;
        }
    }
    void ShowComposition(const std::u16string& text) override
    {
        const QString preedit = QString::fromStdU16String(text);
        // Only the first text of a composition saves the selection. Later updates find shown
        // already set and must not overwrite what was saved with the caret's temporary place.
        if (!preedit.isEmpty() && !composition_.shown) {
            // Qt's field would delete the selection for the composed text: it is set aside.
            composition_ = {true, Anchor(), cursorPosition()};
            // The caret goes to the left end without a selection, so the composed text appears
            // before the selected characters and deletes none of them.
            setCursorPosition(std::min(composition_.anchor, composition_.cursor));
        }
        // With nothing shown and nothing to show there is no saved selection to restore, so the
        // call has no effect. Callers can therefore end a composition without asking whether there
        // is one.
        if (!composition_.shown)
            return;
        QInputMethodEvent e(preedit, {});
        QLineEdit::inputMethodEvent(&e);
        if (preedit.isEmpty()) {
            composition_.shown = false;
            Select(composition_.anchor, composition_.cursor);
        }
    }

private:
    int Anchor() const
    {
        // Qt gives the two ends and the cursor, so the anchor is the end where the cursor is not:
        // a selection from 2 to 5 with the cursor at 2 has its anchor at 5.
        const int cursor = cursorPosition();
        return hasSelectedText() ? (cursor == selectionStart() ? selectionEnd() : selectionStart()) : cursor;
    }
    void Select(int anchor, int cursor)
    {
        // The text may have become shorter since the positions were taken, so both are held within
        // it.
        const int len = int(text().size());
        anchor = std::min(anchor, len);
        cursor = std::min(cursor, len);
        // The sign of the length keeps the direction: anchor 5 and cursor 2 give setSelection(5,
        // -3), which leaves the caret at 2.
        setCursorPosition(anchor);
        if (cursor != anchor)
            setSelection(anchor, cursor - anchor);
    }
    Look look_;
    SetAsideSelection composition_;
    unsigned writes_ = 0;
    unsigned made_ = 0;   // the writes when the history was last made whole or forgotten

protected:
    bool event(QEvent* e) override { return RouteToPeer(this, e) || QLineEdit::event(e); }
    void focusOutEvent(QFocusEvent* e) override
    {
        // The system's edit keeps its selection while another window has the focus.
        const int anchor = Anchor();
        const int cursor = cursorPosition();
        QLineEdit::focusOutEvent(e);
        Select(anchor, cursor);
    }
};

// The Qt editor behind a memo. Its document counts a line break as one position, while callers of
// EditBox count CR LF as two, so positions pass through ToQtPos on the way in and ToWinPos on the
// way out. Lines are the document's text blocks: rows made by word wrap have no number of their
// own.
class MemoBox : public QPlainTextEdit, public EditBox {
public:
    explicit MemoBox(QWidget* parent) : QPlainTextEdit(parent)
    {
        // Moves without a button pass through to the peer, as over a one-line edit.
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAcceptDrops(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        // Tab is typed into the text here; whether it should move the focus is settled by the
        // memo's answer to WM_GETDLGCODE.
        setTabChangesFocus(false);
        // An edit control draws its text right at its margins; Qt's document keeps four pixels
        // around it.
        document()->setDocumentMargin(0);
        // Every edit of the document tells, a text set or given over itself too.
        connect(document(), &QTextDocument::contentsChange, this, [this] { ++writes_; });
    }
    QWidget* Widget() override { return this; }
    std::u16string Text() const override { return ToWin(toPlainText()); }
    void SetText(const std::u16string& s) override
    {
        composition_.shown = false;
        // setPlainText also empties the undo history, so made_ can catch up with writes_ right
        // after it.
        setPlainText(FromWin(s));
        made_ = writes_;
    }
    // Qt counts a closing separator after the last block, hence the -1. "ab" and "cd" on two lines
    // have 6 such characters; the last position, 5, plus one break gives 6, the length of
    // "ab\r\ncd".
    int Length() const override { return ToWinPos(document()->characterCount() - 1); }
    void GetSelection(int& start, int& end) const override
    {
        const QTextCursor c = textCursor();
        start = ToWinPos(c.selectionStart());
        end = ToWinPos(c.selectionEnd());
    }
    void SetSelection(int start, int end) override
    {
        composition_.shown = false;
        QTextCursor c = textCursor();
        if (start < 0) {
            c.clearSelection();
        } else {
            const int last = document()->characterCount() - 1;
            // The first call moves anchor and caret together, and the second moves only the caret,
            // so the caret ends at `end`. Both stay within the last valid position.
            c.setPosition(std::min(ToQtPos(start), last));
            c.setPosition(end < 0 ? last : std::min(ToQtPos(end), last), QTextCursor::KeepAnchor);
        }
        setTextCursor(c);
    }
    void ReplaceSelection(const std::u16string& s, bool ownStep) override
    {
        // An edit block is a step of its own; a plain insert joins the typing before it.
        QTextCursor c = textCursor();
        if (ownStep)
            c.beginEditBlock();
        c.insertText(FromWin(s));
        if (ownStep)
            c.endEditBlock();
        setTextCursor(c);
    }
    bool CanUndo() const override { return document()->isUndoAvailable(); }
    void Undo() override { undo(); }
    void MakeOneStepFrom(const std::u16string& before) override
    {
        const QString after = toPlainText();
        const QString old = FromWin(before);
        const Stretch d = StepStretch(old, after);
        // The document is edited where it differs, never set anew: the view and the layout of the
        // rest stay. Put back without history, the text is `before`; the one step follows.
        const int vertical = verticalScrollBar()->value();
        const int horizontal = horizontalScrollBar()->value();
        const QTextCursor selection = textCursor();
        const int anchor = selection.anchor(), position = selection.position();
        QTextCursor c(document());
        // With the history switched off, the edit that brings `before` back is not recorded. It
        // has to be on again before the block below, which is the one step Undo will find.
        document()->setUndoRedoEnabled(false);   // forgets the history
        c.setPosition(d.start);
        c.setPosition(d.start + d.newLength, QTextCursor::KeepAnchor);
        c.insertText(old.mid(d.start, d.oldLength));
        document()->setUndoRedoEnabled(true);
        // The block joins the removal and the insertion, which Undo would otherwise take back one
        // after the other.
        c.beginEditBlock();
        c.setPosition(d.start);
        c.setPosition(d.start + d.oldLength, QTextCursor::KeepAnchor);
        c.insertText(after.mid(d.start, d.newLength));
        c.endEditBlock();
        QTextCursor back(document());
        // The text equals `after` again, so the saved anchor and caret are valid positions; the
        // order of the two calls keeps the selection's direction.
        back.setPosition(anchor);
        back.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(back);
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
        made_ = writes_;
    }
    unsigned Writes() const override { return writes_; }
    bool HasInnerSteps() const override { return writes_ != made_; }
    void ClearUndo() override
    {
        document()->clearUndoRedoStacks();
        made_ = writes_;
    }
    void SetReadOnly(bool) override {}
    void SetPassword(char16_t) override {}
    void SetFrame(bool v) override { setFrameShape(v ? QFrame::StyledPanel : QFrame::NoFrame); }
    void SetAlignment(int a) override
    {
        QTextOption o = document()->defaultTextOption();
        o.setAlignment(a == ES_RIGHT ? Qt::AlignRight : a == ES_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
        document()->setDefaultTextOption(o);
    }
    void SetMargins(int left, int right) override
    {
        // The margins and the scroll bar strips are stored apart and joined in ApplyMargins, so
        // setting one pair does not lose the other.
        leftMargin_ = left;
        rightMargin_ = right;
        ApplyMargins();
    }
    // Strips kept free at the right and bottom edges for scroll bars another control paints.
    void SetBarStrips(int right, int bottom)
    {
        rightStrip_ = right;
        bottomStrip_ = bottom;
        ApplyMargins();
    }
    void SetLook(const QFont& font, const QColor& text, const QColor& base) override { look_.Set(this, font, text, base); }
    void ShowSelection(bool shown) override { look_.ShowSelection(this, shown); }
    int LineCount() const override { return document()->blockCount(); }
    int LineFromChar(int pos) const override { return document()->findBlock(ToQtPos(pos)).blockNumber(); }
    int LineIndex(int line) const override
    {
        const QTextBlock b = document()->findBlockByNumber(line);
        // A line number outside the text gives -1, which callers such as EM_GETLINE and
        // SetCaretPos test for.
        return b.isValid() ? ToWinPos(b.position()) : -1;
    }
    // A block's length includes its separator, which does not belong to the line.
    int LineLength(int pos) const override { return document()->findBlock(ToQtPos(pos)).length() - 1; }
    int FirstVisibleLine() const override { return firstVisibleBlock().blockNumber(); }
    void ScrollLines(int n) override { verticalScrollBar()->setValue(verticalScrollBar()->value() + n); }
    void ScrollCaret() override { ensureCursorVisible(); }
    int CharFromPos(const TPoint& p) const override
    {
        // The point is relative to the whole editor, but Qt's cursor lookup works in the viewport,
        // which the margins shift. With a left margin of 3, an x of 10 becomes 7.
        const QPoint v = QPoint(p.X, p.Y) - viewport()->geometry().topLeft();
        return ToWinPos(cursorForPosition(v).position());
    }
    TPoint PosFromChar(int pos) const override
    {
        QTextCursor c(document());
        c.setPosition(std::min(ToQtPos(pos), document()->characterCount() - 1));
        const QPoint p = cursorRect(c).topLeft() + viewport()->geometry().topLeft();
        return {p.x(), p.y()};
    }
    TRect CaretRect() const override
    {
        const QRect r = cursorRect().translated(viewport()->geometry().topLeft());
        // QRect's right and bottom name the last pixel inside, while a TRect ends one past it.
        return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    }
    void ForwardKey(QKeyEvent* e) override { QPlainTextEdit::keyPressEvent(e); }
    void ForwardMouse(QMouseEvent* e) override
    {
        // A composition still showing ends where it was composed before the click moves the caret.
        if (e->type() != QEvent::MouseMove)
            ShowComposition({});
        // QPlainTextEdit's mouse handlers expect viewport coordinates, so the event is built anew
        // with a shifted position; the global one stays.
        const QPointF local = e->position() - QPointF(viewport()->geometry().topLeft());
        QMouseEvent v(e->type(), local, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
        switch (e->type()) {
        case QEvent::MouseButtonPress: QPlainTextEdit::mousePressEvent(&v); break;
        case QEvent::MouseButtonRelease: QPlainTextEdit::mouseReleaseEvent(&v); break;
        case QEvent::MouseButtonDblClick: QPlainTextEdit::mouseDoubleClickEvent(&v); break;
        case QEvent::MouseMove: QPlainTextEdit::mouseMoveEvent(&v); break;
        default: break;
        }
    }
    void ShowComposition(const std::u16string& text) override
    {
        const QString preedit = QString::fromStdU16String(text);
        // As in the one-line field, the selection is saved once per composition and the caret
        // moves to its left end, so the selected text survives.
        if (!preedit.isEmpty() && !composition_.shown) {
            QTextCursor c = textCursor();
            composition_ = {true, c.anchor(), c.position()};
            c.setPosition(c.selectionStart());
            setTextCursor(c);
        }
        if (!composition_.shown)
            return;
        QInputMethodEvent e(preedit, {});
        QPlainTextEdit::inputMethodEvent(&e);
        if (preedit.isEmpty()) {
            composition_.shown = false;
            QTextCursor c = textCursor();
            const int last = document()->characterCount() - 1;
            c.setPosition(std::min(composition_.anchor, last));
            c.setPosition(std::min(composition_.cursor, last), QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
    }

private:
    // The strips lie outside the viewport at the right and the bottom, so text never runs under
    // bars that another control paints there.
    void ApplyMargins() { setViewportMargins(leftMargin_, 0, rightMargin_ + rightStrip_, bottomStrip_); }
    int leftMargin_ = 0, rightMargin_ = 0, rightStrip_ = 0, bottomStrip_ = 0;
    Look look_;
    SetAsideSelection composition_;
    unsigned writes_ = 0;
    unsigned made_ = 0;   // the writes when the history was last made whole or forgotten

protected:
    bool event(QEvent* e) override { return RouteToPeer(this, e) || QPlainTextEdit::event(e); }
    bool viewportEvent(QEvent* e) override
    {
        // Mouse input reaches the viewport before the editor. Ignored here it climbs to the
        // editor, whose event override ignores it too, and from there to the peer.
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            e->ignore();
            return false;
        default:
            return QPlainTextEdit::viewportEvent(e);
        }
    }

private:
    // Qt positions count a line break once, the system's twice (CR LF).
    int ToWinPos(int qtPos) const { return qtPos + document()->findBlock(qtPos).blockNumber(); }
    // Walks the blocks until one reaches the position, so the time grows with the number of lines.
    // In "ab\r\ncd" position 4 is the start of the second block, which is 3 in Qt's count.
    int ToQtPos(int winPos) const
    {
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            const int start = ToWinPos(b.position());
            const int len = b.length() - 1;
            // The clamp handles a position between CR and LF: 3 in "ab\r\ncd" lies past the first
            // line and before the second, and becomes the start of the second. A position past the
            // end falls on the end of the last block.
            if (winPos <= start + len || !b.next().isValid())
                return b.position() + std::clamp(winPos - start, 0, len);
        }
        return 0;
    }
};

Qt::KeyboardModifiers QtModifiers(TShiftState s)
{
    Qt::KeyboardModifiers m;
    if (s.Contains(ssShift))
        m |= Qt::ShiftModifier;
    if (s.Contains(ssCtrl))
        m |= Qt::ControlModifier;
    return m;
}

} // namespace
} // namespace vcl

// ---------------------------------------------------------------------------------------------
TCustomEdit::TCustomEdit(rtl::TComponent* owner) : TWinControl(owner)
{
    ControlStyle.Include(csClickEvents);
    ControlStyle.Include(csSetCaption);
    ControlStyle.Include(csDoubleClicks);
    // With the mouse captured, the moves and the release of a drag still reach the edit outside
    // its bounds, so a selection can go on there.
    ControlStyle.Include(csCaptureMouse);
    SetBounds(0, 0, 121, 21);
    TabStop = true;
    SetColor(clWindow);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& params)
{
    // The properties become style bits here, and CreateWnd reads several of them back, so a
    // descendant that changes the bits also changes how the edit behaves.
    TWinControl::CreateParams(params);
    params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
    if (charCase_ == ecUpperCase)
        params.Style |= ES_UPPERCASE;
    else if (charCase_ == ecLowerCase)
        params.Style |= ES_LOWERCASE;
    if (!HideSelection)
        params.Style |= ES_NOHIDESEL;
    if (OEMConvert)
        params.Style |= ES_OEMCONVERT;
    if (readOnly_)
        params.Style |= ES_READONLY;
    if (passwordChar_)
        params.Style |= ES_PASSWORD;
}

// A memo overrides this to supply its multi-line editor; all other code speaks to the editor
// through EditBox.
vcl::EditBox* TCustomEdit::CreateBox(QWidget* parent) { return new vcl::LineBox(parent); }

void TCustomEdit::CreateWnd()
{
    // While this is set, an EN_CHANGE that arrives does not fire OnChange, as filling a new window
    // is no edit.
    creating_ = true;
    TWinControl::CreateWnd();
    TCreateParams params;
    // A virtual call, so the bits read below include those of descendants. Frame, alignment,
    // read-only state, letter case and password are taken from the bits rather than straight from
    // the fields.
    CreateParams(params);
    box_ = CreateBox(Peer());
    QWidget* w = box_->Widget();
    w->setGeometry(0, 0, Width(), Height());
    w->show();
    // Focus that Qt gives to the peer goes on to the inner editor, which then shows the caret.
    Peer()->setFocusProxy(w);
    box_->SetFrame((params.Style & WS_BORDER) || (params.ExStyle & WS_EX_CLIENTEDGE));
    box_->SetAlignment(int(params.Style & (ES_CENTER | ES_RIGHT)));
    readOnly_ = params.Style & ES_READONLY;
    if (params.Style & ES_UPPERCASE)
        charCase_ = ecUpperCase;
    else if (params.Style & ES_LOWERCASE)
        charCase_ = ecLowerCase;
    // A style that asks for a password without naming a character gets an asterisk.
    if ((params.Style & ES_PASSWORD) && !passwordChar_)
        passwordChar_ = u'*';
    box_->SetPassword(passwordChar_);
    box_->SetMargins(leftMargin_, rightMargin_);
    // Without the focus the selection shows only with ES_NOHIDESEL.
    box_->ShowSelection((params.Style & ES_NOHIDESEL) || Focused());
    // The text kept by the base control while there was no window goes into the editor in the
    // wanted case. last_ starts with the same text, as it is what TextEdited compares later texts
    // with.
    last_ = Cased(rtl::Utf8ToUtf16(TControl::Text()));
    box_->SetText(last_);
    ApplyAppearance();
    creating_ = false;
}

void TCustomEdit::DestroyWnd()
{
    if (box_) {
        // The text must be saved before the editor goes, or a window made again, as after
        // SetWordWrap, would come up without the user's typing.
        StoreText(rtl::Utf16ToUtf8(box_->Text()));
        if (Peer())
            Peer()->setFocusProxy(nullptr);
        // The editor is a child widget of the peer and is not deleted here. A null box_ is what
        // tells the other methods that there is no window text.
        box_ = nullptr;
    }
    TWinControl::DestroyWnd();
}

void TCustomEdit::ApplyAppearance()
{
    if (box_)
        box_->SetLook(vcl::QFontOf(Font()), vcl::QColorOf(Font()->GetColor()), vcl::QColorOf(Color()));
}

std::u16string TCustomEdit::Cased(std::u16string s) const
{
    // The case is changed before any length limit is applied, because it can change the length:
    // "ß" in capitals is "SS".
    if (charCase_ == ecNormal)
        return s;
    const QString q = QString::fromStdU16String(s);
    return (charCase_ == ecUpperCase ? q.toUpper() : q.toLower()).toStdU16String();
}

// ---------------------------------------------------------------------------------------------
std::string TCustomEdit::Text() const { return box_ ? rtl::Utf16ToUtf8(box_->Text()) : TControl::Text(); }

void TCustomEdit::SetText(const std::string& s)
{
    if (box_) {
        // WM_SETTEXT does the whole job in DefaultHandler: it applies the case, clears modified_
        // and tells the parent if the text differs.
        vcl::SendMessage(Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
        return;
    }
    TControl::SetText(s);
}

// Counts UTF-16 units, as the selection positions do, so a character outside the basic plane
// counts as 2. WM_GETTEXTLENGTH counts UTF-8 bytes instead.
int TCustomEdit::GetTextLen() const { return box_ ? box_->Length() : int(rtl::Utf8ToUtf16(TControl::Text()).size()); }

int TCustomEdit::SelStart() const
{
    int s = 0, e = 0;
    if (box_)
        box_->GetSelection(s, e);
    return s;
}

void TCustomEdit::SetSelStart(int v)
{
    // The same position as start and end drops the selection and puts the caret there.
    // SetSelLength extends from that point, so the start has to be set before the length.
    if (box_)
        vcl::SendMessage(Handle(), EM_SETSEL, WPARAM(v), v);
}

int TCustomEdit::SelLength() const
{
    int s = 0, e = 0;
    if (box_)
        box_->GetSelection(s, e);
    return e - s;
}

void TCustomEdit::SetSelLength(int v)
{
    if (box_) {
        // The start stays and the end moves: a start of 3 and a length of 4 select 3 to 7. An end
        // past the text is cut to its length by the editor.
        const int s = SelStart();
        vcl::SendMessage(Handle(), EM_SETSEL, WPARAM(s), s + v);
    }
}

std::string TCustomEdit::SelText() const
{
    if (!box_)
        return {};
    int s = 0, e = 0;
    box_->GetSelection(s, e);
    // The positions count UTF-16 units with line breaks as CR LF, exactly as box_->Text() gives
    // them, so they index that string and not the UTF-8 one.
    return rtl::Utf16ToUtf8(box_->Text().substr(std::size_t(s), std::size_t(e - s)));
}

void TCustomEdit::SetSelText(const std::string& s)
{
    // The 0 in WParam says that the replacement cannot be undone: DefaultHandler passes it on and
    // the undo history is emptied afterwards.
    if (box_)
        vcl::SendMessage(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void TCustomEdit::SendToWindow(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Without a window there is no text to act on.
    if (box_)
        vcl::SendMessage(Handle(), msg, wParam, lParam);
}

// An end of -1 stands for the end of the text, so its length is not needed.
void TCustomEdit::SelectAll() { SendToWindow(EM_SETSEL, 0, -1); }

void TCustomEdit::ClearSelection() { SendToWindow(WM_CLEAR); }

void TCustomEdit::CopyToClipboard() { SendToWindow(WM_COPY); }

void TCustomEdit::CutToClipboard() { SendToWindow(WM_CUT); }

void TCustomEdit::PasteFromClipboard() { SendToWindow(WM_PASTE); }

bool TCustomEdit::CanUndo() const { return box_ && box_->CanUndo(); }

void TCustomEdit::Undo() { SendToWindow(WM_UNDO); }

void TCustomEdit::ClearUndo() { SendToWindow(EM_EMPTYUNDOBUFFER); }

void TCustomEdit::SetMaxLength(int v)
{
    // 0 means no limit, and negative values count as 0. Text already in the edit is not cut; the
    // limit acts on what is typed, pasted or put over the selection.
    maxLength_ = std::max(0, v);
    if (box_)
        vcl::SendMessage(Handle(), EM_LIMITTEXT, WPARAM(maxLength_));
}

void TCustomEdit::SetReadOnly(bool v)
{
    readOnly_ = v;
    if (box_)
        vcl::SendMessage(Handle(), EM_SETREADONLY, v ? 1 : 0);
}

bool TCustomEdit::Modified() const { return modified_; }

void TCustomEdit::SetModified(bool v)
{
    modified_ = v;
}

void TCustomEdit::SetCharCase(TEditCharCase v)
{
    if (charCase_ == v)
        return;
    charCase_ = v;
    // Going back to normal case leaves the text alone, since its former letters are not kept
    // anywhere.
    if (box_ && v != ecNormal) {
        int s = 0, e = 0;
        box_->GetSelection(s, e);
        box_->SetText(Cased(box_->Text()));
        // SetText has put the caret at the start, so the selection is restored from the positions
        // read before. TextEdited with false tells of the new text without marking it as modified.
        box_->SetSelection(s, e);
        TextEdited(false);
    }
}

void TCustomEdit::SetPasswordChar(char16_t c)
{
    passwordChar_ = c;
    if (box_)
        vcl::SendMessage(Handle(), EM_SETPASSWORDCHAR, c);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    borderStyle_ = v;
    if (box_)
        box_->SetFrame(v == bsSingle);
}

void TCustomEdit::Change() { (void)vcl::Fire(this, OnChange, this); }

namespace {
// The edit window's menu in the program's language: what each item sends to the edit.
struct EditMenuEntry {
    const char* caption;
    UINT msg;
};
// ShowEditMenu pairs these entries by index with its `enabled` flags, separators included, so a
// change of order or number here has to be made there as well.
constexpr EditMenuEntry kEditMenu[] = {{"撤消(&U)", WM_UNDO}, {"-", 0},          {"剪切(&T)", WM_CUT},
                                       {"复制(&C)", WM_COPY}, {"粘贴(&P)", WM_PASTE}, {"删除(&D)", WM_CLEAR},
                                       {"-", 0},               {"全选(&A)", EM_SETSEL}};
} // namespace

TPopupMenu* TCustomEdit::EditMenu()
{
    // The menu is built on first use and belongs to the edit as its owner; later calls get the
    // same object, with whatever flags ShowEditMenu set last.
    if (editMenu_)
        return editMenu_;
    editMenu_ = new TPopupMenu(this);
    for (const EditMenuEntry& e : kEditMenu) {
        auto* item = new TMenuItem(editMenu_);
        item->Caption = e.caption;
        if (e.msg != 0) {
            // The handler runs long after the loop, so it keeps its own copy of the message
            // number.
            const UINT msg = e.msg;
            item->OnClick = TNotifyEvent([this, msg](rtl::TObject*) {
                // The window may be gone by the time the item is clicked. Only "select all" needs
                // an LParam of -1, the end of the text.
                if (HandleAllocated())
                    vcl::SendMessage(Handle(), msg, 0, msg == EM_SETSEL ? -1 : 0);
            });
        }
        editMenu_->Items()->Add(item);
    }
    return editMenu_;
}

void TCustomEdit::ShowEditMenu(TMessage& m)
{
    int s = 0, e = 0;
    box_->GetSelection(s, e);
    const bool selected = s != e;
    // The length serves the last flag: "select all" is off for an empty text and when everything
    // from 0 to the end is selected already.
    const int length = box_->Length();
    // A password is never given away; a read-only text is never changed.
    const bool enabled[] = {!readOnly_ && box_->CanUndo(),
                            true,
                            selected && !readOnly_ && !passwordChar_,
                            selected && !passwordChar_,
                            !readOnly_ && Clipboard()->HasFormat(CF_TEXT),
                            selected && !readOnly_,
                            true,
                            length > 0 && !(s == 0 && e == length)};
    TPopupMenu* menu = EditMenu();
    // The loop stops at the shorter of the two lists, so items added to the menu beyond the
    // built-in ones keep their own state.
    for (int i = 0; i < menu->Items()->Count() && i < int(std::size(enabled)); ++i)
        menu->Items()->Items(i)->Enabled = enabled[i];
    // From the keyboard (-1, -1) the menu opens below the edit's left edge.
    TPoint p{XFromLParam(m.LParam), YFromLParam(m.LParam)};
    if (p.X == -1 && p.Y == -1)
        p = ClientToScreen({0, Height()});
    menu->SetPopupComponent(this);
    menu->Popup(p.X, p.Y);
    m.Result = 1;
}

// ---------------------------------------------------------------------------------------------
void TCustomEdit::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND:
        // The high word carries the notification code that NotifyParent put there.
        if (HiWord(m.WParam) == EN_CHANGE && !creating_)
            Change();
        return;
    case CM_ENTER:
        // Entering by a click does not select everything, because the click is about to place the
        // caret; entering by Tab does.
        if (AutoSelect && !ControlState.Contains(csLButtonDown) && !IsMultiLine())
            SelectAll();
        TWinControl::Dispatch(m);
        return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
        TWinControl::Dispatch(m);
        ApplyAppearance();
        return;
    case WM_SIZE:
        // The inner editor is a plain child widget without a layout, so it has to be resized by
        // hand to fill the control.
        if (box_)
            box_->Widget()->setGeometry(0, 0, Width(), Height());
        TWinControl::Dispatch(m);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        // The events first, then the edit window's own handling (caret, selection, focus).
        TWinControl::Dispatch(m);
        HandleMouse(m);
        return;
    }
    default:
        TWinControl::Dispatch(m);
    }
}

void TCustomEdit::NotifyParent(std::uint16_t code)
{
    // The code goes into the high word and the edit's handle into LParam, which tells the parent
    // who is speaking. Without both windows there is nobody to tell, and the notification is
    // dropped.
    if (parent_ && parent_->HandleAllocated() && HandleAllocated())
        vcl::SendMessage(parent_->Handle(), WM_COMMAND, WPARAM(code) << 16, reinterpret_cast<LPARAM>(Handle()));
}

void TCustomEdit::TextEdited(bool byUser)
{
    if (!box_)
        return;
    std::u16string now = box_->Text();
    // Callers need not know whether the text changed: an arrow key ends here with the same text
    // and nothing is sent.
    if (now == last_)
        return;
    // last_ and the stored text are brought up to date before the parent hears of the change. A
    // handler that sets the text again is then compared with the new text and not the old.
    last_ = std::move(now);
    StoreText(rtl::Utf16ToUtf8(last_));
    if (byUser)
        modified_ = true;
    NotifyParent(EN_CHANGE);
}

void TCustomEdit::ReplaceSelection(std::u16string text, bool limited, bool canUndo)
{
    if (!box_)
        return;
    if (IsMultiLine()) {
        // Every kind of line break becomes CR LF, so that the limit counts what is stored.
        text = vcl::ToWin(vcl::FromWin(text));
    }
    if (limited && maxLength_ > 0) {
        int s = 0, e = 0;
        box_->GetSelection(s, e);
        // The selected characters are about to go and do not count: with a limit of 10, a length
        // of 8 and 3 selected, the room is 10 - (8 - 3) = 5.
        const int room = maxLength_ - (box_->Length() - (e - s));
        if (room < int(text.size())) {
            // The room is negative when the program has set a text longer than the limit; then
            // nothing is kept.
            std::size_t keep = std::size_t(std::max(0, room));
            // A cut must not separate the halves of a surrogate pair or leave a CR without its LF,
            // so either case gives up one unit more.
            if (keep > 0 && rtl::IsHighSurrogate(text[keep - 1]))
                --keep;
            if (keep > 0 && keep < text.size() && text[keep - 1] == u'\r' && text[keep] == u'\n')
                --keep;
            text.resize(keep);
            // The parent hears EN_MAXTEXT even when a part still fits. If nothing is left, the
            // method returns and the selected text stays.
            NotifyParent(EN_MAXTEXT);
            if (text.empty())
                return;
        }
    }
    // Everything except typing is a step of its own for Undo; typingNow is set only around the
    // call in TypeText.
    box_->ReplaceSelection(text, !vcl::typingNow);
    if (!canUndo)
        box_->ClearUndo();
}

void TCustomEdit::TypeText(std::u16string text)
{
    if (readOnly_ || !box_)
        return;
    // Typed characters join the typing before them in one step to undo, as the system edit's.
    {
        // The flag falls back at the end of this block, before TextEdited runs handlers, so a text
        // that OnChange puts in does not count as typing.
        const QScopedValueRollback typing(vcl::typingNow, true);
        ReplaceSelection(Cased(std::move(text)), true, true);
    }
    TextEdited(true);
}

void TCustomEdit::HandleChar(TMessage& m)
{
    const auto ch = char16_t(m.WParam);
    // A character outside the basic plane comes as two WM_CHAR messages: D83D followed by DE00 is
    // one emoji. The first half waits in pendingHigh_, as the text must not hold half a character.
    if (rtl::IsHighSurrogate(ch)) {
        pendingHigh_ = std::u16string(1, ch);
        return;
    }
    std::u16string pair;
    // A second half without a first is dropped. Any other character clears the waiting half, so it
    // cannot join a later one.
    if (rtl::IsLowSurrogate(ch)) {
        if (pendingHigh_.empty())
            return;
        pair = pendingHigh_ + ch;
    }
    pendingHigh_.clear();
    if (!pair.empty())
        return TypeText(pair);
    HWND self = Handle();
    switch (ch) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: A is 0x01, C 0x03, V 0x16,
    // X 0x18 and Z 0x1A. The clipboard and undo keys become messages, so they follow the same
    // rules as calls from the program.
    case 0x01: SelectAll(); return;
    case 0x03: vcl::SendMessage(self, WM_COPY); return;
    case 0x16: vcl::SendMessage(self, WM_PASTE); return;
    case 0x18: vcl::SendMessage(self, WM_CUT); return;
    case 0x1A: vcl::SendMessage(self, WM_UNDO); return;
    case u'\b': {
        if (readOnly_)
            return;
        // Qt's own Backspace handling deletes the selection or the character before the caret, a
        // line break in a memo included.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        box_->ForwardKey(&e);
        TextEdited(true);
        return;
    }
    case u'\r':
    case u'\n':
        // A one-line edit ignores Enter and Tab characters. In a memo CR LF goes through FromWin
        // and becomes one break in Qt's document.
        if (IsMultiLine())
            TypeText(u"\r\n");
        return;
    case u'\t':
        if (IsMultiLine())
            TypeText(u"\t");
        return;
    default:
        // The remaining control characters and DEL are not text; the Delete key does its work in
        // HandleKeyDown.
        if (ch < 0x20 || ch == 0x7F)
            return;
        TypeText(std::u16string(1, ch));
    }
}

// Handles the keys that give no character: caret movement, Delete and the Insert combinations.
// Characters come separately as WM_CHAR, so every other key leaves through the default case.
void TCustomEdit::HandleKeyDown(TMessage& m)
{
    auto vk = std::uint16_t(m.WParam);
    const TShiftState shift = KeyboardStateToShiftState();
    HWND self = Handle();
    switch (vk) {
    case VK_INSERT:
        if (shift.Contains(ssShift))
            vcl::SendMessage(self, WM_PASTE);
        else if (shift.Contains(ssCtrl))
            vcl::SendMessage(self, WM_COPY);
        return;
    case VK_DELETE:
        // Shift+Delete cuts, and WM_CUT itself looks at the read-only state. Plain Delete is
        // refused here for read-only text, while the caret keys keep working.
        if (shift.Contains(ssShift)) {
            vcl::SendMessage(self, WM_CUT);
            return;
        }
        if (readOnly_)
            return;
        break;
    case VK_UP:
    case VK_DOWN:
        // A single line moves along its text with the vertical arrows.
        if (!IsMultiLine())
            vk = vk == VK_UP ? VK_LEFT : VK_RIGHT;
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (!IsMultiLine())
            return;
        break;
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END: break;
    default: return;
    }
    // The modifiers go along, so Qt extends the selection with Shift and moves by words with Ctrl.
    QKeyEvent e(QEvent::KeyPress, vcl::keys::QtKeyOf(vk), vcl::QtModifiers(shift));
    box_->ForwardKey(&e);
    TextEdited(true);
}

void TCustomEdit::HandleMouse(TMessage& m)
{
    // The events run before this method, and a handler may have destroyed the window.
    if (!box_)
        return;
    const TPoint local{XFromLParam(m.LParam), YFromLParam(m.LParam)};
    const TPoint global = ClientToScreen(local);
    const auto keys = unsigned(m.WParam);
    // The held buttons and modifiers are rebuilt from the message's key flags rather than asked of
    // Qt, so a message sent by the program acts like a real one.
    Qt::MouseButtons buttons;
    if (keys & MK_LBUTTON)
        buttons |= Qt::LeftButton;
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        mods |= Qt::ControlModifier;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!Focused() && CanFocus()) {
            ::SetFocus(Handle());   // OnEnter may free the edit
            if (!box_)
                return;
        }
        type = m.Msg == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
        button = Qt::LeftButton;
        // Qt expects the button being pressed among the held ones, whether or not the message's
        // flags name it.
        buttons |= Qt::LeftButton;
        break;
    case WM_LBUTTONUP:
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        break;
    default:
        // Without the left button a move changes nothing in the text; with it, the move extends
        // the selection.
        if (!(keys & MK_LBUTTON))
            return;
        break;
    }
    QMouseEvent e(type, QPointF(local.X, local.Y), QPointF(global.X, global.Y), button, buttons, mods);
    box_->ForwardMouse(&e);
}

void TCustomEdit::DefaultHandler(TMessage& m)
{
    // Without an editor none of the messages below has a text to work on, so the base class
    // handles them all.
    if (!box_) {
        TWinControl::DefaultHandler(m);
        return;
    }
    // Copies at most size - 1 bytes and a closing zero, and returns the count without that zero.
    // Without a buffer or room it writes nothing and returns 0.
    auto copyOut = [](const std::string& s, char* buf, std::size_t size) -> LRESULT {
        if (!buf || size == 0)
            return 0;
        // If the first byte left out continues a UTF-8 character, the cut moves back to where that
        // character begins: "é" is two bytes, and a buffer of 2 has room for one, so n falls from
        // 1 to 0.
        std::size_t n = std::min(s.size(), size - 1);
        // Never cut a character in two.
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(buf, s.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    };
    // A position of -1 in the line messages is the selection's start.
    auto selStartOr = [this](int pos) {
        if (pos >= 0)
            return pos;
        int s = 0, e = 0;
        box_->GetSelection(s, e);
        return s;
    };
    switch (m.Msg) {
    case WM_SETTEXT: {
        const char* s = reinterpret_cast<const char*>(m.LParam);
        // A null pointer counts as an empty text. The length limit does not apply to a text the
        // program sets.
        box_->SetText(Cased(rtl::Utf8ToUtf16(s ? s : "")));
        // The flag is cleared before the change is told, so a handler that asks for Modified
        // already sees false.
        modified_ = false;
        TextEdited(false);
        m.Result = 1;
        return;
    }
    case WM_GETTEXT:
        m.Result = copyOut(rtl::Utf16ToUtf8(box_->Text()), reinterpret_cast<char*>(m.LParam), m.WParam);
        return;
    // This counts UTF-8 bytes without the closing zero, so a caller of WM_GETTEXT needs a buffer
    // one byte larger.
    case WM_GETTEXTLENGTH: m.Result = LRESULT(rtl::Utf16ToUtf8(box_->Text()).size()); return;
    case WM_GETDLGCODE:
        // The codes tell the form's keyboard handling which keys to leave to the edit. Only a memo
        // asks for all keys, which is how Enter reaches it instead of a default button.
        m.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (IsMultiLine() ? DLGC_WANTALLKEYS : 0);
        return;
    case WM_CHAR: HandleChar(m); return;
    case WM_KEYDOWN: HandleKeyDown(m); return;
    case WM_CONTEXTMENU: ShowEditMenu(m); return;
    case WM_SETFOCUS: {
        // box_ is used before the base class handles the message; afterwards the edit may be gone.
        box_->ShowSelection(true);
        TWinControl::DefaultHandler(m);   // OnEnter may free the edit
        NotifyParent(EN_SETFOCUS);
        return;
    }
    case WM_KILLFOCUS: {
        // Half a surrogate pair and an unfinished composition both end with the focus, so neither
        // can turn up in later typing.
        pendingHigh_.clear();
        box_->ShowComposition({});
        box_->ShowSelection(!HideSelection);
        TWinControl::DefaultHandler(m);   // OnExit may free the edit
        NotifyParent(EN_KILLFOCUS);
        return;
    }
    case WM_IME_COMPOSITION:
        // The text being composed shows in place until the input method commits or drops it; the
        // result then arrives as typed characters.
        box_->ShowComposition((m.LParam & GCS_COMPSTR) && !readOnly_ ? vcl::input::CompositionString(GCS_COMPSTR)
                                                                     : std::u16string());
        // Only a finished result goes on to the base class. A message with just the composing text
        // stops here, or it could be taken for input.
        if (m.LParam & GCS_RESULTSTR)
            TWinControl::DefaultHandler(m);
        return;
    case WM_IME_ENDCOMPOSITION: box_->ShowComposition({}); return;
    case EM_GETSEL: {
        int s = 0, e = 0;
        box_->GetSelection(s, e);
        // Both pointers are optional. They carry the full positions, while the packed result holds
        // each one only up to 0xFFFF.
        if (auto* ps = reinterpret_cast<std::uint32_t*>(m.WParam))
            *ps = std::uint32_t(s);
        if (auto* pe = reinterpret_cast<std::uint32_t*>(m.LParam))
            *pe = std::uint32_t(e);
        m.Result = MakeLParam(std::min(s, 0xFFFF), std::min(e, 0xFFFF)) & 0xFFFFFFFF;
        return;
    }
    // The casts to int bring back the negative values that mean "no selection" and "to the end".
    case EM_SETSEL: box_->SetSelection(int(m.WParam), int(m.LParam)); return;
    case EM_REPLACESEL: {
        const char* s = reinterpret_cast<const char*>(m.LParam);
        // The limit applies even to a replacement by the program. WParam decides whether Undo can
        // take it back.
        ReplaceSelection(Cased(rtl::Utf8ToUtf16(s ? s : "")), true, m.WParam != 0);
        TextEdited(true);
        return;
    }
    // 0 means unlimited and is stored as it is; EM_GETLIMITTEXT then reports 0x7FFFFFFE, which is
    // also the largest limit kept.
    case EM_LIMITTEXT: maxLength_ = int(std::min<WPARAM>(m.WParam, 0x7FFFFFFE)); return;
    case EM_GETLIMITTEXT: m.Result = maxLength_ ? maxLength_ : 0x7FFFFFFE; return;
    case EM_SETREADONLY:
        readOnly_ = m.WParam != 0;
        box_->SetReadOnly(readOnly_);
        m.Result = 1;
        return;
    case EM_GETMODIFY: m.Result = modified_ ? 1 : 0; return;
    case EM_SETMODIFY: modified_ = m.WParam != 0; return;
    case EM_CANUNDO: m.Result = box_->CanUndo() ? 1 : 0; return;
    case EM_UNDO:
    case WM_UNDO:
        // Nothing to undo leaves the result untouched, so the sender can tell it from a step taken
        // back, which gives 1.
        if (readOnly_ || !box_->CanUndo())
            return;
        box_->Undo();
        TextEdited(true);
        m.Result = 1;
        return;
    case EM_EMPTYUNDOBUFFER: box_->ClearUndo(); return;
    case EM_GETLINECOUNT: m.Result = box_->LineCount(); return;
    case EM_LINEINDEX:
        // A negative line number asks for the line that holds the selection's start.
        m.Result = box_->LineIndex(int(m.WParam) < 0 ? box_->LineFromChar(selStartOr(-1)) : int(m.WParam));
        return;
    case EM_LINELENGTH: m.Result = box_->LineLength(selStartOr(int(m.WParam))); return;
    case EM_LINEFROMCHAR: m.Result = box_->LineFromChar(selStartOr(int(m.WParam))); return;
    case EM_GETLINE: {
        // The buffer's first two bytes hold its size; the line is copied without a terminator.
        auto* buf = reinterpret_cast<char*>(m.LParam);
        if (!buf)
            return;
        std::uint16_t size = 0;
        // The size is copied out byte by byte because a char buffer need not be aligned for a
        // 16-bit number. It has to be read before the line overwrites it.
        std::memcpy(&size, buf, sizeof size);
        const int start = box_->LineIndex(int(m.WParam));
        // LineIndex gives -1 for a line that does not exist; the buffer and the result then stay
        // as they were.
        if (start < 0)
            return;
        const std::u16string all = box_->Text();
        // The start and length count UTF-16 units, so the line is cut out first and converted
        // afterwards; the buffer's size is then compared with UTF-8 bytes.
        const std::string line = rtl::Utf16ToUtf8(all.substr(std::size_t(start), std::size_t(box_->LineLength(start))));
        const std::size_t n = std::min<std::size_t>(line.size(), size);
        std::memcpy(buf, line.data(), n);
        m.Result = LRESULT(n);
        return;
    }
    case EM_GETFIRSTVISIBLELINE: m.Result = box_->FirstVisibleLine(); return;
    case EM_LINESCROLL: box_->ScrollLines(int(m.LParam)); m.Result = 1; return;
    case EM_SCROLLCARET: box_->ScrollCaret(); m.Result = 1; return;
    case EM_CHARFROMPOS: {
        const int pos = box_->CharFromPos({XFromLParam(m.LParam), YFromLParam(m.LParam)});
        // The position goes into the low word and its line into the high word; the mask removes
        // what the sign of the packed number could add above 32 bits.
        m.Result = MakeLParam(pos, box_->LineFromChar(pos)) & 0xFFFFFFFF;
        return;
    }
    case EM_POSFROMCHAR: {
        // Only positions of existing characters have a place. The position behind the last
        // character already gives -1.
        if (int(m.WParam) < 0 || int(m.WParam) >= box_->Length()) {
            m.Result = -1;
            return;
        }
        const TPoint p = box_->PosFromChar(int(m.WParam));
        m.Result = MakeLParam(p.X, p.Y);
        return;
    }
    case EM_SETMARGINS:
        // The low word holds the left margin and the high word the right one. A side whose flag is
        // missing keeps its value, so both are passed on from the fields.
        if (m.WParam & EC_LEFTMARGIN)
            leftMargin_ = LoWord(std::uintptr_t(m.LParam));
        if (m.WParam & EC_RIGHTMARGIN)
            rightMargin_ = HiWord(std::uintptr_t(m.LParam));
        box_->SetMargins(leftMargin_, rightMargin_);
        return;
    case EM_GETMARGINS: m.Result = MakeLParam(leftMargin_, rightMargin_); return;
    case EM_SETPASSWORDCHAR:
        passwordChar_ = char16_t(m.WParam);
        box_->SetPassword(passwordChar_);
        return;
    case EM_GETPASSWORDCHAR: m.Result = passwordChar_; return;
    case WM_COPY:
    case WM_CUT: {
        int s = 0, e = 0;
        box_->GetSelection(s, e);
        // A password is never given away.
        if (s == e || passwordChar_)
            return;
        Clipboard()->SetAsText(rtl::Utf16ToUtf8(box_->Text().substr(std::size_t(s), std::size_t(e - s))));
        // Cutting from a read-only edit still copies, but the text stays.
        if (m.Msg == WM_CUT && !readOnly_) {
            // Deleting cannot exceed a limit, so none is checked, and the deletion becomes a step
            // of its own for Undo.
            ReplaceSelection({}, false, true);
            TextEdited(true);
        }
        return;
    }
    case WM_PASTE: {
        if (readOnly_ || !Clipboard()->HasFormat(CF_TEXT))
            return;
        std::u16string text = rtl::Utf8ToUtf16(Clipboard()->AsText());
        // Pasting "one\r\ntwo" into a one-line edit therefore puts in "one"; a memo takes the
        // whole text.
        if (!IsMultiLine()) {
            // One line takes the clipboard's first line.
            const auto cut = text.find_first_of(u"\r\n");
            if (cut != std::u16string::npos)
                text.resize(cut);
        }
        // The case comes first and the limit second, since changing the case can change the
        // length. The selection is replaced by whatever fits.
        ReplaceSelection(Cased(std::move(text)), true, true);
        TextEdited(true);
        return;
    }
    case WM_CLEAR:
        if (readOnly_)
            return;
        ReplaceSelection({}, false, true);
        TextEdited(true);
        return;
    default: TWinControl::DefaultHandler(m);
    }
}

// ---------------------------------------------------------------------------------------------
TCustomMemo::TCustomMemo(rtl::TComponent* owner) : TCustomEdit(owner)
{
    SetBounds(0, 0, 185, 89);
    AutoSelect = false;
}

vcl::EditBox* TCustomMemo::CreateBox(QWidget* parent)
{
    auto* box = new vcl::MemoBox(parent);
    // Text wraps only when no horizontal bar is asked for, because a bar to scroll sideways needs
    // lines that run past the edge.
    box->setLineWrapMode(wordWrap_ && (scrollBars_ == ssNone || scrollBars_ == ssVertical)
                             ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    const bool h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    // When another control paints the bars, Qt's are switched off but go on counting range and
    // position. Their space is kept free as strips of the system's bar sizes.
    const bool own = !externalScrollBars_;
    box->setHorizontalScrollBarPolicy(h && own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(v && own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!own)
        box->SetBarStrips(v ? vcl::System().GetSystemMetrics(SM_CXVSCROLL) : 0,
                          h ? vcl::System().GetSystemMetrics(SM_CYHSCROLL) : 0);
    // The system's memo tells its parent when it scrolls; ours tells every move of a bar's range
    // or position, whatever caused it (keys, wheel, typing, resizing).
    for (QScrollBar* bar : {box->horizontalScrollBar(), box->verticalScrollBar()}) {
        const std::uint16_t code = bar == box->horizontalScrollBar() ? EN_HSCROLL : EN_VSCROLL;
        // The box as context object ends the connection together with the editor, so no bar calls
        // a memo whose window is being replaced.
        QObject::connect(bar, &QScrollBar::valueChanged, box, [this, code] { NotifyParent(code); });
        QObject::connect(bar, &QScrollBar::rangeChanged, box, [this, code] { NotifyParent(code); });
    }
    return box;
}

void TCustomMemo::SetExternalScrollBars(bool v)
{
    if (externalScrollBars_ == v)
        return;
    externalScrollBars_ = v;
    // Bars and strips are settled in CreateBox, so the window is made anew; DestroyWnd saves the
    // text and CreateWnd puts it back.
    RecreateWnd();
}

TScrollBarState TCustomMemo::ScrollBarState(TScrollBarKind kind) const
{
    TScrollBarState s;
    const bool horz = kind == sbHorizontal;
    const bool hShown = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool vShown = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    auto* box = dynamic_cast<vcl::MemoBox*>(Box());
    // Without a window, or for a bar the style does not have, the caller gets the defaults with
    // Shown false.
    s.Shown = box && (horz ? hShown : vShown);
    if (!s.Shown)
        return s;
    const QScrollBar* bar = horz ? box->horizontalScrollBar() : box->verticalScrollBar();
    s.Min = bar->minimum();
    s.Page = std::max(bar->pageStep(), 1);
    // Qt's maximum is the largest position, while here the range includes the last page: a maximum
    // of 90 and a page of 10 give Max 99, and the largest Pos is still 99 - 10 + 1 = 90.
    s.Max = bar->maximum() + s.Page - 1;
    s.Pos = bar->value();
    s.Enabled = bar->maximum() > bar->minimum();
    const int w = Width(), h = Height();
    if (externalScrollBars_) {
        const int barW = vcl::System().GetSystemMetrics(SM_CXVSCROLL);
        const int barH = vcl::System().GetSystemMetrics(SM_CYHSCROLL);
        // Each bar ends where the other begins, leaving the corner free. At 200 by 100 with bars
        // 17 wide, the horizontal one is {0, 83, 183, 100} and the vertical one {183, 0, 200, 83}.
        s.Rect = horz ? TRect{0, h - barH, w - (vShown ? barW : 0), h} : TRect{w - barW, 0, w, h - (hShown ? barH : 0)};
    } else if (bar->isVisible()) {
        const QRect g = bar->geometry();
        s.Rect = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
    return s;
}

void TCustomMemo::DefaultHandler(TMessage& m)
{
    auto* box = dynamic_cast<vcl::MemoBox*>(Box());
    if (!box || (m.Msg != WM_VSCROLL && m.Msg != WM_HSCROLL))
        return TCustomEdit::DefaultHandler(m);
    QScrollBar* bar = m.Msg == WM_HSCROLL ? box->horizontalScrollBar() : box->verticalScrollBar();
    // Steps go through the Qt bar's own actions, which keep the value in range; its valueChanged
    // signal then tells the parent, as with every other way of scrolling.
    switch (LoWord(m.WParam)) {
    case SB_LINEUP: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_THUMBPOSITION:
    // The position comes in the high word, so a message can name positions up to 65535.
    case SB_THUMBTRACK: bar->setValue(HiWord(m.WParam)); break;
    case SB_TOP: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: break;
    }
    m.Result = 0;
}

void TCustomMemo::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // The one-line default of scrolling sideways is taken off again and comes back only without
    // word wrap.
    params.Style &= ~std::uint32_t(ES_AUTOHSCROLL);
    params.Style |= ES_MULTILINE | (Alignment == taRightJustify ? ES_RIGHT : Alignment == taCenter ? ES_CENTER : ES_LEFT);
    if (!wordWrap_)
        params.Style |= ES_AUTOHSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        params.Style |= WS_HSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        params.Style |= WS_VSCROLL;
}

void TCustomMemo::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_GETDLGCODE:
        // The base class answers first and the memo then corrects single bits. Without WantReturns
        // the wish for all keys goes too, so Enter is left to the form.
        TCustomEdit::Dispatch(m);
        if (WantTabs)
            m.Result |= DLGC_WANTTAB;
        else
            m.Result &= ~LRESULT(DLGC_WANTTAB);
        if (!WantReturns)
            m.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    case WM_MOUSEWHEEL:
        if (Box()) {
            // The wheel's movement is signed, so the high word has to be read as a signed 16-bit
            // number.
            const int notches = WheelNotches(std::int16_t(HiWord(m.WParam)));
            if (notches != 0)
                Box()->ScrollLines(-notches * vcl::System().WheelScrollLines());
            // The message counts as handled even when the movement was not yet a whole notch.
            m.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TCustomEdit::Dispatch(m);
}

void TCustomMemo::KeyPress(char16_t& key)
{
    TCustomEdit::KeyPress(key);
    // The event handlers see the key first; a key set to 0 is then not typed.
    if (key == u'\r' && !WantReturns)
        key = 0;
}

std::vector<std::string> TCustomMemo::Lines() const
{
    const QString all = vcl::FromWin(rtl::Utf8ToUtf16(Text()));
    std::vector<std::string> out;
    // Splitting an empty text would give one empty line, so it returns here with none.
    if (all.isEmpty())
        return out;
    // After FromWin every break is one LF, whatever its kind was. "a\r\nb\r\n" splits into "a",
    // "b" and an empty part, which is taken off below.
    for (const QString& l : all.split(QChar(u'\n')))
        out.push_back(l.toStdString());
    // A text that ends with a line break has no empty last line.
    if (all.endsWith(QChar(u'\n')))
        out.pop_back();
    return out;
}

void TCustomMemo::SetLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    // The break after the last line is removed, so "a" and "b" give "a\r\nb". Without lines there
    // is nothing to cut.
    if (!text.empty())
        text.resize(text.size() - 2);
    SetText(text);
}

int TCustomMemo::LineCount() const { return Box() ? Box()->LineCount() : int(Lines().size()); }

TPoint TCustomMemo::CaretPos() const
{
    if (!Box())
        return {0, 0};
    int s = 0, e = 0;
    Box()->GetSelection(s, e);
    const int line = Box()->LineFromChar(e);
    return {e - Box()->LineIndex(line), line};
}

void TCustomMemo::SetCaretPos(const TPoint& p)
{
    if (!Box())
        return;
    const int start = Box()->LineIndex(p.Y);
    if (start < 0)
        return;
    // A column beyond the line stops at its end instead of running into the next one; a line that
    // does not exist was turned away above.
    const int pos = start + std::clamp(p.X, 0, Box()->LineLength(start));
    vcl::SendMessage(Handle(), EM_SETSEL, WPARAM(pos), pos);
}

void TCustomMemo::SetScrollBars(TScrollStyle v)
{
    if (scrollBars_ == v)
        return;
    scrollBars_ = v;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v)
{
    if (wordWrap_ == v)
        return;
    wordWrap_ = v;
    RecreateWnd();
}

// ---------------------------------------------------------------------------------------------
namespace {

void DrawCaption(TCanvas* canvas, const std::string& text, TRect r, unsigned format, bool enabled)
{
    canvas->Font()->SetColor(enabled ? canvas->Font()->GetColor() : clGrayText);
    // A clear brush keeps the text's background from being filled. It is set back to solid after
    // the drawing, because the callers go on using the same canvas.
    canvas->Brush()->SetStyle(bsClear);
    // The text is drawn on the handle rather than through the canvas, so the canvas has to bring
    // the handle up to date first.
    canvas->RequiredState();
    gdi::DrawText(*canvas->GetHandle(), text, r, format);
    canvas->Brush()->SetStyle(bsSolid);
}

} // namespace

char16_t AccelOf(const std::string& caption)
{
    const std::u16string s = rtl::Utf8ToUtf16(caption);
    // The loop stops one short of the end, so an "&" that closes the caption marks nothing.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != u'&')
            continue;
        if (s[i + 1] != u'&')
            return QChar(s[i + 1]).toLower().unicode();
        // "&&" is a literal ampersand and both are skipped: "R&&D &Save" has the accelerator "s",
        // not "d".
        ++i;
    }
    return 0;
}

TButtonControl::TButtonControl(rtl::TComponent* owner) : TCustomControl(owner)
{
    ControlStyle.Include(csClickEvents);
    ControlStyle.Include(csCaptureMouse);
    ControlStyle.Include(csSetCaption);
    TabStop = true;
    SetColor(clBtnFace);
}

bool IsAccel(char16_t ch, const std::string& caption)
{
    const char16_t a = AccelOf(caption);
    // 0 stands for a caption without an accelerator and must not match a character of 0.
    return a != 0 && a == QChar(ch).toLower().unicode();
}

bool TButtonControl::IsAccel(char16_t ch) const { return ::IsAccel(ch, Caption()); }

void TButtonControl::PaintCaption(TCanvas* canvas, TRect r, unsigned format)
{
    DrawCaption(canvas, Caption(), r, format, Enabled());
}

void TButtonControl::Paint()
{
    TCanvas* c = Canvas();
    // The ground is filled here for every kind of button, so PaintButton has only to draw its own
    // parts on top of it.
    c->Brush()->SetColor(Color());
    c->FillRect(GetClientRect());
    PaintButton(c, GetClientRect(), down_);
}

void TButtonControl::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A button takes the focus when pressed, as the system's buttons do (the focus change's
        // handlers may free it).
        if (!Focused() && CanFocus()) {
            SetFocus();
        }
        // mouseDown_ says that a press is under way, and down_ that the button looks pressed. They
        // part when the mouse is dragged off the button with the key still held.
        mouseDown_ = down_ = true;
        Invalidate();
        break;
    }
    case WM_MOUSEMOVE:
        if (mouseDown_) {
            const TRect r = GetClientRect();
            const int x = XFromLParam(m.LParam), y = YFromLParam(m.LParam);
            // The right and bottom edges do not belong to the button, as usual for a TRect.
            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            // A repaint is asked for only when the mouse crosses the border, not on every move.
            if (inside != down_) {
                down_ = inside;
                Invalidate();
            }
        }
        break;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
        // A release, a cancelled press and the loss of the focus all end here. Because spaceDown_
        // is cleared with them, letting go of Space after the focus has left does not click.
        if (mouseDown_ || spaceDown_) {
            mouseDown_ = spaceDown_ = down_ = false;
            Invalidate();
        }
        break;
    case CM_DIALOGCHAR:
        if (IsAccel(char16_t(m.WParam)) && CanFocus()) {
            // A check box or radio button takes the focus first; a push button only clicks.
            if (AccelFocuses())
                SetFocus();
            Click();
            m.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case WM_SETFOCUS:
        Invalidate();
        break;
    default: break;
    }
    TCustomControl::Dispatch(m);
}

void TButtonControl::DefaultHandler(TMessage& m)
{
    // The button window's own keys: Space presses, its release clicks.
    if (m.Msg == WM_KEYDOWN && m.WParam == VK_SPACE) {
        // A held key repeats its WM_KEYDOWN; only the first one presses the button.
        if (!spaceDown_) {
            spaceDown_ = down_ = true;
            Invalidate();
        }
        return;
    }
    if (m.Msg == WM_KEYUP && m.WParam == VK_SPACE) {
        if (spaceDown_) {
            // The button is up again before Click runs, since its handlers may show a dialog or
            // take their time.
            spaceDown_ = down_ = false;
            Invalidate();
            Click();
        }
        return;
    }
    TCustomControl::DefaultHandler(m);
}

TControlActionLinkClass TButtonControl::GetActionLinkClass() const
{
    return TControlActionLinkClass::Of<TButtonActionLink>();
}

// ---------------------------------------------------------------------------------------------
TButton::TButton(rtl::TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

bool TButton::Active() const
{
    // The focused button acts as the default one. While another push button has the focus this one
    // steps back, and with the focus anywhere else the Default property decides.
    if (Focused())
        return true;
    if (dynamic_cast<TButton*>(FindControl(GetFocus())))
        return false;
    return Default;
}

void TButton::Click()
{
    // The form gets the modal result before OnClick runs, so a handler can still change it, for
    // instance to keep a dialog open.
    if (TCustomForm* form = GetParentForm())
        form->SetModalResult(ModalResult);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& m)
{
    if (m.Msg == CM_DIALOGKEY) {
        const auto key = std::uint16_t(m.WParam);
        const TShiftState shift = KeyDataToShiftState(m.LParam);
        // Enter goes to the button that is active at the moment and Escape to one marked Cancel,
        // both only without Shift, Ctrl or Alt and while the button can take the focus.
        if (((key == VK_RETURN && Active()) || (key == VK_ESCAPE && Cancel)) && shift.Empty() && CanFocus()) {
            Click();
            m.Result = 1;
            return;
        }
    }
    TButtonControl::Dispatch(m);
}

void TButton::PaintButton(TCanvas* c, const TRect& client, bool down)
{
    TRect r = client;
    gdi::Dc& dc = *c->GetHandle();
    if (Active()) {
        // The default button carries a black frame.
        c->Brush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        // The rest is drawn one pixel further in, so the edge and the focus frame do not cover the
        // black frame.
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    TRect edge = r;
    gdi::DrawEdge(dc, edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    TRect text = r;
    // The caption moves one pixel right and down with the press, without changing its size.
    if (down)
        text = {text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1};
    PaintCaption(c, text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    if (Focused())
        c->DrawFocusRect({r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3});
}

// ---------------------------------------------------------------------------------------------
TCheckBox::TCheckBox(rtl::TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetState(TCheckBoxState s)
{
    // Setting the present state does nothing, so OnClick fires once for each real change.
    if (state_ == s)
        return;
    state_ = s;
    Invalidate();
    // The click event belongs to the change of state, so it also fires when the program sets the
    // state. The base class's Click is named outright, since this class's own would change the
    // state again.
    TButtonControl::Click();
}

// Only moves to the next state; SetState then fires the event. The order is unchecked, checked,
// grayed if AllowGrayed is set, and unchecked again.
void TCheckBox::Click()
{
    switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(AllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
}

namespace {
// The 13-pixel box of a check box or radio button at the left, centred vertically.
TRect MarkBox(const TRect& client)
{
    // In a client area 17 high the box begins at (17 - 13) / 2 = 2 and ends at 15.
    const int top = client.Top + (client.Height() - 13) / 2;
    return {client.Left, top, client.Left + 13, top + 13};
}
} // namespace

void TCheckBox::PaintButton(TCanvas* c, const TRect& client, bool down)
{
    TRect box = MarkBox(client);
    // A face-coloured box marks it as pressed, grayed or disabled; a grayed one still gets its
    // mark, in the shadow colour.
    c->Brush()->SetColor(down || state_ == cbGrayed || !Enabled() ? clBtnFace : clWindow);
    c->FillRect(box);
    TRect edge = box;
    gdi::DrawEdge(*c->GetHandle(), edge, EDGE_SUNKEN, BF_RECT);
    if (state_ != cbUnchecked) {
        c->Pen()->SetColor(state_ == cbGrayed || !Enabled() ? clBtnShadow : clWindowText);
        // A check mark three pixels thick.
        for (int i = 0; i < 3; ++i) {
            c->MoveTo(box.Left + 3, box.Top + 5 + i);
            c->LineTo(box.Left + 5, box.Top + 7 + i);
            c->LineTo(box.Left + 10, box.Top + 2 + i);
        }
    }
    PaintCaption(c, {box.Right + 4, client.Top, client.Right, client.Bottom}, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

// ---------------------------------------------------------------------------------------------
TRadioButton::TRadioButton(rtl::TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool v)
{
    if (checked_ == v)
        return;
    // The new state is set before the other buttons are told and before Click, so a handler finds
    // the group already settled.
    checked_ = v;
    // Tab stops only at the checked button and so visits the group once.
    TabStop = v;
    Invalidate();
    // A button that is switched off stops here: it fires no click and does not touch the others,
    // which also ends the calls made from the loop below.
    if (!v)
        return;
    if (TWinControl* p = Parent()) {
        // The group is every radio button with the same parent; a second group needs a parent of
        // its own.
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(p->Controls(i)); other && other != this)
                other->SetChecked(false);
    }
    TButtonControl::Click();
}

void TRadioButton::DoEnter()
{
    TButtonControl::DoEnter();
    // Reached by the keyboard (Tab, an arrow key, an accelerator), an unchecked button checks
    // itself; a press checks it on its release instead.
    if (!checked_ && vcl::System().GetKeyState(VK_LBUTTON) >= 0)
        SetChecked(true);
}

void TRadioButton::PaintButton(TCanvas* c, const TRect& client, bool down)
{
    const TRect box = MarkBox(client);
    c->Brush()->SetColor(down || !Enabled() ? clBtnFace : clWindow);
    c->Pen()->SetColor(clBtnShadow);
    c->Ellipse(box);
    if (checked_) {
        c->Brush()->SetColor(Enabled() ? clWindowText : clBtnShadow);
        c->Pen()->SetColor(Enabled() ? clWindowText : clBtnShadow);
        // The dot is the circle drawn 4 pixels further in on each side, which leaves 13 - 8 = 5
        // pixels.
        c->Ellipse({box.Left + 4, box.Top + 4, box.Right - 4, box.Bottom - 4});
    }
    PaintCaption(c, {box.Right + 4, client.Top, client.Right, client.Bottom}, gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
}

// ---------------------------------------------------------------------------------------------
TLabel::TLabel(rtl::TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 65, 17);
    SetColor(clBtnFace);
}

void TLabel::SetAutoSize(bool v)
{
    autoSize_ = v;
    AdjustBounds();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_)
        return;
    TBitmap measure;
    // The bitmap is never shown. It only lends a canvas to measure on, as a label may have to find
    // its size before it can be painted.
    measure.SetSize(1, 1);
    TCanvas* c = measure.Canvas();
    c->Font()->Assign(Font());
    c->RequiredState();
    // With word wrap the present width is given and only the height is found; without it the width
    // starts at 0 and grows to fit the text.
    TRect r{0, 0, WordWrap ? Width() : 0, 0};
    // An empty caption is measured as a space, so the label keeps the height of one line.
    const std::string text = Caption().empty() ? std::string(" ") : Caption();
    gdi::DrawText(*c->GetHandle(), text, r, gdi::DT_CALCRECT | gdi::DT_EXPANDTABS | (WordWrap ? gdi::DT_WORDBREAK : 0u));
    int left = Left();
    // The right edge stays in place: a label at 10 with a width of 50 that shrinks to 30 moves to
    // 10 + 50 - 30 = 30 and still ends at 60.
    if (!WordWrap && Alignment == taRightJustify)
        left += Width() - r.Width();
    SetBounds(left, Top(), r.Width(), r.Height());
}

void TLabel::SetFocusControl(TWinControl* value)
{
    if (focusControl_ == value)
        return;
    // The label points to a control it does not own, so it asks to be told when that control goes
    // and withdraws the request from the one it leaves.
    if (focusControl_)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = value;
    if (value)
        value->FreeNotification(this);
}

void TLabel::Notification(rtl::TComponent* component, rtl::TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    // The control is being destroyed; forgetting it here keeps a later accelerator from reaching a
    // dead object.
    if (operation == rtl::opRemove && component == focusControl_)
        focusControl_ = nullptr;
}

void TLabel::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CM_DIALOGCHAR:
        // The label's accelerator focuses the control it names.
        if (focusControl_ && AccelOf(Caption()) != 0 && AccelOf(Caption()) == QChar(char16_t(m.WParam)).toLower().unicode() &&
            focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            m.Result = 1;
            return;
        }
        TGraphicControl::Dispatch(m);
        return;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // A new caption or font changes the measured size, so the bounds come first and the
        // repaint follows.
        AdjustBounds();
        Invalidate();
        return;
    default: TGraphicControl::Dispatch(m);
    }
}

void TLabel::Paint()
{
    TCanvas* c = Canvas();
    // A transparent label fills nothing, so whatever lies behind it shows between the letters.
    if (!Transparent) {
        c->Brush()->SetColor(Color());
        c->FillRect(GetClientRect());
    }
    const unsigned align = Alignment == taRightJustify ? gdi::DT_RIGHT : Alignment == taCenter ? gdi::DT_CENTER : gdi::DT_LEFT;
    // DrawCaption may turn the canvas font gray for a disabled label, so each paint starts again
    // from the label's own font.
    c->Font()->Assign(Font());
    DrawCaption(c, Caption(), GetClientRect(), align | gdi::DT_EXPANDTABS | (WordWrap ? gdi::DT_WORDBREAK : 0u), Enabled());
}
