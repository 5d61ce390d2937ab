// The navigator driven by the host program's own code: a click asked by ClickButton from inside
// an event, outside any event, from a timer or from a worker thread that hands it to the main
// thread. The Next handler frees the navigator, its panel, its form or the component it drives,
// then asks Prior of the navigator it still holds. Whatever the road, the call returns over whole
// objects, the navigator that went clicks nothing more and asks nothing of the component it
// drives, and what was freed goes once the program is back in its loop.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/common/HostRoads.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Input.h"
#include "toolkit/controls/cxControlsTimers.h"
#include "toolkit/editors/cxNavigator.h"

#include <QTest>

#include <functional>
#include <vector>

using namespace cx;
using namespace hostroads;

namespace {

// A navigable component of the form's, with no window: freed at once, even inside an event.
class HostRecords : public TComponent, public IcxNavigator {
public:
    explicit HostRecords(TComponent* owner) : TComponent(owner) {}
    std::vector<int> actions;
    TcxNavigatorControlNotifier notifier;

    bool NavigatorCanAppend() override { return true; }
    bool NavigatorCanDelete() override { return true; }
    bool NavigatorCanEdit() override { return true; }
    bool NavigatorCanInsert() override { return true; }
    bool NavigatorIsActive() override { return true; }
    bool NavigatorIsBof() override { return false; }
    bool NavigatorIsBookmarkAvailable() override { return false; }
    bool NavigatorIsEditing() override { return false; }
    bool NavigatorIsEof() override { return false; }
    void NavigatorClearBookmark() override {}
    void NavigatorDoAction(int index) override
    {
        actions.push_back(index);
        notifier.RefreshNavigatorButtons();
    }
    TcxNavigatorControlNotifier* NavigatorGetNotifier() override { return &notifier; }
    bool NavigatorIsActionSupported(int) override { return true; }
};

enum class NavTarget { TheNavigator, ItsPanel, ItsForm, TheRecords, TheNavigatorThenTheRecords, TheNavigatorThenItsImages };

} // namespace

class CxNavigatorHostRoadsTest : public ControlBaseTest {
protected:
    class Row;
};

// One row: the navigator on a panel of the form, linked to the form's records; the host's Next
// handler frees the target, then clicks Prior on the navigator it holds. The navigator of the
// form's hears of the records and the images freed at once through the form it has left.
class CxNavigatorHostRoadsTest::Row {
public:
    Row(CxNavigatorHostRoadsTest& t, NavTarget target) : t_(t), target_(target) {}

    void BuildTheForm()
    {
        panel_ = new TPanel(t_.form);
        panel_->SetParent(t_.form);
        panel_->SetBounds(0, 0, 300, 60);
        host_ = new TPanel(t_.form);
        host_->SetParent(t_.form);
        host_->SetBounds(0, 100, 300, 60);
        // Owned by its panel when the panel is what goes (a child another component owns only
        // leaves with its parent's window); else the form's, beside the records it drives.
        nav_ = new TcxNavigator(target_ == NavTarget::ItsPanel ? static_cast<TComponent*>(panel_) : t_.form);
        nav_->SetParent(panel_);
        nav_->SetBounds(5, 5, 280, 25);
        records_ = new HostRecords(t_.form);
        nav_->SetControl(records_);
        images_ = new TImageList(t_.form);   // the form's, beside the navigator: freed at once
        nav_->Buttons()->SetImages(images_);
        nav_->Buttons()->Next()->SetOnClick([this](TObject*) { NextClicked(); });
        nav_->Buttons()->Prior()->SetOnClick([this](TObject*) { ++clicksAfterTheFree_; });
        t_.form->Show();
        Settle();
    }
    void ClickNextBy(HostRoad road)
    {
        CallByHostRoad(road, *host_, [this] { nav_->ClickButton(nbiNext); });
        ASSERT_TRUE(freed_) << "the Next handler never ran";
    }
    void ExpectNothingMoreAndEverythingGone()
    {
        EXPECT_EQ(clicksAfterTheFree_, 0) << "a navigator that went fired Prior";
        if (target_ != NavTarget::TheRecords) {
            EXPECT_EQ(actionsAfterTheFree_, 0) << "a navigator that went asked the records to move";
        }
        Settle();
        EXPECT_EQ(static_cast<bool>(navAlive_), target_ == NavTarget::TheRecords) << "the navigator goes only with what was freed";
    }

private:
    void NextClicked()
    {
        freed_ = true;
        navAlive_ = vcl::Alive(nav_);
        actionsBefore_ = records_->actions.size();
        HostRecords* records = records_;
        switch (target_) {
        case NavTarget::TheNavigator: nav_->Free(); break;
        case NavTarget::ItsPanel: panel_->Free(); break;
        case NavTarget::ItsForm:
            t_.form->Free();
            t_.form = nullptr;
            break;
        case NavTarget::TheRecords: records_->Free(); records = nullptr; break;
        case NavTarget::TheNavigatorThenTheRecords:
            nav_->Free();
            records_->Free();
            records = nullptr;
            break;
        case NavTarget::TheNavigatorThenItsImages:
            nav_->Free();
            images_->Free();
            break;
        }
        nav_->ClickButton(nbiPrior);
        if (records)
            actionsAfterTheFree_ = static_cast<int>(records->actions.size() - actionsBefore_);
        if (target_ == NavTarget::TheRecords) {
            EXPECT_EQ(nav_->Control(), nullptr) << "the navigator still points at the records that went";
        }
    }

    CxNavigatorHostRoadsTest& t_;
    NavTarget target_;
    TPanel* panel_ = nullptr;
    TPanel* host_ = nullptr;
    TcxNavigator* nav_ = nullptr;
    HostRecords* records_ = nullptr;
    TImageList* images_ = nullptr;
    vcl::Alive navAlive_;
    std::size_t actionsBefore_ = 0;
    int actionsAfterTheFree_ = 0;
    int clicksAfterTheFree_ = 0;
    bool freed_ = false;
};

TEST_F(CxNavigatorHostRoadsTest, AProgramsClickWhoseHandlerFreesTheNavigatorOrWhatHoldsItFiresNothingMore)
{
    const std::pair<NavTarget, const char*> targets[] = {{NavTarget::TheNavigator, "the navigator"},
                                                      {NavTarget::ItsPanel, "its panel"},
                                                      {NavTarget::ItsForm, "its form"},
                                                      {NavTarget::TheRecords, "the records it drives"},
                                                      {NavTarget::TheNavigatorThenTheRecords, "the navigator, then its records"},
                                                      {NavTarget::TheNavigatorThenItsImages, "the navigator, then its images"}};
    for (const auto& [road, roadName] : kHostRoads)
        for (const auto& [target, targetName] : targets) {
            SCOPED_TRACE(std::string(roadName) + ", the handler frees " + targetName);
            if (!form) {
                form = new TForm(nullptr);
                form->SetBounds(100, 100, 300, 250);
            }
            Row row(*this, target);
            ASSERT_NO_FATAL_FAILURE(row.BuildTheForm());
            ASSERT_NO_FATAL_FAILURE(row.ClickNextBy(road));
            row.ExpectNothingMoreAndEverythingGone();
            if (form) {
                form->Free();
                form = nullptr;
            }
        }
}

// ---- a navigator in a modal dialog whose held Next frees the dialog ----

// The navigator stands in a dialog the program runs modally. The user holds Next; the dialog is
// freed while the button is held: by Next's own click on the repeat, or by a timer of the host's
// (the view closes under the held button). The dialog's run ends with mrCancel, the repeat of the
// navigator that went stops, and the ticks that come while the button is still held click nothing.
enum class ModalFree { ByTheHeldClick, ByAHostTimer };

class CxNavigatorInAModalDialogTest : public ControlBaseTest {
protected:
    class HeldNextFreesTheDialog;
};

class CxNavigatorInAModalDialogTest::HeldNextFreesTheDialog {
public:
    explicit HeldNextFreesTheDialog(ModalFree how) : how_(how) {}

    void BuildTheDialog()
    {
        dialog_ = new TForm(nullptr);
        dialog_->SetBounds(120, 120, 320, 120);
        nav_ = new TcxNavigator(dialog_);
        nav_->SetParent(dialog_);
        nav_->SetBounds(10, 10, 280, 25);
        records_ = new HostRecords(dialog_);
        nav_->SetControl(records_);
        nav_->Buttons()->Next()->SetOnClick([this](TObject*) { Clicked(); });
        timer_ = nav_->ViewInfo()->ButtonPressTimer();
        timerId_ = timer_->EventID();
    }
    void RunItAndHoldNext()
    {
        testmodal::TModalAnswer answer("the dialog with the navigator");
        answer.Then([this] { HoldNext(); });
        result_ = dialog_->ShowModal();
        dialog_ = nullptr;   // freed by the run's handler; gone with the loop
    }
    void ExpectTheRunEndedAndNothingMore()
    {
        EXPECT_TRUE(freed_) << "the dialog was never freed";
        EXPECT_EQ(result_, mrCancel) << "the run of the dialog that went gave another result";
        EXPECT_FALSE(repeatRanAfterTheFree_) << "the repeat of the navigator that went still ran";
        EXPECT_EQ(clicksAfterTheFree_, 0) << "the navigator that went clicked on";
        vcl::input::InjectMouse(WM_LBUTTONUP, at_, 0);
        Settle();
    }

private:
    void HoldNext()
    {
        nav_->ViewInfo()->Calculate();
        const TRect r = nav_->ViewInfo()->GetButtonViewInfoByButton(nav_->Buttons()->Next())->ButtonBounds;
        at_ = nav_->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        vcl::input::InjectMouse(WM_MOUSEMOVE, at_, 0);
        vcl::input::InjectMouse(WM_LBUTTONDOWN, at_, MK_LBUTTON);
        vcl::DrainPostedMessages();
        if (how_ == ModalFree::ByAHostTimer) {
            CallFromAHostTimer([this] { FreeTheDialog(); });
        } else {
            Tick();
        }
        ASSERT_TRUE(freed_) << "the dialog was never freed while Next was held";
        repeatRanAfterTheFree_ = timer_->Enabled();
        Tick();
        Tick();
    }
    void Tick()
    {
        vcl::PostMessage(cxTimerWindow(), WM_TIMER, timerId_, 0);
        vcl::DrainPostedMessages();
    }
    void Clicked()
    {
        if (freed_)
            ++clicksAfterTheFree_;
        else if (how_ == ModalFree::ByTheHeldClick)
            FreeTheDialog();
    }
    void FreeTheDialog()
    {
        freed_ = true;
        dialog_->Free();
    }

    ModalFree how_;
    TForm* dialog_ = nullptr;
    TcxNavigator* nav_ = nullptr;
    HostRecords* records_ = nullptr;
    TcxTimer* timer_ = nullptr;
    std::uintptr_t timerId_ = 0;
    TPoint at_{};
    int result_ = mrNone;
    bool freed_ = false;
    bool repeatRanAfterTheFree_ = false;
    int clicksAfterTheFree_ = 0;
};

TEST_F(CxNavigatorInAModalDialogTest, AHeldNextWhoseDialogIsFreedEndsTheRunAndClicksNoMore)
{
    for (const auto& [how, name] : {std::pair(ModalFree::ByTheHeldClick, "by the held button's click"),
                                    std::pair(ModalFree::ByAHostTimer, "by a timer of the host's")}) {
        SCOPED_TRACE(name);
        HeldNextFreesTheDialog run(how);
        run.BuildTheDialog();
        run.RunItAndHoldNext();
        run.ExpectTheRunEndedAndNothingMore();
    }
}
