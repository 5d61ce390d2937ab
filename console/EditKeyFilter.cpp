#include "console/EditKeyFilter.h"

#include "console/ConsoleApplication.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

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

} // namespace

TEditKeyFilter::TEditKeyFilter(QLineEdit* edit) : QValidator(edit), edit_(edit), maxLength_(edit->maxLength())
{
    edit->setValidator(this);
    Remember(true);
    // The edit tells its new text once the change is judged. The cursor and the selection it
    // may tell while a change is still being made (an input method's commit), when its text is
    // not the one judged last: only the edit at rest counts.
    connect(edit, &QLineEdit::textChanged, this, [this] { Remember(true); });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { Remember(false); });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { Remember(false); });
    edit->installEventFilter(this);
}

// Which input method's event brings a change, and the word it leaves composed.
bool TEditKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::InputMethod && !putting_) {
        const auto* im = static_cast<const QInputMethodEvent*>(event);
        composing_ = {im->preeditString(), im->attributes()};
        inInputMethod_ = true;
        const QPointer<TEditKeyFilter> alive(this);
        const auto done = [alive] {
            if (alive)
                alive->inInputMethod_ = false;
        };
        if (!TConsoleApplication::WhenEventHandled(done))
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
    }
    return QValidator::eventFilter(watched, event);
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
    kind_ = kind;
    rule_ = nullptr;
    Changed();
}

void TEditKeyFilter::SetRule(Rule rule)
{
    rule_ = std::move(rule);
    kind_.reset();
    Changed();
}

// A filtered edit takes any length, and the filter keeps the field's (the length the edit had
// until then); without a filter the edit limits itself again.
void TEditKeyFilter::Changed()
{
    if (Filtered()) {
        if (edit_->maxLength() != kOpen) {
            maxLength_ = edit_->maxLength();
            edit_->setMaxLength(kOpen);
        }
    } else if (edit_->maxLength() != maxLength_) {
        edit_->setMaxLength(maxLength_);
    }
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
    // As the edit's own limit cuts its text; not while a change is judged (a rule that sets the
    // length), where the text is the change's.
    if (!validating_ && edit_->text().size() > maxLength_)
        edit_->setText(edit_->text().left(maxLength_));
}

void TEditKeyFilter::Remember(bool text)
{
    // The edit's redo of a change over a selection leaves it a selection from before the start of
    // its text, which the next key would take away with characters far from the caret: there is
    // none (the caret stays where the redo put it).
    if (edit_->hasSelectedText() && edit_->selectionStart() < 0) {
        edit_->deselect();  // tells the selection again
        if (!text)
            return;
    }
    const bool redo = edit_->isRedoAvailable();
    const int cursor = edit_->cursorPosition();
    const int selStart = edit_->hasSelectedText() ? edit_->selectionStart() : cursor;
    const int selLength = edit_->hasSelectedText() ? static_cast<int>(edit_->selectedText().size()) : 0;
    if (text) {
        // A change typed joins the step before it; an undo or a redo ends the step (and, as far
        // as the filter can tell, the first change after an undo).
        stepEnded_ = before_.Redo || redo;
        before_.Text = edit_->text();
    } else if (edit_->text() != before_.Text) {
        return;
    } else if (cursor != before_.Cursor || selStart != before_.SelStart || selLength != before_.SelLength) {
        stepEnded_ = true;  // the caret moved, or the selection changed
    }
    before_.Cursor = cursor;
    before_.SelStart = selStart;
    before_.SelLength = selLength;
    before_.Redo = redo;
}

void TEditKeyFilter::Paste(const QString& text)
{
    if (edit_->isReadOnly())
        return;
    edit_->insert(text);
    PutFiltered();  // the caller reads the text next
}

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
    if (putting_)
        return Acceptable;  // the filter's own insert of a change it altered
    // A text the program sets clears the edit's undo history and its modified flag first; every
    // change the operator makes is a step of that history and marks the edit modified.
    if (!Filtered() || !(edit_->isModified() || edit_->isUndoAvailable()))
        return Acceptable;
    const QString& before = before_.Text;
    if (input == before)
        return Acceptable;  // asked about the text as it stands
    // An undone or redone step gives back a text the edit held: it stands as it was.
    if (edit_->isRedoAvailable())
        return Acceptable;
    if (edit_->isReadOnly()) {
        // An input method's event reaches even an edit the operator cannot change: nothing of it
        // goes in.
        input = before;
        pos = std::clamp(before_.Cursor, 0, static_cast<int>(before.size()));
        return Acceptable;
    }
    const int cursor = std::clamp(pos, 0, static_cast<int>(input.size()));
    // What the edit loses when it takes the change back: the end of the step before it, and the
    // place of the word an input method still composes.
    const bool stepEnded = stepEnded_;
    std::optional<TComposing> composing;
    if (inInputMethod_ && !composing_.Preedit.isEmpty())
        composing = composing_;
    // The change replaced [start, end) of the text before by input[start, cursor): the edit puts
    // the cursor after what it put in. The start is where the selection or the cursor stood,
    // when the text before it is unchanged; else as far as both texts agree.
    int start = 0, end = 0, insertedEnd = 0;
    const int tail = static_cast<int>(input.size()) - cursor;
    if (tail <= before.size() && QStringView(input).mid(cursor) == QStringView(before).mid(before.size() - tail)) {
        end = static_cast<int>(before.size()) - tail;
        insertedEnd = cursor;
        const int was = before_.SelStart;
        if (was >= 0 && was <= end && was <= cursor && QStringView(input).left(was) == QStringView(before).left(was))
            start = was;
        else
            start = CommonPrefix(before, input, std::min(end, cursor));
    } else {
        // The cursor stands elsewhere (an undone step): the one span where the texts differ.
        start = CommonPrefix(before, input, static_cast<int>(std::min(before.size(), input.size())));
        int suffix = 0;
        while (suffix < before.size() - start && suffix < input.size() - start &&
               before.at(before.size() - 1 - suffix) == input.at(input.size() - 1 - suffix))
            ++suffix;
        end = static_cast<int>(before.size()) - suffix;
        insertedEnd = static_cast<int>(input.size()) - suffix;
    }
    const QString inserted = input.mid(start, insertedEnd - start);
    if (inserted.isEmpty())
        return Acceptable;  // a deletion, as the edit made it

    // Typed one by one where the change went, over what it replaced.
    validating_ = true;
    TBefore state{before, start, start, end - start};
    if (state.SelLength == 0)
        state.SelStart = state.Cursor = start;
    bool took = false;
    for (const QChar c : inserted)
        took = Type(state, c) || took;
    validating_ = false;
    // Nothing of it goes in: the edit takes the change back itself, so its selection, caret and
    // undo history stand as before the change, as if the keys had never reached it. (Setting the
    // text before afresh would drop the selection, and the next key would not replace it.)
    if (!took) {
        if (stepEnded || composing) {
            TFiltered refused;
            refused.Before = before;
            refused.Refused = true;
            refused.StepEnded = stepEnded;
            refused.Composing = composing;
            Defer(std::move(refused));
        }
        return Invalid;
    }
    if (state.Text == input && state.Cursor == cursor)
        return Acceptable;  // taken as it came
    // Altered: the edit would take the filter's text as one the program set and drop its undo
    // history. It takes the change back instead, and what the filter made of it goes in as the
    // edit's own insert of the piece that differs, the caret after it where it can be.
    const int prefix = std::min(start, CommonPrefix(before, state.Text, static_cast<int>(before.size())));
    const int room = static_cast<int>(std::min(before.size() - std::max(end, prefix), state.Text.size() - std::max(state.Cursor, prefix)));
    const int suffix = CommonSuffix(before, state.Text, std::max(room, 0));
    Defer({before, false, prefix, static_cast<int>(before.size()) - suffix, state.Text.mid(prefix, state.Text.size() - suffix - prefix),
           state.Cursor, inserted.size() > 1, stepEnded, composing});
    return Invalid;
}

// The filtered change goes in once the edit is at rest again: when the event that brought the
// change has been handled (the key, the paste's click, the drop, the input method's commit),
// before anything else reaches the program; on the event loop's next turn when the change came
// from no event (code that inserts).
void TEditKeyFilter::Defer(TFiltered filtered) const
{
    auto* self = const_cast<TEditKeyFilter*>(this);
    filtered_ = std::move(filtered);
    const QPointer<TEditKeyFilter> alive(self);
    const auto put = [alive] {
        if (alive)
            alive->PutFiltered();
    };
    if (!TConsoleApplication::WhenEventHandled(put))
        QMetaObject::invokeMethod(self, put, Qt::QueuedConnection);
}

void TEditKeyFilter::PutFiltered()
{
    if (!filtered_)
        return;
    const TFiltered f = std::move(*filtered_);
    filtered_.reset();
    // The text was set anew, or the edit locked, in the meantime: the change has no place.
    if (edit_->text() != f.Before || edit_->isReadOnly() || !Filtered())
        return;
    if (f.Composing) {
        // An input method composes a word after the change: the filtered piece goes in as the
        // input method's own commit with that word composed after it, where the caret then
        // stands. (Selecting would tell the input method to end its word.) The input method's
        // commit is a step of its own, as the edit makes every commit one.
        const TComposing& c = *f.Composing;
        QList<QInputMethodEvent::Attribute> attributes;
        for (const QInputMethodEvent::Attribute& a : c.Attributes) {
            if (a.type != QInputMethodEvent::Selection)
                attributes.append(a);
        }
        if (edit_->hasSelectedText())
            edit_->deselect();
        const int at = edit_->cursorPosition();
        if (!f.Refused && f.Cursor != f.Start + f.Text.size())
            attributes.append({QInputMethodEvent::Selection, f.Cursor, 0, QVariant()});
        QInputMethodEvent put(c.Preedit, attributes);
        if (!f.Refused)
            put.setCommitString(f.Text, f.Start - at, f.End - f.Start);
        putting_ = true;
        QCoreApplication::sendEvent(edit_, &put);
        putting_ = false;
        return;
    }
    if (f.Refused) {
        if (f.StepEnded)
            EndStep();
        return;
    }
    putting_ = true;
    // Selecting is no move of the caret, which would end the step of typing before it: the
    // insert joins the typing before it as a typed key does, or follows the step a paste began,
    // or, when a caret move had ended the step before the change, begins one of its own.
    if (f.StepEnded)
        StepAway();
    edit_->setSelection(f.Start, f.End - f.Start);
    edit_->insert(f.Text);
    putting_ = false;
    // A move of the caret ends the step, so that the next key is one of its own.
    const int at = edit_->cursorPosition();
    if (at != f.Cursor) {
        edit_->setCursorPosition(f.Cursor);
    } else if (f.Step && StepAway()) {
        edit_->setCursorPosition(at);
    }
}

bool TEditKeyFilter::StepAway()
{
    const int at = edit_->cursorPosition();
    if (edit_->text().isEmpty())
        return false;
    edit_->setCursorPosition(at > 0 ? at - 1 : at + 1);
    return true;
}

void TEditKeyFilter::EndStep()
{
    const int cursor = edit_->cursorPosition();
    const bool selected = edit_->hasSelectedText();
    const int start = selected ? edit_->selectionStart() : cursor;
    const int length = selected ? static_cast<int>(edit_->selectedText().size()) : 0;
    if (!StepAway())
        return;
    // Selecting is no move of the caret: the selection comes back with the caret at its end as
    // it stood.
    if (length == 0)
        edit_->setCursorPosition(cursor);
    else if (cursor == start)
        edit_->setSelection(start + length, -length);
    else
        edit_->setSelection(start, length);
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
