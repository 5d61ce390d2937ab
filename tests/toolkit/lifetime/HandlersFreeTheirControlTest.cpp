// A handler that frees its own control, for the control kinds of the control base, the editors,
// the vertical grid and the filter builder, on the events a user fires
// (change, click, key, scroll, button click, popup close): the user's click or key ends cleanly,
// nothing touches the freed control, no popup stays behind, and the form works on.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"

#include "toolkit/controls/cxScrollBar.h"
#include "toolkit/editors/cxButtons.h"

#include <functional>
#include <span>

using namespace lifetime;

namespace {

class HandlersFreeTheirControl : public LifetimeTest {
public:
    using LifetimeTest::Click;
    using LifetimeTest::ClickCentre;
    using LifetimeTest::ClickValue;
    using LifetimeTest::EditRow;
    using LifetimeTest::Fixed;
    using LifetimeTest::form;
    using LifetimeTest::KeyToFocus;
    using LifetimeTest::Place;
    using LifetimeTest::Row;
    using LifetimeTest::ShowContainerWithList;
    using LifetimeTest::ShowGrid;
    using LifetimeTest::Spin;
    using LifetimeTest::TypeInto;
    using LifetimeTest::TypeToFocus;

    // What the handlers call: frees the control the case armed, once.
    struct Freer {
        TControl* target = nullptr;
        int calls = 0;
        void operator()()
        {
            ++calls;
            if (TControl* c = std::exchange(target, nullptr))
                c->Free();
        }
    };
    // The handler body of every case: frees the armed control.
    std::function<void()> FreeIt()
    {
        return [this] { freer(); };
    }
    template <class C>
    C* Arm(C* control)
    {
        freer.target = control;
        alive = control->AliveToken();
        return control;
    }
    // Focuses a drop-down editor, opens its popup with F4 and closes it with the key.
    void DropDownAndClose(TcxCustomDropDownEdit* edit, Qt::Key close)
    {
        TypeInto(edit, QString());
        KeyToFocus(Qt::Key_F4);
        SpinUntil([edit] { return edit->DroppedDown(); }, 500);
        EXPECT_TRUE(edit->DroppedDown());
        KeyToFocus(close);
    }
    static TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }
    Freer freer;
    std::weak_ptr<bool> alive;
};

using Fixture = HandlersFreeTheirControl;

struct Case {
    const char* kind;
    const char* event;
    // Builds and arms the control with a handler that frees it, then fires the event as a user.
    std::function<void(Fixture&)> run;
};

// --- the control base -----------------------------------------------------------------------

const Case controlBase[] = {
    {"scroll bar", "scroll", [](Fixture& t) {
         auto* bar = t.Arm(t.Place(new TcxScrollBar(t.form), 10, 17));
         bar->OnScroll = [&t](TObject*, TScrollCode, int&) { t.freer(); };
         t.Click(bar, {bar->Width() - 5, 8});   // the line-down arrow
     }},
    {"scroll bar", "change", [](Fixture& t) {
         auto* bar = t.Arm(t.Place(new TcxScrollBar(t.form), 10, 17));
         bar->OnChange = [&t](TObject*) { t.freer(); };
         t.Click(bar, {bar->Width() - 30, 8});   // the page-down area
     }},
    {"container", "key", [](Fixture& t) {
         auto* container = t.Arm(t.ShowContainerWithList());
         container->OnKeyDown = [&t](TObject*, std::uint16_t&, TShiftState) { t.freer(); };
         t.KeyToFocus(Qt::Key_Down);
     }},
    {"button editor", "button click", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxButtonEdit(t.form), 10));
         edit->Properties()->OnButtonClick = [&t](TObject*, int) { t.freer(); };
         t.Click(edit, Fixture::Centre(edit->EditViewInfo()->ButtonsInfo[0]->Bounds));
     }},
};

// --- the editors ------------------------------------------------------------------------------

const Case editors[] = {
    {"text editor", "change", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxTextEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QStringLiteral("ab"));
     }},
    {"text editor", "key", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxTextEdit(t.form), 10));
         edit->OnKeyDown = [&t](TObject*, std::uint16_t&, TShiftState) { t.freer(); };
         t.TypeInto(edit, QStringLiteral("ab"));
     }},
    {"mask editor", "change", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxMaskEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QStringLiteral("12"));
     }},
    {"spin editor", "button click", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxSpinEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.Click(edit, Fixture::Centre(edit->EditViewInfo()->ButtonsInfo[sebForward]->Bounds));
     }},
    {"spin editor", "key", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxSpinEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QString());
         t.KeyToFocus(Qt::Key_Up);
     }},
    {"time editor", "change", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxTimeEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QString());
         t.KeyToFocus(Qt::Key_Up);
     }},
    {"currency editor", "change", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxCurrencyEdit(t.form), 10));
         edit->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QStringLiteral("5"));
     }},
};

// --- the drop-down editors: a pick from the list or the popup's closing --------------------------

const Case dropDowns[] = {
    {"combo box", "popup close", [](Fixture& t) {
         auto* combo = t.Arm(t.Place(new TcxComboBox(t.form), 10));
         combo->Properties()->SetItems({"一", "二"});
         combo->Properties()->OnPopupClosed = [&t](TObject*, TcxEditCloseUpReason) { t.freer(); };
         t.DropDownAndClose(combo, Qt::Key_Escape);
     }},
    {"combo box", "change (an item picked in the list)", [](Fixture& t) {
         auto* combo = t.Arm(t.Place(new TcxComboBox(t.form), 10));
         combo->Properties()->SetItems({"一", "二"});
         combo->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(combo, QString());
         t.KeyToFocus(Qt::Key_F4);
         SpinUntil([combo] { return combo->DroppedDown(); }, 500);
         t.KeyToFocus(Qt::Key_Down);
         t.KeyToFocus(Qt::Key_Return);
     }},
    {"fixed-list combo box", "key", [](Fixture& t) {
         auto* combo = t.Arm(t.Place(new TcxComboBox(t.form), 10));
         combo->Properties()->SetItems({"apple", "banana"});
         combo->Properties()->SetDropDownListStyle(lsFixedList);
         combo->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(combo, QStringLiteral("b"));
     }},
    {"image combo box", "key", [](Fixture& t) {
         auto* combo = t.Arm(t.Place(new TcxImageComboBox(t.form), 10));
         for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
             TcxImageComboBoxItem* item = combo->Properties()->Items()->Add();
             item->SetValue(Variant(value));
             item->SetDescription(text);
         }
         combo->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(combo, QString());
         t.KeyToFocus(Qt::Key_Down);
     }},
    {"MRU editor", "button click", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxMRUEdit(t.form), 10));
         edit->Properties()->SetShowEllipsis(true);
         edit->Properties()->OnButtonClick = [&t](TObject*) { t.freer(); };
         t.Click(edit, Fixture::Centre(edit->EditViewInfo()->ButtonsInfo[1]->Bounds));
     }},
    {"BLOB editor", "popup close", [](Fixture& t) {
         auto* blob = t.Arm(t.Place(new TcxBlobEdit(t.form), 10));
         blob->Properties()->OnCloseUp = [&t](TObject*) { t.freer(); };
         t.DropDownAndClose(blob, Qt::Key_Escape);
     }},
    {"calculator editor", "popup close", [](Fixture& t) {
         auto* calc = t.Arm(t.Place(new TcxCalcEdit(t.form), 10));
         calc->Properties()->OnPopupClosed = [&t](TObject*, TcxEditCloseUpReason) { t.freer(); };
         t.DropDownAndClose(calc, Qt::Key_Return);
     }},
    {"date editor", "popup close", [](Fixture& t) {
         auto* date = t.Arm(t.Place(new TcxDateEdit(t.form), 10));
         date->Properties()->OnCloseUp = [&t](TObject*) { t.freer(); };
         t.DropDownAndClose(date, Qt::Key_Escape);
     }},
};

// --- the other editors ------------------------------------------------------------------------

const Case others[] = {
    {"hyperlink editor", "key (start)", [](Fixture& t) {
         auto* edit = t.Arm(t.Place(new TcxHyperLinkEdit(t.form), 10));
         edit->SetEditValue(Variant(std::string("http://a.example")));
         edit->Properties()->OnStartClick = [&t](TObject*) { t.freer(); };
         t.TypeInto(edit, QString());
         t.KeyToFocus(Qt::Key_Return, Qt::ControlModifier, QStringLiteral("\r"));
     }},
    {"memo", "change", [](Fixture& t) {
         auto* memo = t.Arm(t.Place(new TcxMemo(t.form), 10, 60));
         memo->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.TypeInto(memo, QStringLiteral("电表"));
     }},
    {"button", "click", [](Fixture& t) {
         auto* button = t.Arm(t.Place(new TcxButton(t.form), 10));
         button->SetCaption("确定");
         button->OnClick = [&t](TObject*) { t.freer(); };
         t.Click(button, {20, 12});
     }},
    {"check box", "click", [](Fixture& t) {
         auto* box = t.Arm(t.Place(new TcxCheckBox(t.form), 10));
         box->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         t.Click(box, {7, 12});
     }},
    {"image", "key (cut)", [](Fixture& t) {
         auto* image = t.Arm(t.Place(new TcxImage(t.form), 10, 80));
         image->Picture()->Bitmap()->SetSize(8, 8);
         image->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         image->SetFocus();
         Fixture::Spin();
         t.KeyToFocus(Qt::Key_Delete, Qt::ShiftModifier);
     }},
    {"navigator", "button click", [](Fixture& t) {
         auto* nav = t.Arm(t.Place(new TcxNavigator(t.form), 10, 25));
         nav->SetControl(new fbtest::HostGrid(t.form));
         nav->Buttons()->Filter()->SetVisible(true);
         nav->Buttons()->SetOnButtonClick([&t](TObject*, int, bool&) { t.freer(); });
         nav->ViewInfo()->Calculate();
         t.ClickCentre(nav, nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Filter())->ButtonBounds);
     }},
    {"radio group", "click", [](Fixture& t) {
         auto* group = t.Arm(t.Place(new TcxRadioGroup(t.form), 10, 90));
         group->Properties()->AddItem("甲");
         group->Properties()->AddItem("乙");
         group->Properties()->OnChange = [&t](TObject*) { t.freer(); };
         TControl* second = group->RadioButton(1);
         t.Click(second, {8, second->Height() / 2});
     }},
};

// --- the vertical grid -------------------------------------------------------------------------

const Case grids[] = {
    {"vertical grid", "focused row changed by key", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnItemChanged = [&t](TObject*, TcxCustomRow*, int) { t.freer(); };
         t.KeyToFocus(Qt::Key_Down);
     }},
    {"vertical grid", "focused row changed by click", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnItemChanged = [&t](TObject*, TcxCustomRow*, int) { t.freer(); };
         t.ClickValue(grid, t.Row(grid, 2));
     }},
    {"vertical grid", "key", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnKeyDown = [&t](TObject*, std::uint16_t&, TShiftState) { t.freer(); };
         t.KeyToFocus(Qt::Key_Down);
     }},
    {"vertical grid", "edit value changed (typed text, Enter)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnEditValueChanged = [&t](TObject*, TcxCustomEditorRowProperties*) { t.freer(); };
         t.EditRow(grid, t.Row(grid, 1));
         t.KeyToFocus(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
     }},
    {"vertical grid", "edited (Enter)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnEdited = [&t](TObject*, TcxCustomEditorRowProperties*) { t.freer(); };
         t.EditRow(grid, t.Row(grid, 1));
         t.KeyToFocus(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
     }},
    {"vertical grid", "edited (a click on another row)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnEdited = [&t](TObject*, TcxCustomEditorRowProperties*) { t.freer(); };
         t.EditRow(grid, t.Row(grid, 1));
         t.ClickValue(grid, t.Row(grid, 2));
     }},
    {"vertical grid", "edit value changed (typed text, Down to the next row)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         grid->OnEditValueChanged = [&t](TObject*, TcxCustomEditorRowProperties*) { t.freer(); };
         t.EditRow(grid, t.Row(grid, 1));
         t.KeyToFocus(Qt::Key_Down);
     }},
    {"vertical grid", "scroll (a press on the scroll bar's down arrow)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid(40));
         grid->OnTopRowIndexChanged = [&t](TObject*) { t.freer(); };
         TcxControlScrollBar* bar = grid->VScrollBar();
         ASSERT_TRUE(bar && bar->Visible());
         t.Click(bar, {bar->Width() / 2, bar->Height() - 5});   // the line-down arrow
     }},
    {"vertical grid", "scroll (Page Down)", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid(40));
         grid->OnTopRowIndexChanged = [&t](TObject*) { t.freer(); };
         t.KeyToFocus(Qt::Key_PageDown);
     }},
    {"vertical grid", "button click in a row's editor", [](Fixture& t) {
         auto* grid = t.Arm(t.ShowGrid());
         TcxEditorRow* row = t.Row(grid, 1);
         row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxButtonEditProperties>());
         static_cast<TcxButtonEditProperties*>(row->Properties()->EditProperties())->OnButtonClick =
             [&t](TObject*, int) { t.freer(); };
         grid->LayoutChanged();
         Fixture::Spin();
         t.ClickValue(grid, row);   // focuses the row and opens its editor
         ASSERT_TRUE(grid->GetIsEditing());
         auto* edit = dynamic_cast<TcxCustomButtonEdit*>(grid->Controller()->EditingController()->InplaceEditor());
         ASSERT_NE(edit, nullptr);
         ASSERT_GT(edit->EditViewInfo()->ButtonsInfo.size(), 0u);
         // The pointer travels onto the button before the press, as a hand moves it: the editor
         // presses its buttons while it tracks the pointer, and it tracks the system's cursor.
         const TPoint p = Fixture::Centre(edit->EditViewInfo()->ButtonsInfo[0]->Bounds);
         t.Fixed().SetCursorPos(edit->ClientToScreen(p));
         QTest::mouseMove(edit->Peer(), QPoint(p.X, p.Y));
         Fixture::Spin();
         t.Click(edit, p);
     }},
};

// --- the filter builder -----------------------------------------------------------------------

TcxFilterControl* ShowBuilder(Fixture& t)
{
    auto* builder = t.Arm(t.Place(new TcxFilterControl(t.form), 10, 200));
    auto* host = new fbtest::HostGrid(t.form);
    for (const char* caption : {"表号", "读数"}) {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType("String");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
    }
    builder->SetLinkComponent(host);
    builder->SetFocus();
    builder->LayoutChanged();
    Fixture::Spin();
    return builder;
}

const Case filterBuilder[] = {
    {"filter builder", "key (Insert)", [](Fixture& t) {
         auto* builder = ShowBuilder(t);
         builder->OnKeyDown = [&t](TObject*, std::uint16_t&, TShiftState) { t.freer(); };
         t.KeyToFocus(Qt::Key_Insert);
     }},
    {"filter builder", "click on a condition's field", [](Fixture& t) {
         auto* builder = ShowBuilder(t);
         t.KeyToFocus(Qt::Key_Insert);
         ASSERT_EQ(builder->RowCount(), 2);
         auto* condition = dynamic_cast<TcxConditionViewInfo*>(builder->Rows(1));
         ASSERT_NE(condition, nullptr);
         builder->OnMouseDown = [&t](TObject*, TMouseButton, TShiftState, int, int) { t.freer(); };
         t.ClickCentre(builder, condition->ItemRect);
     }},
};

TEST_F(HandlersFreeTheirControl, EachEventEndsCleanlyAndTheFormWorksOn)
{
    for (const auto& table : {std::span<const Case>(controlBase), std::span<const Case>(editors),
                              std::span<const Case>(dropDowns), std::span<const Case>(others),
                              std::span<const Case>(grids), std::span<const Case>(filterBuilder)})
        for (const Case& c : table) {
            SCOPED_TRACE(std::string(c.kind) + ", " + c.event);
            ASSERT_TRUE(Activate(form));
            freer = {};
            c.run(*this);
            Spin();
            EXPECT_EQ(freer.calls, 1);
            EXPECT_TRUE(alive.expired());
            if (freer.target) {   // the handler never ran: take the control away
                freer.target->Free();
                freer.target = nullptr;
            }
            ExpectTheFormWorks();
        }
}

} // namespace
