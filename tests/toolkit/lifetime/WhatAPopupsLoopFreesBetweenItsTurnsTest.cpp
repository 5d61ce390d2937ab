// A popup editor whose window takes the focus runs a loop of its own inside the key that opened
// it. The panel the program lent it (made before the loop) freed by a click in it waits until that
// key is over, since the popup still hands the panel back as it closes; a field a click in the
// popup makes and frees lives while that click's handler still runs (it pumps and reads it), and
// goes at a later turn of the popup's loop, before the popup closes.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace lifetime;

namespace popuploop {

template <class Base>
class Counted : public Base {
public:
    Counted(TComponent* owner, int& destroyed) : Base(owner), destroyed_(destroyed) {}
    ~Counted() override { ++destroyed_; }

private:
    int& destroyed_;
};

// Plays steps from inside the popup's loop, each once its condition holds; past the bound the
// test fails and the popup is closed, so the key that opened it returns.
class Steps {
public:
    Steps(TcxCustomDropDownEdit* edit) : edit_(edit)
    {
        clock_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    Steps& Then(std::function<void()> act, std::function<bool()> ready = {})
    {
        steps_.push_back({std::move(act), std::move(ready)});
        return *this;
    }
    bool AllPlayed() const { return next_ == steps_.size(); }

private:
    void Tick()
    {
        if (busy_)
            return;
        if (clock_.elapsed() > testwait::kBound.count()) {
            timer_.stop();
            ADD_FAILURE() << "step " << next_ + 1 << " of " << steps_.size() << " never became ready";
            edit_->SetDroppedDown(false);
            return;
        }
        if (next_ >= steps_.size() || !edit_->DroppedDown())
            return;
        auto& [act, ready] = steps_[next_];
        if (ready && !ready())
            return;
        ++next_;
        busy_ = true;
        act();
        busy_ = false;
    }
    TcxCustomDropDownEdit* edit_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<std::pair<std::function<void()>, std::function<bool()>>> steps_;
    std::size_t next_ = 0;
    bool busy_ = false;
};

class PopupLoopTurns : public LifetimeTest {
protected:
    // A popup editor lending a panel with a button; the panel counts its destruction.
    TcxPopupEdit* Edit(int& panelGone, TPanel*& panel, TButton*& button)
    {
        panel = new Counted<TPanel>(form, panelGone);
        panel->SetBounds(0, 200, 180, 90);
        panel->SetVisible(false);
        panel->SetParent(form);
        button = new TButton(panel);
        button->SetParent(panel);
        button->SetBounds(8, 8, 90, 26);
        auto* edit = Place(new TcxPopupEdit(form), 10);
        edit->Properties()->SetPopupControl(panel);
        edit->SetFocus();
        Spin();
        return edit;
    }
    void ClickTheButton(TButton* b) { QTest::mouseClick(b->Peer(), Qt::LeftButton, {}, QPoint(5, 5)); }
};

TEST_F(PopupLoopTurns, TheLentPanelFreedByAClickInItWaitsForTheKeyThatOpenedThePopup)
{
    int panelGone = 0;
    TPanel* panel = nullptr;
    TButton* button = nullptr;
    TcxPopupEdit* edit = Edit(panelGone, panel, button);
    button->OnClick = [panel](TObject*) { panel->Free(); };
    int goneInLoop = -1;
    {
        Steps steps(edit);
        steps.Then([&] { ClickTheButton(button); })
            .Then([] { Application->ProcessMessages(); })
            .Then([&] {
                goneInLoop = panelGone;
                KeyToFocus(Qt::Key_Escape);
                if (edit->DroppedDown())
                    edit->SetDroppedDown(false);
            });
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        SpinUntil([&] { return steps.AllPlayed() && !edit->DroppedDown(); });
    }
    EXPECT_EQ(goneInLoop, 0) << "the panel lent before the popup opened went inside its loop";
    EXPECT_TRUE(SpinUntil([&] { return panelGone == 1; }));
    EXPECT_FALSE(edit->DroppedDown());
    edit->SetFocus();
    Spin();
    KeyToFocus(Qt::Key_Down, Qt::AltModifier);
    KeyToFocus(Qt::Key_Escape);
    EXPECT_FALSE(edit->DroppedDown());
    ExpectTheFormWorks();
}

TEST_F(PopupLoopTurns, WhatAClickInThePopupMakesAndFreesLivesThroughItsHandlerAndGoesBeforeThePopupCloses)
{
    int panelGone = 0, made = 0;
    TPanel* panel = nullptr;
    TButton* button = nullptr;
    TcxPopupEdit* edit = Edit(panelGone, panel, button);
    std::string read;
    int goneInHandler = -1, goneLater = -1;
    button->OnClick = [&, panel](TObject*) {
        auto* field = new Counted<TEdit>(panel, made);
        field->SetParent(panel);
        field->SetBounds(8, 40, 120, 24);
        field->SetText("made in a turn");
        field->Free();
        for (int i = 0; i < 3; ++i)
            Application->ProcessMessages();
        goneInHandler = made;
        read = field->Text();
    };
    {
        Steps steps(edit);
        steps.Then([&] { ClickTheButton(button); })
            .Then([&] { goneLater = made; }, [&] { return made == 1; })
            .Then([&] {
                KeyToFocus(Qt::Key_Escape);
                if (edit->DroppedDown())
                    edit->SetDroppedDown(false);
            });
        KeyToFocus(Qt::Key_Down, Qt::AltModifier);
        SpinUntil([&] { return steps.AllPlayed() && !edit->DroppedDown(); });
    }
    EXPECT_EQ(goneInHandler, 0);
    EXPECT_EQ(read, "made in a turn");
    EXPECT_EQ(goneLater, 1) << "what a turn of the popup made and dropped went only after the popup";
    EXPECT_EQ(panelGone, 0);
    ExpectTheFormWorks();
}

} // namespace popuploop
