// Every event the console handles is a dispatch, whatever its road: a timer of its own, a click on
// one of its Qt buttons, data on a descriptor (the serial port's and the signals' notifiers). A
// toolkit control freed by code such an event runs is withdrawn at once and destroyed when the
// event has returned, never while that code runs, whatever nested dispatch (a message the code
// sends, a data controller's notice) ends meanwhile.
#include "DelayDialogRows.h"
#include "console/FDlgDelayTime.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/FreeDeferral.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "toolkit/grid/cxVGrid.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace cx;

class CountedForm : public TForm {
public:
    explicit CountedForm(int& destroyed) : TForm(nullptr), destroyed_(destroyed) {}
    ~CountedForm() override { ++destroyed_; }

private:
    int& destroyed_;
};

// A road into the console's code: runs `code` from one event of that road and returns once it ran.
struct Road {
    const char* name;
    std::function<void(const std::function<void()>& code)> run;
};

const std::vector<Road>& Roads()
{
    static const std::vector<Road> roads = {
        {"a timer",
         [](const std::function<void()>& code) {
             bool ran = false;
             QObject context;   // the timer goes with the locals it reads
             QTimer::singleShot(0, &context, [&] {
                 code();
                 ran = true;
             });
             ASSERT_TRUE(SpinUntil([&] { return ran; }));
         }},
        {"a click on a push button",
         [](const std::function<void()>& code) {
             QPushButton button(QStringLiteral("go"));
             button.show();
             bool ran = false;
             QObject::connect(&button, &QPushButton::clicked, [&] {
                 code();
                 ran = true;
             });
             QTest::mouseClick(&button, Qt::LeftButton);
             ASSERT_TRUE(SpinUntil([&] { return ran; }));
         }},
        {"data on a descriptor",
         [](const std::function<void()>& code) {
             int fds[2];
             ASSERT_EQ(::pipe(fds), 0);
             bool ran = false;
             {
                 QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
                 QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
                     char c;
                     if (::read(fds[0], &c, 1) == 1 && !ran) {
                         code();
                         ran = true;
                     }
                 });
                 EXPECT_EQ(::write(fds[1], "x", 1), 1);
                 EXPECT_TRUE(SpinUntil([&] { return ran; }));
             }
             ::close(fds[0]);
             ::close(fds[1]);
         }},
    };
    return roads;
}

} // namespace

TEST(ConsoleDispatch, AFormFreedByAConsoleEntryIsDestroyedWhenTheEventReturns)
{
    VclFixture fixture;
    auto* witness = new TForm(nullptr);
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        int destroyed = 0;
        auto* form = new CountedForm(destroyed);
        form->SetBounds(40, 40, 200, 120);
        form->Show();
        struct {
            bool pending = false, going = false;
            int count = -1, destroyedAtFree = -1, destroyedAfterNested = -1;
        } seen;
        road.run([&] {
            form->Free();
            seen.pending = rtl::FreePending(form);
            seen.count = rtl::PendingFreeCount();
            seen.destroyedAtFree = destroyed;
            if (destroyed == 0)
                seen.going = form->Going();
            // A message the code sends itself is a dispatch of its own, nested in the event's.
            witness->Perform(WM_NULL, 0, 0);
            seen.destroyedAfterNested = destroyed;
        });
        // The road's wait ends as soon as its event has run, which on a loaded machine may be
        // before the loop has turned again; the program's loop always takes that turn next.
        QCoreApplication::processEvents();
        EXPECT_TRUE(seen.pending);
        EXPECT_TRUE(seen.going);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.destroyedAtFree, 0);
        EXPECT_EQ(seen.destroyedAfterNested, 0);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        if (destroyed == 0)
            Settle();   // not after `destroyed` has gone, which the form's destructor counts on
    }
    witness->Free();
}

// The delay dialog's grid freed by its own handler while code of a console entry works on it (a
// timer writing a value or hiding the focused row, the confirmation posting an open edit, the
// compact view hiding the edited row): nothing of the grid is touched after it went, nothing is
// left waiting once the event returned, and the dialog is still confirmed.
class GridFreedFromConsoleEntries : public delay_test::DelayGridTest {};

TEST_F(GridFreedFromConsoleEntries, NothingOfTheGridIsTouchedAfterItWent)
{
    // Which handler frees the grid, what the operator did before, and the console's code that
    // runs into the handler.
    struct Case {
        const char* name;
        std::function<void(TcxVerticalGrid&, std::function<void()>)> hook;
        std::function<void(GridFreedFromConsoleEntries&)> before;
        std::function<void(GridFreedFromConsoleEntries&)> act;
    };
    auto onEdited = [](TcxVerticalGrid& g, std::function<void()> free) {
        g.OnEdited = [free](TObject*, TcxCustomEditorRowProperties*) { free(); };
    };
    auto onItemChanged = [](TcxVerticalGrid& g, std::function<void()> free) {
        g.OnItemChanged = [free](TObject*, TcxCustomRow*, int) { free(); };
    };
    auto onLayout = [](TcxVerticalGrid& g, std::function<void()> free) {
        g.OnLayoutChanged = [free](TObject*) { free(); };
    };
    auto typed = [](GridFreedFromConsoleEntries& t) { t.Keys("150"); };
    auto detailed = [](GridFreedFromConsoleEntries& t, int row) {
        t.Key(Qt::Key_Tab);   // past the last shown row to 详细设置, ticked, and back
        t.Key(Qt::Key_Tab);
        t.Key(Qt::Key_Space);
        t.Key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(t.dialog->Detailed);
        t.grid->SetFocusedRow(t.view->Row(row));
    };
    auto typedOnAByteRow = [detailed](GridFreedFromConsoleEntries& t) {
        detailed(t, 20);
        t.Keys("33");
    };
    auto onARowInDetail = [detailed](GridFreedFromConsoleEntries& t) { detailed(t, 3); };
    auto confirm = [](GridFreedFromConsoleEntries& t) { QTest::mouseClick(t.dialog->Button1, Qt::LeftButton); };
    auto compact = [](GridFreedFromConsoleEntries& t) { QTest::mouseClick(t.dialog->CheckBox1, Qt::LeftButton); };
    auto timerWrites = [](GridFreedFromConsoleEntries& t) {
        bool ran = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            t.view->SetValue(0, 9);
            t.view->SetVisible(3, true);
            ran = true;
        });
        SpinUntil([&] { return ran; });
    };
    auto timerHides = [](GridFreedFromConsoleEntries& t) {
        bool ran = false;
        QObject context;
        QTimer::singleShot(0, &context, [&] {
            t.view->SetVisible(3, false);
            ran = true;
        });
        SpinUntil([&] { return ran; });
    };
    const std::vector<Case> cases = {
        {"a timer writes a value, OnLayoutChanged", onLayout, {}, timerWrites},
        {"a timer hides the focused row, OnItemChanged", onItemChanged, onARowInDetail, timerHides},
        {"确认 clicked with the editor open, OnEdited", onEdited, typed, confirm},
        {"详细设置 clicked off with a byte row's editor open, OnItemChanged", onItemChanged, typedOnAByteRow, compact},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {   // a fresh dialog for each case
            TearDown();
            SetUp();
        }
        first = false;
        if (c.before)
            c.before(*this);
        bool freed = false;
        TcxVerticalGrid* g = grid;
        c.hook(*grid, [g, &freed] {
            if (!freed)
                g->Free();
            freed = true;
        });
        c.act(*this);
        Spin();
        EXPECT_TRUE(freed);
        EXPECT_EQ(rtl::PendingFreeCount(), 0);
        if (!freed)
            continue;
        EXPECT_EQ(view->Grid(), nullptr);
        // The dialog goes on: the confirmation reads the rows that are gone as 0.
        if (dialog->isVisible()) {
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            Spin();
        }
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Delays[0], 0);
    }
}

// The delay dialog opened by a click runs its modal loop inside the click's dispatch, as a modal
// form opened by a handler does: a form freed in the loop is withdrawn at once; one made before the
// loop is destroyed when the click's event has returned (the code that opened the loop may still
// hold it), one made in the loop at the loop's next turn (nothing below the loop holds it). What
// working in the dialog frees (the unneeded parts of each row's editor, made once) does not grow
// as the operator goes on.
TEST(ConsoleDispatch, AFormFreedInAModalDialogOpenedByAClickGoesWhenTheClickEnds)
{
    VclFixture fixture;
    gdi::SetFontEngine(gdi::MakeFakeFontEngine());
    QPushButton opener(QStringLiteral("延时设置"));
    opener.show();
    int oldDestroyed = 0, newDestroyed = 0;
    auto* old = new CountedForm(oldDestroyed);
    old->Show();
    struct {
        bool oldPending = false, newPending = false;
        int oldInLoop = -1, newInLoop = -1, oldAfterLoop = -1, newAfterLoop = -1;
        std::vector<int> waiting;   // after each round of work
    } seen;
    TDelaySettings settings;
    bool confirmed = false, done = false;
    QObject::connect(&opener, &QPushButton::clicked, [&] {
        confirmed = CheckDelayClick(true, settings, &opener);
        seen.oldAfterLoop = oldDestroyed;
        seen.newAfterLoop = newDestroyed;
        done = true;
    });
    QObject timers;
    QTimer::singleShot(0, &timers, [&] {
        old->Free();
        seen.oldPending = rtl::FreePending(old);
        auto* made = new CountedForm(newDestroyed);
        made->Show();
        made->Free();
        seen.newPending = rtl::FreePending(made);
    });
    // Each step of the operator's is an input of its own to the dialog's loop, as a person's are:
    // what one frees is counted once the loop has turned after it.
    TDlgDelay* dialog = nullptr;
    testmodal::TModalAnswer answer("the delay dialog");
    answer.WhenShown().Then([&](QWidget* box) { dialog = delay_test::DelayDialogWithItsGridFocused(box); },
                            [&] { return seen.oldPending; });   // after the timer that frees the forms
    // The operator works on: values typed into both rows and stored by the moves, three times over.
    for (int round = 0; round < 3; ++round)
        answer.Then([&] {
            if (!dialog)
                return;
            seen.waiting.push_back(rtl::PendingFreeCount());
            testkeys::Keys(QStringLiteral("12"));
            testkeys::Key(Qt::Key_Down);
            testkeys::Keys(QStringLiteral("7"));
            testkeys::Key(Qt::Key_Up);
            Settle();
        });
    answer.Then([&] {
        if (!dialog)
            return;
        seen.waiting.push_back(rtl::PendingFreeCount());
        seen.oldInLoop = oldDestroyed;
        seen.newInLoop = newDestroyed;
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(&opener, Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([&] { return done; }));
    EXPECT_TRUE(seen.oldPending);
    EXPECT_TRUE(seen.newPending);
    EXPECT_EQ(seen.oldInLoop, 0);
    EXPECT_EQ(seen.newInLoop, 1);
    ASSERT_EQ(seen.waiting.size(), 4u);
    EXPECT_EQ(seen.waiting[3], seen.waiting[2]);
    EXPECT_EQ(seen.waiting[2], seen.waiting[1]);
    EXPECT_EQ(seen.oldAfterLoop, 0);
    EXPECT_EQ(seen.newAfterLoop, 1);
    EXPECT_EQ(oldDestroyed, 1);
    EXPECT_EQ(newDestroyed, 1);
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(settings.Delays[0], 12);
    EXPECT_EQ(settings.Delays[1], 7);
    gdi::SetFontEngine(nullptr);
}

// A long session in the delay dialog opened by a click: what the operator's work frees waits for
// the click's end, and it must not pile up as the work goes on (fifty rounds of typing, moving,
// switching the detailed view on and off and dropping an edit).
TEST(ConsoleDispatch, ALongModalSessionLeavesNoGrowingPileOfWaitingFrees)
{
    VclFixture fixture;
    gdi::SetFontEngine(gdi::MakeFakeFontEngine());
    QPushButton opener(QStringLiteral("延时设置"));
    opener.show();
    std::vector<int> waiting;
    TDelaySettings settings;
    bool done = false;
    QObject::connect(&opener, &QPushButton::clicked, [&] {
        CheckDelayClick(true, settings, &opener);
        done = true;
    });
    // Each round is an input of its own to the dialog's loop, as a person's are: what one frees is
    // counted once the loop has turned after it.
    TDlgDelay* dialog = nullptr;
    testmodal::TModalAnswer answer("the delay dialog");
    answer.WhenShown().Then([&](QWidget* box) { dialog = delay_test::DelayDialogWithItsGridFocused(box); });
    for (int round = 0; round < 50; ++round)
        answer.Then([&] {
            if (!dialog)
                return;
            waiting.push_back(rtl::PendingFreeCount());
            testkeys::Keys(QStringLiteral("3"));
            testkeys::Key(Qt::Key_Down);
            testkeys::Keys(QStringLiteral("4"));
            testkeys::Key(Qt::Key_Escape);
            testkeys::Key(Qt::Key_Up);
            QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);
            QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);
            static_cast<TGridDelayRowsView&>(*dialog->Rows).Grid()->SetFocus();
            Settle();
        });
    answer.Then([&] {
        if (!dialog)
            return;
        waiting.push_back(rtl::PendingFreeCount());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(&opener, Qt::LeftButton);
    EXPECT_TRUE(SpinUntil([&] { return done; }));
    ASSERT_EQ(waiting.size(), 51u);
    EXPECT_EQ(waiting.back(), waiting[1]);   // the first round replaced what was drawn before the loop
    EXPECT_EQ(rtl::PendingFreeCount(), 0);
    // The dialog stood to the end (Esc only dropped the edit) and took what was typed.
    EXPECT_EQ(settings.Delays[0], 3);
    EXPECT_EQ(settings.Delays[1], 0);
    gdi::SetFontEngine(nullptr);
}
