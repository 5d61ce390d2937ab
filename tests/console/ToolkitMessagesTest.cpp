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
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == &dialog; }));
    TBoxWatch boxes;
    Application->ShowException(rtl::Exception("\"abc\"不是有效的整数"));
    Application->SetMessageNotifier(before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Title, "Ammerlin");
    EXPECT_EQ(boxes.Boxes()[0].Owner, &dialog);
}

// A box stands over a window that something running while it waits (a timer, the line) closes
// for good: Qt takes the box along with its window, and the program goes on without freeing it
// twice.
TEST(ToolkitMessages, ABoxWhoseWindowGoesWhileItStandsIsFreedOnce)
{
    EnsureVclApp();
    auto* window = new QWidget;
    window->resize(300, 200);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return QApplication::activeWindow() == window; }));
    bool boxSeen = false;
    const testmodal::TModalAnswer answer("the box over the window", [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            boxSeen = boxSeen || (qobject_cast<QMessageBox*>(w) && w->isVisible());
        delete window;
    });
    ShowMessageBox(window, TMessageKind::Error, "端口已关闭");
    EXPECT_TRUE(boxSeen);
}

// The same over a form of ours that a timer frees while the box stands: the form goes at the end
// of the timer's dispatch, inside the box's loop, and its window takes the box along.
TEST(ToolkitMessages, ABoxOverAFormFreedWhileItStandsIsFreedOnce)
{
    EnsureVclApp();
    auto* form = new TForm(nullptr);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    form->Peer()->activateWindow();
    QApplication::setActiveWindow(form->Peer());
    ASSERT_TRUE(SpinUntil([&] { return form->Active(); }));
    bool boxSeen = false;
    const testmodal::TModalAnswer answer("the box over the form", [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            boxSeen = boxSeen || (qobject_cast<QMessageBox*>(w) && w->isVisible());
        form->Free();
    });
    ShowMessageBox(form->Peer(), TMessageKind::Error, "端口已关闭");
    EXPECT_TRUE(boxSeen);
    Settle();
}
