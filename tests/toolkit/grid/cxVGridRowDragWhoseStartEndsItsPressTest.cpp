// A row drag of the vertical grid whose start (the program's OnStartDrag of the grid) ends the press
// the drag stands on: the grid hidden, disabled, taken out of its window, given another showing
// parent, freed; the mouse mode cancelled; a box taking the release; the customization form the
// press was made in closed. Both roads a row drag starts by: a row's header pressed in the grid and
// dragged past the square, an item pressed in the customization form's list and dragged out. The
// drag ends before it takes the mouse, as a cancel: no drag under way, no capture, no floating
// header left hooked to the mouse, its end told once with no target while the grid lives, and the
// user's release and next click move no row.
#include "VGridTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxInplaceDragDrop.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vgtest;

class VGridRowDragWhoseStartEndsItsPress : public VGridTest {
protected:
    VGridRowDragWhoseStartEndsItsPress() : VGridTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
    }
    // A fresh grid of three shown rows and one hidden, its customization form open beside it.
    void Build()
    {
        g = new TcxVerticalGrid(form);
        g->RecreateViewInfo();
        g->Font()->SetHeight(-13);
        for (const char* caption : {"Voltage", "Current", "Power"})
            g->Add<TcxEditorRow>()->Properties()->SetCaption(caption);
        hidden = g->Add<TcxEditorRow>();
        hidden->Properties()->SetCaption("Frequency");
        hidden->SetVisible(false);
        form->SetBounds(100, 100, 200, 300);
        ASSERT_TRUE(Activate(form));
        PutOnForm(g, form, 200, 150);
        other = new TPanel(form);
        other->SetParent(form);
        other->SetBounds(0, 160, 200, 100);
        g->Customizing()->SetVisible(true);
        ASSERT_NE(g->Customizing()->Form(), nullptr);
        QWidget* w = g->Customizing()->Form()->Peer();
        ASSERT_TRUE(SpinUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        g->OnStartDrag = [this](rtl::TObject*, TDragObject*&) {
            if (onStart)
                std::exchange(onStart, nullptr)();
        };
        g->OnEndDrag = [this](rtl::TObject*, rtl::TObject* t, int, int) { ends.push_back(t); };
    }
    std::vector<bool> Shown() const
    {
        std::vector<bool> shown;
        for (int i = 0; i < g->Rows()->GetCount(); ++i)
            shown.push_back(g->Rows()->GetRow(i)->Visible());
        return shown;
    }

    TcxVerticalGrid* g = nullptr;
    TcxEditorRow* hidden = nullptr;
    TPanel* other = nullptr;
    std::function<void()> onStart;
    std::vector<rtl::TObject*> ends;
};

struct Action {
    const char* name;
    std::function<void(TcxVerticalGrid* g, TPanel* other)> act;
    bool frees = false;
    bool takesTheRelease = false;
    // Ends the press only when it was made in the customization form's list.
    bool onlyFromTheList = false;
};

// What the start's handler may do beside ending the press, on the road from the list: the grid
// moved onto another shown parent, or given a new row, lays out anew, or the customization form
// closes, while the list's header that the drag's picture is drawn from is still held.
const std::vector<Action>& RelayingActions()
{
    static const std::vector<Action> actions = {
        {"the grid is given another showing parent", [](TcxVerticalGrid* g, TPanel* p) { g->SetParent(p); }},
        {"a row is added to the grid", [](TcxVerticalGrid* g, TPanel*) { g->Add<TcxEditorRow>()->Properties()->SetCaption("Energy"); }},
        {"the customization form is closed", [](TcxVerticalGrid* g, TPanel*) { g->Customizing()->SetVisible(false); }},
    };
    return actions;
}

TEST_F(VGridRowDragWhoseStartEndsItsPress, EndsAsACancelBeforeItTakesTheMouse)
{
    const std::vector<Action> actions = {
        {"the grid is hidden", [](TcxVerticalGrid* g, TPanel*) { g->SetVisible(false); }},
        {"the grid is disabled", [](TcxVerticalGrid* g, TPanel*) { g->SetEnabled(false); }},
        {"the grid is taken out of its window", [](TcxVerticalGrid* g, TPanel*) { g->SetParent(nullptr); }},
        {"the grid is given another showing parent", [](TcxVerticalGrid* g, TPanel* p) { g->SetParent(p); }},
        {"the grid is freed", [](TcxVerticalGrid* g, TPanel*) { g->Free(); }, true},
        {"the mouse mode is cancelled", [](TcxVerticalGrid*, TPanel*) { vcl::input::CancelMouseMode(); }},
        {"the customization form is closed", [](TcxVerticalGrid* g, TPanel*) { g->Customizing()->SetVisible(false); },
         false, false, true},
        {"a box takes the release",
         [](TcxVerticalGrid*, TPanel*) {
             TForm* box = CreateMessageDialog("放到哪里?", mtConfirmation, TMsgDlgButtons{mbOK});
             const testmodal::TModalAnswer answer("the box in the row drag's start", [box] {
                 vcl::input::InjectMouse(WM_LBUTTONUP, box->ClientToScreen({3, 3}), 0);
                 box->SetModalResult(mrOk);
             });
             ShowMessageDialog(box);
         },
         false, true},
    };
    for (const bool fromTheList : {false, true})
        for (const Action& action : actions) {
            if (action.onlyFromTheList && !fromTheList)
                continue;
            // From the list, the grid given another parent is ADragFromTheListSurvivesAStartThatLaysTheGridOut's.
            if (fromTheList && std::string(action.name) == RelayingActions()[0].name)
                continue;
            SCOPED_TRACE(std::string(fromTheList ? "an item dragged out of the list, " : "a row dragged in the grid, ") +
                         action.name);
            Build();
            ASSERT_NE(g, nullptr);
            const vcl::Alive alive(g);
            bool started = false;
            onStart = [&, action] {
                started = true;
                action.act(g, other);
            };
            ends.clear();
            const std::vector<bool> before = Shown();
            TcxVerticalGridItemsCustomizeListBox* list = g->Customizing()->RowList();
            QWidget* listPeer = list->Peer();
            if (fromTheList) {
                QTest::mousePress(listPeer, Qt::LeftButton, {}, QPoint(20, 5));
                QTest::mouseMove(listPeer, QPoint(20, 5 + 3 * 17));
            } else {
                TcxCustomRow* power = g->RowByCaption("Power");
                const int y = g->ViewInfo()->GetRowViewInfo(power)->RowRect.Top + 4;
                testmodal::PressAndMoveInItsLoop(g, QPoint(20, y), QPoint(35, y));
            }
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            EXPECT_TRUE(started);
            EXPECT_EQ(bool(alive), !action.frees);
            if (alive) {
                EXPECT_FALSE(g->Dragging());
                EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
            } else {
                EXPECT_TRUE(ends.empty());
            }
            // A press made in the list keeps the list's own capture while the button is held.
            if (alive) {
                EXPECT_NE(GetCaptureControl(), g);
            }
            if (!fromTheList) {
                EXPECT_EQ(GetCapture(), nullptr);
            }
            EXPECT_FALSE(cxDragImagesHookInstalled());
            EXPECT_EQ(cxDragImageHelper(), nullptr);
            // The user goes on: lets go over where a row would drop, clicks there again.
            if (alive) {
                const bool listShows = g->Customizing()->Visible() && list->Showing();
                QWidget* at = !g->Showing() ? form->Peer() : fromTheList || !listShows ? g->Peer() : listPeer;
                if (!action.takesTheRelease)
                    QTest::mouseRelease(at, Qt::LeftButton, {}, QPoint(30, 30));
                // A click on a row's header waits in the grid's drag detection for its release.
                if (at == g->Peer())
                    testmodal::ClickThroughItsLoop(g, QPoint(30, 30));
                else
                    QTest::mouseClick(at, Qt::LeftButton, {}, QPoint(30, 30));
                vcl::DrainPostedMessages();
                EXPECT_EQ(Shown(), before);
                EXPECT_EQ(ends.size(), 1u);
                EXPECT_FALSE(g->Dragging());
                EXPECT_EQ(GetCapture(), nullptr);
                g->Free();
            } else if (!action.takesTheRelease) {
                QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            }
            other->Free();
            vcl::DrainPostedMessages();
            SpinUntil([] { return rtl::PendingFreeCount() == 0; });
            g = nullptr;
        }
}

} // namespace

namespace {

// An item dragged out of the customization form's list, the grid's OnStartDrag moving the grid onto
// another shown parent, adding a row or closing the customization form: the list's layout goes
// while the drag starts, and the drag's floating header, drawn from the list's layout of the row,
// must not be drawn from the layout that went (it was: a use of freed memory).
TEST_F(VGridRowDragWhoseStartEndsItsPress, ADragFromTheListSurvivesAStartThatLaysTheGridOut)
{
    for (const Action& action : RelayingActions()) {
        SCOPED_TRACE(action.name);
        Build();
        ASSERT_NE(g, nullptr);
        onStart = [&, action] { action.act(g, other); };
        QWidget* listPeer = g->Customizing()->RowList()->Peer();
        QTest::mousePress(listPeer, Qt::LeftButton, {}, QPoint(20, 5));
        QTest::mouseMove(listPeer, QPoint(20, 5 + 3 * 17));
        vcl::DrainPostedMessages();
        EXPECT_FALSE(cxDragImagesHookInstalled() && !g->Dragging());
        QTest::mouseRelease(g->Peer(), Qt::LeftButton, {}, QPoint(30, 30));
        vcl::DrainPostedMessages();
        EXPECT_FALSE(g->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
        g->Free();
        other->Free();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        g = nullptr;
    }
}

} // namespace
