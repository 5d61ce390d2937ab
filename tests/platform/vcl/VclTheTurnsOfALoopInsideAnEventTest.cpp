// A loop run inside an event (a modal form opened by a click, a timer's tick or a worker's
// synchronized call) destroys between its turns what its turns made and dropped, and keeps what
// existed before, and what a handler still running holds, until the code that holds it is over:
// a handler of a turn that makes and frees an object and then opens a loop of its own (another
// modal form, a Qt dialog, the program's own pump) reads it whole after that loop.
#include "HandedCall.h"
#include "VclTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/rtl/Threads.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <QDialog>
#include <QTest>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace loopturns {

template <class Base>
class Counted : public Base {
public:
    Counted(rtl::TComponent* owner, int& destroyed) : Base(owner), destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }

private:
    int& destroyed_;
};

// A worker that hands one call to the main thread and ends.
using Handing = handedcall::HandingCall;

enum class Opener { Click, Timer, Worker };

const char* Describe(Opener o)
{
    switch (o) {
    case Opener::Click: return "opened by a click";
    case Opener::Timer: return "opened by a timer's tick";
    case Opener::Worker: return "opened by a worker's synchronized call";
    }
    return "";
}

class LoopTurnsFree : public ::testing::Test, public VclFixture {
public: // the case tables reach the fixture through a reference
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 320, 240);
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override
    {
        form->Free();
        Settle();
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
    }
    // A modal dialog with a button the user clicks in its turns.
    TForm* Dialog(TButton*& act)
    {
        auto* dialog = new TForm(nullptr);
        dialog->SetBounds(80, 300, 220, 120);
        act = new TButton(dialog);
        act->SetParent(dialog);
        act->SetBounds(10, 10, 90, 30);
        return dialog;
    }
    // Runs `open` by the road named and waits until it returned.
    void OpenBy(Opener road, const std::function<void()>& open)
    {
        bool done = false;
        const auto run = [&] {
            open();
            done = true;
        };
        switch (road) {
        case Opener::Click: {
            auto* button = new TButton(form);
            button->SetParent(form);
            button->SetBounds(200, 10, 90, 30);
            button->OnClick = [&](rtl::TObject*) { run(); };
            QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            SpinUntil([&] { return done; });
            button->Free();
            break;
        }
        case Opener::Timer: {
            auto* timer = new TTimer(form);
            timer->SetInterval(10);
            timer->SetOnTimer([&, timer](rtl::TObject*) {
                timer->SetEnabled(false);
                run();
            });
            SpinUntil([&] { return done; });
            timer->Free();
            break;
        }
        case Opener::Worker: {
            auto* worker = new Handing(run);
            worker->Start();
            SpinUntil([&] { return done; });
            worker->Free();
            break;
        }
        }
        Settle();
    }
    static void ClickIn(TButton* b) { QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5)); }
    TForm* form = nullptr;
};

constexpr Opener kOpeners[] = {Opener::Click, Opener::Timer, Opener::Worker};

// A field of the program's form, made before the dialog opened and freed by a click in the
// dialog: the code that opened the dialog may still hold it after the run.
TEST_F(LoopTurnsFree, WhatExistedBeforeTheLoopWaitsForTheEventsEnd)
{
    for (const Opener road : kOpeners) {
        SCOPED_TRACE(Describe(road));
        int gone = 0;
        auto* field = new Counted<TEdit>(form, gone);
        field->SetParent(form);
        field->SetBounds(10, 10, 120, 24);
        field->SetText("before");
        TButton* act = nullptr;
        TForm* dialog = Dialog(act);
        act->OnClick = [field](rtl::TObject*) { field->Free(); };
        int goneInLoop = -1, goneAfterLoop = -1;
        std::string readAfter;
        {
            testmodal::TModalAnswer answer(Describe(road));
            answer.Then([act] { ClickIn(act); })
                .Then([&] {
                    goneInLoop = gone;
                    dialog->SetModalResult(mrOk);
                });
            OpenBy(road, [&] {
                dialog->ShowModal();
                goneAfterLoop = gone;
                readAfter = field->Text();
            });
        }
        EXPECT_EQ(goneInLoop, 0);
        EXPECT_EQ(goneAfterLoop, 0);
        EXPECT_EQ(readAfter, "before");
        EXPECT_EQ(gone, 1);
        dialog->Free();
    }
}

// A click of a turn makes a field and frees it, then opens a loop of its own; in that loop the
// user works (a click that makes and drops a field of its own); back from it the handler still
// reads its field. What the click made goes at the outer loop's next turn, not at the end of the
// dialog.
TEST_F(LoopTurnsFree, WhatAHandlerOfATurnHoldsLivesThroughTheLoopsItOpens)
{
    struct Inner {
        const char* how;
        // Runs a loop inside the handler; `work` is played in one of its turns.
        std::function<void(LoopTurnsFree&, const std::function<void()>& work)> run;
    };
    const Inner inners[] = {
        {"another modal form", [](LoopTurnsFree& t, const std::function<void()>& work) {
             TButton* innerAct = nullptr;
             TForm* inner = t.Dialog(innerAct);
             inner->SetBounds(330, 300, 200, 100);
             innerAct->OnClick = [&work](rtl::TObject*) { work(); };
             testmodal::TModalAnswer answer("the inner modal form");
             answer.Then([innerAct] { ClickIn(innerAct); }).Then([inner] { inner->SetModalResult(mrOk); });
             inner->ShowModal();
             inner->Free();
         }},
        {"a Qt dialog's exec", [](LoopTurnsFree&, const std::function<void()>& work) {
             QDialog box(QApplication::activeWindow());
             box.resize(120, 80);
             testmodal::TModalAnswer answer("the inner Qt dialog");
             answer.Then(work).Then([&box] { box.accept(); });
             box.exec();
         }},
        {"the program's own pump", [](LoopTurnsFree&, const std::function<void()>& work) {
             work();
             for (int i = 0; i < 5; ++i)
                 Application->ProcessMessages();
         }},
    };
    for (const Opener road : {Opener::Click, Opener::Worker}) {
        for (const Inner& in : inners) {
            SCOPED_TRACE(std::string(Describe(road)) + ", inner: " + in.how);
            TButton* act = nullptr;
            TForm* dialog = Dialog(act);
            int gone = 0, innerGone = 0;
            int goneAfterInner = -1, goneNextTurn = -1;
            std::string readAfterInner;
            act->OnClick = [&, dialog](rtl::TObject*) {
                auto* made = new Counted<TEdit>(dialog, gone);
                made->SetParent(dialog);
                made->SetText("made in the turn");
                made->Free();
                in.run(*this, [&, dialog] {
                    auto* dropped = new Counted<TEdit>(dialog, innerGone);
                    dropped->SetParent(dialog);
                    dropped->Free();
                });
                goneAfterInner = gone;
                readAfterInner = made->Text();
            };
            {
                testmodal::TModalAnswer answer(Describe(road));
                answer.WhenShown()
                    .Then([act] { ClickIn(act); })
                    .Then([&] { goneNextTurn = gone; }, [&] { return gone == 1; })
                    .Then([dialog] { dialog->SetModalResult(mrOk); });
                OpenBy(road, [dialog] { dialog->ShowModal(); });
            }
            EXPECT_EQ(goneAfterInner, 0);
            EXPECT_EQ(readAfterInner, "made in the turn");
            EXPECT_EQ(goneNextTurn, 1) << "what the turn made and dropped went at a later turn of the dialog";
            EXPECT_EQ(innerGone, 1);
            dialog->Free();
        }
    }
}

// A field made in one turn and freed by a click in a nested dialog's turn: made before the nested
// loop began, it waits for the click that opened that loop, which reads it afterwards.
TEST_F(LoopTurnsFree, WhatATurnMadeAndANestedLoopFreedWaitsForTheHandlerBelow)
{
    TButton* act = nullptr;
    TForm* dialog = Dialog(act);
    int gone = 0;
    TEdit* made = nullptr;
    int goneAfterInner = -1;
    std::string read;
    act->OnClick = [&, dialog](rtl::TObject*) {
        made = new Counted<TEdit>(dialog, gone);
        made->SetParent(dialog);
        made->SetText("held");
        TButton* innerAct = nullptr;
        TForm* inner = Dialog(innerAct);
        inner->SetBounds(330, 300, 200, 100);
        innerAct->OnClick = [&](rtl::TObject*) { made->Free(); };
        {
            testmodal::TModalAnswer answer("the nested dialog");
            answer.Then([innerAct] { ClickIn(innerAct); })
                .Then([] { Application->ProcessMessages(); })
                .Then([inner] { inner->SetModalResult(mrOk); });
            inner->ShowModal();
        }
        inner->Free();
        goneAfterInner = gone;
        read = made->Text();
    };
    {
        testmodal::TModalAnswer answer("the outer dialog");
        answer.Then([act] { ClickIn(act); }).Then([dialog] { dialog->SetModalResult(mrOk); }, [&] { return gone == 1; });
        OpenBy(Opener::Timer, [dialog] { dialog->ShowModal(); });
    }
    EXPECT_EQ(goneAfterInner, 0);
    EXPECT_EQ(read, "held");
    EXPECT_EQ(gone, 1);
    dialog->Free();
}

// A click in the dialog frees the dialog itself: its run ends with mrCancel and the code that
// opened it still reads it; it goes once that code is over.
TEST_F(LoopTurnsFree, ADialogFreedByAClickInItEndsItsRunAndGoesAfterTheOpener)
{
    for (const Opener road : kOpeners) {
        SCOPED_TRACE(Describe(road));
        int gone = 0;
        auto* dialog = new Counted<TForm>(nullptr, gone);
        dialog->SetBounds(80, 300, 220, 120);
        dialog->SetCaption("对话框");
        auto* act = new TButton(dialog);
        act->SetParent(dialog);
        act->SetBounds(10, 10, 90, 30);
        act->OnClick = [dialog](rtl::TObject*) { dialog->Free(); };
        TModalResult result = mrOk;
        int goneAfter = -1;
        std::string caption;
        {
            testmodal::TModalAnswer answer(Describe(road));
            answer.Then([act] { ClickIn(act); });
            OpenBy(road, [&] {
                result = dialog->ShowModal();
                goneAfter = gone;
                caption = dialog->Caption();
            });
        }
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(goneAfter, 0);
        EXPECT_EQ(caption, "对话框");
        EXPECT_EQ(gone, 1);
        ASSERT_TRUE(Activate(form));
    }
}

// A worker's synchronized call runs in a turn of the dialog: what it makes and frees goes at the
// next turn, what existed before waits for the click that opened the dialog.
TEST_F(LoopTurnsFree, AWorkersCallInATurnFreesAsAClickWould)
{
    TButton* act = nullptr;
    TForm* dialog = Dialog(act);
    int oldGone = 0, madeGone = 0;
    auto* old = new Counted<TEdit>(form, oldGone);
    old->SetParent(form);
    old->SetText("old");
    std::string readInCall;
    int oldGoneAfterLoop = -1, madeGoneInLoop = -1;
    Handing* worker = nullptr;
    bool called = false;
    {
        testmodal::TModalAnswer answer("the dialog a worker's call acts in");
        answer.Then([&] {
                  worker = new Handing([&, dialog] {
                      auto* made = new Counted<TEdit>(dialog, madeGone);
                      made->SetParent(dialog);
                      made->SetText("made");
                      made->Free();
                      old->Free();
                      Application->ProcessMessages();
                      readInCall = made->Text() + "/" + old->Text();
                      called = true;
                  });
                  worker->Start();
              })
            .Then([&] { madeGoneInLoop = madeGone; }, [&] { return called && madeGone == 1; })
            .Then([dialog] { dialog->SetModalResult(mrOk); });
        OpenBy(Opener::Click, [&, dialog] {
            dialog->ShowModal();
            oldGoneAfterLoop = oldGone;
        });
    }
    worker->Free();
    EXPECT_EQ(readInCall, "made/old");
    EXPECT_EQ(madeGoneInLoop, 1);
    EXPECT_EQ(oldGoneAfterLoop, 0);
    EXPECT_EQ(oldGone, 1);
    dialog->Free();
}

// A form made in a turn and freed in it is destroyed at the next turn; its OnDestroy then frees
// it again, frees a field that existed before the dialog and makes and frees a field of its own:
// the form goes once, the old field waits for the click that opened the dialog, the new one goes.
TEST_F(LoopTurnsFree, AFormATurnMadeWhoseOnDestroyFreesGoesOnce)
{
    TButton* act = nullptr;
    TForm* dialog = Dialog(act);
    int formGone = 0, oldGone = 0, newGone = 0;
    auto* old = new Counted<TEdit>(form, oldGone);
    old->SetParent(form);
    int oldGoneAfterLoop = -1, formGoneInLoop = -1;
    act->OnClick = [&](rtl::TObject*) {
        auto* made = new Counted<TForm>(nullptr, formGone);
        made->SetBounds(420, 300, 160, 100);
        made->Show();
        made->OnDestroy = [&, made](rtl::TObject*) {
            made->Free();
            old->Free();
            auto* field = new Counted<TEdit>(dialog, newGone);
            field->SetParent(dialog);
            field->Free();
        };
        made->Free();
    };
    {
        testmodal::TModalAnswer answer("the dialog whose turn makes a form");
        answer.WhenShown()
            .Then([act] { ClickIn(act); })
            .Then([&] { formGoneInLoop = formGone; }, [&] { return formGone >= 1 && newGone >= 1; })
            .Then([dialog] { dialog->SetModalResult(mrOk); });
        OpenBy(Opener::Click, [&, dialog] {
            dialog->ShowModal();
            oldGoneAfterLoop = oldGone;
        });
    }
    EXPECT_EQ(formGoneInLoop, 1);
    EXPECT_EQ(formGone, 1);
    EXPECT_EQ(newGone, 1);
    EXPECT_EQ(oldGoneAfterLoop, 0);
    EXPECT_EQ(oldGone, 1);
    dialog->Free();
}

} // namespace loopturns
