// Drag and drop inside the program, driven by real mouse and key events: the drop side's
// refusals and acceptance, the drop, the end notice, Escape, and the drag image under the pointer.
#include "VclTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

class DragSource : public ProbeControl {
public:
    using ProbeControl::ProbeControl;
    TDragImageList* images = nullptr;
    TDragImageList* GetDragImages() override { return images; }
};

class Spot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

class VclDragDropTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        form = new ProbeForm(nullptr, "F");
        form->SetBounds(100, 100, 300, 200);
        source = new DragSource(form, "S");
        source->SetBounds(10, 10, 60, 40);
        source->SetParent(form);
        source->DragMode = dmAutomatic;
        refusing = new ProbeControl(form, "R");
        refusing->SetBounds(100, 10, 60, 40);
        refusing->SetParent(form);
        accepting = new Spot(form);
        accepting->SetBounds(200, 10, 60, 40);
        accepting->SetParent(form);
        refusing->OnDragOver = [&](rtl::TObject*, rtl::TObject* src, int, int, TDragState state, bool& accept) {
            overs.push_back({"R", state, src});
            accept = false;
        };
        accepting->OnDragOver = [&](rtl::TObject*, rtl::TObject* src, int, int, TDragState state, bool& accept) {
            overs.push_back({"C", state, src});
            accept = src == source;
        };
        accepting->OnDragDrop = [&](rtl::TObject*, rtl::TObject* src, int x, int y) { drops.push_back({src, {x, y}}); };
        source->OnEndDrag = [&](rtl::TObject*, rtl::TObject* target, int, int) { ends.push_back(target); };
    }
    void TearDown() override
    {
        if (form)
            form->Free();
    }
    struct Over {
        std::string who;
        TDragState state;
        rtl::TObject* source;
        friend bool operator==(const Over&, const Over&) = default;
    };
    ProbeForm* form = nullptr;
    DragSource* source = nullptr;
    ProbeControl* refusing = nullptr;
    Spot* accepting = nullptr;
    std::vector<Over> overs;
    std::vector<std::pair<rtl::TObject*, TPoint>> drops;
    std::vector<rtl::TObject*> ends;
};

TEST_F(VclDragDropTest, DragOverRefusalsThenADrop)
{
    ASSERT_TRUE(Activate(form));
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(source->Dragging());
    QTest::mouseMove(refusing->Peer(), QPoint(5, 5));
    EXPECT_EQ(Screen->Cursor(), crNoDrop);
    QTest::mouseMove(refusing->Peer(), QPoint(8, 5));
    QTest::mouseMove(form->Peer(), QPoint(210, 20));
    EXPECT_EQ(Screen->Cursor(), crDrag);
    QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(212, 22));
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // The source itself has no OnDragOver: it refuses without a word.
    EXPECT_EQ(overs, (std::vector<Over>{{"R", dsDragEnter, source}, {"R", dsDragMove, source},
                                        {"R", dsDragMove, source}, {"R", dsDragLeave, source},
                                        {"C", dsDragEnter, source}, {"C", dsDragMove, source}}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].first, source);
    EXPECT_EQ(drops[0].second, (TPoint{12, 12}));
    EXPECT_EQ(ends, std::vector<rtl::TObject*>{accepting});
}

TEST_F(VclDragDropTest, ReleasingOverARefusingControlOrEscapeDropsNothing)
{
    ASSERT_TRUE(Activate(form));
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(refusing->Peer(), QPoint(5, 5));
    QTest::mouseRelease(refusing->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});

    source->SetFocus();
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(form->Peer(), QPoint(210, 20));
    ASSERT_TRUE(source->Dragging());
    QTest::keyClick(source->Peer(), Qt::Key_Escape);
    EXPECT_FALSE(source->Dragging());
    QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(210, 20));
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(ends, (std::vector<rtl::TObject*>{nullptr, nullptr}));
}

TEST_F(VclDragDropTest, TheDragImageFollowsThePointer)
{
    ASSERT_TRUE(Activate(form));
    TDragImageList images(nullptr);
    images.SetWidth(8);
    images.SetHeight(8);
    TBitmap picture;
    picture.SetSize(8, 8);
    images.Add(&picture, nullptr);
    ASSERT_TRUE(images.SetDragImage(0, 2, 3));
    source->images = &images;
    source->DragMode = dmManual;
    source->OnMouseDown = [&](rtl::TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 5); };
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(source->Dragging());
    // Not started before the pointer moved the threshold: no notices yet.
    QTest::mouseMove(source->Peer(), QPoint(7, 6));
    EXPECT_TRUE(overs.empty());
    QTest::mouseMove(form->Peer(), QPoint(220, 30));
    ASSERT_NE(images.DragWindow(), nullptr);
    const TPoint at = form->ClientToScreen({220, 30});
    EXPECT_EQ(images.DragWindow()->BoundsRect(), (TRect{at.X - 2, at.Y - 3, at.X + 6, at.Y + 5}));
    EXPECT_TRUE(images.DragWindow()->Peer()->isVisible());
    EXPECT_EQ(images.DragWindow()->Peer()->windowType(), Qt::ToolTip);
    QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(220, 30));
    EXPECT_EQ(images.DragWindow(), nullptr);
    EXPECT_EQ(drops.size(), 1u);
}

// A window standing over another at the drop point takes the drop, in the order the window system
// stacks them: a window the form owns (a tool window) stays over it when a press on the form
// activates it, a window of its own goes under the form that press raises, and a window that stays
// on top stays there. Only the point of the drop is covered; the drag starts where the form shows.
TEST_F(VclDragDropTest, TheWindowStackedOnTopAtTheDropPointTakesTheDrop)
{
    class OverForm : public ProbeForm {
    public:
        using ProbeForm::ProbeForm;
        TWinControl* owner = nullptr;
        void CreateParams(TCreateParams& params) override
        {
            ProbeForm::CreateParams(params);
            if (owner) {
                params.ExStyle |= WS_EX_TOOLWINDOW;
                params.WndParent = owner->Handle();
            }
        }
    };
    enum Over { Owned, Unowned, StaysOnTop };
    struct Case {
        const char* name;
        Over over;
        bool overTakesTheDrop;
    };
    const Case cases[] = {
        {"a tool window the form owns", Owned, true},
        {"a form of its own", Unowned, false},
        {"a form that stays on top", StaysOnTop, true},
    };
    ASSERT_TRUE(Activate(form));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops.clear();
        auto* over = new OverForm(nullptr, "O");
        if (c.over == Owned)
            over->owner = form;
        if (c.over == StaysOnTop)
            over->FormStyle = fsStayOnTop;
        std::vector<rtl::TObject*> overDrops;
        auto* spot = new Spot(over);
        spot->SetBounds(0, 0, 80, 60);
        spot->SetParent(over);
        spot->OnDragOver = [&](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        spot->OnDragDrop = [&](rtl::TObject*, rtl::TObject* src, int, int) { overDrops.push_back(src); };
        // Over the form's accepting spot, its left part and the source left free.
        const TPoint target = ScreenOf(accepting, 20, 20);
        over->SetBounds(target.X - 10, target.Y - 10, 80, 60);
        over->Show();
        ASSERT_TRUE(SpinUntil([&] { return over->Peer()->windowHandle() && over->Peer()->windowHandle()->isExposed(); }));
        const TPoint local = over->ScreenToClient(target);
        ASSERT_EQ(spot, over->ControlAtPos(local, false));
        // The press activates the form again.
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(SpinUntil([&] { return form->Active(); }));
        ASSERT_TRUE(source->Dragging());
        const QPoint at = form->Peer()->mapFromGlobal(QPoint(target.X, target.Y));
        QTest::mouseMove(form->Peer(), at);
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(source->Dragging());
        EXPECT_EQ(overDrops.size(), c.overTakesTheDrop ? 1u : 0u);
        EXPECT_EQ(drops.size(), c.overTakesTheDrop ? 0u : 1u);
        over->Free();
    }
}

// A modal box opening while the button is held over a target that accepts (a timer's message)
// takes the mouse, and the drag ends there without a drop. The release that follows, on the box,
// drops nothing, and the box's own button answers the click that follows it.
TEST_F(VclDragDropTest, AModalBoxThatOpensInADragEndsItWithoutADrop)
{
    ASSERT_TRUE(Activate(form));
    QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(form->Peer(), QPoint(210, 20));
    ASSERT_TRUE(source->Dragging());
    ASSERT_EQ(Screen->Cursor(), crDrag);
    bool draggingInBox = true;
    int answer = mrNone;
    QTimer::singleShot(0, qApp, [&] {
        TForm* box = CreateMessageDialog("电表已断开", mtInformation, TMsgDlgButtons{mbOK, mbCancel});
        const testmodal::TModalAnswer answerBox("the box in the drag", [&, box] {
            draggingInBox = source->Dragging();
            QTest::mouseRelease(box->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            for (int i = 0; i < box->ControlCount(); ++i)
                if (auto* ok = dynamic_cast<TButton*>(box->Controls(i)); ok && ok->ModalResult == mrOk)
                    QTest::mouseClick(ok->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        answer = ShowMessageDialog(box);
    });
    ASSERT_TRUE(SpinUntil([&] { return answer != mrNone; }));
    EXPECT_FALSE(draggingInBox);
    EXPECT_EQ(answer, mrOk);
    EXPECT_FALSE(source->Dragging());
    EXPECT_TRUE(drops.empty());
    EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(GetCapture(), nullptr);
}

// A drag whose start shows a box (its OnStartDrag asks something) while the release comes in the
// box's loop: the drag begun by the press or by a move is over when the box closes. It does not
// follow the pointer with no button down, and the next click on a target that accepts drops
// nothing.
TEST_F(VclDragDropTest, ABoxInTheDragsStartThatTookTheReleaseEndsTheDrag)
{
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    const auto at = [&](TControl* c, int x, int y) {
        const TPoint s = c->ClientToScreen({x, y});
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    };
    bool byAMove = false;
    bool asked = false;
    source->OnMouseMove = [&](rtl::TObject*, TShiftState shift, int, int) {
        if (byAMove && shift.Contains(ssLeft) && !source->Dragging())
            source->BeginDrag(true, -1);
    };
    source->OnStartDrag = [&](rtl::TObject*, TDragObject*&) {
        if (asked)
            return;
        asked = true;
        TForm* box = CreateMessageDialog("拖到哪里?", mtConfirmation, TMsgDlgButtons{mbOK});
        const testmodal::TModalAnswer answer("the box in the drag's start", [&, box] {
            QTest::mouseRelease(window, Qt::LeftButton, {}, at(source, 8, 8));
            box->SetModalResult(mrOk);
        });
        ShowMessageDialog(box);
    };
    for (bool move : {false, true}) {
        SCOPED_TRACE(move ? "begun by a move" : "begun by the press");
        byAMove = move;
        asked = false;
        drops.clear();
        ends.clear();
        source->DragMode = move ? dmManual : dmAutomatic;
        QTest::mousePress(window, Qt::LeftButton, {}, at(source, 5, 5));
        QTest::mouseMove(window, at(source, 8, 8));
        ASSERT_TRUE(SpinUntil([&] { return asked && Application->ModalLevel() == 0; }));
        EXPECT_FALSE(source->Dragging());
        EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
        EXPECT_EQ(GetCapture(), nullptr);
        QTest::mouseMove(window, at(accepting, 5, 5));
        QTest::mouseClick(window, Qt::LeftButton, {}, at(accepting, 5, 5));
        EXPECT_TRUE(drops.empty());
        vcl::input::ResetClickCount();   // the next press is no double click
    }
}

// A drag the pressed control hands to another (a list whose item, dragged out, begins its owner's
// drag) stands on the press of the control the user pressed: a start whose handler takes that
// control out of reach ends the drag as a cancel before it takes the mouse, as when it ends the
// source's own press; a start that hides something else leaves the drag going to its drop.
TEST_F(VclDragDropTest, ADragHandedOnFromThePressedControlEndsWhenItsStartEndsThatPress)
{
    struct Row {
        const char* name;
        std::function<void(TControl* pressed, TControl* aside)> act;
        bool ends;
    };
    const std::vector<Row> rows = {
        {"the pressed control is hidden", [](TControl* p, TControl*) { p->SetVisible(false); }, true},
        {"the pressed control is disabled", [](TControl* p, TControl*) { p->SetEnabled(false); }, true},
        {"the pressed control is taken out of its window", [](TControl* p, TControl*) { p->SetParent(nullptr); }, true},
        {"the pressed control is freed", [](TControl* p, TControl*) { p->Free(); }, true},
        {"a control beside it is hidden", [](TControl*, TControl* a) { a->SetVisible(false); }, false},
    };
    source->DragMode = dmManual;
    ASSERT_TRUE(Activate(form));
    QWindow* window = form->Peer()->windowHandle();
    const auto at = [&](TControl* c, int x, int y) {
        const TPoint s = c->ClientToScreen({x, y});
        return window->mapFromGlobal(QPoint(s.X, s.Y));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* pressed = new ProbeControl(form, "P");
        pressed->SetBounds(10, 100, 60, 40);
        pressed->SetParent(form);
        auto* aside = new ProbeControl(form, "A");
        aside->SetBounds(100, 100, 60, 40);
        aside->SetParent(form);
        const vcl::Alive pressedAlive(pressed);
        pressed->OnMouseMove = [&](rtl::TObject*, TShiftState shift, int, int) {
            if (shift.Contains(ssLeft) && !source->Dragging())
                source->BeginDrag(true, -1);
        };
        bool started = false;
        source->OnStartDrag = [&](rtl::TObject*, TDragObject*&) {
            if (!std::exchange(started, true))
                row.act(pressed, aside);
        };
        drops.clear();
        ends.clear();
        QTest::mousePress(window, Qt::LeftButton, {}, at(pressed, 5, 5));
        QTest::mouseMove(window, at(pressed, 8, 8));
        vcl::DrainPostedMessages();
        EXPECT_TRUE(started);
        EXPECT_EQ(source->Dragging(), !row.ends);
        if (row.ends) {
            EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
            EXPECT_EQ(GetCapture(), nullptr);
        }
        QTest::mouseMove(window, at(accepting, 5, 5));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at(accepting, 5, 5));
        EXPECT_FALSE(source->Dragging());
        EXPECT_EQ(drops.size(), row.ends ? 0u : 1u);
        EXPECT_EQ(ends.size(), 1u);
        EXPECT_EQ(GetCapture(), nullptr);
        if (pressedAlive)
            pressed->Free();
        aside->Free();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        vcl::input::ResetClickCount();
    }
}

// A drop is input, and no input reaches a disabled control: a target disabled while the drag is
// over it (itself, or the panel it lies in) takes no drop, the drag ended by the release or by
// Escape; one disabled before the drag comes is never offered it. Windowed and painted targets,
// on the form and inside a panel.
TEST_F(VclDragDropTest, ATargetDisabledWhileTheDragIsOverItTakesNoDrop)
{
    auto* panel = new ProbeControl(form, "P");
    panel->SetBounds(100, 100, 180, 80);
    panel->SetParent(form);
    auto* window = new ProbeControl(form, "W");
    window->SetBounds(10, 100, 60, 40);
    window->SetParent(form);
    auto* spotInPanel = new Spot(form);
    spotInPanel->SetBounds(5, 5, 60, 40);
    spotInPanel->SetParent(panel);
    auto* windowInPanel = new ProbeControl(form, "WP");
    windowInPanel->SetBounds(90, 5, 60, 40);
    windowInPanel->SetParent(panel);
    std::vector<TControl*> offered, dropped;
    for (TControl* t : std::initializer_list<TControl*>{accepting, window, spotInPanel, windowInPanel}) {
        t->OnDragOver = [&offered, t, this](rtl::TObject*, rtl::TObject* src, int, int, TDragState, bool& accept) {
            offered.push_back(t);
            accept = src == source;
        };
        t->OnDragDrop = [&dropped, t](rtl::TObject*, rtl::TObject*, int, int) { dropped.push_back(t); };
    }
    struct Case {
        const char* what;
        TControl* target;
        TControl* disabled;
    };
    const Case cases[] = {
        {"a painted control on the form", accepting, accepting},
        {"a window on the form", window, window},
        {"a painted control in a panel", spotInPanel, spotInPanel},
        {"a painted control whose panel is disabled", spotInPanel, panel},
        {"a window in a panel", windowInPanel, windowInPanel},
        {"a window whose panel is disabled", windowInPanel, panel},
    };
    enum class When { BeforeTheDrag, OverItThenReleased, OverItThenEscape };
    ASSERT_TRUE(Activate(form));
    for (const Case& c : cases)
        for (const When when : {When::BeforeTheDrag, When::OverItThenReleased, When::OverItThenEscape}) {
            SCOPED_TRACE(std::string(c.what) + (when == When::BeforeTheDrag ? ", disabled before the drag"
                                                : when == When::OverItThenReleased ? ", disabled under the drag, released"
                                                                                   : ", disabled under the drag, Escape"));
            offered.clear();
            dropped.clear();
            ends.clear();
            Fixed().ticks += 1000;
            const QPoint at = [&] {
                const TPoint p = form->ScreenToClient(ScreenOf(c.target, 10, 10));
                return QPoint(p.X, p.Y);
            }();
            if (when == When::BeforeTheDrag)
                c.disabled->SetEnabled(false);
            source->SetFocus();
            QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
            ASSERT_TRUE(source->Dragging());
            QTest::mouseMove(form->Peer(), at);
            QTest::mouseMove(form->Peer(), at + QPoint(1, 1));
            if (when == When::BeforeTheDrag) {
                EXPECT_TRUE(offered.empty()) << "the disabled target was offered the drag";
                EXPECT_EQ(Screen->Cursor(), crNoDrop);
            } else {
                ASSERT_FALSE(offered.empty()) << "the drag never reached the target";
                EXPECT_EQ(Screen->Cursor(), crDrag);
                c.disabled->SetEnabled(false);
                ASSERT_TRUE(source->Dragging()) << "disabling the target ended the drag";
            }
            if (when == When::OverItThenEscape)
                QTest::keyClick(source->Peer(), Qt::Key_Escape);
            QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, at + QPoint(1, 1));
            EXPECT_FALSE(source->Dragging());
            EXPECT_TRUE(dropped.empty()) << "a disabled target took the drop";
            EXPECT_EQ(ends, std::vector<rtl::TObject*>{nullptr});
            c.disabled->SetEnabled(true);
            EXPECT_EQ(GetCapture(), nullptr);
        }
    // Enabled again, the same targets take the drop.
    for (TControl* t : std::initializer_list<TControl*>{accepting, window, spotInPanel, windowInPanel}) {
        dropped.clear();
        Fixed().ticks += 1000;
        const TPoint p = form->ScreenToClient(ScreenOf(t, 10, 10));
        QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(form->Peer(), QPoint(p.X, p.Y));
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
        EXPECT_EQ(dropped, std::vector<TControl*>{t});
    }
}

} // namespace
