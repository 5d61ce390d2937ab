// The table's kinds of the vertical grid (its three forms and the delay dialog's grid), of the
// editors in place in a grid row, and of the filter builder.
#include "tests/toolkit/lifetime/EveryEvent.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "console/DelayRowsView.h"
#include "platform/vcl/ExtCtrls.h"
#include "toolkit/editors/cxGroupBox.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/grid/cxFilterControl.h"
#include "toolkit/grid/cxVGridStyles.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QCheckBox>


namespace lifetime {

using namespace cx;

namespace {

TRect ValueRect(TcxCustomVerticalGrid* grid, TcxCustomRow* row, int record = 0)
{
    TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
    if (!info)
        return {};
    for (int i = 0; i < info->ValueCount(); ++i)
        if (info->ValuesInfo(i)->RecordIndex == record)
            return info->ValuesInfo(i)->Bounds;
    // A grid of one record shows it whatever its index.
    return record == 0 && info->ValueCount() > 0 ? info->ValuesInfo(0)->Bounds : TRect{};
}

// The grid of a subject (the control it frees); none once it went.
TcxCustomVerticalGrid* GridOf(EveryEvent& t, Subject& s)
{
    return t.Gone() ? nullptr : static_cast<TcxCustomVerticalGrid*>(s.control);
}

// A click on a row's value (of the record given): the row takes the focus (and a second click opens its editor).
void ClickValue(EveryEvent& t, TcxCustomVerticalGrid* grid, TcxCustomRow* row, int record = 0)
{
    if (t.Gone())
        return;
    const TRect r = ValueRect(grid, row, record);
    ASSERT_GT(r.Right - r.Left, 0);
    t.ClickAt(grid, Centre(r));
}

// The editor of a row opened by a click on its value and F2.
void OpenEditor(EveryEvent& t, TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    ClickValue(t, grid, row);
    if (!t.Gone() && !grid->GetIsEditing())
        t.Key(Qt::Key_F2);
}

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

// The middle of a row's caption (not of its header, whose indent comes first and may fill half of
// a narrow header): a press there focuses the row and opens no editor, so the grid's own click,
// release and drag take it.
TPoint CaptionPoint(TcxCustomVerticalGrid* grid, TcxCustomRow* row)
{
    TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
    return info ? Centre(info->HeaderInfo()->Captions(0)->CaptionRect) : TPoint{-1, -1};
}

Subject GridSubject(TcxCustomVerticalGrid* grid, EveryEvent& t, std::map<std::string, rtl::TObject*> parts)
{
    grid->HandleNeeded();
    grid->LayoutChanged();
    grid->SetFocus();
    t.Spin();
    auto* row = dynamic_cast<TcxEditorRow*>(parts.at("first"));
    Subject s{grid, {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()}}};
    s.parts = std::move(parts);
    s.point = CaptionPoint(grid, row);
    return s;
}

// What a grid fires, the same in each form.
std::map<std::string, Ways> GridWays(const QString& typed = QStringLiteral("x"))
{
    const auto down = Act("Down", [](EveryEvent& t, Subject& s) {
        t.FocusSubject(s);
        t.Key(Qt::Key_Down);
    });
    const auto editThen = [typed](const char* how, std::function<void(EveryEvent&, Subject&)> then) {
        return Act(std::string("typed text in a row's editor, then ") + how, [then, typed](EveryEvent& t, Subject& s) {
            TcxCustomVerticalGrid* grid = GridOf(t, s);
            OpenEditor(t, grid, s.Part<TcxEditorRow>("edited"));
            t.Type(typed);
            then(t, s);
        });
    };
    const auto enter = [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); };
    const auto downKey = [](EveryEvent& t, Subject&) { t.Key(Qt::Key_Down); };
    const auto clickOther = [](EveryEvent& t, Subject& s) { ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("other")); };
    const auto typedLetter = Act("a typed key opening a row's editor", [typed](EveryEvent& t, Subject& s) {
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
        t.Type(typed);
    });
    const auto opened = Act("F2 opening a row's editor", [](EveryEvent& t, Subject& s) {
        OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
    });
    const auto repainted = Act("the window system repainting the form", [](EveryEvent& t, Subject&) { t.Expose(); });
    const auto resized = [](const char* how, int wider, int taller) {
        return Act(std::string("the form resized, its handler making the grid ") + how, [wider, taller](EveryEvent& t, Subject& s) {
            TControl* c = s.control;
            const vcl::Alive alive(c);
            t.Form()->OnResize = [c, alive, wider, taller](TObject*) {
                if (alive)
                    c->SetBounds(c->Left(), c->Top(), c->Width() + wider, c->Height() + taller);
            };
            t.ResizeForm();
        });
    };
    const auto laidOut = resized("wider", 8, 0);
    return {
        {"TcxCustomVerticalGrid.OnItemChanged",
         {down, Act("a click on another row's value", [](EveryEvent& t, Subject& s) { ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("other")); }),
          Act("Tab", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_Tab);
          })}},
        {"TcxCustomVerticalGrid.OnTopRowIndexChanged",
         {Act("a press on its scroll bar's down arrow", [](EveryEvent& t, Subject& s) {
              TcxControlScrollBar* bar = GridOf(t, s)->VScrollBar();
              ASSERT_TRUE(bar && bar->Visible());
              t.ClickAt(bar, {bar->Width() / 2, bar->Height() - 5});
          }),
          Act("its scroll bar's down arrow held (freed on a repeat)",
              [](EveryEvent& t, Subject& s) {
                  TcxControlScrollBar* bar = GridOf(t, s)->VScrollBar();
                  ASSERT_TRUE(bar && bar->Visible());
                  t.HoldAt(bar, {bar->Width() / 2, bar->Height() - 5});
              },
              3),
          Act("Page Down", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.Key(Qt::Key_PageDown);
          }),
          Act("the wheel", [](EveryEvent& t, Subject& s) {
              t.FocusSubject(s);
              t.WheelAt(s);
          })}},
        {"TcxCustomVerticalGrid.OnLayoutChanged",
         {Act("numpad + on a collapsed category", [](EveryEvent& t, Subject& s) {
              TcxCustomVerticalGrid* grid = GridOf(t, s);
              auto* category = s.Part<TcxCustomRow>("category");
              ASSERT_NE(category, nullptr);
              TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(category);
              ASSERT_NE(info, nullptr);
              t.ClickAt(grid, {info->HeaderInfo()->HeaderRect.Left + 40, (info->HeaderInfo()->HeaderRect.Top + info->HeaderInfo()->HeaderRect.Bottom) / 2});
              t.Key(Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
          }),
          Act("its divider dragged", [](EveryEvent& t, Subject& s) {
              TcxCustomVerticalGrid* grid = GridOf(t, s);
              const TRect r = ValueRect(grid, s.Part<TcxEditorRow>("first"));
              t.DragFromTo(grid, {r.Left - 1, r.Top + 4}, grid, {r.Left + 30, r.Top + 4});
          })}},
        {"TcxCustomVerticalGrid.OnEditing", {typedLetter, opened}},
        {"TcxCustomVerticalGrid.OnEdited", {editThen("Enter", enter), editThen("a click on another row", clickOther)}},
        {"TcxCustomVerticalGrid.OnEditValueChanged", {editThen("Enter", enter), editThen("Down", downKey)}},
        {"TcxEditingControl.OnInitEdit", {typedLetter, opened}},
        {"TcxEditingControl.OnItemEditing", {typedLetter, opened}},
        {"TcxEditingControl.OnEditChanged", {editThen("nothing more", [](EveryEvent&, Subject&) {})}},
        {"TcxEditingControl.OnItemEdited", {editThen("Enter", enter)}},
        {"TcxEditingControl.OnItemEditValueChanged", {editThen("Enter", enter)}},
        // The grid asks for the styles, texts and editors of its cells when it lays them out,
        // not when it paints what it laid out.
        // The background shows where no row is: below the rows of a grid taller than they are.
        {"TcxCustomVerticalGrid.OnDrawBackground", {resized("taller than its rows", 0, 1000)}},
        {"TcxCustomVerticalGrid.OnDrawRowHeader", {repainted}},
        {"TcxCustomVerticalGrid.OnDrawValue", {repainted}},
        {"TcxVerticalGridStyles.OnGetCategoryStyle", {laidOut}},
        {"TcxVerticalGridStyles.OnGetHeaderStyle", {laidOut}},
        {"TcxVerticalGridStyles.OnGetContentStyle", {laidOut}},
        {"TcxCustomEditorRowProperties.OnGetDisplayText", {laidOut}},
        {"TcxCustomInplaceEditContainer.OnGetEditProperties", {laidOut}},
        {"TcxCustomInplaceEditContainer.OnGetEditingProperties", {Act("F2 opening the row's editor", [](EveryEvent& t, Subject& s) {
             OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("first"));
         })}},
        {"TWinControl.OnKeyDown", {down}},
        {"TWinControl.OnKeyUp", {down}},
    };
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

TcxNavigator* NavigatorOf(EveryEvent&, Subject& s) { return s.Part<TcxNavigator>("navigator"); }

TPoint NavigatorButton(TcxNavigator* nav, TcxNavigatorButton* button)
{
    nav->ViewInfo()->Calculate();
    TcxNavigatorButtonViewInfo* info = nav->ViewInfo()->GetButtonViewInfoByButton(button);
    EXPECT_NE(info, nullptr);
    return info ? Centre(info->ButtonBounds) : TPoint{1, 1};
}

// The grid's filter dialog opened by a click on its navigator's filter button (the dialog's
// OnShow is the grid's event), then closed by a click on OK or Cancel.
Way FilterDialogWay(const char* how, bool ok)
{
    return Act(how, [ok](EveryEvent& t, Subject& s) {
        TcxNavigator* nav = NavigatorOf(t, s);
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

const std::map<std::string, std::string> gridNotFired = {
    {"TcxCustomVerticalGrid.OnCustomizationFormVisibleChanged", "only code shows the customization form"},
    {"TcxEditingControl.OnCustomDrawCell", "the vertical grid draws its values with a painter of its own, whose hook is its OnDrawValue; "
                                           "the editing controls' common cell painter, which asks this handler, never paints it"},
};

std::map<std::string, Ways> Merged(std::map<std::string, Ways> a, const std::map<std::string, Ways>& b)
{
    for (const auto& [k, v] : b)
        a[k] = v;
    return a;
}

// The editors in place: a grid whose third row has the kind's properties. The rows hook the
// row's properties; the handler frees the grid.
template <class P>
Kind InplaceKind(std::string name, std::function<void(P*)> setup, std::map<std::string, Ways> ways,
                 std::map<std::string, std::string> notFired)
{
    Kind k{std::move(name),
           [setup](EveryEvent& t) {
               auto* grid = new TcxVerticalGrid(t.Form());
               grid->Font()->SetHeight(-16);
               grid->SetBounds(10, 10, 320, 220);
               grid->SetParent(t.Form());
               std::map<std::string, rtl::TObject*> parts;
               for (int i = 0; i < 4; ++i) {
                   auto* row = grid->Add<TcxEditorRow>();
                   row->Properties()->SetCaption(std::string(1, char('a' + i)));
                   row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                   parts[i == 0 ? "first" : i == 2 ? "edited" : i == 3 ? "other" : "second"] = row;
               }
               auto* row = static_cast<TcxEditorRow*>(parts.at("edited"));
               row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
               auto* props = static_cast<P*>(row->Properties()->EditProperties());
               if (setup)
                   setup(props);
               grid->HandleNeeded();
               grid->LayoutChanged();
               grid->SetFocus();
               t.Spin();
               Subject s{grid, {{props}}};
               s.parts = std::move(parts);
               s.point = Centre(ValueRect(grid, row));
               return s;
           },
           std::move(ways), std::move(notFired)};
    k.menuAndAction = false;
    return k;
}

TcxCustomEdit* InplaceEditor(EveryEvent& t, Subject& s) { return t.Gone() ? nullptr : GridOf(t, s)->GetInplaceEditor(); }

// `then` is a key (Enter, Ctrl+Enter) or any other text, for which `leave` moves the focus away (by
// default a click on the form's other field).
Way InplaceTyped(const QString& text, const char* then = nullptr, void (*leave)(EveryEvent&) = nullptr)
{
    return Act(std::string("typed text in its editor") + (then ? std::string(", then ") + then : std::string()),
               [text, then, leave](EveryEvent& t, Subject& s) {
                   OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
                   t.Type(text);
                   if (then && std::string(then) == "Enter")
                       t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                   else if (then && std::string(then) == "Ctrl+Enter")
                       t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                   else if (then && leave)
                       leave(t);
                   else if (then)
                       t.FocusOther();
               });
}

Way InplaceDropped(const char* how, std::function<void(EveryEvent&)> close)
{
    return Act(how, [close](EveryEvent& t, Subject& s) {
        OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
        if (!t.Gone())
            t.DropDown(InplaceEditor(t, s), close);
    });
}

// An editor that drops its popup as it opens (a BLOB, a popup editor): the popup comes with it.
Way InplaceOpenedDropped(const char* how, std::function<void(EveryEvent&)> close)
{
    return Act(how, [close](EveryEvent& t, Subject& s) {
        t.DropDownBy([&t, &s] { OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited")); }, close);
    });
}

// `post` is the key that posts the typed text: Enter, or Ctrl+Enter in a memo, where Enter makes
// a new line.
std::map<std::string, Ways> InplaceTextWays(const QString& text, const char* post = "Enter")
{
    const Qt::KeyboardModifiers mods = std::string(post) == "Enter" ? Qt::NoModifier : Qt::ControlModifier;
    return {
        {"TcxCustomEditProperties.OnChange", {InplaceTyped(text)}},
        {"TcxCustomEditProperties.OnEditValueChanged", {InplaceTyped(text, post), InplaceTyped(text, "the focus leaving")}},
        {"TcxCustomEditProperties.OnValidate", {InplaceTyped(text, post)}},
        {"TcxCustomTextEditProperties.OnNewLookupDisplayText",
         {Act(std::string("a new text typed where lookup items are, then ") + post, [text, mods](EveryEvent& t, Subject& s) {
             for (const Holder& h : s.holders)
                 if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(h.object))
                     p->SetLookupItems({"甲乙"});
             OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
             t.Type(text);
             t.Key(Qt::Key_Return, mods, QStringLiteral("\r"));
         })}},
    };
}

// The popup's events; `opening` when the editor drops its popup as it opens, else F4 drops it.
std::map<std::string, Ways> InplacePopupWays(bool opening = false)
{
    const auto esc = [](EveryEvent& t) { t.Key(Qt::Key_Escape); };
    const auto f4 = [](EveryEvent& t) { t.Key(Qt::Key_F4); };
    const auto dropped = [opening](const std::string& then, std::function<void(EveryEvent&)> close) {
        const std::string how = (opening ? "its editor opened, dropping its popup" : "F4 dropping its popup") + then;
        return opening ? InplaceOpenedDropped(how.c_str(), std::move(close)) : InplaceDropped(how.c_str(), std::move(close));
    };
    return {
        {"TcxCustomDropDownEditProperties.OnInitPopup", {dropped("", nullptr)}},
        {"TcxCustomDropDownEditProperties.OnPopup", {dropped("", nullptr)}},
        {"TcxCustomDropDownEditProperties.OnCloseQuery", {dropped(", the window system closing it", [](EveryEvent& t) {
             if (cxPopupWindowCount() > 0)
                 cxPopupWindow(cxPopupWindowCount() - 1)->Peer()->close();
             t.Spin();
         })}},
        {"TcxCustomDropDownEditProperties.OnCloseUp", {dropped(", Esc closing it", esc), dropped(", F4 closing it", f4)}},
        {"TcxCustomDropDownEditProperties.OnPopupFinalized", {dropped(", Esc closing it", esc)}},
    };
}

// The delay dialog's own field beside its rows (a plain Qt check box), clicked.
constexpr const char* dialogField = "CheckBox1";
void ClickDialogField(EveryEvent& t)
{
    auto* box = t.Form()->Peer()->findChild<QCheckBox*>(dialogField);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    t.Spin();
}

// The popup editor's ways, each with the popup control a host gives it (it drops nothing without).
std::map<std::string, Ways> WithPopupControl(std::map<std::string, Ways> ways)
{
    for (auto& entry : ways)
        for (Way& way : entry.second)
            way.act = [act = way.act](EveryEvent& t, Subject& s) {
                auto* panel = new TPanel(t.Form());
                panel->SetBounds(0, 0, 120, 80);
                panel->SetVisible(false);
                static_cast<TcxPopupEditProperties*>(s.holders[0].object)->SetPopupControl(panel);
                act(t, s);
            };
    return ways;
}

const char* const dropButtonInPlace = "its button drops the popup; no button click is reported";
// The editor in place works on a copy of the row's properties, and a copy does not take the
// owner's OnPopupClosed (it is the owner's own), so the row's handler is never called.
const char* const popupClosedOfTheOwner = "its editor works on a copy of the row's properties, which keeps the owner's OnPopupClosed out";
const std::map<std::string, std::string> inplaceDropDown = {{"TcxCustomEditProperties.OnButtonClick", dropButtonInPlace},
                                                            {"TcxCustomEditProperties.OnPopupClosed", popupClosedOfTheOwner}};
const char* const spinButtons = "its spin buttons step the value; they report no button click";

const std::map<std::string, std::string> inplacePlain = {{"TcxCustomEditProperties.OnButtonClick", "it has no button"},
                                                         {"TcxCustomEditProperties.OnPopupClosed", "it has no popup"}};

} // namespace

std::vector<Kind> GridKinds()
{
    std::vector<Kind> kinds;
    kinds.push_back({"vertical grid (single record)",
                     [](EveryEvent& t) {
                         auto* grid = new TcxVerticalGrid(t.Form());
                         grid->Font()->SetHeight(-16);
                         grid->SetBounds(10, 10, 320, 220);
                         grid->SetParent(t.Form());
                         return GridSubject(grid, t, AddRows(grid, true));
                     },
                     GridWays(),
                     [] {
                         auto n = gridNotFired;
                         n["TcxCustomVerticalGrid.OnLeftVisibleBandIndexChanged"] = "a single record shows one band";
                         return n;
                     }()});
    kinds.push_back({"vertical grid (bands)",
                     [](EveryEvent& t) {
                         auto* grid = new TcxVerticalGrid(t.Form());
                         grid->Font()->SetHeight(-16);
                         grid->SetBounds(10, 10, 320, 220);
                         grid->SetParent(t.Form());
                         grid->SetLayoutStyle(ulsBandsView);
                         // Bands of a fixed width, more of them than fit: the horizontal bar
                         // scrolls them (bands scaled to the grid's width would all fit).
                         grid->OptionsView()->SetAutoScaleBands(false);
                         grid->OptionsView()->SetRowHeaderWidth(80);
                         grid->OptionsView()->SetValueWidth(100);
                         return GridSubject(grid, t, AddRows(grid, true));
                     },
                     Merged(GridWays(),
                            {{"TcxCustomVerticalGrid.OnLeftVisibleBandIndexChanged",
                              {Act("a press on its scroll bar's right arrow", [](EveryEvent& t, Subject& s) {
                                   TcxControlScrollBar* bar = GridOf(t, s)->HScrollBar();
                                   ASSERT_TRUE(bar && bar->Visible());
                                   t.ClickAt(bar, {bar->Width() - 5, bar->Height() / 2});
                               })}},
                             // The wheel scrolls by the vertical bar, which a bands grid never
                             // shows: it moves no band.
                             {"TcxCustomVerticalGrid.OnTopRowIndexChanged", {}}}),
                     [] {
                         auto n = gridNotFired;
                         n["TcxCustomVerticalGrid.OnTopRowIndexChanged"] = "bands scroll sideways; the top row stays";
                         return n;
                     }()});
    kinds.back().ways.erase("TcxCustomVerticalGrid.OnTopRowIndexChanged");
    kinds.push_back(
        {"vertical grid (multi-record)",
         [](EveryEvent& t) {
             auto* grid = new TcxVirtualVerticalGrid(t.Form());
             grid->Font()->SetHeight(-16);
             grid->SetBounds(10, 10, 320, 220);
             grid->SetParent(t.Form());
             grid->SetLayoutStyle(lsMultiRecordView);
             grid->OptionsView()->SetRowHeaderWidth(80);
             grid->OptionsView()->SetValueWidth(60);
             grid->OptionsBehavior()->SetIncSearch(true);
             auto parts = AddRows(grid, false);
             grid->DataController()->SetRecordCount(8);
             const char* const names[] = {"apple", "banana", "cherry", "date", "elder", "fig", "grape", "kiwi"};
             for (int r = 0; r < 8; ++r)
                 for (const char* part : {"first", "edited", "other"})
                     grid->DataController()->SetValue(
                         r, static_cast<TcxEditorRow*>(parts.at(part))->Properties()->EditContainer()->DataItemIndex(),
                         Variant(std::string(names[r])));
             grid->OptionsBehavior()->SetIncSearchItem(static_cast<TcxEditorRow*>(parts.at("first")));
             // The first record has the focus, as after the user's first click (which is no row's
             // action: it would fire the focused record's change before the row's own action).
             grid->SetFocusedRecordIndex(0);
             parts["navigator"] = AddNavigator(t, grid);
             return GridSubject(grid, t, parts);
         },
         Merged(GridWays(),
                {{"TcxVirtualVerticalGrid.OnFocusedRecordChanged",
                  {Act("Right", [](EveryEvent& t, Subject& s) {
                       t.FocusSubject(s);
                       t.Key(Qt::Key_Right);
                   }),
                   Act("an incremental search finding another record", [](EveryEvent& t, Subject& s) {
                       t.FocusSubject(s);
                       t.Type(QStringLiteral("c"));
                   }),
                   Act("a click on another record's value", [](EveryEvent& t, Subject& s) {
                       ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("first"), 1);
                   })}},
                 {"TcxVirtualVerticalGrid.OnLeftVisibleRecordIndexChanged",
                  {Act("Right past the shown records", [](EveryEvent& t, Subject& s) {
                       t.FocusSubject(s);
                       for (int i = 0; i < 8 && !t.Gone(); ++i)
                           t.Key(Qt::Key_Right);
                   }),
                   Act("a press on its scroll bar's right arrow", [](EveryEvent& t, Subject& s) {
                       TcxControlScrollBar* bar = GridOf(t, s)->HScrollBar();
                       ASSERT_TRUE(bar && bar->Visible());
                       t.ClickAt(bar, {bar->Width() - 5, bar->Height() / 2});
                   })}},
                 {"TcxVirtualVerticalGrid.OnFilterControlDialogShow",
                  {FilterDialogWay("its filter dialog opened by its navigator, then OK", true),
                   FilterDialogWay("its filter dialog opened by its navigator, then Cancel", false)}},
                 {"TcxVirtualVerticalGrid.OnFilterRecord",
                  {Act("a filter taken in its filter dialog (records filtered anew)", [](EveryEvent& t, Subject& s) {
                       TcxNavigator* nav = NavigatorOf(t, s);
                       fbtest::RunModal<TfmFilterControlDialog>(
                           [&] {
                               t.ClickAt(nav, NavigatorButton(nav, nav->Buttons()->Filter()));
                               return true;
                           },
                           [](TfmFilterControlDialog* d) { QTest::mouseClick(d->btOk->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10)); });
                   })}}}),
         [] {
             auto n = gridNotFired;
             n["TcxCustomVerticalGrid.OnLeftVisibleBandIndexChanged"] = "records, not bands, scroll sideways here";
             return n;
         }()});
    kinds.push_back({"delay dialog's grid",
                     [](EveryEvent& t) {
                         auto view = std::make_shared<TGridDelayRowsView>();
                         QWidget* w = view->Widget();
                         w->setParent(t.Form()->Peer());
                         w->setGeometry(10, 10, 320, 260);
                         w->show();
                         // The dialog's other fields are plain Qt widgets beside the rows: the
                         // focus leaves the rows for them and comes back from them.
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
                         Subject s{grid, {{grid}, {grid->Styles()}, {row->Properties()}, {row->Properties()->EditContainer()}, {view->Row(1)->Properties()->EditProperties()}}};
                         s.parts = {{"first", row}, {"edited", view->Row(1)}, {"other", view->Row(2)}};
                         s.point = CaptionPoint(grid, row);
                         return s;
                     },
                     [] {
                         auto w = Merged(GridWays(QStringLiteral("7")), InplaceTextWays(QStringLiteral("7")));
                         w.erase("TcxVerticalGridStyles.OnGetCategoryStyle");
                         // The host is asked for a value only for text that is no number.
                         w["TcxCustomSpinEditProperties.OnGetValue"] = {InplaceTyped(QStringLiteral("5s"), "Enter")};
                         w["TWinControl.OnEnter"] = {Act("the focus coming in by a click", [](EveryEvent& t, Subject& s) {
                             ClickDialogField(t);
                             t.FocusSubject(s);
                         })};
                         w["TWinControl.OnExit"] = {Act("the focus going to another field by a click", [](EveryEvent& t, Subject& s) {
                             t.FocusSubject(s);
                             ClickDialogField(t);
                         })};
                         w["TcxCustomEditProperties.OnEditValueChanged"] = {InplaceTyped(QStringLiteral("7"), "Enter"),
                                                                             InplaceTyped(QStringLiteral("7"), "the focus leaving", ClickDialogField)};
                         w["TcxCustomVerticalGrid.OnLayoutChanged"] = {Act("its divider dragged", [](EveryEvent& t, Subject& s) {
                             TcxCustomVerticalGrid* grid = GridOf(t, s);
                             const TRect r = ValueRect(grid, s.Part<TcxEditorRow>("first"));
                             t.DragFromTo(grid, {r.Left - 1, r.Top + 4}, grid, {r.Left + 30, r.Top + 4});
                         })};
                         return w;
                     }(),
                     [] {
                         auto n = gridNotFired;
                         n["TcxCustomVerticalGrid.OnLeftVisibleBandIndexChanged"] = "a single record shows one band";
                         n["TcxCustomEditProperties.OnButtonClick"] = spinButtons;
                         n["TcxCustomEditProperties.OnPopupClosed"] = "its spin editors have no popup";
                         n["TcxVerticalGridStyles.OnGetCategoryStyle"] = "it has no category row";
                         return n;
                     }()});
    kinds.push_back({"filter builder",
                     [](EveryEvent& t) {
                         auto* builder = new TcxFilterControl(t.Form());
                         builder->SetParent(t.Form());
                         builder->SetBounds(10, 10, 380, 200);
                         auto* host = new fbtest::HostGrid(t.Form());
                         for (const char* caption : {"表号", "读数"}) {
                             auto* row = host->Add<TcxEditorRow>();
                             row->Properties()->SetCaption(caption);
                             row->Properties()->DataBinding()->SetValueType("String");
                             row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                         }
                         builder->SetLinkComponent(host);
                         builder->HandleNeeded();
                         builder->LayoutChanged();
                         builder->SetFocus();
                         t.Spin();
                         Subject s{builder, {{builder}}};
                         // Below its rows, where no part is: a press on a part opens that part's
                         // list or menu at once, which then takes the release (and a drag).
                         s.point = {300, 150};
                         return s;
                     },
                     {{"TWinControl.OnKeyDown", {Act("Insert", [](EveryEvent& t, Subject& s) {
                           t.FocusSubject(s);
                           t.Key(Qt::Key_Insert);
                       })}},
                      {"TControl.OnMouseDown", {Act("a press on a condition's field", [](EveryEvent& t, Subject& s) {
                           auto* builder = static_cast<TcxFilterControl*>(s.control);
                           t.FocusSubject(s);
                           t.Key(Qt::Key_Insert);
                           if (t.Gone() || builder->RowCount() < 2)
                               return;
                           auto* condition = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
                           ASSERT_NE(condition, nullptr);
                           t.ClickAt(builder, Centre(condition->ItemRect));
                       })}}},
                     {{"TcxCustomFilterControl.OnApplyFilter", "only the builder's dialog applies a filter, and it sets this handler itself"},
                      {"TCustomControl.OnPaint", drawsItself}}});

    // The editors in place, each kind of the editors' repository.
    const auto buttonWays = [](int index) {
        return Ways{Act("a click on its button in the open editor", [index](EveryEvent& t, Subject& s) {
            OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
            if (t.Gone())
                return;
            auto* edit = InplaceEditor(t, s);
            ASSERT_NE(edit, nullptr);
            ASSERT_GT(int(edit->EditViewInfo()->ButtonsInfo.size()), index);
            // The pointer travels onto the button before the press, as a hand moves it.
            const TPoint p = Centre(edit->EditViewInfo()->ButtonsInfo[std::size_t(index)]->Bounds);
            t.Fixed().SetCursorPos(edit->ClientToScreen(p));
            t.MoveTo(edit, p);
            t.ClickAt(edit, p);
        })};
    };
    kinds.push_back(InplaceKind<TcxTextEditProperties>("text editor in place", nullptr, InplaceTextWays(QStringLiteral("ab")), inplacePlain));
    kinds.push_back(InplaceKind<TcxMaskEditProperties>("mask editor in place", nullptr, InplaceTextWays(QStringLiteral("12")), inplacePlain));
    kinds.push_back(InplaceKind<TcxButtonEditProperties>(
        "button editor in place", nullptr, Merged(InplaceTextWays(QStringLiteral("ab")), {{"TcxCustomEditProperties.OnButtonClick", buttonWays(0)}}),
        {{"TcxCustomEditProperties.OnPopupClosed", "it has no popup"}}));
    kinds.push_back(InplaceKind<TcxSpinEditProperties>(
        "spin editor in place", nullptr,
        Merged(InplaceTextWays(QStringLiteral("5")),
               // The handler is asked for a text that is no number.
               {{"TcxCustomSpinEditProperties.OnGetValue", {InplaceTyped(QStringLiteral("-"), "Enter")}},
                {"TcxCustomEditProperties.OnChange",
                 {InplaceTyped(QStringLiteral("5")), Act("Up in its editor", [](EveryEvent& t, Subject& s) {
                      OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
                      t.Key(Qt::Key_Up);
                  })}}}),
        inplacePlain));
    kinds.push_back(InplaceKind<TcxTimeEditProperties>("time editor in place", nullptr,
                                                       Merged(InplaceTextWays(QStringLiteral("1")),
                                                              {{"TcxCustomEditProperties.OnChange", {Act("Up in its editor", [](EveryEvent& t, Subject& s) {
                                                                    OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
                                                                    t.Key(Qt::Key_Up);
                                                                })}}}),
                                                       [] {
                                                           auto n = inplacePlain;
                                                           n["TcxCustomSpinEditProperties.OnGetValue"] =
                                                               "the time editor reads its text as a time itself; the number handler is never asked";
                                                           return n;
                                                       }()));
    kinds.push_back(InplaceKind<TcxCurrencyEditProperties>("currency editor in place", nullptr, InplaceTextWays(QStringLiteral("5")), inplacePlain));
    kinds.push_back(InplaceKind<TcxCalcEditProperties>("calculator editor in place", nullptr,
                                                       Merged(InplaceTextWays(QStringLiteral("5")), InplacePopupWays()), inplaceDropDown));
    kinds.push_back(InplaceKind<TcxDateEditProperties>("date editor in place", nullptr,
                                                       Merged(InplaceTextWays(QStringLiteral("1")), InplacePopupWays()), inplaceDropDown));
    kinds.push_back(InplaceKind<TcxComboBoxProperties>(
        "combo box in place", [](TcxComboBoxProperties* p) { p->SetItems({"一", "二", "三"}); },
        Merged(Merged(InplaceTextWays(QStringLiteral("二")), InplacePopupWays()),
               {{"TcxCustomComboBoxProperties.OnDrawItem", {InplaceDropped("F4 dropping its list", nullptr)}},
                {"TcxCustomComboBoxProperties.OnMeasureItem", {InplaceDropped("F4 dropping its list", nullptr)}}}),
        inplaceDropDown));
    kinds.push_back(InplaceKind<TcxImageComboBoxProperties>(
        "image combo box in place",
        [](TcxImageComboBoxProperties* p) {
            for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
                TcxImageComboBoxItem* item = p->Items()->Add();
                item->SetValue(Variant(value));
                item->SetDescription(text);
            }
        },
        // Up and Down in the editor move the grid's focus while its list is closed; in the list they
        // choose.
        Merged(InplacePopupWays(), {{"TcxCustomEditProperties.OnChange", {InplaceDropped("F4 dropping its list, Down and Enter choosing the next item", [](EveryEvent& t) {
                                         t.Key(Qt::Key_Down);
                                         t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                                     })}},
                                    {"TcxCustomEditProperties.OnEditValueChanged", {InplaceTyped(QStringLiteral("t"), "Enter")}},
                                    {"TcxCustomEditProperties.OnValidate", {InplaceTyped(QStringLiteral("t"), "Enter")}},
                                    {"TcxCustomComboBoxProperties.OnDrawItem", {InplaceDropped("F4 dropping its list", nullptr)}},
                                    {"TcxCustomComboBoxProperties.OnMeasureItem", {InplaceDropped("F4 dropping its list", nullptr)}}}),
        {{"TcxCustomTextEditProperties.OnNewLookupDisplayText", "an image combo box takes no new text"},
         {"TcxCustomEditProperties.OnButtonClick", dropButtonInPlace},
         {"TcxCustomEditProperties.OnPopupClosed", popupClosedOfTheOwner}}));
    kinds.push_back(InplaceKind<TcxMRUEditProperties>(
        "MRU editor in place",
        [](TcxMRUEditProperties* p) {
            p->SetShowEllipsis(true);
            p->SetLookupItems({"甲"});
        },
        Merged(Merged(InplaceTextWays(QStringLiteral("乙")), InplacePopupWays()),
               {{"TcxCustomMRUEditProperties.OnButtonClick", buttonWays(1)},
                {"TcxCustomMRUEditProperties.OnDeleteLookupItem", {Act("a new text entered past the most items it keeps", [](EveryEvent& t, Subject& s) {
                     static_cast<TcxMRUEditProperties*>(s.holders[0].object)->SetMaxItemCount(1);
                     OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
                     t.Type(QStringLiteral("乙"));
                     t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                 })}},
                {"TcxCustomComboBoxProperties.OnDrawItem", {InplaceDropped("F4 dropping its list", nullptr)}},
                {"TcxCustomComboBoxProperties.OnMeasureItem", {InplaceDropped("F4 dropping its list", nullptr)}}}),
        inplaceDropDown));
    // A BLOB in place: a memo text typed in its popup and taken with Ctrl+Enter, or a picture
    // pasted there and taken with Enter, then posted with Enter.
    const auto blobTaken = [](TcxBlobEditKind kind, const char* how) {
        return Act(how, [kind](EveryEvent& t, Subject& s) {
            static_cast<TcxBlobEditProperties*>(s.holders[0].object)->SetBlobEditKind(kind);
            if (kind == bekPict)
                PictureOnClipboard();
            t.DropDownBy([&t, &s] { OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited")); }, [kind](EveryEvent& t) {
                if (kind == bekPict) {
                    t.Key(Qt::Key_Insert, Qt::ShiftModifier);
                    t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                } else {
                    t.Type(QStringLiteral("ab"));
                    t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                }
            });
            t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        });
    };
    kinds.push_back(InplaceKind<TcxBlobEditProperties>(
        "BLOB editor in place", nullptr,
        Merged(InplacePopupWays(true),
               {{"TcxCustomEditProperties.OnEditValueChanged", {blobTaken(bekMemo, "a text typed in its popup memo, taken with Ctrl+Enter, then Enter")}},
                {"TcxCustomEditProperties.OnValidate", {blobTaken(bekMemo, "a text typed in its popup memo, taken with Ctrl+Enter, then Enter")}},
                {"TcxCustomBlobEditProperties.OnAssignPicture", {blobTaken(bekPict, "a picture pasted in its popup, taken with Enter, then Enter")}},
                {"TcxCustomBlobEditProperties.OnGetGraphicClass", {blobTaken(bekPict, "a picture pasted in its popup, taken with Enter, then Enter")}}}),
        {{"TcxCustomEditProperties.OnChange", "its text is the value's kind, not typed"},
         {"TcxCustomTextEditProperties.OnNewLookupDisplayText", "its text is the value's kind: nothing typed is looked up"},
         {"TcxCustomEditProperties.OnButtonClick", dropButtonInPlace},
         {"TcxCustomEditProperties.OnPopupClosed", popupClosedOfTheOwner}}));
    kinds.push_back(InplaceKind<TcxPopupEditProperties>("popup editor in place", nullptr,
                                                        Merged(InplaceTextWays(QStringLiteral("ab")), WithPopupControl(InplacePopupWays(true))),
                                                        inplaceDropDown));
    kinds.push_back(InplaceKind<TcxHyperLinkEditProperties>(
        "hyperlink editor in place", nullptr,
        Merged(InplaceTextWays(QStringLiteral("ab")),
               {{"TcxCustomHyperLinkEditProperties.OnStartClick", {Act("Ctrl+Enter in its editor", [](EveryEvent& t, Subject& s) {
                     OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
                     t.Type(QStringLiteral("http://a.example"));
                     t.Key(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
                 })}}}),
        inplacePlain));
    kinds.push_back(InplaceKind<TcxMemoProperties>("memo in place", nullptr, InplaceTextWays(QStringLiteral("电表"), "Ctrl+Enter"), inplacePlain));
    const auto toggled = Act("a click on its value", [](EveryEvent& t, Subject& s) {
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
        ClickValue(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
    });
    // The toggled state is validated when the editor closes: Enter posts it.
    const auto toggledThenEnter = Act("a click on its value, then Enter", [toggled](EveryEvent& t, Subject& s) {
        toggled.act(t, s);
        t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    });
    kinds.push_back(InplaceKind<TcxCheckBoxProperties>("check box in place", nullptr,
                                                       {{"TcxCustomEditProperties.OnChange", {toggled}},
                                                        {"TcxCustomEditProperties.OnEditValueChanged", {toggled}},
                                                        {"TcxCustomEditProperties.OnValidate", {toggledThenEnter}}},
                                                       inplacePlain));
    kinds.push_back(InplaceKind<TcxRadioGroupProperties>(
        "radio group in place",
        [](TcxRadioGroupProperties* p) {
            p->AddItem("甲");
            p->AddItem("乙");
        },
        {{"TcxCustomEditProperties.OnChange", {toggled}}, {"TcxCustomEditProperties.OnEditValueChanged", {toggled}}},
        [] {
            auto n = inplacePlain;
            n["TcxCustomEditProperties.OnValidate"] = radioNotValidated;
            return n;
        }()));
    // An image in place: a picture pasted (Shift+Insert) into its opened editor, posted with Enter;
    // the Custom item of its own menu.
    const auto pasted = [](const char* how, bool post) {
        return Act(how, [post](EveryEvent& t, Subject& s) {
            PictureOnClipboard();
            OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
            t.Key(Qt::Key_Insert, Qt::ShiftModifier);
            if (post)
                t.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        });
    };
    kinds.push_back(InplaceKind<TcxImageProperties>(
        "image in place", nullptr,
        {{"TcxCustomEditProperties.OnChange", {pasted("a picture pasted into its editor", false)}},
         {"TcxCustomEditProperties.OnEditValueChanged", {pasted("a picture pasted into its editor, then Enter", true)}},
         {"TcxCustomEditProperties.OnValidate", {pasted("a picture pasted into its editor, then Enter", true)}},
         {"TcxCustomImageProperties.OnAssignPicture", {pasted("a picture pasted into its editor, then Enter", true)}},
         {"TcxCustomImageProperties.OnGetGraphicClass", {pasted("a picture pasted into its editor", false)}},
         {"TcxCustomImageProperties.OnCustomClick", {Act("the Custom item of its editor's menu", [](EveryEvent& t, Subject& s) {
              auto* props = static_cast<TcxImageProperties*>(s.holders[0].object);
              TcxPopupMenuItems items = props->PopupMenuLayout()->MenuItems();
              items.Include(pmiCustom);
              props->PopupMenuLayout()->SetMenuItems(items);
              t.ChooseFromMenus([](TPopupMenu* menu) -> TMenuItem* {
                  const int n = menu->Items()->Count();
                  return n > 0 ? menu->Items()->Items(n - 1) : nullptr;
              });
              OpenEditor(t, GridOf(t, s), s.Part<TcxEditorRow>("edited"));
              if (!t.Gone())
                  t.ClickAt(InplaceEditor(t, s), {10, 10}, Qt::RightButton);
          })}}},
        inplacePlain));
    return kinds;
}

} // namespace lifetime
