// A press on the scroll bar of a grid that does not have the focus gives the grid the focus first,
// and the grid's OnEnter runs before the bar takes the press. The program's OnEnter frees the grid
// (and its bar with it), frees the grid's form, shows a modal box, or raises. Whatever it does, the
// press returns without touching what went, nobody holds the mouse afterwards, and a grid that
// stays does not go on scrolling by itself once the user let the button go.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include <QPointer>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>

using namespace lifetime;

namespace apressonthescrollbar {

class APressOnTheScrollBarOfAGridTheFocusEnters : public LifetimeTest {};

TEST_F(APressOnTheScrollBarOfAGridTheFocusEnters, LeavesNothingHeldAndNothingScrolling)
{
    enum class Act { FreesTheGrid, FreesItsForm, ShowsABox, Raises };
    const struct Acting {
        Act act;
        const char* name;
    } acts[] = {{Act::FreesTheGrid, "frees the grid"},
                {Act::FreesItsForm, "frees its form"},
                {Act::ShowsABox, "shows a modal box"},
                {Act::Raises, "raises"}};
    for (const Acting& a : acts) {
        SCOPED_TRACE(std::string("the grid's OnEnter ") + a.name);
        auto* second = new TForm(nullptr);
        second->SetBounds(140, 140, 340, 300);
        ASSERT_TRUE(Activate(second));
        cx::TcxVerticalGrid* grid = ShowGrid(60, second);
        auto* other = new cx::TcxTextEdit(second);
        other->SetParent(second);
        other->SetBounds(10, 220, 200, 24);
        other->InnerEdit()->GetControl()->SetFocus();
        Spin();
        ASSERT_FALSE(grid->Focused());
        const vcl::Alive gridAlive(grid), formAlive(second);
        cx::TcxControlScrollBar* bar = grid->VScrollBar();
        ASSERT_TRUE(bar && bar->Visible());
        const HWND barWnd = bar->Handle();
        int entered = 0;
        grid->OnEnter = [&](rtl::TObject*) {
            if (++entered > 1)
                return;
            switch (a.act) {
            case Act::FreesTheGrid: grid->Free(); break;
            case Act::FreesItsForm: second->Free(); break;
            case Act::ShowsABox: {
                auto* box = new TForm(nullptr);
                box->SetBounds(200, 200, 120, 80);
                testmodal::TModalAnswer answer("the box the grid's OnEnter shows", [box] { box->SetModalResult(mrOk); });
                box->ShowModal();
                box->Free();
                break;
            }
            case Act::Raises: throw std::runtime_error("the program's OnEnter failed");
            }
        };
        const QPointer<QWidget> peer = bar->Peer();
        const QPoint arrow(bar->Width() / 2, bar->Height() - 5);
        QTest::mousePress(peer, Qt::LeftButton, {}, arrow);
        Spin();
        if (peer)
            QTest::mouseRelease(peer, Qt::LeftButton, {}, arrow);
        Spin();
        EXPECT_EQ(entered, 1) << "the press gave the grid the focus " << entered << " times";
        EXPECT_TRUE(GetCapture() == nullptr || GetCapture() != barWnd) << "the bar still holds the mouse";
        if (gridAlive) {
            const int top = grid->Scroller()->GetTopVisibleRowIndex();
            testwait::TimerTicks(std::chrono::milliseconds(60), 5);
            Spin();
            EXPECT_EQ(grid->Scroller()->GetTopVisibleRowIndex(), top) << "the grid scrolls on after the button went up";
        }
        if (formAlive)
            second->Free();
        Spin();
    }
    ExpectTheFormWorks();
}

} // namespace apressonthescrollbar
