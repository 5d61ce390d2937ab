// The default edit style controllers a program puts on its forms share one set of default styles
// and one style-changed handler. A form that set the handler through its own controller and then
// went (another form's controller stays) must not be called when the default styles change later:
// its handler is a method of an object that went.
#include <gtest/gtest.h>

#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "toolkit/editors/cxEdit.h"

#include <memory>
#include <utility>

using namespace cx;

namespace defaultstylehandler {

// (The editors' units stand: the shared default controller is theirs.)
class TheDefaultStyleHandlerOfAControllerThatWent : public lifetime::LifetimeTest {};

// The handler a controller set is withdrawn when that controller goes while another stays.
TEST_F(TheDefaultStyleHandlerOfAControllerThatWent, IsNotCalledAfterItsControllerWent)
{
    auto* staying = new TcxDefaultEditStyleController(form);
    auto* secondForm = new TForm(nullptr);
    auto* going = new TcxDefaultEditStyleController(secondForm);
    auto calls = std::make_shared<int>(0);
    going->SetOnStyleChanged([calls](rtl::TObject*) { ++*calls; });
    going->Style()->SetColor(clYellow);
    EXPECT_GT(*calls, 0) << "the handler never ran while its controller stood";
    const int before = *calls;
    secondForm->Free();   // its controller goes with it
    staying->Style()->SetColor(clAqua);
    EXPECT_EQ(*calls, before) << "the handler of a controller that went was called";
    staying->Free();
}

// The same from a timer of the program's: its tick frees the second form (whose controller set
// the handler) and then changes the default styles, as a program rebuilding its forms would. The
// form waits for the loop's turn and is going meanwhile: its handler must not be called then,
// nor after.
// Fails now: the controller withdraws the handler only in its destructor, which waits for the
// loop's turn, so the going form's handler runs for the style changed in the same tick.
TEST_F(TheDefaultStyleHandlerOfAControllerThatWent, DISABLED_IsNotCalledOnceItsControllerIsGoingInATick)
{
    auto* staying = new TcxDefaultEditStyleController(form);
    auto* secondForm = new TForm(nullptr);
    auto* going = new TcxDefaultEditStyleController(secondForm);
    auto calls = std::make_shared<int>(0);
    going->SetOnStyleChanged([calls](rtl::TObject*) { ++*calls; });
    int before = -1;
    bool ticked = false;
    auto* timer = new TTimer(form);
    timer->SetInterval(1);
    timer->SetOnTimer([&](TObject*) {
        if (std::exchange(ticked, true))
            return;
        before = *calls;
        secondForm->Free();
        staying->Style()->SetColor(clAqua);
    });
    timer->SetEnabled(true);
    EXPECT_TRUE(SpinUntil([&] { return ticked; })) << "the program's timer never ticked";
    timer->Free();
    Spin();
    EXPECT_EQ(*calls, before) << "the handler of a going controller was called";
    staying->Style()->SetColor(clYellow);
    EXPECT_EQ(*calls, before) << "the handler of a controller that went was called";
    staying->Free();
}

} // namespace defaultstylehandler
