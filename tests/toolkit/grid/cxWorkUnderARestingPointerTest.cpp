// The hot cell of the vertical grid after a layout that the pointer did not make: the cell now
// under a resting pointer is the hot one and only its button is lit, whatever laid the grid out
// (keys that page, the program hiding, freeing or widening, the data changing, the window resized);
// once the pointer has gone off the cells (onto the grid's own scroll bar, onto another field) a
// layout lights nothing; and a handler that frees the grid as the layout asks it is not asked
// again by the hit test that follows the layout.
#include "tests/toolkit/grid/RestingPointerGrid.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTest>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Alive.h"
#include "toolkit/grid/cxVirtualVGrid.h"

namespace vgrid_resting_pointer {

using namespace vgtest;

using Layout = RestingLayout;

constexpr std::chrono::seconds kHotBound{5};

struct Road {
    const char* name;
    Layout layout;
    std::function<void(RestingPointerTest&)> act;
};

// Roads that lay the grid out while the pointer rests on a cell: the cell now under it is the hot
// one and only its button (if the button is what lies under the pointer) is lit.
TEST_F(RestingPointerTest, EveryLayoutUnderTheRestingPointerLightsWhatIsNowThere)
{
    const std::vector<Road> roads{
        {"Page Down", Layout::OneRecord,
         [](RestingPointerTest& t) {
             ASSERT_NO_FATAL_FAILURE(t.Focused());
             t.Key(Qt::Key_PageDown);
         }},
        {"Ctrl+End", Layout::OneRecord,
         [](RestingPointerTest& t) {
             ASSERT_NO_FATAL_FAILURE(t.Focused());
             t.Key(Qt::Key_End, Qt::ControlModifier);
         }},
        {"the program hides the first three rows", Layout::OneRecord,
         [](RestingPointerTest& t) {
             for (int i = 0; i < 3; ++i)
                 t.rows[i]->SetVisible(false);
         }},
        {"the program frees the first row", Layout::OneRecord,
         [](RestingPointerTest& t) {
             t.rows[0]->Free();
             t.rows.erase(t.rows.begin());
         }},
        {"the program narrows the grid (bands reflow)", Layout::Bands,
         [](RestingPointerTest& t) { t.g->SetWidth(t.g->Width() - 40); }},
        {"the program widens the values of the records", Layout::Records,
         [](RestingPointerTest& t) { static_cast<TcxVirtualVerticalGrid*>(t.g)->OptionsView()->SetValueWidth(90); }},
        {"the data controller deletes the first record", Layout::Records,
         [](RestingPointerTest& t) { t.g->DataController()->DeleteRecord(0); }},
        {"the window resized, its OnResize narrowing the grid", Layout::OneRecord,
         [](RestingPointerTest& t) {
             t.Form()->OnResize = TNotifyEvent([&t](rtl::TObject*) { t.g->SetWidth(t.g->Width() - 30); });
             QWidget* window = t.Form()->Peer();
             window->resize(window->width() - 10, window->height());
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(road.layout));
        ASSERT_NO_FATAL_FAILURE(road.act(*this));
        vcl::DrainPostedMessages();
        TcxRowValueInfo* shown = CellAt(at);
        TcxRowValueInfo* lit = LitAt(shown, at);
        const bool moved = !shown || std::make_pair(shown->Row, shown->RecordIndex) != before;
        EXPECT_TRUE(testwait::SpinAtMost([&] { return Hot() == shown; }, kHotBound))
            << "the hot cell is " << (Hot() ? "another" : "none") << (moved ? "" : " (the same cell stays there)");
        ExpectOnlyLit(lit);
    }
}

// The pointer went off the cells (the grid has not seen it since): a layout then lights nothing.
TEST_F(RestingPointerTest, ALayoutAfterThePointerWentOffTheCellsLightsNothing)
{
    const auto toScrollBar = [](RestingPointerTest& t) -> TWinControl* {
        TWinControl* bar = t.g->VScrollBar();
        EXPECT_TRUE(bar && t.g->VScrollBarVisible()) << "no vertical scroll bar shown";
        if (!bar || !t.g->VScrollBarVisible())
            return nullptr;
        QTest::mouseMove(bar->Peer(), QPoint(bar->Width() / 2, bar->Height() - 6));
        vcl::DrainPostedMessages();
        return bar;
    };
    const std::vector<Road> roads{
        {"the scroll bar's down arrow clicked", Layout::OneRecord,
         [toScrollBar](RestingPointerTest& t) {
             TWinControl* bar = toScrollBar(t);
             ASSERT_NE(bar, nullptr);
             for (int i = 0; i < 3; ++i)
                 QTest::mouseClick(bar->Peer(), Qt::LeftButton, {}, QPoint(bar->Width() / 2, bar->Height() - 6));
             vcl::DrainPostedMessages();
             ASSERT_GT(t.g->GetTopVisibleRowIndex(), 0) << "the arrow scrolled nothing";
         }},
        {"the wheel over the scroll bar", Layout::OneRecord,
         [toScrollBar](RestingPointerTest& t) {
             TWinControl* bar = toScrollBar(t);
             ASSERT_NE(bar, nullptr);
             const QPoint p(bar->Width() / 2, bar->Height() / 2);
             QWheelEvent wheel(QPointF(p), QPointF(bar->Peer()->mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(bar->Peer(), &wheel);
             vcl::DrainPostedMessages();
             ASSERT_GT(t.g->GetTopVisibleRowIndex(), 0) << "the wheel scrolled nothing";
         }},
        {"onto a field, the program scrolls", Layout::OneRecord,
         [](RestingPointerTest& t) {
             QTest::mouseMove(t.field->Peer(), QPoint(10, 10));
             vcl::DrainPostedMessages();
             t.g->SetTopVisibleRowIndex(3);
         }},
        {"onto a field, the program scrolls the records", Layout::Records,
         [](RestingPointerTest& t) {
             QTest::mouseMove(t.field->Peer(), QPoint(10, 10));
             vcl::DrainPostedMessages();
             t.g->SetLeftVisibleRecord(3);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(road.layout));
        ASSERT_NO_FATAL_FAILURE(road.act(*this));
        vcl::DrainPostedMessages();
        EXPECT_EQ(Hot(), nullptr) << "a cell is hot with the pointer off the cells";
        ExpectOnlyLit(nullptr);
    }
}

// The grid moved and sized under the resting pointer by its host (a panel shown at its left, the
// grid taking the room left): the pointer has not moved on the screen, the cells have. The cell
// now under the pointer is the hot one and only its button, if the pointer is on it, is lit.
TEST_F(RestingPointerTest, TheGridMovedAndSizedUnderTheRestingPointerLightsWhatIsNowUnderIt)
{
    struct Move {
        const char* name;
        Layout layout;
        int dx, dy;
    };
    const Move moves[] = {
        {"a panel shown at its left: the grid moves right and narrows", Layout::OneRecord, 30, 0},
        {"a panel shown at its left, records: the grid moves right and narrows", Layout::Records, 30, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(m.layout));
        const QPoint screen = g->Peer()->mapToGlobal(at);
        g->SetBounds(g->Left() + m.dx, g->Top() + m.dy, g->Width() - m.dx, g->Height() - m.dy);
        vcl::DrainPostedMessages();
        const QPoint now = g->Peer()->mapFromGlobal(screen);
        ASSERT_NE(now, at) << "the grid did not move";
        TcxRowValueInfo* shown = g->Peer()->rect().contains(now) ? CellAt(now) : nullptr;
        TcxRowValueInfo* lit = LitAt(shown, now);
        EXPECT_TRUE(testwait::SpinAtMost([&] { return Hot() == shown; }, kHotBound))
            << "the hot cell is " << (Hot() == CellAt(at) && Hot() ? "the one at the pointer's old place in the grid"
                                      : Hot()                     ? "another"
                                                                  : "none")
            << "; the pointer is over " << (shown ? (lit ? "a button" : "a cell") : "no cell");
        ExpectOnlyLit(lit);
    }
}

// The server's pointer brought to rest on the first button shown (at the fixture's `at`): its cell
// hot and its button lit.
void RestOnTheFirstButton(RestingPointerTest& t, TXSession& x)
{
    const QPoint screen = t.g->Peer()->mapToGlobal(t.at);
    // A move to where the pointer already is makes no motion (the road before may have left it there).
    x.Move(screen.x() + 2, screen.y());
    x.Move(screen.x(), screen.y());
    TcxRowValueInfo* first = t.CellAt(t.at);
    ASSERT_TRUE(testwait::SpinAtMost(
        [&] {
            vcl::DrainPostedMessages();
            return first && t.Hot() == first && RestingPointerTest::Button(first)->Data.State == ebsSelected;
        },
        kHotBound))
        << "the button under the server's pointer not lit: " << x.PointerWhere();
}

// The same with the window system's pointer (Xvfb and openbox): it rests on the first button; the
// host moves the grid right and narrows it by as much (the button stays under the pointer on the
// screen), or moves it down (the pointer is then above the grid).
TEST_F(RestingPointerTest, TheGridMovedUnderTheServersRestingPointerLightsWhatIsNowUnderIt)
{
    if (QGuiApplication::platformName() == "offscreen") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        RunTestOnX((std::string(test->test_suite_name()) + "." + test->name()).c_str(), true);
        return;
    }
    TXSession x;
    ASSERT_TRUE(x.Ready());
    struct Move {
        const char* name;
        int dx, dy;
    };
    const Move moves[] = {{"moved right and narrowed", 30, 0}, {"moved down", 0, 20}};
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(Layout::OneRecord));
        ASSERT_NO_FATAL_FAILURE(RestOnTheFirstButton(*this, x));
        g->SetBounds(g->Left() + m.dx, g->Top() + m.dy, g->Width() - m.dx, g->Height() - m.dy);
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            vcl::DrainPostedMessages();
        }
        const QPoint now = g->Peer()->mapFromGlobal(QCursor::pos());
        TcxRowValueInfo* shown = g->Peer()->rect().contains(now) ? CellAt(now) : nullptr;
        TcxRowValueInfo* lit = LitAt(shown, now);
        EXPECT_EQ(Hot(), shown) << "the pointer at " << now.x() << "," << now.y() << " in the grid, over "
                                << (shown ? (lit ? "a button" : "a cell") : "no cell");
        ExpectOnlyLit(lit);
    }
}

// The same road with the window system's pointer (Xvfb and openbox): the pointer resting on a lit
// button, then carried onto the grid's own scroll bar and its down arrow clicked; the
// cells scroll under where the pointer was, and none is lit while the pointer is on the bar.
TEST_F(RestingPointerTest, TheServersPointerOnTheScrollBarLightsNoCellAsTheGridScrolls)
{
    if (QGuiApplication::platformName() == "offscreen") {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        RunTestOnX((std::string(test->test_suite_name()) + "." + test->name()).c_str(), true);
        return;
    }
    TXSession x;
    ASSERT_TRUE(x.Ready());
    ASSERT_NO_FATAL_FAILURE(Build(Layout::OneRecord));
    ASSERT_NO_FATAL_FAILURE(RestOnTheFirstButton(*this, x));
    TWinControl* bar = g->VScrollBar();
    ASSERT_TRUE(bar && g->VScrollBarVisible()) << "no vertical scroll bar shown";
    const QPoint arrow = bar->Peer()->mapToGlobal(QPoint(bar->Width() / 2, bar->Height() - 6));
    x.Move(arrow.x(), arrow.y());
    ASSERT_TRUE(testwait::SpinAtMost(
        [&] {
            vcl::DrainPostedMessages();
            return bar->Peer()->underMouse();
        },
        kHotBound))
        << "the pointer not over the scroll bar: " << x.PointerWhere();
    // Presses close together may be taken as a double click: whatever number of rows they scroll,
    // a row other than the first now lies under the pointer's old place.
    for (int i = 0; i < 3; ++i) {
        x.Press();
        x.Release();
    }
    ASSERT_TRUE(testwait::SpinAtMost(
        [&] {
            vcl::DrainPostedMessages();
            return g->GetTopVisibleRowIndex() >= 1;
        },
        kHotBound))
        << "the arrow scrolled nothing";
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        vcl::DrainPostedMessages();
    }
    EXPECT_EQ(Hot(), nullptr) << "a cell is hot with the pointer on the scroll bar";
    ExpectOnlyLit(nullptr);
}

// A row's display text handler frees the grid as a layout asks it, the pointer resting on a cell
// (so the layout is followed by a hit test at the pointer): it is asked once, the grid goes, and
// nothing is left of it; under the sanitizers nothing freed is touched.
TEST_F(RestingPointerTest, ADisplayTextHandlerFreeingTheGridOnALayoutUnderTheRestingPointerIsAskedOnce)
{
    const std::vector<Road> roads{
        {"the program's LayoutChanged", Layout::OneRecord, [](RestingPointerTest& t) { t.g->LayoutChanged(); }},
        {"the program scrolls", Layout::OneRecord, [](RestingPointerTest& t) { t.g->SetTopVisibleRowIndex(3); }},
        {"the wheel at the pointer", Layout::OneRecord,
         [](RestingPointerTest& t) {
             QWheelEvent wheel(QPointF(t.at), QPointF(t.g->Peer()->mapToGlobal(t.at)), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(t.g->Peer(), &wheel);
         }},
        {"the records scrolled by the program", Layout::Records,
         [](RestingPointerTest& t) { t.g->SetLeftVisibleRecord(3); }},
        {"the bands scrolled by the program", Layout::Bands, [](RestingPointerTest& t) { t.g->SetLeftVisibleBand(1); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(Afresh(road.layout));
        g->OptionsBehavior()->SetCellHints(true);
        int calls = 0;
        bool armed = false;
        TcxCustomVerticalGrid* doomed = g;
        for (TcxEditorRow* row : rows)
            row->Properties()->OnGetDisplayText = [&calls, &armed, doomed](TcxCustomEditorRowProperties*, int, std::string& text) {
                text = "a text far too long to be shown whole in its cell";
                if (!armed)
                    return;
                ++calls;
                if (calls == 1)
                    doomed->Free();
            };
        g->LayoutChanged();
        // The pointer rests on the first button again over the new texts.
        QTest::mouseMove(g->Peer(), at + QPoint(1, 1));
        QTest::mouseMove(g->Peer(), at);
        vcl::DrainPostedMessages();
        const vcl::Alive alive(g);
        armed = true;
        ASSERT_NO_FATAL_FAILURE(road.act(*this));
        vcl::DrainPostedMessages();
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        EXPECT_FALSE(alive) << "the grid did not go";
        EXPECT_EQ(calls, 1) << "the handler was asked again about the grid that went";
        armed = false;
        g = nullptr;
        grid = nullptr;
    }
}

} // namespace vgrid_resting_pointer
