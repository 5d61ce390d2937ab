// The host program's own calls of an editor made while one of its dialogs stands: the host opens a
// modal run (its own form's ShowModal, a Qt dialog's exec, a message box) from a click on its
// panel or from its own code outside any event, and a timer of the run's loop or a click on a
// button of the dialog makes the call. A handler the call fires frees the editor, its panel, the
// host's form (which owns the dialog) or the dialog itself. The call returns over whole memory
// (the sanitized tree), the run ends when asked, what was freed goes once the program is back in
// its loop, and a form that stays goes on taking keys.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Alive.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"

#include <QClipboard>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>

using namespace lifetime;

namespace {

// Drives an editor's value change or paste inside a modal run, with a handler that frees something
// the call or the run depends on. The four enums are the axes of a case, and the test's loops join
// them into DialogRow values, leaving out pairs that cannot be built. RunRow makes a new form for
// each row, queues the steps to perform during the run, and only then opens it, since opening
// blocks until the run ends. Afterwards it waits for pending frees, checks that the target has
// gone, and types into a surviving form.
enum class RunKind { OurFormByClick, OurFormOutsideAnyEvent, QtDialogByClick, QtDialogOutsideAnyEvent, MessageBoxByClick };
enum class Caller { ATimerOfTheLoop, AButtonOfTheDialog };
enum class Target { TheEditor, ItsPanel, TheHostsForm, TheDialog };
enum class Call { TextSetEditValue, SpinSetValue, MemoPaste };

// AButtonOfTheDialog and TheDialog need one of the two OurForm runs, because only those create the
// dialog and its button.
struct DialogRow {
    RunKind run;
    Caller caller;
    Target target;
    Call call;
    bool onEditValueChanged;
};

// The enum values index these arrays, so the texts must keep the order of the enumerators. A first
// row reads "text editor SetEditValue, OnChange frees the editor; our dialog opened by a click,
// called by a timer of the run's loop".
std::string Describe(const DialogRow& r)
{
    static const char* runs[] = {"our dialog opened by a click", "our dialog opened outside any event",
                                 "a Qt dialog opened by a click", "a Qt dialog opened outside any event",
                                 "a message box opened by a click"};
    static const char* callers[] = {"a timer of the run's loop", "a button of the dialog"};
    static const char* targets[] = {"the editor", "its panel", "the host's form", "the dialog"};
    static const char* calls[] = {"text editor SetEditValue", "spin editor SetValue", "memo PasteFromClipboard"};
    return std::string(calls[int(r.call)]) + (r.onEditValueChanged ? ", OnEditValueChanged" : ", OnChange") +
           " frees " + targets[int(r.target)] + "; " + runs[int(r.run)] + ", called by " + callers[int(r.caller)];
}

class HostCallsWhileItsDialogStands : public LifetimeTest {
protected:
    void RunRow(const DialogRow& r)
    {
        // A row may free the form itself, so none can be reused. form is null here after an
        // earlier row, and on the first row it is the fixture's own form.
        if (form)
            form->Free();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 420, 360);
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 420, 200);
        // Stands on the form and not on the panel, so it survives the freeing of the editor or the
        // panel and can take the keys at the end.
        auto* other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 300, 120, 24);
        auto* host = new TPanel(form);
        host->SetParent(form);
        host->SetBounds(200, 250, 80, 40);
        TcxCustomEdit* editor = nullptr;
        switch (r.call) {
        case Call::TextSetEditValue:
            editor = new TcxTextEdit(form);
            break;
        case Call::SpinSetValue:
            editor = new TcxSpinEdit(form);
            break;
        case Call::MemoPaste:
            editor = new TcxMemo(form);
            // The paste needs text on the clipboard, or the memo would not change and the handler
            // would not fire.
            QApplication::clipboard()->setText(QStringLiteral("粘贴的读数"));
            break;
        }
        editor->SetParent(panel);
        editor->SetBounds(10, 10, 200, r.call == Call::MemoPaste ? 60 : 24);
        ASSERT_TRUE(Activate(form));
        editor->HandleNeeded();

        // The host's dialog, owned by its form (a host's usual `new TForm(this)`).
        TForm* dialog = nullptr;
        TButton* button = nullptr;
        if (r.run == RunKind::OurFormByClick || r.run == RunKind::OurFormOutsideAnyEvent) {
            dialog = new TForm(form);
            dialog->SetBounds(150, 150, 240, 120);
            button = new TButton(dialog);
            button->SetParent(dialog);
            button->SetBounds(10, 10, 100, 30);
        }
        rtl::TObject* doomed = r.target == Target::TheEditor  ? static_cast<rtl::TObject*>(editor)
                               : r.target == Target::ItsPanel ? static_cast<rtl::TObject*>(panel)
                               : r.target == Target::TheHostsForm ? static_cast<rtl::TObject*>(form)
                                                                  : static_cast<rtl::TObject*>(dialog);
        ASSERT_NE(doomed, nullptr);
        // These watchers are taken while the objects exist, and are asked later instead of the raw
        // pointers, which may dangle by then. dialog is null in the Qt and message box runs, so
        // the closing step relies on dialogAlive being false for null.
        const vcl::Alive formAlive(form), dialogAlive(dialog), doomedAlive(dynamic_cast<TControl*>(doomed));
        bool armed = false;
        int fired = 0;
        auto handler = [&](rtl::TObject*) {
            if (!armed)
                return;
            // Disarmed before the Free, so a second change notice during the teardown neither
            // frees the target again nor raises fired above 1.
            armed = false;
            ++fired;
            doomed->Free();
        };
        if (r.onEditValueChanged)
            editor->Properties()->OnEditValueChanged = handler;
        else
            editor->Properties()->OnChange = handler;

        bool called = false;
        // Arms the handler just for the length of the editor's call, so changes made while
        // building or closing do not count. After the call returns it touches only RunRow's
        // locals, since the editor may be gone.
        auto call = [&] {
            called = true;
            armed = true;
            switch (r.call) {
            case Call::TextSetEditValue:
                editor->SetEditValue(Variant(std::string("新值")));
                break;
            case Call::SpinSetValue:
                dynamic_cast<TcxSpinEdit*>(editor)->SetValue(Variant(7));
                break;
            case Call::MemoPaste:
                editor->PasteFromClipboard();
                break;
            }
            armed = false;
        };
        if (button)
            button->OnClick = [&](rtl::TObject*) { call(); };

        // WA_DeleteOnClose deletes the dialog when it closes, and the QPointer then turns null, so
        // the closing step can test it.
        QPointer<QDialog> qtDialog;
        auto openTheRun = [&] {
            switch (r.run) {
            case RunKind::OurFormByClick:
            case RunKind::OurFormOutsideAnyEvent:
                dialog->ShowModal();
                break;
            case RunKind::QtDialogByClick:
            case RunKind::QtDialogOutsideAnyEvent: {
                auto* d = new QDialog(form->Peer()->window());
                d->setAttribute(Qt::WA_DeleteOnClose);
                d->resize(200, 100);
                qtDialog = d;
                d->exec();
                break;
            }
            case RunKind::MessageBoxByClick:
                MessageDlg("读表中", mtInformation, TMsgDlgButtons{mbOK}, 0);
                break;
            }
        };

        {
            testmodal::TModalAnswer answer("the host's dialog");
            // Freeing the dialog, or the form that owns it, may end the run before the closing
            // step gets its turn.
            answer.MayEndFirst();
            // The timer case makes the call straight from a step of the run; the button case goes
            // through a real click, so the call is nested in the dialog's own event.
            if (r.caller == Caller::ATimerOfTheLoop)
                answer.Then(call);
            else
                answer.Then([&] {
                    ASSERT_TRUE(dialogAlive);
                    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                });
            answer.Then([&](QWidget* box) {
                // The order matters: dialogAlive is tested before dialog is touched, then the Qt
                // dialog, and last whatever modal form the box belongs to, which covers the
                // message box.
                if (dialogAlive && dialog->FormState.Contains(fsModal))
                    dialog->SetModalResult(mrOk);
                else if (qtDialog)
                    qtDialog->accept();
                else if (TCustomForm* f = testmodal::ModalFormOf(box))
                    f->SetModalResult(mrOk);
            });
            if (r.run == RunKind::OurFormOutsideAnyEvent || r.run == RunKind::QtDialogOutsideAnyEvent) {
                // Proves that no event surrounds the run, which is what sets these two kinds apart
                // from those opened by a click.
                ASSERT_FALSE(rtl::Dispatching());
                openTheRun();
            } else {
                bool clicked = false;
                host->OnClick = [&](rtl::TObject*) {
                    clicked = true;
                    openTheRun();
                };
                QTest::mouseClick(host->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                ASSERT_TRUE(clicked) << "the host's panel took no click";
            }
        }
        EXPECT_TRUE(called) << "the call was never made";
        // Exactly one firing shows that the target was freed during the call; with none, the later
        // checks would say nothing about this case.
        EXPECT_EQ(fired, 1) << "the call did not fire the handler";
        EXPECT_FALSE(rtl::Dispatching());
        // Frees asked for inside the run may be held back until the program is in its loop again,
        // so the queue must drain before doomedAlive is read.
        EXPECT_TRUE(SpinUntil([] { return rtl::PendingFreeCount() == 0; })) << "what was freed never went";
        EXPECT_FALSE(doomedAlive) << "the freed object never went";
        EXPECT_EQ(testmodal::StandingBox(), nullptr) << "a run still stands";
        // The other controls went with the form, so nothing is left to type into. Clearing the
        // pointer keeps the next row from freeing it twice.
        if (!formAlive) {
            form = nullptr;
            return;
        }
        ASSERT_TRUE(Activate(form));
        other->SetFocus();
        Spin();
        ASSERT_EQ(QApplication::focusWidget(), other->Box()->Widget()) << "the form's field took no focus";
        TypeToFocus(QStringLiteral("ok"));
        EXPECT_EQ(other->Text(), "ok");
        form->Free();
        form = nullptr;
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
    }
};

TEST_F(HostCallsWhileItsDialogStands, AHandlerThatFreesWhatTheCallWorksOnLeavesItWholeAndTheRunEnds)
{
    // The two OurForm runs give 96 rows (2 runs, 2 callers, 4 targets, 3 calls, 2 events) and the
    // other three give 54 (3 runs, 1 caller, 3 targets, 3 calls, 2 events), 150 in all.
    for (RunKind run : {RunKind::OurFormByClick, RunKind::OurFormOutsideAnyEvent, RunKind::QtDialogByClick,
                    RunKind::QtDialogOutsideAnyEvent, RunKind::MessageBoxByClick}) {
        const bool ours = run == RunKind::OurFormByClick || run == RunKind::OurFormOutsideAnyEvent;
        for (Caller caller : {Caller::ATimerOfTheLoop, Caller::AButtonOfTheDialog}) {
            if (caller == Caller::AButtonOfTheDialog && !ours)
                continue;
            for (Target target : {Target::TheEditor, Target::ItsPanel, Target::TheHostsForm, Target::TheDialog}) {
                if (target == Target::TheDialog && !ours)
                    continue;
                for (Call c : {Call::TextSetEditValue, Call::SpinSetValue, Call::MemoPaste}) {
                    for (bool onEditValueChanged : {false, true}) {
                        const DialogRow row{run, caller, target, c, onEditValueChanged};
                        SCOPED_TRACE(Describe(row));
                        RunRow(row);
                        // A fatal assertion leaves only RunRow, possibly with its form half used,
                        // so the loops stop here.
                        if (HasFatalFailure())
                            return;
                    }
                }
            }
        }
    }
}

} // namespace
