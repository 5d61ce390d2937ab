#pragma once
// A form for the text family's editors (currency, hyperlink, memo, time), with real Qt input on
// an editor's inner field: typed characters, keys and input-method commits.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Input.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

class TextFamilyTest : public ::testing::Test, public VclFixture {
protected:
    // kinds: the units of the editor kinds a test places beside the text editor.
    explicit TextFamilyTest(std::initializer_list<EditorUnits::Start> kinds = {})
        : units({cx::cxTextEditUnit::Initialize}, kinds)
    {
    }
    void SetUp() override
    {
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 360, 260);
        other = new cx::TcxTextEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 200, 150, 24);
    }
    void TearDown() override
    {
        form->Free();
        units.Finalize();
    }
    // Puts an editor on the form; the form is shown once the first one is there.
    template <class T>
    T* Place(T* e, int top, int height = 24)
    {
        e->SetParent(form);
        e->SetBounds(10, top, 200, height);
        if (!form->Visible()) {
            EXPECT_TRUE(Activate(form));
        }
        return e;
    }
    void Focus(cx::TcxCustomTextEdit* e)
    {
        e->InnerEdit()->GetControl()->SetFocus();
        SpinUntil([&] { return e->InnerEdit()->GetControl()->Focused(); });
    }
    static QWidget* Field(cx::TcxCustomTextEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->Widget();
    }
    static void Type(cx::TcxCustomTextEdit* e, const QString& s)
    {
        for (QChar c : s)
            QTest::sendKeyEvent(QTest::Click, Field(e), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        vcl::DrainPostedMessages();
    }
    static void Key(cx::TcxCustomTextEdit* e, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = {})
    {
        QTest::sendKeyEvent(QTest::Click, Field(e), key, text, mods);
        // The hand lets go of the modifiers too; Qt would think them held for the next mouse event.
        Qt::KeyboardModifiers held = mods;
        for (auto [mod, modKey] : {std::pair{Qt::ShiftModifier, Qt::Key_Shift}, std::pair{Qt::ControlModifier, Qt::Key_Control},
                                   std::pair{Qt::AltModifier, Qt::Key_Alt}})
            if (held & mod) {
                held &= ~mod;
                QTest::sendKeyEvent(QTest::Release, Field(e), modKey, QString(), held);
            }
        vcl::DrainPostedMessages();
    }
    static void Commit(cx::TcxCustomTextEdit* e, const QString& s)
    {
        QInputMethodEvent ev;
        ev.setCommitString(s);
        QCoreApplication::sendEvent(Field(e), &ev);
        vcl::DrainPostedMessages();
    }
    // The point of a character in its field: just inside its left edge (a press there puts the
    // caret before it) or, with `after`, its right edge (after it); an index past the text is the
    // end of the last character. Always a point inside the field.
    static QPoint CharPoint(cx::TcxCustomTextEdit* e, int index, bool after = false)
    {
        vcl::EditBox* box = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box();
        const std::u16string text = box->Text();
        const QFontMetrics fm(box->Widget()->font());
        const int length = int(text.size());
        if (length == 0)
            return QPoint(4, box->PosFromChar(0).Y + fm.height() / 2);
        const int i = std::clamp(index, 0, length - 1);
        const TPoint p = box->PosFromChar(i);
        const bool lineBreak = text[std::size_t(i)] == u'\r' || text[std::size_t(i)] == u'\n';
        const int width = lineBreak ? 0 : fm.horizontalAdvance(QChar(text[std::size_t(i)]));
        const int x = after || index >= length ? p.X + width - 1 : p.X + 1;
        return QPoint(std::clamp(x, 1, box->Widget()->width() - 2), p.Y + fm.height() / 2);
    }
    static void Click(cx::TcxCustomTextEdit* e, QPoint at)
    {
        vcl::input::ResetClickCount();
        QTest::mousePress(Field(e), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Field(e), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
    }
    // A press at one point, the pointer moved with the button held to another, the release there.
    static void Drag(cx::TcxCustomTextEdit* e, QPoint from, QPoint to)
    {
        vcl::input::ResetClickCount();
        QTest::mousePress(Field(e), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, at, Field(e)->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(Field(e), &move);
        }
        QTest::mouseRelease(Field(e), Qt::LeftButton, Qt::NoModifier, to);
        vcl::DrainPostedMessages();
    }
    const EditorUnits units;
    TForm* form = nullptr;
    cx::TcxTextEdit* other = nullptr;
};

// A dialog to run modally around what a test places at its left: OK, the Default button, ends the
// run with mrOk, and Cancel, the Cancel button, with mrCancel, both buttons of the class given,
// one above the other at its right. Not shown yet; the caller frees it.
template <class Button>
struct OkCancelDialog {
    TForm* form;
    Button* ok;
    Button* cancel;
};

template <class Button = TButton>
OkCancelDialog<Button> NewOkCancelDialog(int height = 140, int width = 360)
{
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(150, 150, width, height);
    auto* ok = new Button(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(width - 100, 10, 80, 24);
    ok->Default = true;
    ok->ModalResult = mrOk;
    auto* cancel = new Button(dialog);
    cancel->SetParent(dialog);
    cancel->SetBounds(width - 100, 40, 80, 24);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    return {dialog, ok, cancel};
}

// An input method as Qt's input contexts are: its events go to the focus widget of the moment, and
// asked to commit (as Qt asks when the focus moves, and the platform before a click) it commits
// what it shows there at once, or drops it (and says so with an empty preedit then, or later).
class TestInputMethod {
public:
    enum Answer { Commits, Drops, DropsLater };
    explicit TestInputMethod(Answer answer) : answer_(answer)
    {
        old_ = vcl::input::SetCommitRequest([this] { CommitAsked(); });
    }
    ~TestInputMethod() { vcl::input::SetCommitRequest(std::move(old_)); }
    TestInputMethod(const TestInputMethod&) = delete;
    TestInputMethod& operator=(const TestInputMethod&) = delete;

    // The text composed now (shown in place); empty cancels it.
    void Compose(const QString& preedit) { Send(preedit, {}); }
    // The user chooses: the text goes in; a composition may follow in the same event.
    void Commit(const QString& text, const QString& next = {}) { Send(next, text); }
    void SetAnswer(Answer answer) { answer_ = answer; }
    // The word a DropsLater input method kept, committed at last to the field it was composed in,
    // wherever the focus went meanwhile; a field that went fails the test and takes nothing.
    void CommitLate(const QPointer<QWidget>& field, const QString& word)
    {
        ASSERT_TRUE(field) << "the field the word was composed in went";
        QInputMethodEvent ev;
        ev.setCommitString(word);
        shown_.clear();
        QCoreApplication::sendEvent(field, &ev);
        vcl::DrainPostedMessages();
    }
    // The composition a DropsLater input method still holds says it is gone.
    void DropNow()
    {
        if (!shown_.isEmpty())
            Send({}, {});
    }
    int asked = 0;

private:
    void Send(const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        shown_ = preedit;
        QObject* focus = QGuiApplication::focusObject();
        EXPECT_TRUE(focus) << "no widget has the focus";
        if (focus)
            QCoreApplication::sendEvent(focus, &ev);
        vcl::DrainPostedMessages();
    }
    void CommitAsked()
    {
        ++asked;
        if (shown_.isEmpty())
            return;
        if (answer_ == Commits)
            Send({}, shown_);
        else if (answer_ == Drops)
            Send({}, {});
    }
    Answer answer_;
    QString shown_;
    vcl::input::CommitRequest old_;
};
