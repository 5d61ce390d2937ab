// The table's kinds of the vertical grid (its three forms) and of the filter builder.
#include "tests/toolkit/lifetime/EveryEventGridWays.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "platform/vcl/Input.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridStyles.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QTimer>

namespace lifetime {

using namespace cx;

namespace {

// ---- building a grid ----

// The rows of a grid: a collapsed category with a child first, then 30 text rows (holding their
// captions in the unbound grids). The parts: the category, the first text row, the row edited
// and another.
std::map<std::string, rtl::TObject*> AddRows(TcxCustomVerticalGrid* grid, bool values)
{
    std::map<std::string, rtl::TObject*> parts;
    grid->BeginUpdate();
    auto* category = grid->Add<TcxCategoryRow>();
    category->Properties()->SetCaption("分类");
    grid->AddChild<TcxEditorRow>(category)->Properties()->SetCaption("子行");
    category->SetExpanded(false);
    parts["category"] = category;
    for (int i = 0; i < 30; ++i) {
        auto* row = grid->Add<TcxEditorRow>();
        const std::string name = "行" + std::to_string(i);
        row->Properties()->SetCaption(name);
        row->Properties()->DataBinding()->SetValueType("String");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        if (values)
            row->Properties()->SetValue(Variant(name));
        if (i < 3)
            parts[i == 0 ? "first" : i == 1 ? "edited" : "other"] = row;
    }
    grid->EndUpdate();
    return parts;
}

} // namespace

// The middle of a row's caption (not of its header, whose indent comes first and may fill half of
// a narrow header): a press there focuses the row and opens no editor, so the grid's own click,
// release and drag take it.
TPoint CaptionPoint(TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
    return info ? Centre(info->HeaderInfo()->Captions(0)->CaptionRect) : TPoint{-1, -1};
}

namespace {

Subject GridSubject(TcxCustomVerticalGrid* grid, EveryEvent& t, std::map<std::string, rtl::TObject*> parts)
{
    grid->HandleNeeded();
    grid->LayoutChanged();
    grid->SetFocus();
    t.Spin();
    auto* row = dynamic_cast<TcxEditorRow*>(parts.at("first"));
    Subject s{grid,
              {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()}, {grid->DataController()},
               {grid->DataController()->Filter()}}};
    s.parts = std::move(parts);
    s.point = CaptionPoint(grid, row);
    return s;
}

template <class G>
G* NewGrid(EveryEvent& t)
{
    auto* grid = new G(t.Form());
    grid->Font()->SetHeight(-16);
    grid->SetBounds(10, 10, 320, 220);
    grid->SetParent(t.Form());
    return grid;
}

// A navigator under the grid, bound to it, with its filter button shown.
TcxNavigator* AddNavigator(EveryEvent& t, TcxCustomVerticalGrid* grid)
{
    auto* nav = new TcxNavigator(t.Form());
    nav->SetParent(t.Form());
    nav->SetBounds(10, 236, 380, 25);
    nav->SetControl(grid);
    nav->Buttons()->Filter()->SetVisible(true);
    nav->ViewInfo()->Calculate();
    return nav;
}

TPoint NavigatorButton(TcxNavigator* nav, TcxNavigatorButton* button)
{
    nav->ViewInfo()->Calculate();
    TcxNavigatorButtonViewInfo* info = nav->ViewInfo()->GetButtonViewInfoByButton(button);
    EXPECT_NE(info, nullptr);
    return info ? Centre(info->ButtonBounds) : TPoint{1, 1};
}

// ---- the grid's ways ----

Way ScrollBarArrowPressed(std::string how, TcxControlScrollBar* (TcxCustomVerticalGrid::*bar)() const, bool vertical)
{
    return Act(std::move(how), [bar, vertical](EveryEvent& t, Subject& s) {
        TcxControlScrollBar* b = (GridOf(t, s)->*bar)();
        ASSERT_TRUE(b && b->Visible());
        t.ClickAt(b, vertical ? TPoint{b->Width() / 2, b->Height() - 5} : TPoint{b->Width() - 5, b->Height() / 2});
    });
}

Way ClickedOnOtherValue()
{
    return Act("a click on another row's value",
               [](EveryEvent& t, Subject& s) { ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("other")); });
}

// Typed text in a row's editor, then `then`.
Way EditedThen(const QString& typed, const char* how, void (*then)(EveryEvent&, Subject&))
{
    return Act(std::string("typed text in a row's editor, then ") + how, [typed, then](EveryEvent& t, Subject& s) {
        OpenEdited(t, s);
        t.Type(typed);
        then(t, s);
    });
}

} // namespace

Way DividerDragged()
{
    return Act("its divider dragged", [](EveryEvent& t, Subject& s) {
        TcxCustomVerticalGrid* grid = GridOf(t, s);
        const TRect r = ValueRect(grid, s.Part<TcxEditorRow>("first"));
        t.DragFromTo(grid, {r.Left - 1, r.Top + 4}, grid, {r.Left + 30, r.Top + 4});
    });
}

namespace {

Way CategoryExpanded()
{
    return Act("numpad + on a collapsed category", [](EveryEvent& t, Subject& s) {
        TcxCustomVerticalGrid* grid = GridOf(t, s);
        auto* category = s.Part<TcxCustomRow>("category");
        ASSERT_NE(category, nullptr);
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(category);
        ASSERT_NE(info, nullptr);
        const TRect header = info->HeaderInfo()->HeaderRect;
        t.ClickAt(grid, {header.Left + 40, (header.Top + header.Bottom) / 2});
        t.Key(Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    });
}

// What a grid fires, the same in each form.
EventWays GridWays(const QString& typed = QStringLiteral("x"))
{
    const Way down = Pressed("Down", Qt::Key_Down);
    const Way typedLetter = Act("a typed key opening a row's editor", [typed](EveryEvent& t, Subject& s) {
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
        t.Type(typed);
    });
    const Way opened = Act("F2 opening a row's editor", [](EveryEvent& t, Subject& s) { OpenEdited(t, s); });
    const auto enter = [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    const auto downKey = [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Down); };
    const auto clickOther = [](EveryEvent& t, Subject& s) { ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("other")); };
    const Way laidOut = Resized("the form resized, its handler making the grid wider", 8, 0);
    return {
        {&ev::TcxCustomVerticalGrid_OnItemChanged, {down, ClickedOnOtherValue(), Pressed("Tab", Qt::Key_Tab)}},
        {&ev::TcxCustomVerticalGrid_OnTopRowIndexChanged,
         {ScrollBarArrowPressed("a press on its scroll bar's down arrow", &TcxCustomVerticalGrid::VScrollBar, true),
          Act("its scroll bar's down arrow held (freed on a repeat)",
              [](EveryEvent& t, Subject& s) {
                  TcxControlScrollBar* bar = GridOf(t, s)->VScrollBar();
                  ASSERT_TRUE(bar && bar->Visible());
                  t.HoldAt(bar, {bar->Width() / 2, bar->Height() - 5});
              },
              3),
          Pressed("Page Down", Qt::Key_PageDown), WheelTurned()}},
        {&ev::TcxCustomVerticalGrid_OnLayoutChanged, {CategoryExpanded(), DividerDragged()}},
        {&ev::TcxCustomVerticalGrid_OnEditing, {typedLetter, opened}},
        {&ev::TcxCustomVerticalGrid_OnEdited, {EditedThen(typed, "Enter", enter), EditedThen(typed, "a click on another row", clickOther)}},
        {&ev::TcxCustomVerticalGrid_OnEditValueChanged, {EditedThen(typed, "Enter", enter), EditedThen(typed, "Down", downKey)}},
        {&ev::TcxEditingControl_OnInitEdit, {typedLetter, opened}},
        {&ev::TcxEditingControl_OnItemEditing, {typedLetter, opened}},
        {&ev::TcxEditingControl_OnEditChanged, {EditedThen(typed, "nothing more", [](EveryEvent&, Subject&) {})}},
        {&ev::TcxEditingControl_OnItemEdited, {EditedThen(typed, "Enter", enter)}},
        {&ev::TcxEditingControl_OnItemEditValueChanged, {EditedThen(typed, "Enter", enter)}},
        // The grid asks for the styles, texts and editors of its cells when it lays them out,
        // not when it paints what it laid out.
        // The background shows where no row is: below the rows of a grid taller than they are.
        {&ev::TcxCustomVerticalGrid_OnDrawBackground, {Resized("the form resized, its handler making the grid taller than its rows", 0, 1000)}},
        {&ev::TcxCustomVerticalGrid_OnDrawRowHeader, {Repainted()}},
        {&ev::TcxCustomVerticalGrid_OnDrawValue, {Repainted()}},
        {&ev::TcxVerticalGridStyles_OnGetCategoryStyle, {laidOut}},
        {&ev::TcxVerticalGridStyles_OnGetHeaderStyle, {laidOut}},
        {&ev::TcxVerticalGridStyles_OnGetContentStyle, {laidOut}},
        {&ev::TcxCustomEditorRowProperties_OnGetDisplayText, {laidOut}},
        {&ev::TcxCustomInplaceEditContainer_OnGetEditProperties, {laidOut}},
        {&ev::TcxCustomInplaceEditContainer_OnGetEditingProperties,
         {Act("F2 opening the row's editor", [](EveryEvent& t, Subject& s) { OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("first")); })}},
        {&ev::TWinControl_OnKeyDown, {down}},
        {&ev::TWinControl_OnKeyUp, {down}},
    };
}

// While it stands, a modal box (a confirmation) is answered with Enter (its default button,
// Yes) once it shows.
class AnswerTheModalBox {
public:
    AnswerTheModalBox()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            TCustomForm* box = Screen->ActiveForm();
            if (!box || !box->FormState.Contains(fsModal))
                return;
            poll_.stop();
            if (QWidget* w = QApplication::focusWidget())
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        });
        poll_.start(20);
    }

private:
    QTimer poll_;
};

// Delete (or Ctrl+Delete) on the focused record, its confirmation answered with Enter (Yes).
Way DeletedAndConfirmed(std::string how, Qt::KeyboardModifiers mods)
{
    return Act(std::move(how), [mods](EveryEvent& t, Subject& s) {
        const AnswerTheModalBox yes;
        t.FocusSubject(s);
        t.Key(Qt::Key_Delete, mods);
    });
}

// Reasons the grids share.
const char* const noSorting = "a vertical grid neither sorts nor groups its records";
const char* const noDetails = "a vertical grid shows no detail records";
const char* const toTheGrid = "the grid's data controller hands its notices to the grid itself and never asks this handler";

} // namespace

// A grid kind: its ways, what its data controller fires as an edit of its record is posted, and
// what no grid fires. `records` for a grid of many records (it inserts, deletes and cancels them,
// and its navigator opens the filter dialog).
Kind GridKind(std::string name, std::function<Subject(EveryEvent&)> build, bool records, const QString& typed)
{
    const auto enter = [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    Kind k = Kind(std::move(name), std::move(build))
                 .Fires(GridWays(typed))
                 .Fires({&ev::TcxCustomDataController_OnBeforePost, &ev::TcxCustomDataController_OnAfterPost,
                         &ev::TcxCustomDataController_OnRecordChanged, &ev::TcxCustomDataController_OnDataChanged,
                         &ev::TcxCustomDataController_OnFilterRecord},
                        {EditedThen(typed, "Enter", enter)})
                 .NotFired(ev::TcxCustomVerticalGrid_OnCustomizationFormVisibleChanged, "only code shows the customization form")
                 .NotFired(ev::TcxEditingControl_OnCustomDrawCell,
                           "the vertical grid draws its values with a painter of its own, whose hook is its OnDrawValue; "
                           "the editing controls' common cell painter, which asks this handler, never paints it")
                 .NotFired({&ev::TcxCustomDataController_OnCompare, &ev::TcxCustomDataController_OnSortingChanged,
                            &ev::TcxCustomDataController_OnGroupingChanged},
                           noSorting)
                 .NotFired({&ev::TcxCustomDataController_OnDetailExpanding, &ev::TcxCustomDataController_OnDetailCollapsing,
                            &ev::TcxCustomDataController_OnDetailExpanded, &ev::TcxCustomDataController_OnDetailCollapsed},
                           noDetails)
                 .NotFired(ev::TcxCustomDataController_OnUpdateControl, toTheGrid);
    if (!records)
        k.NotFired({&ev::TcxCustomDataController_OnBeforeInsert, &ev::TcxCustomDataController_OnAfterInsert,
                    &ev::TcxCustomDataController_OnNewRecord, &ev::TcxCustomDataController_OnBeforeDelete,
                    &ev::TcxCustomDataController_OnAfterDelete, &ev::TcxCustomDataController_OnBeforeCancel,
                    &ev::TcxCustomDataController_OnAfterCancel},
                   "a grid of one record neither inserts, deletes nor cancels records")
            .NotFired(ev::TcxFilterCriteria_OnChanged, "no user action filters it: only a multi-record grid's navigator opens the filter dialog");
    return k;
}

namespace {

// The grid's filter dialog opened by a click on its navigator's filter button (the dialog's
// OnShow is the grid's event), then closed by a click on OK or Cancel.
Way FilterDialogClosed(std::string how, bool ok)
{
    return Act(std::move(how), [ok](EveryEvent& t, Subject& s) {
        auto* nav = s.Part<TcxNavigator>("navigator");
        fbtest::RunModal<TfmFilterControlDialog>(
            [&] {
                t.ClickAt(nav, NavigatorButton(nav, nav->Buttons()->Filter()));
                return true;
            },
            [ok](TfmFilterControlDialog* d) {
                QTest::mouseClick((ok ? d->btOk : d->btCancel)->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            });
    });
}

// ---- the kinds ----

Kind SingleRecordGrid()
{
    return GridKind("vertical grid (single record)",
                    [](EveryEvent& t) {
                        auto* grid = NewGrid<TcxVerticalGrid>(t);
                        return GridSubject(grid, t, AddRows(grid, true));
                    },
                    false)
        .NotFired(ev::TcxCustomVerticalGrid_OnLeftVisibleBandIndexChanged, "a single record shows one band");
}

Kind BandsGrid()
{
    return GridKind("vertical grid (bands)",
                    [](EveryEvent& t) {
                        auto* grid = NewGrid<TcxVerticalGrid>(t);
                        grid->SetLayoutStyle(ulsBandsView);
                        // Bands of a fixed width, more of them than fit: the horizontal bar
                        // scrolls them (bands scaled to the grid's width would all fit).
                        grid->OptionsView()->SetAutoScaleBands(false);
                        grid->OptionsView()->SetRowHeaderWidth(80);
                        grid->OptionsView()->SetValueWidth(100);
                        return GridSubject(grid, t, AddRows(grid, true));
                    },
                    false)
        .Fires(ev::TcxCustomVerticalGrid_OnLeftVisibleBandIndexChanged,
               {ScrollBarArrowPressed("a press on its scroll bar's right arrow", &TcxCustomVerticalGrid::HScrollBar, false)})
        // The wheel scrolls by the vertical bar, which a bands grid never shows: it moves no band.
        .NotFired(ev::TcxCustomVerticalGrid_OnTopRowIndexChanged, "bands scroll sideways; the top row stays");
}

// Eight records of fruit names, the first focused, and a navigator under the grid.
Subject MultiRecordSubject(EveryEvent& t)
{
    auto* grid = NewGrid<TcxVirtualVerticalGrid>(t);
    grid->SetLayoutStyle(lsMultiRecordView);
    grid->OptionsView()->SetRowHeaderWidth(80);
    grid->OptionsView()->SetValueWidth(60);
    grid->OptionsBehavior()->SetIncSearch(true);
    auto parts = AddRows(grid, false);
    grid->DataController()->SetRecordCount(8);
    const char* const names[] = {"apple", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi"};
    for (int r = 0; r < 8; ++r)
        for (const char* part : {"first", "edited", "other"})
            grid->DataController()->SetValue(r, static_cast<TcxEditorRow*>(parts.at(part))->Properties()->EditContainer()->DataItemIndex(),
                                             Variant(std::string(names[r])));
    grid->OptionsBehavior()->SetIncSearchItem(static_cast<TcxEditorRow*>(parts.at("first")));
    // The first record has the focus, as after the user's first click (which is no row's action:
    // it would fire the focused record's change before the row's own action).
    grid->SetFocusedRecordIndex(0);
    parts["navigator"] = AddNavigator(t, grid);
    return GridSubject(grid, t, parts);
}

// A condition inserted in the grid's filter dialog, opened by its navigator, then OK.
Way ConditionTaken()
{
    return Act("a condition inserted in its filter dialog, then OK", [](EveryEvent& t, Subject& s) {
        auto* nav = s.Part<TcxNavigator>("navigator");
        fbtest::RunModal<TfmFilterControlDialog>(
            [&] {
                t.ClickAt(nav, NavigatorButton(nav, nav->Buttons()->Filter()));
                return true;
            },
            [](TfmFilterControlDialog* d) {
                QTest::keyClick(d->FilterControl->Peer(), Qt::Key_Insert);
                vcl::DrainPostedMessages();
                QTest::mouseClick(d->btOk->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            });
    });
}

// What the data controller of a grid of many records fires as the user inserts, deletes and
// cancels records, moves off an edited one (posting it) and filters them.
EventWays RecordWays()
{
    return {
        {&ev::TcxCustomDataController_OnBeforeInsert, {Pressed("Insert", Qt::Key_Insert)}},
        {&ev::TcxCustomDataController_OnAfterInsert, {Pressed("Insert", Qt::Key_Insert)}},
        {&ev::TcxCustomDataController_OnNewRecord, {Pressed("Insert", Qt::Key_Insert)}},
        {&ev::TcxCustomDataController_OnBeforeDelete,
         {DeletedAndConfirmed("Delete, confirmed", Qt::NoModifier), DeletedAndConfirmed("Ctrl+Delete, confirmed", Qt::ControlModifier)}},
        {&ev::TcxCustomDataController_OnAfterDelete,
         {DeletedAndConfirmed("Delete, confirmed", Qt::NoModifier), DeletedAndConfirmed("Ctrl+Delete, confirmed", Qt::ControlModifier)}},
        {&ev::TcxCustomDataController_OnBeforeCancel, {Act("Insert, then Esc dropping the new record", [](EveryEvent& t, Subject& s) {
             t.FocusSubject(s);
             t.Key(Qt::Key_Insert);
             t.Key(Qt::Key_Escape);
         })}},
        {&ev::TcxCustomDataController_OnAfterCancel, {Act("Insert, then Esc dropping the new record", [](EveryEvent& t, Subject& s) {
             t.FocusSubject(s);
             t.Key(Qt::Key_Insert);
             t.Key(Qt::Key_Escape);
         })}},
        {&ev::TcxCustomDataController_OnFilterRecord, {FilterDialogClosed("a filter taken in its filter dialog (records filtered anew)", true)}},
        {&ev::TcxFilterCriteria_OnChanged, {ConditionTaken()}},
    };
}

Kind MultiRecordGrid()
{
    const auto enterAndRight = [](EveryEvent& t, Subject&) {
        t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        t.Key(Qt::Key_Right);
    };
    return GridKind("vertical grid (multi-record)", MultiRecordSubject, true)
        .Fires(ev::TcxVirtualVerticalGrid_OnFocusedRecordChanged,
               {Pressed("Right", Qt::Key_Right),
                Act("an incremental search finding another record",
                    [](EveryEvent& t, Subject& s) {
                        t.FocusSubject(s);
                        t.Type(QStringLiteral("c"));
                    }),
                Act("a click on another record's value",
                    [](EveryEvent& t, Subject& s) { ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("first"), 1); }),
                Act("its navigator's Next held (freed on the first repeat)",
                    [](EveryEvent& t, Subject& s) {
                        auto* nav = s.Part<TcxNavigator>("navigator");
                        const TPoint p = NavigatorButton(nav, nav->Buttons()->Next());
                        vcl::input::InjectMouse(WM_MOUSEMOVE, nav->ClientToScreen(p), 0);
                        t.HoldAt(nav, p);
                    })})
        .Fires(ev::TcxVirtualVerticalGrid_OnLeftVisibleRecordIndexChanged,
               {Act("Right past the shown records",
                    [](EveryEvent& t, Subject& s) {
                        t.FocusSubject(s);
                        for (int i = 0; i < 8 && !t.Gone(); ++i)
                            t.Key(Qt::Key_Right);
                    }),
                ScrollBarArrowPressed("a press on its scroll bar's right arrow", &TcxCustomVerticalGrid::HScrollBar, false)})
        .Fires(ev::TcxVirtualVerticalGrid_OnFilterControlDialogShow,
               {FilterDialogClosed("its filter dialog opened by its navigator, then OK", true),
                FilterDialogClosed("its filter dialog opened by its navigator, then Cancel", false)})
        .Fires(ev::TcxVirtualVerticalGrid_OnFilterRecord,
               {FilterDialogClosed("a filter taken in its filter dialog (records filtered anew)", true)})
        .Fires(RecordWays())
        // A record is posted when the focus leaves it.
        .Fires({&ev::TcxCustomDataController_OnBeforePost, &ev::TcxCustomDataController_OnAfterPost},
               {EditedThen(QStringLiteral("x"), "Enter and Right", enterAndRight)})
        .NotFired(ev::TcxCustomVerticalGrid_OnLeftVisibleBandIndexChanged, "records, not bands, scroll sideways here");
}

Kind FilterBuilder()
{
    return Kind("filter builder",
                [](EveryEvent& t) {
                    auto* builder = fbtest::BuilderOnMeterRows(t.Form(), t.Form());
                    builder->HandleNeeded();
                    builder->LayoutChanged();
                    builder->SetFocus();
                    t.Spin();
                    Subject s{builder, {{builder}}};
                    // Below its rows, where no part is: a press on a part opens that part's list or
                    // menu at once, which then takes the release (and a drag).
                    s.point = {300, 150};
                    return s;
                })
        .Fires(ev::TWinControl_OnKeyDown, {Pressed("Insert", Qt::Key_Insert)})
        .Fires(ev::TControl_OnMouseDown, {Act("a press on a condition's field",
                                              [](EveryEvent& t, Subject& s) {
                                                  auto* builder = static_cast<TcxFilterControl*>(s.control);
                                                  t.FocusSubject(s);
                                                  t.Key(Qt::Key_Insert);
                                                  if (t.Gone() || builder->RowCount() < 2)
                                                      return;
                                                  auto* condition = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
                                                  ASSERT_NE(condition, nullptr);
                                                  t.ClickAt(builder, Centre(condition->ItemRect));
                                              })})
        .NotFired(ev::TcxCustomFilterControl_OnApplyFilter, "only the builder's dialog applies a filter, and it sets this handler itself")
        .NotFired(ev::TCustomControl_OnPaint, drawsItself);
}

} // namespace

std::vector<Kind> GridKinds() { return {SingleRecordGrid(), BandsGrid(), MultiRecordGrid(), FilterBuilder()}; }

} // namespace lifetime
