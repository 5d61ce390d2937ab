// The toolkit's own messages (an editor refusing a text in the delay dialog's grid) as the
// program shows them: titled with the program's title, over the window the operator works in,
// not in a box that stands nowhere in particular.
#include "BoxWatch.h"
#include "console/FDlgDelayTime.h"
#include "console/MessageBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ToolkitMessages, StandOverTheActiveWindowTitledWithTheProgram)
{
    EnsureVclApp();
    const TMessageNotifier before = Application->SetMessageNotifier(nullptr);
    RouteToolkitMessages();
    TDlgDelay dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == &dialog; }, 2s));
    TBoxWatch boxes;
    Application->ShowException(rtl::Exception("\"abc\"不是有效的整数"));
    Application->SetMessageNotifier(before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Title, "Ammerlin");
    EXPECT_EQ(boxes.Boxes()[0].Owner, &dialog);
}
