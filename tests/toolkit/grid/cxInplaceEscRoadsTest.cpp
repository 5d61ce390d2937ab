// Esc in an in-place editor, as a road table: every kind the grid edits in place, changed or
// not, Esc once and twice, in every host the grid has (one record, bands, records side by side),
// on a form with a Default and a Cancel button. A changed editor takes the first Esc: it closes,
// the cell keeps its value and the form never hears of the key. An unchanged one closes and
// leaves the key to the form (its Cancel button). An editor whose popup drops as it opens gives
// the first Esc to the popup. Whatever holds the focus inside the editor (its field, a radio
// button of a group) changes nothing of this.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"
#include "tests/toolkit/grid/DefaultAndCancelButtons.h"

#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/controls/cxControlsTimers.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/grid/cxVirtualVGrid.h"
#include "platform/vcl/Menus.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace {

using namespace vgtest;
using namespace kindtest;

class InplaceEscRoadsTest : public VGridTest {
protected:
    InplaceEscRoadsTest() : VGridTest({INPLACE_KIND_UNIT_LIST, cxNavigatorUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(100, 100, 520, 700);
        AddDefaultAndCancelButtons(form, defaults, cancels);
    }
    // The grid goes before the data source it may still point at (a test that stopped early
    // leaves it on the form).
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        if (host)
            std::exchange(host, nullptr)->Free();
        VGridTest::TearDown();
        source.reset();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    // A grid of the host's kind with a row of every kind, the values set, shown and focused.
    void MakeHost(GridHost h, const std::vector<Kind>& kinds)
    {
        if (host)
            host->Free();
        TcxCustomVerticalGrid* g = NewGridHost(form, h);
        host = g;
        rows.clear();
        for (const Kind& k : kinds)
            rows.push_back(k.add(g));
        TwoRecordsTheLastFocused(g);
        // Bands: the rows wrap into a second band.
        ASSERT_TRUE(ShowGridHost(form, g, h == GridHost::Bands ? 300 : 660));
    }
    Variant Value(TcxEditorRow* row) { return row->Properties()->EditContainer()->GetValue(host->DataController()->GetFocusedRowIndex()); }
    void SetValue(TcxEditorRow* row, const Variant& v)
    {
        row->Properties()->EditContainer()->SetValue(host->DataController()->GetFocusedRowIndex(), v);
    }
    // A combo of the form's own, outside the grid, with these items; not placed yet.
    TcxComboBox* NewCombo(const std::vector<std::string>& items)
    {
        auto* e = new TcxComboBox(form);
        e->Properties()->SetItems(items);
        return e;
    }
    // A drop-down of the form's own placed at its top left and focused, the form active, as a
    // user finds it; false when the form would not activate.
    bool PlaceFocused(TcxCustomDropDownEdit* e, TWinControl* parent = nullptr)
    {
        e->SetParent(parent ? parent : form);
        e->SetBounds(10, 10, 160, 24);
        const bool active = Activate(form);
        e->SetFocus();
        Turn();
        return active;
    }
    // The row focused and its editor opened by F2 to the grid, as a user opens it. A window
    // manager may answer for a form shown before (freed by now) after this one was activated:
    // the key waits until the focus is back in the grid's window.
    TcxCustomEdit* Open(TcxEditorRow* row)
    {
        host->SetFocus();
        vcl::DrainPostedMessages();
        host->FocusRow(row, 0);
        vcl::DrainPostedMessages();
        EXPECT_TRUE(host->Focused());
        if (!FocusedWidget() && Activate(GetParentForm(host)))
            host->SetFocus();
        EXPECT_TRUE(SpinUntil([] { return FocusedWidget() != nullptr; })) << "no widget has the focus for F2";
        KeyToFocus(Qt::Key_F2);
        return host->GetIsEditing() ? host->GetInplaceEditor() : nullptr;
    }
    // What one Esc left: whether an editor is open, a popup down, the cell's value, and what the
    // form's buttons heard.
    struct After {
        bool editing;
        bool dropped;
        std::string value;
        int cancels, defaults;
        friend bool operator==(const After&, const After&) = default;
        friend std::ostream& operator<<(std::ostream& os, const After& a)
        {
            return os << "{editing " << a.editing << ", dropped " << a.dropped << ", value " << a.value << ", cancels "
                      << a.cancels << ", defaults " << a.defaults << "}";
        }
    };
    After Esc(TcxEditorRow* row)
    {
        KeyToFocus(Qt::Key_Escape);
        return {host->GetIsEditing(), cxPopupWindowCount() > 0, VarToStr(Value(row)), cancels, defaults};
    }

    // Every drop-down kind standing on its own on `owner`, made afresh by each call of `make`.
    struct StandAlone {
        const char* name;
        std::function<TcxCustomDropDownEdit*()> make;
    };
    static std::vector<StandAlone> StandAloneKinds(TWinControl* owner)
    {
        return {
            {"combo", [owner] {
                 auto* e = new TcxComboBox(owner);
                 e->Properties()->SetItems({"峰", "平", "谷"});
                 return e;
             }},
            {"fixed list", [owner] {
                 auto* e = new TcxComboBox(owner);
                 e->Properties()->SetItems({"A", "B"});
                 e->Properties()->SetDropDownListStyle(lsFixedList);
                 return e;
             }},
            {"mru", [owner] {
                 auto* e = new TcxMRUEdit(owner);
                 e->Properties()->SetItems({"东区", "西区"});
                 return e;
             }},
            {"image combo", [owner] {
                 auto* e = new TcxImageComboBox(owner);
                 TcxImageComboBoxItem* item = e->Properties()->Items()->Add();
                 item->SetValue(Variant(1));
                 item->SetDescription("one");
                 return e;
             }},
            {"date", [owner] { return new TcxDateEdit(owner); }},
            {"calc", [owner] { return new TcxCalcEdit(owner); }},
            {"blob", [owner] { return new TcxBlobEdit(owner); }},
        };
    }
    // The roads that drop it: F4, Alt+Down, a click on its button.
    struct Drop {
        const char* name;
        std::function<void(TcxCustomDropDownEdit*)> drop;
    };
    static std::vector<Drop> Drops()
    {
        return {{"F4", [](TcxCustomDropDownEdit*) { KeyToFocus(Qt::Key_F4); }},
                {"Alt+Down", [](TcxCustomDropDownEdit*) { KeyToFocus(Qt::Key_Down, Qt::AltModifier); }},
                {"a click on the button",
                 [](TcxCustomDropDownEdit* e) { ClickAt(e, cxRectCenter(e->EditViewInfo()->ButtonsInfo[0]->Bounds)); }}};
    }

    TcxCustomVerticalGrid* host = nullptr;
    // The records of a host that takes them from a data source.
    std::optional<cxtest::TTestDataSource> source;
    std::vector<TcxEditorRow*> rows;
    int cancels = 0, defaults = 0;
};

// Esc after Esc until the editor has closed, and once more: each checked against the rule for
// what stood when it was pressed. The Esc after the editor closed is the grid's; it gives what it
// gives after a changed text editor (the reference road) on the same host.
TEST_F(InplaceEscRoadsTest, EscAfterEscInEveryKindAndHostKeepsTheRule)
{
    const std::vector<Kind> kinds = InplaceKinds();
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records}) {
        MakeHost(h, kinds);
        std::optional<After> reference;   // the grid's Esc after a changed text editor
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Kind& k = kinds[i];
            TcxEditorRow* row = rows[i];
            for (bool changed : {true, false}) {
                SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name << (changed ? ", changed" : ", unchanged"));
                if (host->DataController()->GetEditState().Contains(dceEdit))
                    host->DataController()->Cancel();
                SetValue(row, k.value);
                const std::string before = VarToStr(Value(row));
                cancels = defaults = 0;
                TcxCustomEdit* editor = Open(row);
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(cxPopupWindowCount() > 0, k.dropsAtOnce);
                if (changed) {
                    k.change(editor);
                    ASSERT_TRUE(host->GetIsEditing());
                    ASSERT_TRUE(editor->ModifiedAfterEnter() || cxPopupWindowCount() > 0);
                }
                std::vector<std::string> steps;
                for (int esc = 0; esc < 5; ++esc) {
                    const bool dropped = cxPopupWindowCount() > 0, editing = host->GetIsEditing();
                    const bool modified = editing && host->GetInplaceEditor()->ModifiedAfterEnter();
                    const After now = Esc(row);
                    if (dropped) {
                        steps.push_back("popup");
                        EXPECT_EQ(now, (After{true, false, before, 0, 0})) << "Esc " << esc + 1 << " on the open popup";
                    } else if (editing) {
                        steps.push_back(modified ? "changed editor" : "unchanged editor");
                        EXPECT_EQ(now, (After{false, false, before, modified ? 0 : 1, 0})) << "Esc " << esc + 1 << " in the editor";
                    } else {
                        steps.push_back("grid");
                        EXPECT_EQ(now.value, before);
                        if (!reference)
                            reference = now;
                        After same = *reference;
                        same.value = before;
                        EXPECT_EQ(now, same) << "Esc " << esc + 1 << " on the grid";
                        break;
                    }
                    cancels = defaults = 0;
                }
                // The roads the kinds take: the popup first where one is down, then the editor.
                std::vector<std::string> expected;
                if (k.dropsAtOnce)
                    expected.push_back("popup");
                expected.push_back(changed && !k.dropsAtOnce ? "changed editor" : "unchanged editor");
                expected.push_back("grid");
                if (!k.dropsAtOnce && changed && !steps.empty() && steps[0] == "popup")
                    steps.erase(steps.begin());   // a list the change left down (typing drops it)
                EXPECT_EQ(steps, expected);
            }
        }
    }
}

// A radio group or a check box changed by each road a hand takes, the arrow keys and Space beside
// the click: the focus stays in the button the change left it in, and the first Esc still closes
// the editor, gives the cell its value back and never reaches the form, in every host.
TEST_F(InplaceEscRoadsTest, AGroupOrCheckBoxChangedByAnyRoadTakesTheFirstEsc)
{
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (std::string_view(k.name) == "radio group" || std::string_view(k.name) == "check box")
            kinds.push_back(k);
    ASSERT_EQ(kinds.size(), 2u);
    struct Road {
        const char* kind;
        const char* name;
        std::function<void(TcxCustomEdit*)> change;
    };
    const auto group = [](TcxCustomEdit* e) { return dynamic_cast<TcxCustomRadioGroup*>(e); };
    const Road roads[] = {
        {"radio group", "Down to the other button, then Space",
         [](TcxCustomEdit*) {
             KeyToFocus(Qt::Key_Down);
             KeyToFocus(Qt::Key_Space, Qt::NoModifier, " ");
         }},
        {"radio group", "a click on the other button, then Up and Down",
         [&](TcxCustomEdit* e) {
             TcxCustomRadioGroupButton* other = group(e)->RadioButton(1);
             ClickAt(other, TPoint{other->Width() / 2, other->Height() / 2});
             KeyToFocus(Qt::Key_Up);
             KeyToFocus(Qt::Key_Down);
         }},
        {"check box", "a click", [](TcxCustomEdit* e) { ClickAt(e, TPoint{e->Width() / 2, e->Height() / 2}); }},
        {"check box", "Space twice and once more",
         [](TcxCustomEdit*) {
             for (int i = 0; i < 3; ++i)
                 KeyToFocus(Qt::Key_Space, Qt::NoModifier, " ");
         }},
    };
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records, GridHost::OneOfRecords}) {
        MakeHost(h, kinds);
        for (const Road& road : roads) {
            SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << road.kind << ", " << road.name);
            const std::size_t i = std::string_view(road.kind) == kinds[0].name ? 0 : 1;
            if (host->DataController()->GetEditState().Contains(dceEdit))
                host->DataController()->Cancel();
            SetValue(rows[i], kinds[i].value);
            const std::string before = VarToStr(Value(rows[i]));
            TcxCustomEdit* editor = Open(rows[i]);
            ASSERT_NE(editor, nullptr);
            road.change(editor);
            ASSERT_TRUE(host->GetIsEditing());
            EXPECT_NE(VarToStr(editor->EditValue()), before) << "not changed";
            cancels = defaults = 0;
            EXPECT_EQ(Esc(rows[i]), (After{false, false, before, 0, 0}));
            // A move to another row after it posts nothing.
            host->SetFocus();
            host->FocusRow(rows[1 - i], 0);
            host->DataController()->Post(false);
            EXPECT_EQ(VarToStr(Value(rows[i])), before);
        }
    }
}

// The radio group and the check box changed and escaped by keys the X server routes (as a person
// types them, to the window the window manager focused), on a form with a Cancel button: the first
// Esc closes the changed editor, gives the cell its value back and never reaches the form. Run
// offscreen, it runs again on an X server of its own under a window manager.
TEST_F(InplaceEscRoadsTest, AGroupOrCheckBoxChangedAndEscapedByTheServersKeysTakesTheFirstEsc)
{
    if (QGuiApplication::platformName() == "offscreen") {
        RunTestOnX("InplaceEscRoadsTest.AGroupOrCheckBoxChangedAndEscapedByTheServersKeysTakesTheFirstEsc", true);
        return;
    }
    TXSession x;
    ASSERT_TRUE(x.Ready()) << x.Why();
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (std::string_view(k.name) == "radio group" || std::string_view(k.name) == "check box")
            kinds.push_back(k);
    ASSERT_EQ(kinds.size(), 2u);
    constexpr std::uint32_t kEscape = 0xFF1B, kDown = 0xFF54, kSpace = 0x20;
    for (GridHost h : {GridHost::OneRecord, GridHost::Records}) {
        MakeHost(h, kinds);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << kinds[i].name);
            if (host->DataController()->GetEditState().Contains(dceEdit))
                host->DataController()->Cancel();
            SetValue(rows[i], kinds[i].value);
            const std::string before = VarToStr(Value(rows[i]));
            TcxCustomEdit* editor = Open(rows[i]);
            ASSERT_NE(editor, nullptr);
            if (std::string_view(kinds[i].name) == "radio group")
                x.KeyToOurFocus(kDown);   // to the other button, which Space then checks
            x.KeyToOurFocus(kSpace);
            ASSERT_TRUE(SpinUntil([&] { return VarToStr(editor->EditValue()) != before; })) << "not changed";
            cancels = defaults = 0;
            x.KeyToOurFocus(kEscape);
            EXPECT_TRUE(SpinUntil([&] { return !host->GetIsEditing(); })) << "the editor stayed open";
            Turn();
            EXPECT_EQ(cancels, 0) << "the Esc reached the form";
            EXPECT_EQ(VarToStr(Value(rows[i])), before);
            if (host->GetIsEditing())
                host->CancelEdit();
        }
    }
}

// The same rule where the grid's form is a dialog run modally, its Cancel button ending it: a
// changed editor of every kind takes the first Esc, and the dialog goes on with the cell as it was.
TEST_F(InplaceEscRoadsTest, AChangedEditorInAModalDialogTakesTheFirstEscAndTheDialogGoesOn)
{
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (!k.dropsAtOnce)
            kinds.push_back(k);
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(120, 120, 520, 700);
    auto* cancel = new TButton(dialog);
    cancel->SetParent(dialog);
    cancel->SetBounds(420, 40, 80, 24);
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    auto* g = new TcxVerticalGrid(dialog);
    g->Font()->SetHeight(-16);
    g->OptionsView()->SetRowHeaderWidth(100);
    for (const Kind& k : kinds)
        rows.push_back(k.add(g));
    g->SetBounds(0, 0, 400, 660);
    g->SetParent(dialog);
    host = g;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const Kind& k = kinds[i];
        SCOPED_TRACE(k.name);
        SetValue(rows[i], k.value);
        const std::string before = VarToStr(Value(rows[i]));
        std::optional<After> after;
        testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
        answer.Then([&] {
            TcxCustomEdit* editor = Open(rows[i]);
            ASSERT_NE(editor, nullptr);
            k.change(editor);
            ASSERT_TRUE(g->GetIsEditing());
            if (cxPopupWindowCount() > 0)
                KeyToFocus(Qt::Key_Escape);   // a list the change left down takes an Esc first
            KeyToFocus(Qt::Key_Escape);
            after = After{g->GetIsEditing(), cxPopupWindowCount() > 0, VarToStr(Value(rows[i])),
                          dialog->ModalResult() == mrCancel, 0};
            if (g->GetIsEditing())
                g->CancelEdit();
            dialog->SetModalResult(mrCancel);
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, (After{false, false, before, 0, 0}));
    }
    host = nullptr;
    dialog->Free();
    Turn();
}

// An open drop-down takes the first Esc, whatever control inside the editor holds the focus: an
// editor standing on a form with a Cancel button, its list or popup dropped by F4, Alt+Down or a
// click on its button (the list kinds keep the focus in their text field, the others give it to
// their popup). The first Esc closes
// only the popup and the form never hears of it; the next one is the form's.
TEST_F(InplaceEscRoadsTest, AnOpenDropDownOnAFormTakesTheFirstEscBeforeTheCancelButton)
{
    const std::vector<StandAlone> kinds = StandAloneKinds(form);
    for (const StandAlone& k : kinds)
        for (const Drop& d : Drops()) {
            SCOPED_TRACE(testing::Message() << k.name << ", dropped by " << d.name);
            TcxCustomDropDownEdit* edit = k.make();
            ASSERT_TRUE(PlaceFocused(edit));
            cancels = defaults = 0;
            d.drop(edit);
            Turn();
            ASSERT_TRUE(edit->DroppedDown());
            KeyToFocus(Qt::Key_Escape);
            EXPECT_FALSE(edit->DroppedDown());
            EXPECT_EQ(cancels, 0);
            KeyToFocus(Qt::Key_Escape);
            EXPECT_EQ(cancels, 1);
            EXPECT_EQ(defaults, 0);
            edit->Free();
            Turn();
        }
}

// A menu holds Esc and Enter as short cuts of its items (a program's 取消 and 确定), the form's own
// or that of a panel the editor stands on: an open drop-down takes the first Esc, and the Enter
// that closes it, before the menu runs them, as it does before the form's Cancel and Default
// buttons; the next Esc is the menu's. Keys nobody claims stay the menu's.
class DropDownBesideMenuKeysTest : public InplaceEscRoadsTest {
protected:
    void SetUp() override
    {
        InplaceEscRoadsTest::SetUp();
        menu = new TPopupMenu(form);
        for (const auto& [key, counted] : {std::pair{VK_ESCAPE, &escapes}, std::pair{VK_RETURN, &enters}}) {
            int* count = counted;
            auto* item = new TMenuItem(menu);
            item->Caption = key == VK_ESCAPE ? "取消" : "确定";
            item->ShortCut = ShortCut(std::uint16_t(key), TShiftState{});
            item->OnClick = [count](TObject*) { ++*count; };
            menu->Items()->Add(item);
        }
        form->SetPopupMenu(menu);
    }
    // The menu hangs on the form, or on a panel at the form's top left, and nowhere else; the
    // control it hangs on, where an editor is to stand.
    TWinControl* MenuOn(bool onPanel)
    {
        form->SetPopupMenu(nullptr);
        if (!onPanel) {
            form->SetPopupMenu(menu);
            return form;
        }
        if (!panel) {
            panel = new TPanel(form);
            panel->SetParent(form);
            panel->SetBounds(0, 0, 300, 60);
        }
        panel->SetPopupMenu(menu);
        return panel;
    }
    static const char* Where(bool onPanel) { return onPanel ? "the panel's menu" : "the form's menu"; }
    static const char* KeyName(Qt::Key key) { return key == Qt::Key_Escape ? "Esc" : "Enter"; }
    // What the menu and the buttons heard: the menu item of the key once, the buttons nothing.
    void ExpectTheMenuRan(Qt::Key key)
    {
        EXPECT_EQ(escapes, key == Qt::Key_Escape ? 1 : 0) << "the menu's Esc";
        EXPECT_EQ(enters, key == Qt::Key_Return ? 1 : 0) << "the menu's Enter";
        EXPECT_EQ(cancels + defaults, 0) << "Cancel " << cancels << ", Default " << defaults;
    }
    // The cell kinds whose focus sits in a text field, a radio button of the group, the box.
    static std::vector<Kind> CellKinds()
    {
        std::vector<Kind> kinds;
        for (const Kind& k : InplaceKinds())
            for (const char* name : {"text", "radio group", "check box"})
                if (std::string_view(k.name) == name)
                    kinds.push_back(k);
        return kinds;
    }
    // One kind dropped by one road, then the key: what the menu and the buttons heard.
    void Play(const StandAlone& k, const Drop& d, Qt::Key key, bool onPanel)
    {
        TcxCustomDropDownEdit* edit = k.make();
        ASSERT_TRUE(PlaceFocused(edit, MenuOn(onPanel)));
        escapes = enters = cancels = defaults = 0;
        d.drop(edit);
        Turn();
        ASSERT_TRUE(edit->DroppedDown());
        KeyToFocus(key);
        const bool lineBreak = key == Qt::Key_Return && std::string_view(k.name) == "blob";
        EXPECT_EQ(edit->DroppedDown(), lineBreak);
        EXPECT_EQ(escapes + enters + cancels + defaults, 0)
            << "menu Esc " << escapes << ", menu Enter " << enters << ", Cancel " << cancels << ", Default " << defaults;
        if (key == Qt::Key_Escape) {
            KeyToFocus(Qt::Key_Escape);
            ExpectTheMenuRan(Qt::Key_Escape);   // the second Esc
        }
        edit->Free();
        Turn();
    }
    TPopupMenu* menu = nullptr;
    TPanel* panel = nullptr;
    int escapes = 0, enters = 0;
};

// The list kinds keep the focus in their text field, under the form's menu; the date, calculator
// and BLOB popups hold the focus themselves.
TEST_F(DropDownBesideMenuKeysTest, AnOpenDropDownTakesEscAndEnterBeforeTheFormsMenu)
{
    for (bool onPanel : {false, true})
        for (const StandAlone& k : StandAloneKinds(form))
            for (const Drop& d : Drops())
                for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                    SCOPED_TRACE(testing::Message() << Where(onPanel) << ", " << k.name << ", dropped by " << d.name
                                                    << ", " << KeyName(key));
                    Play(k, d, key, onPanel);
                }
}

// Where no list is down nobody claims Esc or Enter: each runs its menu item, wherever the menu
// hangs, and the drop-down stays closed.
TEST_F(DropDownBesideMenuKeysTest, EscAndEnterOnAClosedDropDownRunTheMenu)
{
    for (bool onPanel : {false, true})
        for (const StandAlone& k : StandAloneKinds(form))
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                SCOPED_TRACE(testing::Message() << Where(onPanel) << ", " << k.name << ", " << KeyName(key));
                TcxCustomDropDownEdit* edit = k.make();
                ASSERT_TRUE(PlaceFocused(edit, MenuOn(onPanel)));
                escapes = enters = cancels = defaults = 0;
                KeyToFocus(key);
                EXPECT_FALSE(edit->DroppedDown());
                ExpectTheMenuRan(key);
                edit->Free();
                Turn();
            }
}

// In a grid's cell on that form: the first Esc in a changed editor closes it and gives the cell
// its value back, and the form's menu hears nothing of it, as its Cancel button does not; in the
// text, check box and radio group kinds alike.
TEST_F(DropDownBesideMenuKeysTest, AChangedCellEditorTakesTheFirstEscBeforeTheFormsMenu)
{
    const std::vector<Kind> kinds = CellKinds();
    ASSERT_EQ(kinds.size(), 3u);
    MakeHost(GridHost::OneRecord, kinds);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        SetValue(rows[i], kinds[i].value);
        const std::string before = VarToStr(Value(rows[i]));
        TcxCustomEdit* editor = Open(rows[i]);
        ASSERT_NE(editor, nullptr);
        kinds[i].change(editor);
        ASSERT_EQ(cxPopupWindowCount(), 0);
        ASSERT_TRUE(host->GetIsEditing());
        escapes = enters = cancels = defaults = 0;
        EXPECT_EQ(Esc(rows[i]), (After{false, false, before, 0, 0}));
        EXPECT_EQ(escapes, 0) << "the menu's Esc ran";
    }
}

// An editor not changed claims neither key: Esc and Enter in it run the form's menu items and
// leave the cell as it was.
TEST_F(DropDownBesideMenuKeysTest, AnUnchangedCellEditorLeavesEscAndEnterToTheFormsMenu)
{
    const std::vector<Kind> kinds = CellKinds();
    ASSERT_EQ(kinds.size(), 3u);
    MakeHost(GridHost::OneRecord, kinds);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            SCOPED_TRACE(testing::Message() << kinds[i].name << ", " << KeyName(key));
            if (host->DataController()->GetEditState().Contains(dceEdit))
                host->DataController()->Cancel();
            SetValue(rows[i], kinds[i].value);
            const std::string before = VarToStr(Value(rows[i]));
            ASSERT_NE(Open(rows[i]), nullptr);
            escapes = enters = cancels = defaults = 0;
            KeyToFocus(key);
            ExpectTheMenuRan(key);
            EXPECT_EQ(VarToStr(Value(rows[i])), before);
            if (host->GetIsEditing())
                host->CancelEdit();
        }
}

// Enter on an open list or popup closes it and takes what it points at; the form's Default button
// never hears of it. The BLOB editor's popup is a memo, where Enter is a line break: its popup
// stays down, and the form hears nothing either.
bool EnterIsALineBreak(const char* kind)
{
    return std::string_view(kind) == "blob";
}

// In a grid's cell on a form with a Default button.
TEST_F(InplaceEscRoadsTest, AnOpenDropDownInACellTakesTheEnterThatClosesItBeforeTheDefaultButton)
{
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        for (const char* name : {"combo", "fixed list", "mru", "image combo", "date", "calc"})
            if (std::string_view(k.name) == name)
                kinds.push_back(k);
    MakeHost(GridHost::OneRecord, kinds);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(testing::Message() << kinds[i].name << " in a cell, dropped by F4");
        TcxCustomEdit* editor = Open(rows[i]);
        ASSERT_NE(editor, nullptr);
        cancels = defaults = 0;
        KeyToFocus(Qt::Key_F4);
        ASSERT_GT(cxPopupWindowCount(), 0);
        KeyToFocus(Qt::Key_Return);
        EXPECT_EQ(cxPopupWindowCount(), 0);
        EXPECT_EQ(defaults, 0);
        if (host->GetIsEditing())
            host->CancelEdit();
    }
}

// Standing on the form. The list kinds (a combo box, a fixed list, an MRU edit, an image combo)
// keep the focus in their text field, which leaves Enter to the form's Default button unless the
// editor takes it first; the date, calculator and BLOB popups hold the focus and keep Enter.
TEST_F(InplaceEscRoadsTest, AnOpenDropDownOnAFormTakesTheEnterThatClosesItBeforeTheDefaultButton)
{
    for (const StandAlone& k : StandAloneKinds(form))
        for (const Drop& d : Drops()) {
            SCOPED_TRACE(testing::Message() << k.name << " on the form, dropped by " << d.name);
            TcxCustomDropDownEdit* edit = k.make();
            edit->SetParent(form);
            edit->SetBounds(10, 10, 160, 24);
            ASSERT_TRUE(Activate(form));
            edit->SetFocus();
            Turn();
            cancels = defaults = 0;
            d.drop(edit);
            Turn();
            ASSERT_TRUE(edit->DroppedDown());
            KeyToFocus(Qt::Key_Return);
            EXPECT_EQ(edit->DroppedDown(), EnterIsALineBreak(k.name));
            EXPECT_EQ(defaults, 0);
            edit->Free();
            Turn();
        }
}

// The same editors standing on a dialog run modally, with a Default button (OK) and a Cancel
// button ending the run: the open list or popup takes the first Esc, or the Enter that closes it,
// and the dialog goes on; the next Esc, with nothing open, is the dialog's Cancel.
class StandAloneInADialogTest : public InplaceEscRoadsTest {
protected:
    void SetUp() override
    {
        InplaceEscRoadsTest::SetUp();
        dialog = new TForm(nullptr);
        dialog->SetBounds(kDialogLeft, kDialogTop, 320, 200);
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(dialog);
            button->SetParent(dialog);
            button->SetBounds(220, isCancel ? 40 : 10, 80, 24);
            (isCancel ? button->Cancel : button->Default) = true;
            button->ModalResult = isCancel ? mrCancel : mrOk;
        }
    }
    void TearDown() override
    {
        dialog->Free();
        Turn();
        InplaceEscRoadsTest::TearDown();
    }
    // What the key that closed the list left: the list down or not, and how the dialog stands.
    struct Closed {
        bool dropped;
        TModalResult result;
        friend bool operator==(const Closed&, const Closed&) = default;
        friend std::ostream& operator<<(std::ostream& os, const Closed& c)
        {
            return os << "{dropped " << c.dropped << ", modal result " << int(c.result) << "}";
        }
    };
    // Inside the run: the editor focused and dropped by the road, closed by `key`, what that left,
    // then Esc until the run ends (a popup left down takes the first).
    void DropAndClose(TcxCustomDropDownEdit* edit, const Drop& d, Qt::Key key, std::optional<Closed>& closed)
    {
        edit->SetFocus();
        Turn();
        d.drop(edit);
        // A popup that takes the focus has it once the window system has said so.
        const auto settled = [] { return SpinUntil([] { return FocusedWidget() != nullptr; }); };
        ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "not dropped";
        ASSERT_TRUE(settled()) << "no widget has the focus";
        KeyToFocus(key);
        closed = Closed{edit->DroppedDown(), dialog->ModalResult()};
        for (int esc = 0; esc < 2 && dialog->ModalResult() == mrNone && settled(); ++esc)
            KeyToFocus(Qt::Key_Escape);
    }
    // The dialog run with the editor focused and dropped by the road, closed by `key`; then one
    // Esc more. What the closing key left, and the result the run ended with.
    std::pair<Closed, TModalResult> Run(const StandAlone& k, const Drop& d, Qt::Key key)
    {
        TcxCustomDropDownEdit* edit = k.make();
        edit->SetParent(dialog);
        edit->SetBounds(10, 10, 160, 24);
        std::optional<Closed> closed;
        testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
        answer.Then([&] {
            // A window manager activates the dialog in its own time: the keys wait for it.
            if (Activate(dialog) && Placed())
                DropAndClose(edit, d, key, closed);
            else
                ADD_FAILURE() << "the dialog was not activated at its place";
            if (dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrAbort);
        });
        const TModalResult result = dialog->ShowModal();
        edit->Free();
        Turn();
        return {closed.value_or(Closed{true, mrAbort}), result};
    }
    // A window manager frames a window it maps in its own time, and may show it for a moment at
    // the frame's first place before moving it where the program put it: a drop-down opened then
    // is closed by that move, as by any move of its form. The keys wait until the dialog stands
    // framed at its place (without a window manager, nothing frames it: at its place is enough).
    bool Placed() const
    {
        QWidget* w = dialog->Peer();
        if (QGuiApplication::platformName() == "offscreen")
            return true;
        const auto atPlace = [w] { return w->geometry().topLeft() == QPoint(kDialogLeft, kDialogTop); };
        testwait::SpinAtMost([&] { return w->windowHandle() && !w->windowHandle()->frameMargins().isNull() && atPlace(); },
                             testwait::kWindowManagerAnswer);
        return SpinUntil(atPlace);
    }
    static constexpr int kDialogLeft = 140, kDialogTop = 140;
    TForm* dialog = nullptr;
};

TEST_F(StandAloneInADialogTest, AnOpenDropDownTakesTheFirstEscAndTheDialogGoesOn)
{
    for (const StandAlone& k : StandAloneKinds(dialog))
        for (const Drop& d : Drops()) {
            SCOPED_TRACE(testing::Message() << k.name << ", dropped by " << d.name);
            const auto [closed, result] = Run(k, d, Qt::Key_Escape);
            EXPECT_EQ(closed, (Closed{false, mrNone}));
            EXPECT_EQ(result, mrCancel) << "the Esc after it";
        }
}

// Enter on the open list of a combo box, a fixed list, an MRU edit or an image combo closes the
// list on the entry the user pointed at; it never ends the dialog with OK (its Default button)
// while the list is down.
TEST_F(StandAloneInADialogTest, AnOpenDropDownTakesTheEnterThatClosesItAndTheDialogGoesOn)
{
    for (const StandAlone& k : StandAloneKinds(dialog))
        for (const Drop& d : Drops()) {
            SCOPED_TRACE(testing::Message() << k.name << ", dropped by " << d.name);
            const auto [closed, result] = Run(k, d, Qt::Key_Return);
            EXPECT_EQ(closed, (Closed{EnterIsALineBreak(k.name), mrNone}));
            EXPECT_EQ(result, mrCancel) << "the Esc after it";
        }
}

// The window system's notices as it maps a drop-down that takes the activation, on a loaded
// machine: the drop-down, then the form it stands on (a late answer to a request of long ago,
// nobody's request now), then the drop-down again, or not yet; a rest of the loop after each.
// Without a press, a key or a request of the program that explains it, the form's activation is
// no reason to close the drop-down: it stays down and takes the next key.
class DropDownEchoTest : public StandAloneInADialogTest {
protected:
    // The open drop-down's window; it holds the activation once the window system said so.
    static TcxCustomPopupWindow* OpenPopup()
    {
        return cxPopupWindowCount() > 0 ? cxPopupWindow(cxPopupWindowCount() - 1) : nullptr;
    }
    static void Echo(TCustomForm* owner, bool andBack)
    {
        TcxCustomPopupWindow* p = OpenPopup();
        ASSERT_NE(p, nullptr) << "no drop-down open";
        const QPointer<QWidget> popup(p->Peer());
        if (p->CaptureFocus()) {
            ASSERT_TRUE(SpinUntil([&] { return popup && QApplication::activeWindow() == popup; }))
                << "the drop-down never held the activation";
        }
        QApplication::setActiveWindow(owner->Peer());
        Turn();
        if (andBack && popup && popup->isVisible() && p->CaptureFocus()) {
            QApplication::setActiveWindow(popup);
            Turn();
        }
    }
    // What the echo left, and what the closing key left after it.
    struct Echoed {
        bool downAfterEcho;
        bool downAfterKey;
        friend bool operator==(const Echoed&, const Echoed&) = default;
        friend std::ostream& operator<<(std::ostream& os, const Echoed& e)
        {
            return os << "{down after the echo " << e.downAfterEcho << ", down after the key " << e.downAfterKey << "}";
        }
    };
    // Inside the dialog's run: the editor dropped by F4, the echo, then `key`; then Esc until the
    // run ends (the Esc after the list closed is the dialog's Cancel).
    Echoed DropEchoAndClose(TcxCustomDropDownEdit* edit, bool andBack, Qt::Key key)
    {
        Echoed e{false, true};
        edit->SetFocus();
        Turn();
        KeyToFocus(Qt::Key_F4);
        EXPECT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "not dropped";
        Echo(dialog, andBack);
        e.downAfterEcho = edit->DroppedDown();
        if (!e.downAfterEcho)
            return e;
        KeyToFocus(key);
        e.downAfterKey = edit->DroppedDown();
        for (int esc = 0; esc < 2 && dialog->ModalResult() == mrNone; ++esc)
            KeyToFocus(Qt::Key_Escape);
        return e;
    }
    // The dialog run with the editor on it and `inside` played once the dialog is active; the
    // result the run ended with.
    TModalResult RunWith(TcxCustomDropDownEdit* edit, const std::function<void()>& inside)
    {
        edit->SetParent(dialog);
        edit->SetBounds(10, 10, 160, 24);
        testmodal::TModalAnswer answer("the dialog");
        answer.Then([&] {
            if (Activate(dialog) && Placed())
                inside();
            else
                ADD_FAILURE() << "the dialog was not activated at its place";
            if (dialog->ModalResult() == mrNone)
                dialog->SetModalResult(mrAbort);
        });
        const TModalResult result = dialog->ShowModal();
        downAtEnd = edit->DroppedDown();
        edit->Free();
        Turn();
        return result;
    }
    bool downAtEnd = false;
};

TEST_F(DropDownEchoTest, TheDialogsActivationNobodyAskedForLeavesEveryDropDownDown)
{
    for (const StandAlone& k : StandAloneKinds(dialog))
        for (bool andBack : {true, false})
            for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
                SCOPED_TRACE(testing::Message() << k.name << (andBack ? ", the drop-down active again" : ", the dialog held active")
                                                << (key == Qt::Key_Escape ? ", Esc" : ", Enter"));
                Echoed e{};
                TcxCustomDropDownEdit* edit = k.make();
                const TModalResult result = RunWith(edit, [&] { e = DropEchoAndClose(edit, andBack, key); });
                EXPECT_EQ(e, (Echoed{true, key == Qt::Key_Return && EnterIsALineBreak(k.name)}));
                EXPECT_EQ(result, mrCancel) << "the Esc after it";
            }
}

// A drop-down of a cell's editor on the grid's form: the form's activation that nobody asked for
// leaves it down too, and Esc closes it and leaves the editor open.
TEST_F(DropDownEchoTest, TheFormsActivationNobodyAskedForLeavesACellsDropDownDown)
{
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        for (const char* name : {"combo", "fixed list", "mru", "image combo", "date", "calc", "blob"})
            if (std::string_view(k.name) == name)
                kinds.push_back(k);
    MakeHost(GridHost::OneRecord, kinds);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        for (bool andBack : {true, false}) {
            SCOPED_TRACE(testing::Message() << kinds[i].name << " in a cell" << (andBack ? ", the drop-down active again" : ", the form held active"));
            TcxCustomEdit* editor = Open(rows[i]);
            ASSERT_NE(editor, nullptr);
            auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(editor);
            ASSERT_NE(edit, nullptr);
            if (!edit->DroppedDown())
                KeyToFocus(Qt::Key_F4);
            ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "not dropped";
            Echo(form, andBack);
            EXPECT_TRUE(edit->DroppedDown()) << "closed by the echo";
            KeyToFocus(Qt::Key_Escape);
            EXPECT_EQ(cxPopupWindowCount(), 0);
            EXPECT_TRUE(host->GetIsEditing()) << "the Esc closed the editor, not its drop-down";
            if (host->GetIsEditing())
                host->CancelEdit();
        }
}

// The window manager may take the activation from the whole program, or from the dialog alone,
// for a moment as it maps a drop-down: before the drop-down's own activation or once it holds it.
// Taken back before the loop rests, the loss leaves every drop-down down, and its keys its own;
// a loss that stands (the user turned to another program) or an activation that moves on to
// another form of the program (the user's) closes it.
TEST_F(DropDownEchoTest, ALossOfTheActivationTakenBackAtOnceLeavesEveryDropDownDown)
{
    enum class Then { TakenBack, Stands, MovesToAnotherForm };
    for (const StandAlone& k : StandAloneKinds(dialog))
        for (bool held : {false, true})
            for (bool program : {true, false})
                for (Then then : {Then::TakenBack, Then::Stands, Then::MovesToAnotherForm}) {
                    SCOPED_TRACE(testing::Message()
                                 << k.name << (held ? ", the drop-down active" : ", as it maps")
                                 << (program ? ", the program's loss" : ", the dialog's loss")
                                 << (then == Then::TakenBack ? ", taken back"
                                     : then == Then::Stands  ? ", standing"
                                                             : ", on to another form"));
                    TcxCustomDropDownEdit* edit = k.make();
                    TForm* other = nullptr;
                    bool downAfter = false, closedByEsc = false;
                    const TModalResult result = RunWith(edit, [&] {
                        if (then == Then::MovesToAnotherForm) {
                            other = new TForm(nullptr);
                            other->SetBounds(600, 100, 200, 100);
                            other->Show();
                            ASSERT_TRUE(SpinUntil([&] { return other->Active(); })) << "the other form never active";
                            ASSERT_TRUE(Activate(dialog)) << "the dialog not active again";
                        }
                        edit->SetFocus();
                        Turn();
                        QWidget* focus = FocusOrFail();
                        ASSERT_NE(focus, nullptr);
                        // No rest of the loop between the key and the loss unless it is to come
                        // after the drop-down's own activation.
                        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_F4, QString(), Qt::NoModifier);
                        if (!edit->DroppedDown()) {
                            ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "not dropped";
                        }
                        TcxCustomPopupWindow* p = OpenPopup();
                        ASSERT_NE(p, nullptr) << "no drop-down open";
                        const QPointer<QWidget> holder(p->CaptureFocus() ? static_cast<QWidget*>(p->Peer())
                                                                         : dialog->Peer());
                        // The window system's answer to the program's request for a drop-down
                        // that takes the activation is on its way: a loss before it does not
                        // stand, and is taken back by it.
                        if (held || (then != Then::TakenBack && p->CaptureFocus())) {
                            ASSERT_TRUE(SpinUntil([&] { return holder && QApplication::activeWindow() == holder; }))
                                << "the drop-down's form never active";
                        }
                        if (program)
                            ApplicationStateFromWindowSystem(false);
                        QApplication::setActiveWindow(nullptr);
                        if (then == Then::TakenBack) {
                            QApplication::setActiveWindow(holder);
                            if (program)
                                ApplicationStateFromWindowSystem(true);
                            Turn();
                            Turn();
                            downAfter = edit->DroppedDown();
                            KeyToFocus(Qt::Key_Escape);
                            closedByEsc = !edit->DroppedDown() && dialog->ModalResult() == mrNone;
                            KeyToFocus(Qt::Key_Escape);
                            return;
                        }
                        if (then == Then::MovesToAnotherForm)
                            QApplication::setActiveWindow(other->Peer());
                        downAfter = !SpinUntil([&] { return !edit->DroppedDown(); });
                        if (program)
                            ApplicationStateFromWindowSystem(true);
                        if (other)
                            std::exchange(other, nullptr)->Free();
                        QApplication::setActiveWindow(dialog->Peer());
                        Turn();
                    });
                    if (other)
                        other->Free();
                    if (then == Then::TakenBack) {
                        EXPECT_TRUE(downAfter) << "closed by the loss";
                        EXPECT_TRUE(closedByEsc) << "the first Esc did not close the drop-down alone";
                        EXPECT_EQ(result, mrCancel) << "the Esc after it";
                    } else {
                        EXPECT_FALSE(downAfter) << "left down";
                        EXPECT_FALSE(downAtEnd);
                        EXPECT_EQ(result, mrAbort);
                    }
                }
}

// What still closes the drop-down, the echo told or not: a press on the dialog beside it, the
// program's activation of another form, the window system closing the dialog (its close box):
// the dialog never leaves its drop-down open.
TEST_F(DropDownEchoTest, APressTheProgramOrTheWindowSystemElsewhereStillClosesIt)
{
    struct Road {
        const char* name;
        std::function<void(TcxCustomDropDownEdit*)> act;
        bool endsTheRun;
    };
    TForm* other = nullptr;
    const std::vector<Road> roads{
        {"a press on the dialog beside it",
         [this](TcxCustomDropDownEdit*) { ClickAt(dialog, TPoint{200, 170}); }, false},
        {"another form the program shows",
         [&](TcxCustomDropDownEdit*) {
             other = new TForm(nullptr);
             other->SetBounds(600, 100, 200, 100);
             other->Show();
             EXPECT_TRUE(SpinUntil([&] { return other->Active(); })) << "the other form never active";
         },
         false},
        {"the window system closing the dialog", [this](TcxCustomDropDownEdit*) { dialog->Peer()->close(); }, true},
    };
    const std::vector<const char*> kinds{"date", "blob", "combo"};
    for (const StandAlone& k : StandAloneKinds(dialog))
        for (const char* name : kinds)
            if (std::string_view(k.name) == name)
                for (const Road& r : roads)
                    for (bool echoed : {true, false}) {
                        SCOPED_TRACE(testing::Message() << k.name << ", " << r.name << (echoed ? ", after the echo" : ""));
                        TcxCustomDropDownEdit* edit = k.make();
                        bool downAfter = true;
                        const TModalResult result = RunWith(edit, [&] {
                            edit->SetFocus();
                            Turn();
                            KeyToFocus(Qt::Key_F4);
                            ASSERT_TRUE(SpinUntil([&] { return edit->DroppedDown(); })) << "not dropped";
                            if (echoed)
                                Echo(dialog, false);
                            r.act(edit);
                            Turn();
                            downAfter = edit->DroppedDown();
                            if (other)
                                std::exchange(other, nullptr)->Free();
                        });
                        // The dialog closed by the window system takes its drop-down with it.
                        EXPECT_FALSE(r.endsTheRun ? downAtEnd : downAfter);
                        EXPECT_EQ(result, r.endsTheRun ? mrCancel : mrAbort);
                        if (other)
                            std::exchange(other, nullptr)->Free();
                    }
}

// A combo with a typed text, stand-alone and in a grid cell, its list dropped by F4, Alt+Down or
// a click on its button. The text is typed by keys or committed by an input method, in one go or
// a word at a time. Where the combo drops at a typed character (its default), the text has opened
// the list already, and each road closes it, as it closes any open list; where it does not, each
// road opens the list over the typed text and leaves the text as it was.
class TypedComboDropTest : public InplaceEscRoadsTest {
protected:
    // An entry a committed word completes (香 to 香蕉).
    inline static const std::vector<std::string> kItems = {"峰", "平", "谷", "香蕉"};
    // A combo on the form, focused, or the combo row's cell editor opened by F2.
    TcxCustomDropDownEdit* Make(bool inCell, bool immediate)
    {
        if (inCell) {
            const std::vector<Kind> all = InplaceKinds();
            const auto combo = std::find_if(all.begin(), all.end(), [](const Kind& k) { return std::string_view(k.name) == "combo"; });
            MakeHost(GridHost::OneRecord, {*combo});
            PropertiesOf<TcxComboBoxProperties>(rows[0])->SetItems(kItems);
            PropertiesOf<TcxComboBoxProperties>(rows[0])->SetImmediateDropDown(immediate);
            SetValue(rows[0], combo->value);
            return dynamic_cast<TcxCustomDropDownEdit*>(Open(rows[0]));
        }
        TcxComboBox* e = NewCombo(kItems);
        e->Properties()->SetImmediateDropDown(immediate);
        EXPECT_TRUE(PlaceFocused(e));
        return e;
    }
    struct Typing {
        const char* name;
        std::function<void()> type;
    };
    // One event of the input method to the focused field: the text it composes now, and what it
    // commits.
    static void ImeToFocus(const QString& preedit, const QString& commit)
    {
        Turn();
        if (QWidget* w = FocusOrFail()) {
            QInputMethodEvent ev(preedit, {});
            ev.setCommitString(commit);
            QCoreApplication::sendEvent(w, &ev);
        }
        Turn();
    }
    static std::vector<Typing> Typings()
    {
        return {{"keys", [] { TypeToFocus("7"); }},
                {"one commit", [] { ImeToFocus({}, QStringLiteral("香")); }},
                {"a commit a word", [] {
                     ImeToFocus(QStringLiteral("x"), {});
                     ImeToFocus({}, QStringLiteral("香"));
                     ImeToFocus(QStringLiteral("j"), {});
                     ImeToFocus({}, QStringLiteral("蕉"));
                 }}};
    }
    // Types the text, and waits for the list the text opens where it opens one.
    static std::string TypeAndSettle(TcxCustomDropDownEdit* e, bool immediate, const Typing& t)
    {
        t.type();
        EXPECT_TRUE(SpinUntil([&] { return e->DroppedDown() == immediate; })) << "the typed text's list";
        return e->Text();
    }
    void Finish(TcxCustomDropDownEdit* e, bool inCell)
    {
        if (e->DroppedDown())
            KeyToFocus(Qt::Key_Escape);
        if (inCell)
            host->CancelEdit();
        else
            e->Free();
        Turn();
    }
};

TEST_F(TypedComboDropTest, EachRoadTogglesTheListOverATypedText)
{
    for (bool inCell : {false, true})
        for (bool immediate : {true, false})
            for (const Typing& t : Typings())
                for (const Drop& d : Drops()) {
                    SCOPED_TRACE(testing::Message() << (inCell ? "in a cell" : "stand-alone")
                                                    << (immediate ? ", drops at a character" : ", drops by a road only")
                                                    << ", typed by " << t.name << ", dropped by " << d.name);
                    TcxCustomDropDownEdit* e = Make(inCell, immediate);
                    ASSERT_NE(e, nullptr);
                    const std::string typed = TypeAndSettle(e, immediate, t);
                    d.drop(e);
                    EXPECT_TRUE(SpinUntil([&] { return e->DroppedDown() != immediate; }))
                        << (immediate ? "the road did not close the list" : "the road did not open the list");
                    if (!immediate) {
                        EXPECT_EQ(e->Text(), typed) << "opening changed the typed text";
                    }
                    Finish(e, inCell);
                }
}

// A combo with nothing typed, stand-alone and in a grid cell, clicked on its drop-down button,
// each click long after the one before (never a double click) and with no move of the pointer in
// between: each click toggles the list, whether a click or F4 opened it, and a click that closed
// it leaves the next click free to open it again.
class ComboButtonToggleTest : public TypedComboDropTest {
protected:
    // One click on the button a while after the last: the clock moved on past the double-click
    // time, and the editor's hover tracking over by then (the pointer was not seen to move over
    // it since), as between two clicks of a hand that rested.
    void ClickButton(TcxCustomDropDownEdit* e)
    {
        Fixed().ticks += 2000;
        EXPECT_TRUE(Settles([e] { return !cx::IsMouseTracking(e); })) << "the hover tracking never ended";
        const TcxEditButtonViewInfo* b = e->EditViewInfo()->ButtonsInfo[0];
        ClickAt(e, cxRectCenter(b->Bounds));
        Turn();
    }
    // Whether `done` holds within a bound far above what a loaded machine needs (a 10 ms tracking
    // timer, a list that drops at once) and short enough that a click that does nothing fails
    // soon; the caller names what never came.
    static bool Settles(const std::function<bool()>& done)
    {
        return testwait::SpinAtMost(done, std::chrono::milliseconds(10000));
    }
    static bool Settles(TcxCustomDropDownEdit* e, bool open)
    {
        return Settles([&] { return e->DroppedDown() == open; });
    }
    void ClicksToggle(TcxCustomDropDownEdit* e, int clicks)
    {
        for (int i = 1; i <= clicks; ++i) {
            const bool open = !e->DroppedDown();
            ClickButton(e);
            EXPECT_TRUE(Settles(e, open)) << "click " << i << (open ? " did not open the list" : " did not close it");
        }
    }
};

TEST_F(ComboButtonToggleTest, EachClickOnTheButtonTogglesTheList)
{
    for (bool inCell : {false, true}) {
        SCOPED_TRACE(inCell ? "in a cell" : "stand-alone");
        TcxCustomDropDownEdit* e = Make(inCell, false);
        ASSERT_NE(e, nullptr);
        ClicksToggle(e, 5);
        if (e->DroppedDown())
            ClickButton(e);
        KeyToFocus(Qt::Key_F4);
        EXPECT_TRUE(Settles(e, true)) << "F4 did not open the list";
        ClicksToggle(e, 3);
        Finish(e, inCell);
    }
}

// What a road that cancels the edit left: whether an editor is open, what the user sees of the
// cell (the open editor's value, else the record's), whether the record holds a change to post,
// and the record's value.
struct Cancelled {
    bool editing;
    std::string shown;
    bool modified;
    std::string value;
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Cancelled& a)
    {
        return os << "{editing " << a.editing << ", shown " << a.shown << ", modified " << a.modified << ", value "
                  << a.value << "}";
    }
};

// Every road that cancels the record's edit while a changed editor is open ends as Esc in the
// editor ends: the record holds its stored value, unmodified, and no editor goes on showing what
// was typed, so that Enter afterwards (F2, Enter where the editor closed) stores what the user
// sees. The roads: Esc, the navigator's Cancel, the program's Cancel, the data source telling of a
// change (its data reloaded, which drops the edit); the records come from a data source.
TEST_F(InplaceEscRoadsTest, EveryRoadThatCancelsTheEditEndsAsEscInTheEditor)
{
    const std::vector<std::string> names = {"text", "spin", "date", "check box", "fixed list"};
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (std::find(names.begin(), names.end(), k.name) != names.end())
            kinds.push_back(k);
    ASSERT_EQ(kinds.size(), names.size());
    source.emplace(static_cast<int>(kinds.size()));
    TcxNavigator* navigator = nullptr;
    struct Road {
        const char* name;
        std::function<void()> cancel;
    };
    const Road roads[] = {
        {"Esc in the editor", [] { KeyToFocus(Qt::Key_Escape); }},
        {"the navigator's Cancel",
         [&] {
             // A click at the middle of the navigator's Cancel button, as a user presses it.
             TcxNavigatorViewInfo* vi = navigator->ViewInfo();
             vi->Calculate();
             for (int i = 0; i < vi->Count(); ++i)
                 if (vi->ButtonViewInfos(i)->NavButton->ButtonIndex() == 11) {
                     const TRect b = vi->ButtonViewInfos(i)->ButtonBounds;
                     ClickAt(navigator, TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2});
                     return;
                 }
             ADD_FAILURE() << "no Cancel button on the navigator";
         }},
        {"the program's Cancel", [&] { host->DataController()->Cancel(); }},
        {"the data source's change", [&] { source->DataChanged(); }},
    };
    for (GridHost h : {GridHost::OneOfRecords, GridHost::Records}) {
        MakeHost(h, kinds);
        source->Rows.assign(2, std::vector<Variant>(kinds.size(), Variant(Null)));
        host->DataController()->SetCustomDataSource(&*source);
        host->DataController()->ChangeFocusedRowIndex(1);
        navigator = new TcxNavigator(form);
        navigator->SetParent(form);
        navigator->SetBounds(0, 665, 400, 25);
        navigator->SetControl(static_cast<TcxVirtualVerticalGrid*>(host));
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Kind& k = kinds[i];
            TcxEditorRow* row = rows[i];
            std::optional<Cancelled> esc;
            for (const Road& road : roads) {
                SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name << ", " << road.name);
                SetValue(row, k.value);
                const std::string before = VarToStr(Value(row));
                TcxCustomEdit* editor = Open(row);
                ASSERT_NE(editor, nullptr);
                k.change(editor);
                ASSERT_TRUE(host->GetIsEditing());
                ASSERT_TRUE(editor->ModifiedAfterEnter());
                road.cancel();
                const bool editing = host->GetIsEditing();
                const Cancelled now{editing, VarToStr(editing ? host->GetInplaceEditor()->EditValue() : Value(row)),
                                host->DataController()->GetEditState().Contains(dceModified), VarToStr(Value(row))};
                EXPECT_EQ(now, (Cancelled{false, before, false, before}));
                if (!esc)
                    esc = now;
                EXPECT_EQ(now, *esc) << "not as Esc in the editor";
                // Enter stores what the user sees.
                host->SetFocus();
                if (!host->GetIsEditing())
                    KeyToFocus(Qt::Key_F2);
                KeyToFocus(Qt::Key_Return);
                EXPECT_EQ(VarToStr(Value(row)), before);
                if (host->GetIsEditing())
                    host->CancelEdit();
                host->DataController()->Cancel();
            }
        }
        navigator->Free();
        navigator = nullptr;
        host->Free();
        host = nullptr;
    }
}


// An editor opened by the text it is given, not by F2: a typed key, a word an input method
// commits, Ctrl+V, Shift+Insert. The text it opened with is a change: the first Esc closes it, the
// cell keeps its value and the form's Cancel never hears of the key; the next Esc is the grid's,
// as after F2 and a typed key.
TEST_F(InplaceEscRoadsTest, AnEditorOpenedByItsTextTakesTheFirstEscWhateverGaveIt)
{
    const std::vector<std::string> names = {"text", "memo", "mask", "spin", "currency", "hyperlink",
                                            "time", "date", "calc", "button edit"};
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (std::find(names.begin(), names.end(), k.name) != names.end())
            kinds.push_back(k);
    ASSERT_EQ(kinds.size(), names.size());
    struct Opening {
        const char* name;
        std::function<void()> open;
    };
    const Opening openings[] = {
        {"a typed key", [] { KeyToFocus(Qt::Key_7); }},
        {"an input method's word",
         [] {
             Turn();
             if (QWidget* w = FocusOrFail()) {
                 QInputMethodEvent preedit(QStringLiteral("7"), {});
                 QCoreApplication::sendEvent(w, &preedit);
             }
             Turn();
             if (QWidget* w = FocusOrFail()) {
                 QInputMethodEvent commit;
                 commit.setCommitString(QStringLiteral("7"));
                 QCoreApplication::sendEvent(w, &commit);
             }
             Turn();
         }},
        {"Ctrl+V", [] { KeyToFocus(Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [] { KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier); }},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records}) {
        MakeHost(h, kinds);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            const Kind& k = kinds[i];
            TcxEditorRow* row = rows[i];
            for (const Opening& o : openings) {
                SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name << ", " << o.name);
                if (host->DataController()->GetEditState().Contains(dceEdit))
                    host->DataController()->Cancel();
                SetValue(row, k.value);
                const std::string before = VarToStr(Value(row));
                host->SetFocus();
                host->FocusRow(row, 0);
                vcl::DrainPostedMessages();
                ASSERT_FALSE(host->GetIsEditing());
                o.open();
                ASSERT_TRUE(host->GetIsEditing()) << "no editor opened";
                if (cxPopupWindowCount() > 0)
                    KeyToFocus(Qt::Key_Escape);   // a popup the text dropped takes an Esc of its own
                cancels = defaults = 0;
                EXPECT_EQ(Esc(row), (After{false, false, before, 0, 0})) << "the first Esc";
                cancels = defaults = 0;
                const After second = Esc(row);
                EXPECT_EQ(second.value, before);
                EXPECT_FALSE(second.editing);
            }
        }
    }
    QGuiApplication::clipboard()->clear();
}


// The rule in a dialog run modally with a Default and a Cancel button, in every host the grid has:
// a changed editor of every kind takes the first Esc and the dialog goes on with the cell as it
// was; an unchanged one closes and its Esc ends the dialog by the Cancel button.
TEST_F(InplaceEscRoadsTest, EscInAModalDialogKeepsTheRuleInEveryHost)
{
    std::vector<Kind> kinds;
    for (const Kind& k : InplaceKinds())
        if (!k.dropsAtOnce)
            kinds.push_back(k);
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records}) {
        auto* dialog = new TForm(nullptr);
        dialog->SetBounds(120, 120, 520, 700);
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(dialog);
            button->SetParent(dialog);
            button->SetBounds(420, isCancel ? 40 : 10, 80, 24);
            (isCancel ? button->Cancel : button->Default) = true;
            button->ModalResult = isCancel ? mrCancel : mrOk;
        }
        TcxCustomVerticalGrid* g = NewGridHost(dialog, h);
        rows.clear();
        for (const Kind& k : kinds)
            rows.push_back(k.add(g));
        TwoRecordsTheLastFocused(g);
        g->SetBounds(0, 0, 400, h == GridHost::Bands ? 300 : 660);
        g->SetParent(dialog);
        host = g;
        for (std::size_t i = 0; i < kinds.size(); ++i)
            for (bool changed : {true, false}) {
                const Kind& k = kinds[i];
                SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name << (changed ? ", changed" : ", unchanged"));
                SetValue(rows[i], k.value);
                const std::string before = VarToStr(Value(rows[i]));
                std::optional<After> after;
                testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
                answer.Then([&] {
                    TcxCustomEdit* editor = Open(rows[i]);
                    ASSERT_NE(editor, nullptr);
                    if (changed) {
                        k.change(editor);
                        ASSERT_TRUE(g->GetIsEditing());
                        if (cxPopupWindowCount() > 0)
                            KeyToFocus(Qt::Key_Escape);   // a list the change left down takes an Esc first
                    }
                    KeyToFocus(Qt::Key_Escape);
                    after = After{g->GetIsEditing(), cxPopupWindowCount() > 0, VarToStr(Value(rows[i])),
                                  dialog->ModalResult() == mrCancel, dialog->ModalResult() == mrOk};
                    if (g->GetIsEditing())
                        g->CancelEdit();
                    if (dialog->ModalResult() == mrNone)
                        dialog->SetModalResult(mrAbort);
                });
                const int result = dialog->ShowModal();
                ASSERT_TRUE(after);
                EXPECT_EQ(*after, (After{false, false, before, changed ? 0 : 1, 0}));
                EXPECT_EQ(result, changed ? mrAbort : mrCancel);
                if (g->DataController()->GetEditState().Contains(dceEdit))
                    g->DataController()->Cancel();
            }
        host = nullptr;
        dialog->Free();
        Turn();
    }
}

} // namespace
