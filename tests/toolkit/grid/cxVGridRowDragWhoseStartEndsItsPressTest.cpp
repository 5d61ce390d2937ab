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
};

TEST_F(VGridRowDragWhoseStartEndsItsPress, EndsAsACancelBeforeItTakesTheMouse)
{
    const std::vector<Action> actions = {
        {"the grid is hidden", [](TcxVerticalGrid* g, TPanel*) { g->SetVisible(false); }},
        {"the grid is disabled", [](TcxVerticalGrid* g, TPanel*) { g->SetEnabled(false); }},
        {"the grid is taken out of its window", [](TcxVerticalGrid* g, TPanel*) { g->SetParent(nullptr); }},
        {"the grid is given another showing parent", [](TcxVerticalGrid* g, TPanel* p) { g->SetParent(p); }},
        {"the grid is freed", [](TcxVerticalGrid* g, TPanel*) { g->Free(); }, true},
        {"the mouse mode is cancelled", [](TcxVerticalGrid*, TPanel*) { vcl::input::CancelMouseMode(); }},
        {"the customization form is closed", [](TcxVerticalGrid* g, TPanel*) { g->Customizing()->SetVisible(false); }},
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
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_FALSE(cxDragImagesHookInstalled());
            EXPECT_EQ(cxDragImageHelper(), nullptr);
            // The user goes on: lets go over where a row would drop, clicks there again.
            if (alive) {
                const bool listShows = g->Customizing()->Visible() && list->Showing();
                QWidget* at = fromTheList || !listShows ? g->Peer() : listPeer;
                if (!action.takesTheRelease)
                    QTest::mouseRelease(at, Qt::LeftButton, {}, QPoint(30, 30));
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
