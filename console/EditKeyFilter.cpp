#include "console/EditKeyFilter.h"

#include "console/ConsoleApplication.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The edit's own limit while the filter keeps the field's: high enough that nothing is cut
// before the filter sees it.
constexpr int kOpen = 32767;

int CommonPrefix(const QString& a, const QString& b, int limit)
{
    int n = 0;
    while (n < limit && n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return n;
}

int CommonSuffix(const QString& a, const QString& b, int limit)
{
    int n = 0;
    while (n < limit && n < a.size() && n < b.size() && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

// Whether `text` is `before` with [start, end) replaced by something; that piece.
std::optional<QString> PieceAt(const QString& before, const QString& text, int start, int end)
{
    if (start < 0 || end < start || end > before.size())
        return std::nullopt;
    const qsizetype tail = before.size() - end;
    if (text.size() < start + tail || QStringView(text).left(start) != QStringView(before).left(start) ||
        QStringView(text).right(tail) != QStringView(before).mid(end))
        return std::nullopt;
    return text.mid(start, text.size() - start - tail);
}

// The action of the edit's standard menu that runs `slot` of the edit, taken from it: the
// action is known by what it does, not by what Qt calls it.
bool TakeAction(QAction* action, QLineEdit* edit, void (QLineEdit::*slot)(), const char* slotSignature)
{
    return QObject::disconnect(action, &QAction::triggered, edit, slot) ||
           QObject::disconnect(action, SIGNAL(triggered()), edit, slotSignature) ||
           QObject::disconnect(action, SIGNAL(triggered(bool)), edit, slotSignature);
}

// Whether the action of the edit's standard menu runs `slot` of the edit; it goes on running it.
bool RunsSlot(QAction* action, QLineEdit* edit, void (QLineEdit::*slot)(), const char* slotSignature)
{
    if (!TakeAction(action, edit, slot, slotSignature))
        return false;
    QObject::connect(action, &QAction::triggered, edit, slot);
    return true;
}

} // namespace

TEditKeyFilter::TEditKeyFilter(QLineEdit* edit) : QValidator(edit), edit_(edit), maxLength_(edit->maxLength())
{
    // The plain edit the field stands for: a child the edit never shows and no key reaches.
    model_ = new QLineEdit(edit);
    model_->hide();
    model_->setFocusPolicy(Qt::NoFocus);
    model_->setAcceptDrops(false);
    model_->setMaxLength(kOpen);
    model_->setText(edit->text());
    SetCaret(model_, CaretOf(edit));
    edit->setValidator(this);
    connect(edit, &QLineEdit::textChanged, this, [this] { FollowText(); });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { FollowCaret(); });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { FollowCaret(); });
    edit->installEventFilter(this);
}

TEditKeyFilter* TEditKeyFilter::Attach(QLineEdit* edit)
{
    return new TEditKeyFilter(edit);
}

TEditKeyFilter* TEditKeyFilter::Attach(QLineEdit* edit, TKeyFilterKind kind)
{
    auto* filter = new TEditKeyFilter(edit);
    filter->SetKind(kind);
    return filter;
}

TEditKeyFilter* TEditKeyFilter::Attach(QLineEdit* edit, Rule rule)
{
    auto* filter = new TEditKeyFilter(edit);
    filter->SetRule(std::move(rule));
    return filter;
}

TEditKeyFilter* TEditKeyFilter::Of(const QLineEdit* edit)
{
    return edit ? qobject_cast<TEditKeyFilter*>(const_cast<QValidator*>(edit->validator())) : nullptr;
}

void TEditKeyFilter::SetKind(std::optional<TKeyFilterKind> kind)
{
    const bool was = Filtered();
    kind_ = kind;
    rule_ = nullptr;
    if (was != Filtered())
        Changed();
}

void TEditKeyFilter::SetRule(Rule rule)
{
    const bool was = Filtered();
    rule_ = std::move(rule);
    kind_.reset();
    if (was != Filtered())
        Changed();
}

// A filtered edit takes any length, and the filter keeps the field's (the length the edit had
// until then); without a filter the edit limits itself again. The model starts from the edit's
// text; the edit's own history, which undoes nothing of the model's, goes.
void TEditKeyFilter::Changed()
{
    if (Filtered()) {
        if (edit_->maxLength() != kOpen) {
            maxLength_ = edit_->maxLength();
            edit_->setMaxLength(kOpen);  // sets the text again, which clears the edit's history
        }
        model_->setText(edit_->text());
        SetCaret(model_, CaretOf(edit_));
        Show();
        return;
    }
    if (edit_->maxLength() != maxLength_)
        edit_->setMaxLength(maxLength_);
    else
        edit_->setText(edit_->text());
}

// The field's length; the edit's own, should code have set one on the edit itself.
int TEditKeyFilter::Limit() const
{
    return std::min(maxLength_, edit_->maxLength());
}

int TEditKeyFilter::MaxLength() const
{
    return Filtered() ? maxLength_ : edit_->maxLength();
}

void TEditKeyFilter::SetMaxLength(int length)
{
    maxLength_ = std::max(length, 0);
    if (!Filtered()) {
        edit_->setMaxLength(maxLength_);
        return;
    }
    // As a plain edit takes a new length: its text set again, cut to the length (its history
    // cleared, the caret at the end). Not while a change is typed through the filter (a rule
    // that sets the length), where the text is the change's.
    if (validating_)
        return;
    edit_->setText(edit_->text().left(maxLength_));
    model_->setText(edit_->text());
}

// ---------------------------------------------------------------------------------------------
// Carets

TEditKeyFilter::TCaret TEditKeyFilter::CaretOf(const QLineEdit* edit)
{
    const int cursor = edit->cursorPosition();
    if (!edit->hasSelectedText())
        return {cursor, cursor, 0};
    return {cursor, edit->selectionStart(), edit->selectionLength()};
}

// Setting a selection or the caret this way moves no caret as far as the edit's undo steps go.
void TEditKeyFilter::SetCaret(QLineEdit* edit, const TCaret& caret)
{
    const int size = static_cast<int>(edit->text().size());
    const int cursor = std::clamp(caret.Cursor, 0, size);
    if (caret.Length <= 0) {
        edit->setSelection(cursor, 0);
        return;
    }
    const int anchor = std::clamp(caret.Cursor == caret.Start ? caret.Start + caret.Length : caret.Start, 0, size);
    edit->setSelection(anchor, cursor - anchor);
}

// The plain edit selects all by putting its caret at the start and moving it to the end: a move
// that ends its step of typing whenever there is text, even where everything was selected already
// and nothing the operator sees changes (so no signal of the edit's tells the filter).
void TEditKeyFilter::SelectAll()
{
    if (edit_->text() == model_->text() && !model_->text().isEmpty())
        EndModelStep();
}

void TEditKeyFilter::EndModelStep()
{
    // On an empty text there is no caret to move: clearing nothing ends the step and does no more.
    if (model_->text().isEmpty()) {
        model_->clear();
        return;
    }
    const TCaret was = CaretOf(model_);
    model_->setCursorPosition(was.Cursor > 0 ? 0 : 1);
    SetCaret(model_, was);
}

// The caret and selection the model shows, set afresh: Qt keeps a selection of its own beside the
// one it reports (none is reported over an empty text), which the next insert brings back.
void TEditKeyFilter::KeepModelCaretInText()
{
    const int size = static_cast<int>(model_->text().size());
    TCaret caret = CaretOf(model_);
    if (caret.Length > 0 && (caret.Start < 0 || caret.Start + caret.Length > size))
        caret = {caret.Cursor, caret.Cursor, 0};
    if (caret.Cursor < 0 || caret.Cursor > size)
        caret = {size, size, 0};
    model_->deselect();
    SetCaret(model_, caret);
}

// The operator moved the caret or changed the selection (keys, the mouse, the focus coming back
// with everything selected): the model's caret follows. The plain edit's step of typing ends when
// its caret moves or a selection is made (select all ends it even when it changes nothing seen:
// SelectAll); dropping a selection alone ends nothing.
void TEditKeyFilter::FollowCaret()
{
    DropSelectionBeforeText();
    // An input method's event tells its caret before the edit asks the filter about its text: a
    // commit that puts back what it replaced (a selected "2" committed over by "2") would pass
    // for a caret move here and never reach the model. Its caret is followed once it ends.
    if (!Filtered() || showing_ || pending_ || validating_ || inInputMethod_ || edit_->text() != model_->text())
        return;
    const TCaret to = CaretOf(edit_);
    const TCaret at = CaretOf(model_);
    if (to == at)
        return;
    if (to.Cursor != at.Cursor || (to.Length > 0 && (to.Start != at.Start || to.Length != at.Length)))
        EndModelStep();
    SetCaret(model_, to);
    // Qt can put the edit's caret past the end of its text (a move while a word is composed): the
    // model's stands within the text, and the edit shows it once the move has been handled.
    if (CaretOf(model_) != to) {
        pending_ = true;
        WhenHandled([this] { Flush(); });
    }
}

// A text the edit took that the model does not hold is one the program set: the plain edit's
// setText clears its history.
void TEditKeyFilter::FollowText()
{
    DropSelectionBeforeText();
    if (!Filtered() || showing_ || pending_ || edit_->text() == model_->text())
        return;
    model_->setText(edit_->text());
    SetCaret(model_, CaretOf(edit_));
}

// An edit without a filter runs its own redo, which can leave it a selection that starts before
// its text (see KeepModelCaretInText): the next key would take away characters far from the
// caret, so there is none.
void TEditKeyFilter::DropSelectionBeforeText()
{
    if (!Filtered() && edit_->hasSelectedText() && edit_->selectionStart() < 0)
        edit_->deselect();
}

void TEditKeyFilter::FollowClearedHistory()
{
    if (!Filtered() || showing_ || pending_ || composed_ || edit_->text() != model_->text())
        return;
    if (edit_->isUndoAvailable() || edit_->isRedoAvailable() || !(UndoAvailable() || RedoAvailable()))
        return;
    const TCaret caret = CaretOf(model_);
    model_->setText(model_->text());
    SetCaret(model_, caret);
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

bool TEditKeyFilter::UndoAvailable() const
{
    return Filtered() ? !edit_->isReadOnly() && model_->isUndoAvailable() : edit_->isUndoAvailable();
}

bool TEditKeyFilter::RedoAvailable() const
{
    return Filtered() ? !edit_->isReadOnly() && model_->isRedoAvailable() : edit_->isRedoAvailable();
}

void TEditKeyFilter::Undo()
{
    StepHistory(&QLineEdit::undo, &TEditKeyFilter::UndoAvailable);
}

void TEditKeyFilter::Redo()
{
    StepHistory(&QLineEdit::redo, &TEditKeyFilter::RedoAvailable);
}

// A plain field steps its own history; a filtered one steps the model's and shows the model.
void TEditKeyFilter::StepHistory(void (QLineEdit::*step)(), bool (TEditKeyFilter::*available)() const)
{
    if (!Filtered()) {
        (edit_->*step)();
        return;
    }
    FollowClearedHistory();
    if (!(this->*available)())
        return;
    model_->setEchoMode(edit_->echoMode());  // a password's undo clears it
    (model_->*step)();
    KeepModelCaretInText();
    Show();
}

// ---------------------------------------------------------------------------------------------
// The visible edit

void TEditKeyFilter::Show()
{
    pending_ = false;
    if (!Filtered())
        return;
    composed_ = WordStands();
    const QString text = model_->text();
    const TCaret caret = CaretOf(model_);
    const bool undo = UndoAvailable();
    const bool redo = RedoAvailable();
    const QString wasText = edit_->text();
    const TCaret was = CaretOf(edit_);
    const bool history = edit_->isUndoAvailable() != undo || edit_->isRedoAvailable() != redo;
    // A word composed is put again where the model's caret stands even when nothing else differs:
    // a change the edit took back leaves the word where the change had put the caret.
    if (wasText == text && was == caret && !history && edit_->isModified() == model_->isModified() && !composed_)
        return;
    {
        // The edit is told the model's text, and given a history of its own that can undo and
        // redo where the model's can (the edit's own undo never runs: its keys and menu items
        // run the model's); the signals of the steps between are no change of the field's.
        const QSignalBlocker quiet(edit_);
        showing_ = true;
        if (composed_) {
            ShowComposed(text, caret, undo, redo);
            // Should the edit not have taken it so, the model's text stands all the same.
            composed_ = edit_->text() == text;
        }
        if (!composed_ && (edit_->text() != text || history)) {
            if (edit_->isReadOnly() || !undo) {
                edit_->setText(text);
            } else if (!text.isEmpty()) {
                edit_->setText(text.chopped(1));
                edit_->end(false);
                edit_->insert(text.right(1));
            } else {
                edit_->setText(QStringLiteral(" "));
                edit_->end(false);
                edit_->backspace();
            }
            if (redo && !edit_->isReadOnly() && edit_->echoMode() == QLineEdit::Normal) {
                if (!text.isEmpty())
                    edit_->home(false);  // a step of its own
                edit_->end(false);
                edit_->insert(QStringLiteral(" "));
                edit_->undo();
            }
        }
        if (!composed_)
            SetCaret(edit_, caret);
        edit_->setModified(model_->isModified());
        showing_ = false;
    }
    // What the field now shows, told once, as a plain edit tells the operator's change.
    const TCaret now = CaretOf(edit_);
    if (wasText != text) {
        emit edit_->textEdited(text);
        emit edit_->textChanged(text);
    }
    if (now.Cursor != was.Cursor)
        emit edit_->cursorPositionChanged(was.Cursor, now.Cursor);
    if (now.Start != was.Start || now.Length != was.Length)
        emit edit_->selectionChanged();
}

// While an input method composes a word, the edit takes the model's text by the input method's
// own road, a commit over its whole text with the word composed after it again, the caret and
// selection the model's. So every later event, the input method's next or the focus leaving,
// finds the edit holding the model's text. What can be undone and redone is made the model's on
// a history of the edit's own that holds nothing else: the history cleared (a text set to the
// same, which keeps the word), a blank put in and taken away by a Backspace where the model can
// undo, a blank put in and taken back where it can redo (the edit's undo stops where a deletion
// meets an insert, so it takes back the blank alone).
void TEditKeyFilter::ShowComposed(const QString& text, const TCaret& caret, bool undo, bool redo)
{
    const auto send = [this](const QString& commit, int from, int length, const TCaret* at) {
        QList<QInputMethodEvent::Attribute> attributes;
        for (const QInputMethodEvent::Attribute& a : composing_.Attributes) {
            if (a.type != QInputMethodEvent::Selection)
                attributes.append(a);
        }
        if (at) {
            const int anchor = at->Length <= 0 ? at->Cursor : at->Cursor == at->Start ? at->Start + at->Length : at->Start;
            attributes.append({QInputMethodEvent::Selection, anchor, at->Cursor - anchor, QVariant()});
        }
        // A commit replaces what it names, not a selection of the edit's.
        if (edit_->hasSelectedText())
            edit_->deselect();
        QInputMethodEvent put(composing_.Preedit, attributes);
        if (!commit.isEmpty() || length > 0)
            put.setCommitString(commit, from, length);
        putting_ = true;
        QCoreApplication::sendEvent(edit_, &put);
        putting_ = false;
    };
    if (edit_->text() != text)
        send(text, -edit_->cursorPosition(), static_cast<int>(edit_->text().size()), nullptr);
    const bool steps = !edit_->isReadOnly() && edit_->echoMode() == QLineEdit::Normal;
    if (steps && (edit_->isUndoAvailable() != undo || edit_->isRedoAvailable() != redo)) {
        edit_->setText(edit_->text());
        const auto blankAtTheEnd = [&] { send(QStringLiteral(" "), static_cast<int>(edit_->text().size()) - edit_->cursorPosition(), 0, nullptr); };
        if (undo) {
            blankAtTheEnd();
            edit_->backspace();
        }
        if (redo) {
            blankAtTheEnd();
            edit_->undo();
        }
    }
    send(QString(), 0, 0, &caret);
}

// Whether the word composed in the edit still stands: the edit ends it itself, without an event
// the filter sees, when a click or a double click lands on it or the edit moves its caret. The
// edit draws its caret where the word puts it, after some of the word's characters: drawn at the
// edit's own caret, the word is gone. A word that puts the caret before its first character
// tells nothing this way and is taken to stand.
bool TEditKeyFilter::WordStands() const
{
    if (!composed_)
        return false;
    qsizetype within = composing_.Preedit.size();
    for (const QInputMethodEvent::Attribute& a : composing_.Attributes) {
        if (a.type == QInputMethodEvent::Cursor)
            within = a.start;
    }
    // A caret past the end of the text is one the edit moved itself, which ended the word.
    if (edit_->cursorPosition() > edit_->text().size())
        return false;
    if (within <= 0)
        return true;
    const QRect drawn = edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return edit_->cursorPositionAt(drawn.center()) != edit_->cursorPosition();
}

void TEditKeyFilter::Flush()
{
    if (pending_)
        Show();
}

// Runs `action` once the event being delivered has been handled, before anything else reaches
// the program; on the event loop's next turn when no event is being delivered.
void TEditKeyFilter::WhenHandled(std::function<void()> action)
{
    const QPointer<TEditKeyFilter> alive(this);
    auto guarded = [alive, action = std::move(action)] {
        if (alive)
            action();
    };
    if (!TConsoleApplication::WhenEventHandled(guarded))
        QMetaObject::invokeMethod(this, guarded, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Events: the roads that need more than the change they bring

bool TEditKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || !Filtered())
        return QValidator::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        FollowClearedHistory();
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // The plain edit's keys, run on the model.
            if (!edit_->isReadOnly()) {
                if (key->matches(QKeySequence::Undo))
                    Undo();
                else
                    Redo();
            }
            key->accept();
            return true;
        }
        if (key->matches(QKeySequence::SelectAll))
            SelectAll();
        Through(key->matches(QKeySequence::Paste) ? TRoad::Paste : TRoad::Typed);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::DragEnter:
        FollowClearedHistory();
        break;
    case QEvent::Drop:
        Through(TRoad::Typed);
        break;
    case QEvent::MouseButtonRelease:
        // The middle button pastes the window system's selection.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
            Through(TRoad::Paste);
        break;
    case QEvent::ContextMenu:
        if (edit_->contextMenuPolicy() == Qt::DefaultContextMenu) {
            FollowClearedHistory();
            return OpenMenu(static_cast<QContextMenuEvent*>(event));
        }
        break;
    case QEvent::InputMethod:
        if (!putting_) {
            FollowClearedHistory();
            const auto* im = static_cast<const QInputMethodEvent*>(event);
            // As the edit decides whether the event takes its selection away before its commit.
            composed_ = WordStands();
            wordChanges_ = im->preeditString() != (composed_ ? composing_.Preedit : QString()) || im->replacementLength() > 0;
            composing_ = {im->preeditString(), im->attributes()};
            replacing_.reset();
            if (im->replacementLength() > 0)
                replacing_.emplace(im->replacementStart(), im->replacementLength());
            inInputMethod_ = true;
            Through(TRoad::Typed);
            WhenHandled([this] {
                inInputMethod_ = false;
                replacing_.reset();
                FollowCaret();  // a caret the event moved and no change of text came with
                // The word composed after the event; once none is, the edit shows the model
                // (what a change refused while the word stood left undone).
                composed_ = !composing_.Preedit.isEmpty();
                Flush();
                if (!composed_)
                    Show();
            });
        }
        break;
    case QEvent::FocusOut:
        // An input method may end its word as the focus leaves, or keep it (as the edit does
        // with none): once the focus has gone the edit shows the model by the road that fits.
        if (composed_)
            WhenHandled([this] { Show(); });
        break;
    default:
        break;
    }
    return QValidator::eventFilter(watched, event);
}

// The edit's own menu, as the edit opens it, with its 撤消 and 重做 running the model's undo and
// redo (its 粘贴 stays the edit's paste()) and its 删除 ending the model's step of typing; none
// while a word is composed, as the edit opens none then.
bool TEditKeyFilter::OpenMenu(QContextMenuEvent* event)
{
    // While a word is composed in it a plain edit opens no menu: the word is the input method's.
    composed_ = WordStands();
    if (composed_) {
        event->accept();
        return true;
    }
    QMenu* menu = edit_->createStandardContextMenu();
    if (!menu)
        return false;
    // The menu's 删除 runs a slot of the edit's private part, so it is known by what it did: the
    // selection the menu opened over taken away by an item that is not 剪切. The plain edit ends
    // its step of typing after it (its cut and the Delete key do not), so the model's step ends.
    const QString opened = model_->text();
    const TCaret selected = CaretOf(model_);
    const auto deleted = [this, opened, selected] {
        if (selected.Length > 0 && model_->text() == QString(opened).remove(selected.Start, selected.Length))
            EndModelStep();
    };
    for (QAction* action : menu->actions()) {
        if (TakeAction(action, edit_, &QLineEdit::undo, SLOT(undo()))) {
            action->setEnabled(UndoAvailable());
            connect(action, &QAction::triggered, this, [this] { Undo(); });
        } else if (TakeAction(action, edit_, &QLineEdit::redo, SLOT(redo()))) {
            action->setEnabled(RedoAvailable());
            connect(action, &QAction::triggered, this, [this] { Redo(); });
        } else if (TakeAction(action, edit_, &QLineEdit::selectAll, SLOT(selectAll()))) {
            connect(action, &QAction::triggered, this, [this] {
                SelectAll();
                edit_->selectAll();
            });
        } else if (!action->menu() && !action->isSeparator() && !RunsSlot(action, edit_, &QLineEdit::cut, SLOT(cut()))) {
            connect(action, &QAction::triggered, this, deleted);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
    return true;
}

void TEditKeyFilter::Paste(const QString& text)
{
    if (edit_->isReadOnly())
        return;
    const TRoad was = std::exchange(road_, TRoad::Paste);
    edit_->insert(text);
    road_ = was;
    Flush();  // the caller reads the text next
}

void TEditKeyFilter::Through(TRoad road)
{
    WhenHandled([this, was = std::exchange(road_, road)] { road_ = was; });
}

// Whatever calls the edit's paste() (the field menu's 粘贴, the program), it puts in the text the
// clipboard holds, and nothing else tells it from the program's insert() of a text: a change the
// edit's own events did not bring is taken for a paste when it puts in that text.
bool TEditKeyFilter::Pasted(const QString& piece) const
{
    if (road_ != TRoad::Outside)
        return road_ == TRoad::Paste;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return !piece.isEmpty() && clipboard && clipboard->text() == piece;
}

// ---------------------------------------------------------------------------------------------
// Changes

bool TEditKeyFilter::Type(TBefore& state, QChar c) const
{
    // Control characters are no typing; the filtered edits take ASCII only, so pieces of other
    // characters are dropped.
    if (c.unicode() < 32 || c.unicode() > 126)
        return false;
    const char key = static_cast<char>(c.unicode());
    if (rule_) {
        if (!rule_(state.Text.toStdString(), key))
            return false;
        QString text = state.Text;
        int at = state.Cursor;
        if (state.SelLength > 0) {
            text.remove(state.SelStart, state.SelLength);
            at = state.SelStart;
        }
        text.insert(at, c);
        if (text.size() > Limit())  // the rule may have set the length
            return false;
        state = {text, at + 1, at + 1, 0};
        return true;
    }
    // The pure filters work on bytes: a character the program set beyond ASCII stands as one
    // byte the filters take for no digit, and comes back in its place.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(state.Text.size()));
    for (const QChar t : state.Text)
        bytes += t.unicode() < 128 ? static_cast<char>(t.unicode()) : '\x80';
    TEditState edit;
    edit.Text = bytes;
    edit.Cursor = state.Cursor;
    edit.SelStart = state.SelStart;
    edit.SelLength = state.SelLength;
    const TKeyResult result = FilterKey(*kind_, edit, key);
    if (!result.Accepted || static_cast<int>(result.Text.size()) > Limit())
        return false;
    QString kept = state.Text;
    if (state.SelLength > 0)
        kept.remove(state.SelStart, state.SelLength);
    QString text;
    int k = 0;
    for (const char b : result.Text) {
        if (b != '\x80') {
            text += QLatin1Char(b);
            continue;
        }
        while (k < kept.size() && kept.at(k).unicode() < 128)
            ++k;
        text += k < kept.size() ? kept.at(k++) : QChar();
    }
    state = {text, result.Cursor, result.Cursor, 0};
    return true;
}

QValidator::State TEditKeyFilter::validate(QString& input, int& pos) const
{
    return const_cast<TEditKeyFilter*>(this)->Judge(input, pos);
}

QValidator::State TEditKeyFilter::Judge(QString& input, int& pos)
{
    if (putting_ || showing_ || !Filtered())
        return Acceptable;
    // A text the program sets clears the edit's undo history and its modified flag first; every
    // change the operator makes is a step of that history and marks the edit modified.
    if (!(edit_->isModified() || edit_->isUndoAvailable()))
        return Acceptable;
    const QString before = model_->text();
    // Asked about the text as it stands; not a selection typed over with what it held (the edit
    // has dropped its selection).
    if (input == before && !(model_->hasSelectedText() && !edit_->hasSelectedText()))
        return Acceptable;
    if (edit_->isReadOnly()) {
        // An input method's event reaches even an edit the operator cannot change: nothing of it
        // goes in.
        input = before;
        pos = std::clamp(model_->cursorPosition(), 0, static_cast<int>(before.size()));
        return Acceptable;
    }
    // A second change within the event, before the edit shows the first: the edit takes it back.
    if (pending_)
        return Invalid;
    model_->setEchoMode(edit_->echoMode());
    const TCaret at = CaretOf(model_);

    // The change replaced [start, end) of the text before: the selection, or where the caret
    // stood; else the one span where the texts differ.
    int start = at.Start;
    int end = at.Start + at.Length;
    if (inInputMethod_ && replacing_ && at.Length == 0) {
        // An input method's commit in place of characters beside the caret names its span: the
        // span is what it replaced, also where the commit begins with the characters it replaces
        // (the plain edit's undo then selects the whole span again).
        start = std::clamp(at.Cursor + replacing_->first, 0, static_cast<int>(before.size()));
        end = std::clamp(start + replacing_->second, start, static_cast<int>(before.size()));
        if (!PieceAt(before, input, start, end)) {
            start = at.Start;
            end = at.Start;
        }
    }
    std::optional<QString> piece = PieceAt(before, input, start, end);
    if (!piece && at.Length == 0) {
        // One character taken away beside the caret: Backspace (the caret then before it) or
        // Delete (the caret where it stood), which the same text can come from.
        if (pos == at.Cursor - 1 && PieceAt(before, input, at.Cursor - 1, at.Cursor) == QString()) {
            start = at.Cursor - 1;
            piece = QString();
        } else if (pos == at.Cursor && PieceAt(before, input, at.Cursor, at.Cursor + 1) == QString()) {
            end = at.Cursor + 1;
            piece = QString();
        }
    }
    if (!piece) {
        start = CommonPrefix(before, input, static_cast<int>(std::min(before.size(), input.size())));
        const int suffix = CommonSuffix(before, input, static_cast<int>(std::min(before.size(), input.size())) - start);
        end = static_cast<int>(before.size()) - suffix;
        piece = input.mid(start, input.size() - suffix - start);
    }
    const bool paste = Pasted(*piece);

    if (piece->isEmpty()) {
        // A deletion, as the plain edit makes it.
        if (paste)
            EndModelStep();
        if (at.Length > 0 && start == at.Start && end == at.Start + at.Length) {
            model_->del();
        } else if (at.Length == 0 && end == at.Cursor && start == end - 1) {
            model_->backspace();
        } else if (at.Length == 0 && start == at.Cursor && end == start + 1) {
            model_->del();
        } else {
            model_->setSelection(start, end - start);
            model_->del();
        }
        if (paste)
            EndModelStep();
        return Settle(input, pos);
    }

    // Typed one by one where the change went, over what it replaced.
    validating_ = true;
    TBefore state{before, start, start, end - start};
    bool took = false;
    for (const QChar c : *piece)
        took = Type(state, c) || took;
    validating_ = false;
    if (!took) {
        // An input method's event that begins or changes its word takes the selection away
        // before its commit, in the plain edit too: that stands when nothing of the commit does.
        if (inInputMethod_ && wordChanges_ && at.Length > 0 && start == at.Start && end == at.Start + at.Length) {
            model_->del();
            return Settle(input, pos);
        }
        // Nothing of it goes in: the edit takes the change back itself, and the model, the
        // plain edit that never got it, stands as it was; only a paste, taken or not, ends the
        // step of typing before it, as a paste does.
        if (paste)
            EndModelStep();
        pending_ = true;
        WhenHandled([this] { Flush(); });
        return Invalid;
    }
    // The plain edit's insert of what passed, where it went; a filter that changed the text
    // beside it (a blank before a byte) puts its whole change there.
    int from = start, to = end;
    std::optional<QString> passed = PieceAt(before, state.Text, from, to);
    if (!passed) {
        from = std::min(start, CommonPrefix(before, state.Text, static_cast<int>(before.size())));
        const int room = static_cast<int>(std::min(before.size() - std::max(end, from), state.Text.size() - std::max(state.Cursor, from)));
        to = static_cast<int>(before.size()) - CommonSuffix(before, state.Text, std::max(room, 0));
        passed = state.Text.mid(from, state.Text.size() - (before.size() - to) - from);
    }
    // A span the change named itself (an input method's commit in place of the characters before
    // the caret) is taken as the plain edit takes it: its caret at the span's start, where an undo
    // then puts it back.
    if (from != at.Start || to != at.Start + at.Length)
        model_->setSelection(to, from - to);
    if (paste)
        EndModelStep();
    model_->insert(*passed);
    if (paste)
        EndModelStep();
    if (model_->cursorPosition() != state.Cursor)
        model_->setCursorPosition(state.Cursor);  // the filter put the caret elsewhere: a move
    return Settle(input, pos);
}

QValidator::State TEditKeyFilter::Settle(const QString& input, int pos)
{
    if (model_->text() == input && model_->cursorPosition() == pos && !model_->hasSelectedText()) {
        // The edit leaves a word composed where it stood when the text around it changes: the
        // word goes to the caret, where its commit will go, once the change has been handled.
        if (composed_ && !inInputMethod_) {
            pending_ = true;
            WhenHandled([this] { Flush(); });
        }
        return Acceptable;
    }
    pending_ = true;
    WhenHandled([this] { Flush(); });
    return Invalid;
}

void SetFieldLength(QLineEdit* edit, int length)
{
    if (TEditKeyFilter* filter = TEditKeyFilter::Of(edit))
        filter->SetMaxLength(length);
    else
        edit->setMaxLength(length);
}

int FieldLength(const QLineEdit* edit)
{
    const TEditKeyFilter* filter = TEditKeyFilter::Of(edit);
    return filter ? filter->MaxLength() : edit->maxLength();
}
