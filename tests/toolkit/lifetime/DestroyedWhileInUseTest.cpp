// Every kind of object whose destructor reaches a notice (grid, row, item, editor, container,
// popup, form), destroyed while it is shown, holds the focus and is being edited: nothing escapes
// a destructor (that ended the program), nothing freed is touched, no popup stays behind, and the
// form goes on taking focus and keys.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include <QTimer>

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Input.h"

#include <functional>
#include <memory>
#include <utility>

using namespace lifetime;

namespace {

class DestroyedWhileInUse : public LifetimeTest {
public:
    // The cases below build through a reference to the fixture.
    using LifetimeTest::ClickValue;
    using LifetimeTest::EditRow;
    using LifetimeTest::form;
    using LifetimeTest::KeyToFocus;
    using LifetimeTest::Row;
    using LifetimeTest::ShowContainerWithList;
    using LifetimeTest::ShowGrid;
    using LifetimeTest::Spin;
    using LifetimeTest::TypeToFocus;
    using LifetimeTest::Place;
    using LifetimeTest::TypeInto;

    // A grid whose second row edits with properties P: its editor open, its popup dropped with F4
    // and closed with F4; what frees the grid.
    template <class P>
    std::function<void()> GridWithDroppedOnce(const std::function<void(P*)>& setup)
    {
        TcxVerticalGrid* grid = ShowGrid();
        TcxEditorRow* row = Row(grid, 1);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
        if (setup)
            setup(static_cast<P*>(row->Properties()->EditProperties()));
        ClickValue(grid, row);
        if (!grid->GetIsEditing())
            KeyToFocus(Qt::Key_F2);
        EXPECT_TRUE(grid->GetIsEditing());
        auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(grid->GetInplaceEditor());
        EXPECT_NE(edit, nullptr);
        // The popup may run a loop of its own: F4 closes it once it stands.
        testmodal::TModalAnswer answer("the editor's popup");
        answer.Loop([edit] { return edit && edit->DroppedDown(); }, [] { KeyToFocus(Qt::Key_Escape); })
            .Then([] { KeyToFocus(Qt::Key_F4); });
        KeyToFocus(Qt::Key_F4);
        SpinUntil([edit] { return !edit->DroppedDown(); });
        EXPECT_TRUE(grid->GetIsEditing());
        return [grid] { grid->Free(); };
    }
    // ---- the objects of the table: each built on the form, shown, focused and edited; each gives
    // what destroys it
    std::function<void()> GridWithACategoryRowEditing()
    {
        TcxVerticalGrid* grid = ShowGrid();
        auto* category = grid->Add<TcxCategoryRow>();
        category->Properties()->SetCaption("分类");
        grid->AddChild<TcxEditorRow>(category)->Properties()->SetCaption("子行");
        grid->LayoutChanged();
        EditRow(grid, Row(grid, 1), QStringLiteral("电"));
        return [grid] { grid->Free(); };
    }
    std::function<void()> CategoryRowWhoseChildIsEdited()
    {
        TcxVerticalGrid* grid = ShowGrid();
        auto* category = grid->Add<TcxCategoryRow>();
        auto* child = grid->AddChild<TcxEditorRow>(category);
        child->Properties()->SetValue(Variant(std::string("v")));
        grid->LayoutChanged();
        EditRow(grid, child);
        return [category] { category->Free(); };
    }
    std::function<void()> ItemOfAMultiEditorRowEdited()
    {
        TcxVerticalGrid* grid = ShowGrid(1);
        const auto made = AddMultiEditorRow(grid);
        grid->LayoutChanged();
        ClickValue(grid, made.row, 1);
        KeyToFocus(Qt::Key_F2);
        EXPECT_TRUE(grid->GetIsEditing());
        TypeToFocus(QStringLiteral("q"));
        return [e = made.editors[1]] { e->Free(); };
    }
    // The drop-down editor's teardown pumps the pending messages: the grid going may not
    // paint or lay itself out meanwhile.
    std::function<void()> GridWithAComboRowsListDroppedOnce()
    {
        return GridWithDroppedOnce<TcxComboBoxProperties>([](TcxComboBoxProperties* p) { p->SetItems({"一", "二"}); });
    }
    std::function<void()> GridWithADateRowsCalendarDroppedOnce()
    {
        return GridWithDroppedOnce<TcxDateEditProperties>(nullptr);
    }
    std::function<void()> InPlaceEditorOpen()
    {
        TcxVerticalGrid* grid = ShowGrid();
        EditRow(grid, Row(grid, 1));
        return [grid] { grid->GetInplaceEditor()->Free(); };
    }
    std::function<void()> StandAloneEditorTypedInto()
    {
        auto* edit = Place(new TcxTextEdit(form), 10);
        edit->Properties()->OnChange = [](TObject*) {};
        TypeInto(edit, QStringLiteral("abc"));
        return [edit] { edit->Free(); };
    }
    std::function<void()> ComboBoxWithItsListDropped()
    {
        auto* combo = Place(new TcxComboBox(form), 10);
        combo->Properties()->SetItems({"一", "二"});
        TypeInto(combo, QString());
        KeyToFocus(Qt::Key_F4);
        SpinUntil([combo] { return combo->DroppedDown(); });
        TypeToFocus(QStringLiteral("x"));
        EXPECT_TRUE(combo->DroppedDown());
        return [combo] { combo->Free(); };
    }
    std::function<void()> ContainerWithItsListBoxSearching()
    {
        auto* container = ShowContainerWithList();
        TypeToFocus(QStringLiteral("b"));
        return [container] { container->Free(); };
    }
    std::function<void()> PopupMemoOpenAndTypedInto()
    {
        auto* blob = Place(new TcxBlobEdit(form), 10);
        TypeInto(blob, QString());
        KeyToFocus(Qt::Key_F4);
        SpinUntil([blob] { return blob->DroppedDown(); });
        EXPECT_TRUE(blob->DroppedDown());
        TypeToFocus(QStringLiteral("memo"));
        return [blob] { blob->PopupWindow()->Free(); };
    }
    std::function<void()> FormHoldingAGridThatEdits()
    {
        auto* second = new TForm(nullptr);
        second->SetBounds(140, 140, 320, 240);
        EXPECT_TRUE(Activate(second));
        TcxVerticalGrid* grid = ShowGrid(3, second);
        EditRow(grid, Row(grid, 2));
        return [second] { second->Free(); };
    }
};

TEST_F(DestroyedWhileInUse, NothingEscapesItsDestructorAndTheFormWorksOn)
{
    struct Case {
        const char* kind;
        std::function<void()> (DestroyedWhileInUse::*build)();
    };
    const Case cases[] = {
        {"grid with a category row, editing", &DestroyedWhileInUse::GridWithACategoryRowEditing},
        {"category row whose child is being edited", &DestroyedWhileInUse::CategoryRowWhoseChildIsEdited},
        {"item of a multi-editor row, being edited", &DestroyedWhileInUse::ItemOfAMultiEditorRowEdited},
        {"grid with a combo row's editor open, its list dropped once", &DestroyedWhileInUse::GridWithAComboRowsListDroppedOnce},
        {"grid with a date row's editor open, its calendar dropped once", &DestroyedWhileInUse::GridWithADateRowsCalendarDroppedOnce},
        {"in-place editor, open in its grid", &DestroyedWhileInUse::InPlaceEditorOpen},
        {"stand-alone editor, typed into", &DestroyedWhileInUse::StandAloneEditorTypedInto},
        {"combo box with its list dropped down", &DestroyedWhileInUse::ComboBoxWithItsListDropped},
        {"container with its list box searching", &DestroyedWhileInUse::ContainerWithItsListBoxSearching},
        {"popup memo, open and typed into", &DestroyedWhileInUse::PopupMemoOpenAndTypedInto},
        {"form holding a grid that edits", &DestroyedWhileInUse::FormHoldingAGridThatEdits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Activate(form));
        const std::function<void()> destroy = (this->*c.build)();
        ASSERT_FALSE(HasFatalFailure());
        destroy();
        Spin();
        ExpectTheFormWorks();
    }
}

// A grid freed while the user pans it with the middle button (a row scrolled in by the panning
// frees it or its form, or a timer of the host's frees it): the anchor window and the panning
// cursor are the application's, and go when the panning ends whether or not the grid lives. The
// same when the row's handler raises or shows a modal box and the panning then ends with a click,
// and when the panning ends by itself: a timer hides or frees the grid's form, the user presses Esc.
class GridFreedWhileTheUserPansIt : public DestroyedWhileInUse {
protected:
    enum class Act {
        FreesTheGrid,
        FreesItsForm,
        ATimerFreesTheGrid,
        Raises,
        ShowsABox,
        HidesTheGrid,
        ActivatesAnotherForm,
        ATimerDisablesTheGrid,
        ATimerHidesItsForm,
        ATimerFreesItsForm,
        TheUserPressesEsc,
        ATimerDisablesItsForm,
        ATimerFreesTheAnchorWindow,
        // The anchor freed through its accessor, then the panning ended by a sibling road.
        TheAnchorFreedThenEsc,
        TheAnchorFreedThenTheGridFreed,
        TheAnchorFreedThenAnotherFormActivated,
        TheAnchorFreedThenTheHeldButtonReleased,
        // The user holds the middle button, drags past the anchor and lets go.
        TheHeldButtonReleased,
        TheHeldButtonReleasedOverAFreedGrid
    };
    static constexpr std::pair<Act, const char*> kActs[] = {
        {Act::FreesTheGrid, "its OnTopRowIndexChanged frees it"},
        {Act::FreesItsForm, "its OnTopRowIndexChanged frees its form"},
        {Act::ATimerFreesTheGrid, "a timer frees it"},
        {Act::Raises, "its OnTopRowIndexChanged raises"},
        {Act::ShowsABox, "its OnTopRowIndexChanged shows a modal box"},
        {Act::HidesTheGrid, "its OnTopRowIndexChanged hides it"},
        {Act::ActivatesAnotherForm, "its OnTopRowIndexChanged activates another form"},
        {Act::ATimerDisablesTheGrid, "a timer disables it"},
        {Act::ATimerHidesItsForm, "a timer hides its form"},
        {Act::ATimerFreesItsForm, "a timer frees its form"},
        {Act::TheUserPressesEsc, "the user presses Esc"},
    };
    // Acts that come by the way on sibling roads, played by their own tests below.
    static constexpr std::pair<Act, const char*> kOtherActs[] = {
        {Act::ATimerDisablesItsForm, "a timer disables its form"},
    };
    // The acts that come from outside the grid's handlers, while the panning runs.
    static bool ByTheWay(Act act)
    {
        return act == Act::ATimerFreesTheGrid || act == Act::ATimerDisablesTheGrid || act == Act::ATimerHidesItsForm ||
               act == Act::ATimerFreesItsForm || act == Act::TheUserPressesEsc || act == Act::ATimerDisablesItsForm ||
               act == Act::ATimerFreesTheAnchorWindow || act >= Act::TheAnchorFreedThenEsc;
    }
    // The middle button stays down from the press until the act lets it go.
    static bool Held(Act act)
    {
        return act == Act::TheAnchorFreedThenTheHeldButtonReleased || act == Act::TheHeldButtonReleased ||
               act == Act::TheHeldButtonReleasedOverAFreedGrid;
    }
    static bool Frees(Act act)
    {
        return act == Act::FreesTheGrid || act == Act::FreesItsForm || act == Act::ATimerFreesTheGrid || act == Act::ATimerFreesItsForm ||
               act == Act::TheAnchorFreedThenTheGridFreed || act == Act::TheHeldButtonReleasedOverAFreedGrid;
    }

    static int ShownAnchors()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w->windowType() == Qt::ToolTip;
        return n;
    }
    // A left click ends a panning that is left running, as the user's next step once the handler
    // returns; a whole click, as a user's, so that a panning the box already ended leaves no button
    // held on the grid. A click that has not come by the time the panning ended is not made.
    void EndThePanning()
    {
        QTimer::singleShot(0, endClicks.get(), [at = at] {
            vcl::input::InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON);
            vcl::input::InjectMouse(WM_LBUTTONUP, at, 0);
        });
    }
    // The panning is over: nobody holds the mouse, and a grid that lives has left its loop.
    static bool ThePanningEnded(TcxVerticalGrid* grid, const vcl::Alive& alive)
    {
        return GetCapture() == nullptr && !(alive && grid->ScrollingContent());
    }
    // What the first change of the grid's top row does (the timer's act is the timer's own).
    void ActOnTheFirstScroll(Act act, TcxVerticalGrid* grid, TForm* second)
    {
        grid->OnTopRowIndexChanged = [this, act, grid, second](TObject*) {
            if (std::exchange(acted, true))
                return;
            switch (act) {
            case Act::FreesTheGrid: grid->Free(); break;
            case Act::FreesItsForm: second->Free(); break;
            case Act::Raises:
                EndThePanning();
                throw rtl::Exception("无法滚动");
            case Act::ShowsABox: {
                testmodal::TModalAnswer answer("the panned grid's box", [](QWidget* box) {
                    if (TCustomForm* f = testmodal::ModalFormOf(box))
                        f->SetModalResult(mrOk);
                });
                MessageDlg("已到末行", mtInformation, TMsgDlgButtons{mbOK}, 0);
                EndThePanning();
                break;
            }
            case Act::HidesTheGrid:
                grid->SetVisible(false);
                EndThePanning();
                break;
            case Act::ActivatesAnotherForm:
                form->Show();
                form->SetFocus();
                EndThePanning();
                break;
            default: break;
            }
        };
    }
    // The middle click that begins the panning on a grid of a second form; once the panning holds
    // the mouse, the pointer goes below the anchor and the rows scroll (the host's timer starts
    // then). A panning still going long after that fails the case by name and is ended.
    void Pan(Act act, TcxVerticalGrid* grid, const vcl::Alive& alive, TForm* second)
    {
        const HWND wnd = grid->Handle();
        testmodal::TModalAnswer panning("the panning of the grid");
        panning.Loop([wnd] { return GetCapture() == wnd; }, [] { ReleaseCapture(); }).Then([this, act, grid, alive, second] {
            anchorsWhilePanning = ShownAnchors();
            vcl::input::InjectMouse(WM_MOUSEMOVE, {at.X, at.Y + 100}, MK_MBUTTON);
            if (ByTheWay(act))
                QTimer::singleShot(200, timers, [this, act, grid, alive, second] {
                    acted = true;
                    if (!alive)
                        return;
                    switch (act) {
                    case Act::ATimerFreesTheGrid: grid->Free(); break;
                    case Act::ATimerDisablesTheGrid: grid->SetEnabled(false); break;
                    case Act::ATimerHidesItsForm: second->Hide(); break;
                    case Act::ATimerFreesItsForm: second->Free(); break;
                    case Act::ATimerDisablesItsForm: second->SetEnabled(false); break;
                    case Act::ATimerFreesTheAnchorWindow:
                        if (TWinControl* anchor = grid->PanningAnchorWindow())
                            anchor->Free();
                        else
                            ADD_FAILURE() << "the grid hands out no anchor window while it pans";
                        EndThePanning();
                        break;
                    case Act::TheUserPressesEsc:
                        if (QWidget* w = QApplication::focusWidget())
                            QTest::keyClick(w, Qt::Key_Escape);
                        else
                            ADD_FAILURE() << "no field has the focus for the Esc";
                        break;
                    case Act::TheAnchorFreedThenEsc:
                    case Act::TheAnchorFreedThenTheGridFreed:
                    case Act::TheAnchorFreedThenAnotherFormActivated:
                    case Act::TheAnchorFreedThenTheHeldButtonReleased: {
                        if (TWinControl* anchor = grid->PanningAnchorWindow())
                            anchor->Free();
                        else
                            ADD_FAILURE() << "the grid hands out no anchor window while it pans";
                        if (act == Act::TheAnchorFreedThenEsc) {
                            if (QWidget* w = QApplication::focusWidget())
                                QTest::keyClick(w, Qt::Key_Escape);
                            else
                                ADD_FAILURE() << "no field has the focus for the Esc";
                        } else if (act == Act::TheAnchorFreedThenTheGridFreed) {
                            grid->Free();
                        } else if (act == Act::TheAnchorFreedThenAnotherFormActivated) {
                            form->Show();
                            form->SetFocus();
                        } else {
                            vcl::input::InjectMouse(WM_MBUTTONUP, {at.X, at.Y + 100}, 0);
                        }
                        break;
                    }
                    case Act::TheHeldButtonReleased:
                        vcl::input::InjectMouse(WM_MBUTTONUP, {at.X, at.Y + 100}, 0);
                        break;
                    case Act::TheHeldButtonReleasedOverAFreedGrid:
                        grid->Free();
                        vcl::input::InjectMouse(WM_MBUTTONUP, {at.X, at.Y + 100}, 0);
                        break;
                    default: break;
                    }
                });
        });
        endClicks = std::make_unique<QObject>();
        vcl::input::InjectMouse(WM_MBUTTONDOWN, at, MK_MBUTTON);
        if (!Held(act))
            vcl::input::InjectMouse(WM_MBUTTONUP, at, 0);
        EXPECT_TRUE(SpinUntil([this, grid, &alive] { return acted && ThePanningEnded(grid, alive); }))
            << "the panning never ended";
        endClicks.reset();
        if (GetCapture())
            ReleaseCapture();   // a case that failed ends its panning, so that the next one starts free
    }
    void PlayCase(Act act)
    {
        auto* second = new TForm(nullptr);
        second->SetBounds(140, 140, 320, 240);
        ASSERT_TRUE(Activate(second));
        TcxVerticalGrid* grid = ShowGrid(60, second);
        const vcl::Alive alive(grid), secondAlive(second);
        at = grid->ClientToScreen({100, 60});
        Fixed().SetCursorPos(at);
        anchorsWhilePanning = 0;
        failures = 0;
        acted = false;
        QObject caseTimers;   // its timers go with the case
        timers = &caseTimers;
        Application->OnException = [this](rtl::TObject*, rtl::Exception&) { ++failures; };
        if (!ByTheWay(act))
            ActOnTheFirstScroll(act, grid, second);
        Pan(act, grid, alive, second);
        Application->OnException = nullptr;
        EXPECT_TRUE(acted);
        EXPECT_EQ(anchorsWhilePanning, 1);
        EXPECT_EQ(bool(alive), !Frees(act));
        EXPECT_EQ(failures, act == Act::Raises ? 1 : 0);
        EXPECT_EQ(ShownAnchors(), 0);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(GetCapture(), nullptr);
        if (alive) {
            EXPECT_FALSE(grid->ScrollingContent());
            grid->OnTopRowIndexChanged = nullptr;
        }
        if (secondAlive)
            second->Free();
        SpinUntil([] { return rtl::PendingFreeCount() == 0; });
        ASSERT_TRUE(Activate(form));
        ExpectTheFormWorks();
    }

    TPoint at;
    QObject* timers = nullptr;
    std::unique_ptr<QObject> endClicks;   // the click that ends a panning goes with it
    int anchorsWhilePanning = 0;
    int failures = 0;
    bool acted = false;
};

TEST_F(GridFreedWhileTheUserPansIt, LeavesNoAnchorAndNoPanningCursor)
{
    for (const auto& [act, what] : kActs) {
        if (act == Act::ATimerDisablesTheGrid)
            continue;   // its own test, below
        SCOPED_TRACE(what);
        PlayCase(act);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A timer of the host's disables the grid while the user pans it: the panning ends (a window
// disabled loses the mouse, as the mode it runs is cancelled), the anchor goes and the cursor
// comes back.
TEST_F(GridFreedWhileTheUserPansIt, ATimerThatDisablesThePannedGridEndsThePanning)
{
    PlayCase(Act::ATimerDisablesTheGrid);
}

// A sibling road: the grid's form disabled (the grid inside it takes no input any more) while the
// user pans the grid: the panning ends, no anchor stands and the cursor is back.
TEST_F(GridFreedWhileTheUserPansIt, SiblingRoadsLeaveNoAnchorAndNoPanningCursor)
{
    for (const auto& [act, what] : kOtherActs) {
        SCOPED_TRACE(what);
        PlayCase(act);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// The host frees the anchor window the grid hands out (PanningAnchorWindow) while the user pans
// it, and the user's click then ends the panning: no anchor and the default cursor once the
// panning ended, as when the grid itself goes.
TEST_F(GridFreedWhileTheUserPansIt, TheAnchorFreedThroughItsAccessorLeavesNoPanningCursor)
{
    PlayCase(Act::ATimerFreesTheAnchorWindow);
    Screen->SetCursor(crDefault);   // the cursor it leaves would meet the tests after it
}

// The panning ended by the held middle button let go past the anchor, with the grid alive or freed
// just before; and, once the host freed the anchor, by Esc, by the grid freed, by another form
// activated or by the held button let go: no anchor, the default cursor, nobody holds the mouse.
TEST_F(GridFreedWhileTheUserPansIt, EveryOtherEndLeavesNoAnchorAndNoPanningCursor)
{
    const std::pair<Act, const char*> acts[] = {
        {Act::TheHeldButtonReleased, "the user lets the held middle button go"},
        {Act::TheHeldButtonReleasedOverAFreedGrid, "a timer frees the grid, then the held button goes up"},
        {Act::TheAnchorFreedThenEsc, "the host frees the anchor, then the user presses Esc"},
        {Act::TheAnchorFreedThenTheGridFreed, "the host frees the anchor, then the grid"},
        {Act::TheAnchorFreedThenAnotherFormActivated, "the host frees the anchor, then activates another form"},
        {Act::TheAnchorFreedThenTheHeldButtonReleased, "the host frees the anchor, then the held button goes up"},
    };
    for (const auto& [act, what] : acts) {
        SCOPED_TRACE(what);
        Screen->SetCursor(crDefault);
        PlayCase(act);
        Screen->SetCursor(crDefault);
        ASSERT_FALSE(HasFatalFailure());
    }
}

} // namespace
