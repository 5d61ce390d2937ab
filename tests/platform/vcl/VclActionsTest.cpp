// Actions linked to buttons under real clicks: what the button takes from its action, what it
// follows later, which click runs what, and the ends of the action and of the button.
#include "VclTestSupport.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class VclActionsTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 220);
        button = new TButton(form);
        button->SetBounds(10, 10, 90, 25);
        button->SetParent(form);
        action = new TAction(form);
        action->SetCaption("&Send");
        action->SetHint("Send the frame");
        action->OnExecute = [this](rtl::TObject* sender) {
            lastSender = sender;
            ++executed;
        };
        ASSERT_TRUE(Activate(form));
    }
    void TearDown() override { form->Free(); }
    void Click()
    {
        vcl::input::ResetClickCount();   // separate clicks, not a double click
        QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        vcl::DrainPostedMessages();
    }
    TForm* form = nullptr;
    TButton* button = nullptr;
    TAction* action = nullptr;
    int executed = 0;
    rtl::TObject* lastSender = nullptr;
};

TEST_F(VclActionsTest, AButtonTakesItsActionAndAClickRunsItOnce)
{
    button->SetAction(action);
    EXPECT_EQ(button->Action(), action);
    EXPECT_NE(dynamic_cast<TButtonActionLink*>(button->ActionLink()), nullptr);
    EXPECT_EQ(button->Caption(), "&Send");
    EXPECT_EQ(button->Hint, "Send the frame");
    Click();
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(lastSender, action);

    // AutoCheck checks the action on each run; a disabled action disables the button.
    action->AutoCheck = true;
    Click();
    EXPECT_TRUE(action->Checked());
    EXPECT_EQ(executed, 2);
    action->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    Click();
    EXPECT_EQ(executed, 2);
    action->SetEnabled(true);

    // A handler of the button's own runs instead of the action.
    int own = 0;
    button->OnClick = [&](rtl::TObject*) { ++own; };
    Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(executed, 2);
}

TEST_F(VclActionsTest, TheButtonFollowsTheActionWhereItStillShowsIt)
{
    button->SetAction(action);
    action->SetCaption("&Stop");
    EXPECT_EQ(button->Caption(), "&Stop");
    action->SetVisible(false);
    EXPECT_FALSE(button->Visible());
    action->SetVisible(true);
    // A caption set by hand is the button's own: the action's next caption passes it by.
    button->SetCaption("Halt");
    action->SetCaption("&Pause");
    EXPECT_EQ(button->Caption(), "Halt");
    action->SetHint("Stop sending");
    EXPECT_EQ(button->Hint, "Stop sending");

    // The action list lends its images.
    auto* images = new TImageList(form);
    action->SetActionList(new TActionList(form));
    action->ActionList()->SetImages(images);
    EXPECT_EQ(action->Images(), images);
    images->Free();
    EXPECT_EQ(action->Images(), nullptr);
}

TEST_F(VclActionsTest, EitherEndGoesCleanly)
{
    button->SetAction(action);
    EXPECT_EQ(action->ClientCount(), 1);
    action->Free();
    EXPECT_EQ(button->Action(), nullptr);
    EXPECT_EQ(button->ActionLink(), nullptr);
    // The handler the button took stays its own OnClick, now called for the button.
    Click();
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(lastSender, button);

    action = new TAction(form);
    button->SetAction(action);
    button->Free();
    EXPECT_EQ(action->ClientCount(), 0);
    action->SetCaption("after");   // no link left to reach
}

// A control lent to a hidden window and given back shows again when that window shows.
TEST_F(VclActionsTest, AChildShownWhileItsWindowWasHiddenShowsWithTheWindow)
{
    auto* panel = new TForm(nullptr);
    panel->SetBounds(50, 50, 120, 80);
    auto* child = new TButton(panel);
    child->SetParent(panel);
    panel->Show();
    SpinUntil([&] { return child->Peer() && child->Peer()->isVisible(); });
    ASSERT_TRUE(child->Peer()->isVisible());
    panel->Hide();
    child->SetVisible(false);
    child->SetVisible(true);
    panel->Show();
    SpinUntil([&] { return child->Peer()->isVisible(); });
    EXPECT_TRUE(child->Peer()->isVisible());
    panel->Free();
}

// A form placed inside another window shows there as a child window, leaves its host the active
// window, and is a window of its own again once taken out.
TEST_F(VclActionsTest, AFormPlacedInAWindowShowsInsideItWithoutTakingTheActivation)
{
    auto* guest = new TForm(nullptr);
    guest->SetBounds(0, 0, 100, 60);
    guest->BorderStyle = bsDialog;
    guest->SetParent(form);
    guest->SetVisible(true);
    SpinUntil([&] { return guest->Peer() && guest->Peer()->isVisible(); });
    ASSERT_TRUE(guest->Peer() && guest->Peer()->isVisible());
    EXPECT_FALSE(guest->Peer()->isWindow());
    EXPECT_EQ(guest->Peer()->window(), form->Peer());
    Settle();
    EXPECT_TRUE(form->Active());
    guest->SetVisible(false);
    guest->SetParent(nullptr);
    guest->Show();
    SpinUntil([&] { return guest->Peer() && guest->Peer()->isVisible(); });
    ASSERT_TRUE(guest->Peer());
    EXPECT_TRUE(guest->Peer()->isWindow());
    guest->Free();
}

} // namespace
