// The console's kinds of the lifetime table and of the monkey (tests/toolkit/lifetime, whose
// support this program links): the delay dialog's rows on the toolkit's grid, whose handlers free
// the grid at every event a user's action fires, and the delay dialog itself under the monkey's
// hand, shown modally as the console shows it or on its own.
//
// HandlersFreeTheirControl/EveryKind.*/console_<kind> and Monkey/Plays.SeededSequencesEndCleanly/console_<kind>,
// as the toolkit's kinds are named; the environment of EveryEventTable.h and the walk MONKEY hold.
#include "tests/toolkit/lifetime/EveryEventGridWays.h"
#include "tests/toolkit/lifetime/EveryEventTable.h"
#include "tests/toolkit/lifetime/MonkeyPlays.h"

#include "console/DelayRowsView.h"
#include "console/FDlgDelayTime.h"
#include "tests/console/ToolkitUnitsEnvironment.h"
#include "tests/common/TopWindows.h"

#include <QApplication>
#include <QCheckBox>

using namespace lifetime;
using namespace cx;

namespace {

// The delay dialog's own field beside its rows (a plain Qt check box), clicked.
constexpr const char* dialogField = "CheckBox1";
void ClickDialogField(EveryEvent& t)
{
    auto* box = t.Form()->Peer()->findChild<QCheckBox*>(dialogField);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    t.Spin();
}

// The delay dialog's rows in their host widget on the form, beside a plain Qt field of the
// dialog's: the focus leaves the rows for it and comes back from it.
Subject DelayGridSubject(EveryEvent& t)
{
    auto view = std::make_shared<TGridDelayRowsView>();
    QWidget* w = view->Widget();
    w->setParent(t.Form()->Peer());
    w->setGeometry(10, 10, 320, 260);
    w->show();
    auto* box = new QCheckBox(QStringLiteral("详细设置"), t.Form()->Peer());
    box->setObjectName(dialogField);
    box->setGeometry(10, 280, 120, 24);
    box->show();
    TcxVerticalGrid* grid = view->Grid();
    t.Spin();
    grid->SetFocus();
    t.Spin();
    // The view goes with the form's widgets; the grid is the table's to free.
    QObject::connect(t.Form()->Peer(), &QObject::destroyed, [view] {});
    TcxEditorRow* row = view->Row(0);
    Subject s{grid,
              {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()},
               {view->Row(1)->Properties()->EditProperties()}, {grid->DataController()},
               {grid->DataController()->Filter()}}};
    s.parts = {{"first", row}, {"edited", view->Row(1)}, {"other", view->Row(2)}};
    s.point = CaptionPoint(grid, row);
    return s;
}

Kind DelayDialogGrid()
{
    return GridKind("delay dialog's grid", DelayGridSubject, false, QStringLiteral("7"))
        .Fires(InplaceTextWays(QStringLiteral("7")))
        // The host is asked for a value only for text that is no number.
        .Fires(ev::TcxCustomSpinEditProperties_OnGetValue, {InplaceTyped(QStringLiteral("5s"), "Enter")})
        .Fires(ev::TWinControl_OnEnter, {Act("the focus coming in by a click",
                                             [](EveryEvent& t, Subject& s) {
                                                 ClickDialogField(t);
                                                 t.FocusSubject(s);
                                             })})
        .Fires(ev::TWinControl_OnExit, {Act("the focus going to another field by a click",
                                            [](EveryEvent& t, Subject& s) {
                                                t.FocusSubject(s);
                                                ClickDialogField(t);
                                            })})
        .Fires(ev::TcxCustomEditProperties_OnEditValueChanged,
               {InplaceTyped(QStringLiteral("7"), "Enter"), InplaceTyped(QStringLiteral("7"), "the focus leaving", ClickDialogField)})
        .Fires(ev::TcxCustomVerticalGrid_OnLayoutChanged, {DividerDragged()})
        .NotFired(ev::TcxCustomVerticalGrid_OnLeftVisibleBandIndexChanged, "a single record shows one band")
        .NotFired(ev::TcxCustomEditProperties_OnButtonClick, "its spin buttons step the value; they report no button click")
        .NotFired(ev::TcxCustomEditProperties_OnPopupClosed, "its spin editors have no popup")
        .NotFired(ev::TcxVerticalGridStyles_OnGetCategoryStyle, "it has no category row");
}

const std::vector<LayerKind>& ConsoleKinds()
{
    static const std::vector<LayerKind> all = {{"console", DelayDialogGrid()}};
    return all;
}

// ---- the table --------------------------------------------------------------------------------

class HandlersFreeTheirControl : public delay_test::AsTheConsoleKeepsTheUnits<EveryEventTable> {
protected:
    const std::vector<LayerKind>& Kinds() const override { return ConsoleKinds(); }
};

TEST_F(HandlersFreeTheirControl, TheTableHasARowForEveryEvent) { CheckEveryEventHasARow(); }

class EveryKind : public HandlersFreeTheirControl, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EveryKind, EveryEventEndsCleanlyAndTheFormWorksOn) { RunKind(GetParam()); }

INSTANTIATE_TEST_SUITE_P(HandlersFreeTheirControl, EveryKind, ::testing::Range<std::size_t>(0, ConsoleKinds().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return TableTestName(ConsoleKinds(), info.param); });

// ---- the monkey -------------------------------------------------------------------------------

// The console's delay dialog with its rows on the toolkit's grid; the rows' events are the table's
// delay-grid kind's.
Kind ConsoleDelayDialog()
{
    return Kind("delay dialog", [](EveryEvent& t) {
        auto* dialog = new TDlgDelay(nullptr);
        dialog->FormCreate();
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        t.Spin();
        auto* view = dynamic_cast<TGridDelayRowsView*>(dialog->Rows.get());
        cx::TcxVerticalGrid* grid = view->Grid();
        cx::TcxEditorRow* row = view->Row(0);
        Subject s{grid,
                  {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()},
                   {view->Row(1)->Properties()->EditProperties()}, {grid->DataController()}, {grid->DataController()->Filter()}}};
        return s;
    });
}

QDialog* TheDelayDialog()
{
    for (QWidget* w : testwindows::TopLevelsInOrder())
        if (auto* d = qobject_cast<TDlgDelay*>(w))
            return d;
    return nullptr;
}

const std::vector<MonkeyKind>& MonkeyKinds()
{
    static const std::vector<MonkeyKind> all = [] {
        std::vector<MonkeyKind> kinds = MonkeyKindsOf(ConsoleKinds());
        kinds.push_back({"console_delay_dialog", ConsoleDelayDialog(), {Stand::QtModal, Stand::QtModeless}, false, TheDelayDialog});
        return kinds;
    }();
    return all;
}

// Seeds that failed once, by kind: they play on every run.
const FixedSeed failedOnce[] = {
    {"console_delay_dialog_s_grid", 9948237450655410148u},   // the rows' host form freed by a handler
    {"console_delay_dialog", 6473488216048870691u},          // OK reached the rows' grid a handler had freed
    {"console_delay_dialog_s_grid", 12341893766907849914u, 60},  // a last middle click left the grid panning
    {"console_delay_dialog_s_grid", 16626777550916201818u},  // a press met the rows' widget its focus's box had freed
};

using Plays = MonkeyTest<delay_test::AsTheConsoleKeepsTheUnits<MonkeyPlays>, MonkeyKinds, failedOnce>;

TEST_P(Plays, SeededSequencesEndCleanly) { PlaySeeds(); }

INSTANTIATE_TEST_SUITE_P(Monkey, Plays, Plays::Params(), Plays::NameOf);

} // namespace
