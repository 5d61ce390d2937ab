// The default edit style controllers a program puts on its forms share one set of default styles
// and one style-changed handler. A form that set the handler through its own controller and then
// went (another form's controller stays) must not be called when the default styles change later:
// its handler is a method of an object that went.
#include <gtest/gtest.h>

#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "toolkit/editors/cxEdit.h"

#include <memory>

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

} // namespace defaultstylehandler
