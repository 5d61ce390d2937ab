// The customization form and the new-category dialog, driven by real mouse and key events: the
// form's size and place, the lists of hidden rows, New and Delete, drags onto and out of the
// lists, the watchdog, and the dialog's OK that needs a caption.
#include "VGridTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/HostRoads.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestPictures.h"
#include "tests/common/XSession.h"

#include "platform/vcl/EditBox.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/editors/cxButtons.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace vgtest;

class VGridCustomizingTest : public VGridTest {
protected:
    VGridCustomizingTest() : VGridTest({cxTextEditUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        // The grid with its own paint style's helper and painter, as a program has it.
        grid->Free();
        grid = nullptr;
        g = new TcxVerticalGrid(form);
        g->RecreateViewInfo();
        form->SetName("Form1");
        g->SetName("Grid1");
        g->Font()->SetHeight(-13);   // "Wg" is 13 pixels high, "0" 6 wide
        C()->AskCategoryCaption = [this](std::string& caption) {
            ++asked;
            if (answers.empty())
                return false;
            caption = answers.front();
            answers.erase(answers.begin());
            return true;
        };
        C()->IsApplicationMinimized = [this] { return minimized; };
    }
    void TearDown() override
    {
        if (form)
            form->Free();
        form = nullptr;
        VGridTest::TearDown();
    }
    TcxVerticalGridCustomizing* C() { return g->Customizing(); }
    TcxEditorRow* AddEditor(const std::string& caption)
    {
        auto* row = g->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        return row;
    }
    void Show(int width, int height) { PutOnForm(g, form, width, height); }
    // Opens the form and waits until the window system shows it.
    void Open()
    {
        C()->SetVisible(true);
        ASSERT_NE(C()->Form(), nullptr);
        QWidget* w = C()->Form()->Peer();
        ASSERT_TRUE(SpinUntil([w] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    }
    TcxVerticalGrid* g = nullptr;
    // Three visible editor rows, one hidden editor row, one hidden category.
    void Build()
    {
        for (const char* caption : {"Voltage", "Current", "Power"})
            AddEditor(caption);
        hiddenRow = AddEditor("Frequency");
        hiddenRow->SetVisible(false);
        hiddenCategory = g->Add<TcxCategoryRow>();
        hiddenCategory->Properties()->SetCaption("Billing");
        hiddenCategory->SetVisible(false);
        // The grid fills the form's width: the form opens beside it, not over it.
        form->SetBounds(100, 100, 200, 300);
        ASSERT_TRUE(Activate(form));
        Show(200, 150);
    }
    static std::vector<TcxCustomRow*> Listed(TcxVerticalGridItemsCustomizeListBox* list)
    {
        std::vector<TcxCustomRow*> rows;
        for (int i = 0; i < list->ItemCount(); ++i)
            rows.push_back(list->RowAt(i));
        return rows;
    }
    static void Click(TWinControl* c, int x, int y)
    {
        QTest::mouseClick(c->Peer(), Qt::LeftButton, {}, QPoint(x, y));
        vcl::DrainPostedMessages();
    }
    void ShowCategories()
    {
        const TRect tab = C()->PageControl()->TabRect(1);
        Click(C()->PageControl(), tab.Left + 3, tab.Top + 3);
        ASSERT_EQ(C()->PageControl()->ActivePage(), C()->CategoriesPage());
    }
    TPoint HeaderPoint(TcxCustomRow* row)
    {
        return TPoint{20, g->ViewInfo()->GetRowViewInfo(row)->RowRect.Top + 4};
    }
    TcxEditorRow* hiddenRow = nullptr;
    TcxCategoryRow* hiddenCategory = nullptr;
    std::vector<std::string> answers;
    int asked = 0;
    bool minimized = false;
};

TEST_F(VGridCustomizingTest, OpensAsAToolWindowSizedByTheGridFont)
{
    std::vector<bool> notices;
    g->OnCustomizationFormVisibleChanged = [&](TObject*) { notices.push_back(C()->Visible()); };
    C()->SetVisible(true);   // no rows: refused silently
    EXPECT_FALSE(C()->Visible());
    EXPECT_EQ(C()->Form(), nullptr);

    Build();
    Open();
    TcxVerticalGridCustomizationForm* f = C()->Form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(f->Caption(), "Customize");
    EXPECT_EQ(f->BorderStyle, bsSizeToolWin);
    EXPECT_EQ(f->ClientWidth(), 31 * 6);
    EXPECT_EQ(f->ClientHeight(), 11 * 17);
    EXPECT_EQ(C()->LineHeight(), 17);
    EXPECT_EQ(C()->RowList()->ItemHeight(), 17);
    EXPECT_EQ(g->DragMode, dmAutomatic);
    EXPECT_EQ(C()->RowList()->Parent(), C()->RowsPage());
    EXPECT_EQ(C()->PageControl()->PageCount(), 2);
    EXPECT_EQ(C()->RowsPage()->Caption(), "Rows");
    EXPECT_EQ(C()->CategoriesPage()->Caption(), "Categories");
    EXPECT_EQ(C()->NewButton()->Caption(), "&New...");
    EXPECT_EQ(C()->DeleteButton()->Caption(), "&Delete");
    // Top-left at the grid's top-right corner on the screen.
    EXPECT_EQ((TPoint{f->Left(), f->Top()}), g->ClientToScreen({g->Width(), 0}));
    EXPECT_TRUE(SpinUntil([&] { return f->Timer() != nullptr; }));
    EXPECT_EQ(f->Timer()->Interval(), 100u);

    // Closed by the user: switched off, drag mode back, place remembered.
    f->SetBounds(40, 50, f->Width(), f->Height());
    f->Close();
    vcl::DrainPostedMessages();
    EXPECT_FALSE(C()->Visible());
    EXPECT_EQ(C()->Form(), nullptr);
    EXPECT_EQ(g->DragMode, dmManual);
    EXPECT_EQ(C()->LastPosition(), (TPoint{40, 50}));
    C()->SetVisible(true);
    EXPECT_EQ((TPoint{C()->Form()->Left(), C()->Form()->Top()}), (TPoint{40, 50}));
    EXPECT_EQ(notices, (std::vector<bool>{true, false, true}));

    // The line count applies when the form is next built; fewer than two lines are two.
    C()->SetRowCount(1);
    EXPECT_EQ(C()->RowCount(), 2);
    C()->SetVisible(false);
    C()->SetVisible(true);
    EXPECT_EQ(C()->Form()->ClientHeight(), 3 * 17);
}

TEST_F(VGridCustomizingTest, TheFormStaysInsideTheDesktop)
{
    Build();
    const TRect desktop = Screen->DesktopRect();
    form->SetBounds(desktop.Right - 150, desktop.Top + 10, 400, 400);
    C()->SetVisible(true);
    TcxVerticalGridCustomizationForm* f = C()->Form();
    EXPECT_EQ(f->Left() + f->Width(), desktop.Right);
    EXPECT_GE(f->Top(), desktop.Top);
}

TEST_F(VGridCustomizingTest, ListsShowTheHiddenRowsOfTheirKind)
{
    Build();
    TcxEditorRow* notListed = AddEditor("Serial");
    notListed->Options()->SetShowInCustomizationForm(false);
    notListed->SetVisible(false);
    C()->SetVisible(true);
    EXPECT_EQ(Listed(C()->RowList()), std::vector<TcxCustomRow*>{hiddenRow});
    EXPECT_EQ(Listed(C()->CategoryList()), std::vector<TcxCustomRow*>{hiddenCategory});
    // A layout change refreshes the open form.
    TcxCustomRow* voltage = g->RowByCaption("Voltage");
    voltage->SetVisible(false);
    hiddenRow->SetVisible(true);
    EXPECT_EQ(Listed(C()->RowList()), std::vector<TcxCustomRow*>{voltage});
    // A listed row that leaves the grid leaves the list at once.
    TcxCustomRow* gone = AddEditor("Gone");
    gone->SetVisible(false);
    ASSERT_EQ(Listed(C()->RowList()).size(), 2u);
    g->BeginUpdate();
    gone->Free();
    EXPECT_EQ(Listed(C()->RowList()), std::vector<TcxCustomRow*>{voltage});
    g->EndUpdate();
    // An item's object is its row's header info.
    EXPECT_EQ(static_cast<TcxCustomRowHeaderInfo*>(C()->RowList()->Items()->GetObject(0))->Row(), voltage);
}

TEST_F(VGridCustomizingTest, ItemsAreDrawnAsRowHeadersAndTheSelectionInverted)
{
    Build();
    Open();
    TcxVerticalGridItemsCustomizeListBox* rows = C()->RowList();
    // The editor row's header in the header colour, its caption text in the text colour.
    EXPECT_EQ(PixelOf(rows, rows->ClientWidth() - 4, 3), Sys(clWindow));
    bool ink = false;
    for (int x = 0; x < 80 && !ink; ++x)
        ink = PixelOf(rows, x, 8) == Sys(clWindowText);
    EXPECT_TRUE(ink);
    Click(rows, 40, 5);
    EXPECT_EQ(rows->ItemIndex(), 0);
    EXPECT_EQ(PixelOf(rows, rows->ClientWidth() - 4, 3), TColor(ColorToRGB(clWindow) ^ 0xFFFFFF));
    // A category is drawn as a category.
    ShowCategories();
    EXPECT_EQ(PixelOf(C()->CategoryList(), C()->CategoryList()->ClientWidth() - 4, 3), Sys(clBtnFace));
}

TEST_F(VGridCustomizingTest, NewAndDeleteCategoriesWithTheButtons)
{
    Build();
    Open();
    ShowCategories();
    TcxButton* add = C()->NewButton();
    TcxButton* del = C()->DeleteButton();
    EXPECT_TRUE(add->Enabled());
    EXPECT_FALSE(del->Enabled());

    answers = {"Misc", "Tariffs"};
    Click(add, 10, 10);
    Click(add, 10, 10);
    Click(add, 10, 10);   // cancelled: nothing made
    EXPECT_EQ(asked, 3);
    auto* first = dynamic_cast<TcxCategoryRow*>(g->RowByName("Grid1RuntimeCreatedRow"));
    auto* second = dynamic_cast<TcxCategoryRow*>(g->RowByName("Grid1RuntimeCreatedRow1"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Properties()->GetCaption(), "Misc");
    EXPECT_EQ(second->Properties()->GetCaption(), "Tariffs");
    EXPECT_FALSE(first->Visible());
    EXPECT_EQ(Listed(C()->CategoryList()), (std::vector<TcxCustomRow*>{hiddenCategory, first, second}));
    EXPECT_FALSE(g->IsLocked());

    const int rowCount = g->Rows()->GetCount();
    Click(C()->CategoryList(), 20, 17 + 5);   // the second item
    EXPECT_TRUE(del->Enabled());
    Click(del, 10, 10);
    EXPECT_EQ(g->Rows()->GetCount(), rowCount - 1);
    EXPECT_EQ(g->RowByName("Grid1RuntimeCreatedRow"), nullptr);
    EXPECT_EQ(Listed(C()->CategoryList()), (std::vector<TcxCustomRow*>{hiddenCategory, second}));
    EXPECT_FALSE(del->Enabled());

    C()->SetShowCategoryButtons(false);
    EXPECT_FALSE(C()->ButtonPanel()->Visible());
    EXPECT_EQ(C()->CategoryList()->Height(), C()->CategoriesPage()->ClientHeight());
}

TEST_F(VGridCustomizingTest, ARowDraggedOntoTheListIsHiddenAndDraggedBackShown)
{
    Build();
    Open();
    TcxVerticalGridItemsCustomizeListBox* list = C()->RowList();
    TcxCustomRow* power = g->RowByCaption("Power");
    const TPoint press = HeaderPoint(power);
    {
        // The press waits for the drag square; the pointer leaves it meanwhile.
        testmodal::PressAndMoveInItsLoop(g, QPoint(press.X, press.Y), QPoint(press.X + 15, press.Y));
    }
    ASSERT_TRUE(g->Dragging());
    EXPECT_EQ(g->GridController()->DragRow, power);
    const TPoint onList = list->ScreenToClient(list->ClientToScreen({30, 30}));
    EXPECT_TRUE(C()->CanDrop(list->ClientToScreen(onList)));
    QTest::mouseMove(list->Peer(), QPoint(onList.X, onList.Y));
    QTest::mouseRelease(list->Peer(), Qt::LeftButton, {}, QPoint(onList.X, onList.Y));
    EXPECT_FALSE(g->Dragging());
    EXPECT_FALSE(power->Visible());
    EXPECT_EQ(Listed(list), (std::vector<TcxCustomRow*>{power, hiddenRow}));
    EXPECT_EQ(g->GridController()->DragRow, nullptr);

    // Out again: pressed in the list, dragged past the square, dropped below the grid's rows.
    const TPoint target{50, g->Height() - 5};
    QTest::mousePress(list->Peer(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseMove(list->Peer(), QPoint(20, 5 + 3 * 17));
    ASSERT_TRUE(g->Dragging());
    EXPECT_EQ(g->GridController()->DragRow, power);
    QTest::mouseMove(g->Peer(), QPoint(target.X, target.Y));
    QTest::mouseRelease(g->Peer(), Qt::LeftButton, {}, QPoint(target.X, target.Y));
    EXPECT_TRUE(power->Visible());
    EXPECT_EQ(power->ParentRow(), g->Root());
    EXPECT_EQ(power->Index(), g->Root()->GetCount() - 1);
    EXPECT_EQ(Listed(list), std::vector<TcxCustomRow*>{hiddenRow});
}

// Where two of the program's windows stand one over the other at the point where a row is
// dropped, the window the user sees there takes the drop: the one the window system stacks on top
// (an owned window over its owner, the window the press activated over the others). Run here,
// where the platform keeps the stacking itself, and again on an X server under a window manager,
// which stacks the windows itself, with the drag made by the server's own input. Each pair of
// windows the grid makes is a step of its own.
class VGridStackedDropTest : public VGridCustomizingTest {
protected:
    // A form of the program besides the grid's, owned by another form when one is given.
    class OtherForm : public TForm {
    public:
        using TForm::TForm;
        TWinControl* owner = nullptr;
        void CreateParams(TCreateParams& params) override
        {
            TForm::CreateParams(params);
            if (owner)
                params.WndParent = owner->Handle();
        }
    };
    using Step = void (VGridStackedDropTest::*)(TcxCustomRow* row, OtherForm& other);
    struct Case {
        const char* name;
        Step step;
        const char* row;
        bool otherOwnedByTheGridsForm;
        bool otherTakesTheDrop;
    };

    // Every pair of windows the grid makes, with the row each drags: one the cases before left
    // shown, and another than the case before pressed (two presses at one point within the
    // double-click time are a double click, no drag).
    static std::vector<Case> Cases()
    {
        return {
            {"the customization form over the grid", &VGridStackedDropTest::FormOverGrid, "Power", false, false},
            {"an item of the form let go on the form where it stands over the grid",
             &VGridStackedDropTest::ListItemOnFormOverGrid, "Power", false, false},
            {"the customization form over another form", &VGridStackedDropTest::FormOverOther, "Current", false, false},
            {"the grid's form over another form", &VGridStackedDropTest::GridOverOther, "Frequency", false, false},
            {"another form, owned by the grid's form, over the grid", &VGridStackedDropTest::OtherOverGrid, "Voltage", true,
             true},
            {"a form that stays on top, over the customization form where it stands over the grid",
             &VGridStackedDropTest::StayOnTopOverFormOverGrid, "Frequency", false, true},
            {"the customization form over the grid, after its New dialog made a category",
             &VGridStackedDropTest::FormOverGridAfterNewCategory, "Voltage", false, false},
        };
    }
    // A form the grid's form owns, minimised by the user where it stood over the grid.
    static Case MinimisedCase()
    {
        return {"another form, owned by the grid's form, minimised where it stood over the grid",
                &VGridStackedDropTest::MinimisedOtherOverGrid, "Voltage", true, false};
    }
    // The grid's form with the customization form open; on X, the server it runs on.
    void Begin()
    {
        if (onX) {
            x = std::make_unique<TXSession>();
            ASSERT_TRUE(x->Ready()) << x->Why();
        }
        ASSERT_NO_FATAL_FAILURE(Build());
        ASSERT_NO_FATAL_FAILURE(Open());
        customizing = C()->Form();
        list = C()->RowList();
        gridAt = g->ClientToScreen({0, 0});
    }
    // One pair of windows, with a fresh other form; the other form takes a drop only where the
    // case says so.
    void Run(const Case& c)
    {
        TcxCustomRow* row = g->RowByCaption(c.row);
        ASSERT_NE(row, nullptr);
        auto* other = new OtherForm(nullptr);
        other->SetCaption("Other");
        if (c.otherOwnedByTheGridsForm)
            other->owner = form;
        std::vector<rtl::TObject*> otherDrops;
        other->OnDragOver = [](rtl::TObject*, rtl::TObject*, int, int, TDragState, bool& accept) { accept = true; };
        other->OnDragDrop = [&](rtl::TObject*, rtl::TObject* source, int, int) { otherDrops.push_back(source); };
        listedBefore = Listed(list);
        (this->*c.step)(row, *other);
        EXPECT_EQ(otherDrops.size(), c.otherTakesTheDrop ? 1u : 0u);
        other->Free();
        Settle();
    }
    // The cases in turn over the grid's form opened once, each named where it fails; then the
    // whole test again on X.
    void RunAll(const std::vector<Case>& cases)
    {
        ASSERT_NO_FATAL_FAILURE(Begin());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(Run(c));
        }
        AgainOnX();
    }
    // The whole test again on an X server under a window manager, once, from the offscreen run.
    static void AgainOnX()
    {
        if (QGuiApplication::platformName() != "offscreen")
            return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        RunTestOnX((std::string(test->test_suite_name()) + "." + test->name()).c_str(), true);
    }

    // An item dragged out of the form's list, over every pair of windows it can be let go on: the
    // window seen at the point takes it; where that is another form, the row stays in the list.
    static std::vector<Case> ListCases()
    {
        return {
            {"an item let go where a form that stays on top stands over the grid",
             &VGridStackedDropTest::ItemOnStayOnTopOverGrid, "Voltage", false, true},
            {"an item let go where another form, activated last, stands over the grid's form",
             &VGridStackedDropTest::ItemOnOtherActivatedOverGrid, "Current", false, true},
            {"an item let go where the customization form stands over another form",
             &VGridStackedDropTest::ItemOnFormOverOther, "Power", false, false},
            {"an item let go where a form owned by the grid's form stood over the grid, minimised",
             &VGridStackedDropTest::ItemWhereAMinimisedFormStood, "Frequency", true, false},
        };
    }
    // The row hidden by the program, so that the form lists it; each case drags another item
    // (two presses at one point within the double-click time make no drag).
    void Hide(TcxCustomRow* row)
    {
        row->SetVisible(false);
        Settle();
        listedBefore = Listed(list);
        ASSERT_EQ(std::count(listedBefore.begin(), listedBefore.end(), row), 1) << "not listed";
    }
    static Case ItemOnOtherOverGridCase()
    {
        return {"an item let go where a form owned by the grid's form stands over the grid",
                &VGridStackedDropTest::ItemOnOtherOverGrid, "Frequency", true, true};
    }
    // Where another form, or the customization form itself, takes the item, the row stays hidden
    // and listed as before.
    void ItemStaysListed(TcxCustomRow* row, TPoint drop)
    {
        ASSERT_NO_FATAL_FAILURE(Hide(row));
        ASSERT_NO_FATAL_FAILURE(Drag(list, ItemOf(row), drop));
        EXPECT_FALSE(row->Visible());
        EXPECT_EQ(Listed(list), listedBefore);
    }
    // The other form shown over the grid, `left` pixels into it, from the grid's form.
    void ShowOverTheGrid(OtherForm& other, int left)
    {
        other.SetBounds(gridAt.X + left, gridAt.Y + 20, 160, 100);
        ASSERT_TRUE(Activate(form));
        other.Show();
        ASSERT_TRUE(Exposed(other.Peer()));
    }
    // The same, minimised by the user there, the grid's form active again and the customization
    // form beside the grid.
    void MinimiseOverTheGrid(OtherForm& other, int left)
    {
        ASSERT_NO_FATAL_FAILURE(ShowOverTheGrid(other, left));
        other.Peer()->showMinimized();
        ASSERT_TRUE(SpinUntil([&] { return other.Peer()->isMinimized(); })) << "not minimised";
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
    }
    void ItemOnOtherOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(ShowOverTheGrid(other, 20));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
        const TPoint drop = g->ClientToScreen({100, 60});
        ASSERT_TRUE(Covers(&other, drop) && Covers(form, drop) && !Covers(customizing, drop));
        ItemStaysListed(row, drop);
    }
    void ItemOnStayOnTopOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
        other.FormStyle = fsStayOnTop;
        other.SetBounds(gridAt.X + 20, gridAt.Y + 20, 160, 100);
        other.Show();
        ASSERT_TRUE(Exposed(other.Peer()));
        ASSERT_TRUE(Activate(form));
        const TPoint drop = g->ClientToScreen({100, 60});
        ASSERT_TRUE(Covers(&other, drop) && Covers(form, drop) && !Covers(customizing, drop));
        ItemStaysListed(row, drop);
    }
    void ItemOnOtherActivatedOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
        ASSERT_TRUE(Activate(form));
        other.SetBounds(gridAt.X + 20, gridAt.Y + 20, 160, 100);
        ASSERT_TRUE(Activate(&other));
        const TPoint drop = g->ClientToScreen({100, 60});
        ASSERT_TRUE(Covers(&other, drop) && Covers(form, drop) && !Covers(customizing, drop));
        ItemStaysListed(row, drop);
    }
    // The customization form, activated after another form, over it: the item let go on the form
    // stays listed, and the form under it hears nothing.
    void ItemOnFormOverOther(TcxCustomRow* row, OtherForm& other)
    {
        other.SetBounds(gridAt.X + 260, gridAt.Y, 260, 220);
        ASSERT_TRUE(Activate(&other));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 280, gridAt.Y + 20));
        ASSERT_TRUE(Activate(customizing));
        const TPoint drop = customizing->ClientToScreen({customizing->ClientWidth() / 2, customizing->ClientHeight() - 8});
        ASSERT_TRUE(Covers(customizing, drop) && Covers(&other, drop));
        ItemStaysListed(row, drop);
    }
    // The owned form minimised: the grid shows at the point and takes the item, at the end.
    void ItemWhereAMinimisedFormStood(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(MinimiseOverTheGrid(other, 20));
        const TPoint drop = g->ClientToScreen({100, g->Height() - 10});
        ASSERT_TRUE(Covers(form, drop) && !Covers(customizing, drop));
        ASSERT_NO_FATAL_FAILURE(Drag(list, ItemOf(row), drop));
        EXPECT_TRUE(row->Visible());
        EXPECT_EQ(row->ParentRow(), g->Root());
        EXPECT_EQ(row->Index(), g->Root()->GetCount() - 1);
    }

    // The customization form moved over the grid's right half, as a user does when the grid fills
    // the screen: a row dropped there goes to the form's list.
    void FormOverGrid(TcxCustomRow* row, OtherForm&)
    {
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 100, gridAt.Y - 20));
        ToTheForm(row, g->ClientToScreen({150, 40}), form);
    }
    // An item of the form let go on the form where it stands over the grid stays listed.
    void ListItemOnFormOverGrid(TcxCustomRow* row, OtherForm&)
    {
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 100, gridAt.Y - 20));
        const TPoint drop = g->ClientToScreen({150, 40});
        ASSERT_TRUE(Covers(customizing, drop) && Covers(form, drop));
        Drag(list, ItemOf(row), drop);
        EXPECT_FALSE(row->Visible());
        EXPECT_EQ(Listed(list), listedBefore);
    }
    // The customization form over another form of the program takes the row.
    void FormOverOther(TcxCustomRow* row, OtherForm& other)
    {
        other.SetBounds(gridAt.X + 260, gridAt.Y, 260, 220);
        ASSERT_TRUE(Activate(&other));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 280, gridAt.Y + 20));
        ToTheForm(row, list->ClientToScreen({30, 30}), &other);
    }
    // The grid's form, activated last, over another form: an item dropped on the grid's empty
    // part below its rows goes back to the grid, at the end.
    void GridOverOther(TcxCustomRow* row, OtherForm& other)
    {
        other.SetBounds(gridAt.X + 100, gridAt.Y + 60, 260, 220);
        ASSERT_TRUE(Activate(&other));
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
        const TPoint drop = g->ClientToScreen({150, g->Height() - 10});
        ASSERT_TRUE(Covers(form, drop) && Covers(&other, drop) && !Covers(customizing, drop));
        Drag(list, ItemOf(row), drop);
        EXPECT_TRUE(row->Visible());
        EXPECT_EQ(row->ParentRow(), g->Root());
        EXPECT_EQ(row->Index(), g->Root()->GetCount() - 1);
    }
    // Another form, owned by the grid's form, over the grid: it takes the drop, and the row stays
    // in the grid.
    void OtherOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(ShowOverTheGrid(other, 100));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 380, gridAt.Y));
        const TPoint drop = g->ClientToScreen({150, 40});
        ASSERT_TRUE(Covers(&other, drop) && Covers(form, drop) && !Covers(customizing, drop));
        Drag(g, HeaderPoint(row), drop);
        EXPECT_TRUE(row->Visible());
        EXPECT_EQ(Listed(list), listedBefore);
    }
    // A form of the program that stays on top, standing where the customization form stands over
    // the grid: it is what the user sees at the point, and it takes the drop; the row stays in
    // the grid and the form's list is left as it was.
    void StayOnTopOverFormOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 100, gridAt.Y - 20));
        other.FormStyle = fsStayOnTop;
        other.SetBounds(gridAt.X + 120, gridAt.Y + 10, 160, 100);
        other.Show();
        ASSERT_TRUE(Exposed(other.Peer()));
        ASSERT_TRUE(Activate(form));
        const TPoint drop = g->ClientToScreen({150, 40});
        ASSERT_TRUE(Covers(&other, drop) && Covers(customizing, drop) && Covers(form, drop));
        Drag(g, HeaderPoint(row), drop);
        EXPECT_TRUE(row->Visible());
        EXPECT_EQ(Listed(list), listedBefore);
    }
    // The customization form over the grid; its New button's dialog (the real one, owned by the
    // grid's form) names a category and closes by Enter; back on the rows page, a row dropped
    // where the form stands over the grid goes to the form, as before the dialog.
    void FormOverGridAfterNewCategory(TcxCustomRow* row, OtherForm&)
    {
        ASSERT_TRUE(Activate(form));
        ASSERT_NO_FATAL_FAILURE(Place(customizing, gridAt.X + 100, gridAt.Y - 20));
        C()->AskCategoryCaption = [this](std::string& caption) {
            return cxShowNewCategoryForm(g->GetParentForm(), caption, g->LookAndFeel());
        };
        ASSERT_NO_FATAL_FAILURE(ShowCategories());
        {
            const testmodal::TModalAnswer answer("the new category's dialog", [] {
                ASSERT_TRUE(testkeys::Keys(QStringLiteral("Misc")));
                ASSERT_TRUE(testkeys::Key(Qt::Key_Return));
            });
            Click(C()->NewButton(), 10, 10);
        }
        Settle();
        ASSERT_NE(g->RowByName("Grid1RuntimeCreatedRow"), nullptr) << "no category made";
        const TRect tab = C()->PageControl()->TabRect(0);
        Click(C()->PageControl(), tab.Left + 3, tab.Top + 3);
        ASSERT_EQ(C()->PageControl()->ActivePage(), C()->RowsPage());
        ToTheForm(row, g->ClientToScreen({150, 40}), form);
    }
    // The same form minimised by the user: the grid is what shows at the point, and it takes the
    // drop; the minimised form hears nothing of it.
    void MinimisedOtherOverGrid(TcxCustomRow* row, OtherForm& other)
    {
        ASSERT_NO_FATAL_FAILURE(MinimiseOverTheGrid(other, 100));
        const TPoint drop = g->ClientToScreen({150, 40});
        ASSERT_TRUE(Covers(form, drop) && !Covers(customizing, drop));
        Drag(g, HeaderPoint(row), drop);
        EXPECT_TRUE(row->Visible());
        EXPECT_EQ(Listed(list), listedBefore);
    }

private:
    // The row dragged from the grid to `drop`, where the customization form stands over `under`:
    // it leaves the grid for the form's list, once.
    void ToTheForm(TcxCustomRow* row, TPoint drop, TWinControl* under)
    {
        ASSERT_TRUE(Covers(customizing, drop) && Covers(under, drop));
        Drag(g, HeaderPoint(row), drop);
        EXPECT_FALSE(row->Visible());
        const std::vector<TcxCustomRow*> rows = Listed(list);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1);
    }
    // A drag as a hand makes it: pressed at `from` (a control's client point), past the drag
    // square, carried to `to` (a screen point) and let go there.
    void Drag(TWinControl* source, TPoint from, TPoint to)
    {
        const TPoint past{from.X, from.Y + 3 * 17};
        if (onX)
            DragByTheServer(source, source->ClientToScreen(from), source->ClientToScreen(past), to);
        else
            DragHere(source, from, past, to);
        Settle();
    }
    void DragByTheServer(TWinControl* source, TPoint from, TPoint past, TPoint to)
    {
        x->Move(from.X, from.Y);
        ASSERT_NO_FATAL_FAILURE(PointerOver(source));
        Settle();
        // The press and the move past the square together: a press on the grid holds the mouse
        // in a loop of its own until the pointer leaves the square.
        x->Press();
        x->Move(past.X, past.Y);
        ASSERT_TRUE(SpinUntil([&] { return g->Dragging(); })) << "no drag began";
        x->Move((past.X + to.X) / 2, (past.Y + to.Y) / 2);
        x->Move(to.X, to.Y);
        x->Release();
        ASSERT_TRUE(SpinUntil([&] { return !g->Dragging(); })) << "the drag did not end";
    }
    void DragHere(TWinControl* source, TPoint from, TPoint past, TPoint to)
    {
        if (source == g) {
            testmodal::PressAndMoveInItsLoop(g, QPoint(from.X, from.Y), QPoint(past.X, past.Y));
        } else {
            QTest::mousePress(source->Peer(), Qt::LeftButton, {}, QPoint(from.X, from.Y));
            QTest::mouseMove(source->Peer(), QPoint(past.X, past.Y));
        }
        ASSERT_TRUE(g->Dragging()) << "no drag began";
        const QPoint at = source->Peer()->mapFromGlobal(QPoint(to.X, to.Y));
        QTest::mouseMove(source->Peer(), at);
        QTest::mouseRelease(source->Peer(), Qt::LeftButton, {}, at);
        ASSERT_FALSE(g->Dragging());
    }
    // Whether a window shows at a screen point (its frame included).
    static bool Covers(TWinControl* w, TPoint p) { return w->Peer()->frameGeometry().contains(p.X, p.Y); }
    // A form moved to a place of the screen, waited for until the window system shows it there:
    // on X, Qt takes the new place at once, and the window manager moves the window later; a
    // press sent before then lands on whatever stood at the point.
    void Place(TWinControl* w, int left, int top)
    {
        w->SetBounds(left, top, w->Width(), w->Height());
        vcl::DrainPostedMessages();
        const auto shownThere = [&] {
            if (w->Peer()->geometry().topLeft() != QPoint(left, top))
                return false;
            if (!x)
                return true;
            const auto window = static_cast<xcb_window_t>(w->Peer()->winId());
            const TXSession::TRect at = x->Geometry(window);
            return x->Viewable(window) && at.X == left && at.Y == top;
        };
        ASSERT_TRUE(testwait::SpinAtMost(shownThere, testwait::kBound))
            << w->Caption() << " not shown at " << left << "," << top << " within the bound: Qt has it at "
            << w->Peer()->geometry().x() << "," << w->Peer()->geometry().y()
            << (x ? ", the server at " + std::to_string(x->Geometry(static_cast<xcb_window_t>(w->Peer()->winId())).X) +
                        "," + std::to_string(x->Geometry(static_cast<xcb_window_t>(w->Peer()->winId())).Y)
                  : std::string());
    }
    // The pointer, moved by the server, over the window of `c` where no other window covers it
    // (a press there reaches `c`'s form), once the window system says so.
    void PointerOver(TWinControl* c)
    {
        const auto window = static_cast<xcb_window_t>(c->Peer()->window()->winId());
        ASSERT_TRUE(testwait::SpinAtMost([&] { return x->PointerOver(window); }, testwait::kBound))
            << "the pointer is not over " << c->Peer()->window()->windowTitle().toStdString() << " (window " << window
            << ") within the bound: " << x->PointerWhere();
    }
    // The middle of a row's item in the form's list.
    TPoint ItemOf(TcxCustomRow* row)
    {
        for (int i = 0; i < list->ItemCount(); ++i)
            if (list->RowAt(i) == row) {
                const TRect r = list->ItemRect(i);
                return TPoint{20, r.Top + r.Height() / 2};
            }
        ADD_FAILURE() << "not listed";
        return TPoint{0, 0};
    }

    const bool onX = QGuiApplication::platformName() == "xcb";
    std::unique_ptr<TXSession> x;
    TcxVerticalGridCustomizationForm* customizing = nullptr;
    TcxVerticalGridItemsCustomizeListBox* list = nullptr;
    TPoint gridAt;
    std::vector<TcxCustomRow*> listedBefore;
};

TEST_F(VGridStackedDropTest, ARowDroppedWhereWindowsStandOverOneAnotherGoesToTheOneSeenThere)
{
    RunAll(Cases());
}

// An item dragged out of the customization form goes to the window seen where it is let go: a
// form over the grid takes it and the row stays listed; where nothing stands over the grid, the
// grid takes it back.
TEST_F(VGridStackedDropTest, AnItemDraggedOutOfTheFormGoesToTheWindowSeenThere)
{
    RunAll(ListCases());
}

// An item dragged out of the form to where a form the grid's form owns stands over the grid goes
// to that form; the row stays listed.
TEST_F(VGridStackedDropTest, AnItemLetGoWhereAnOwnedFormStandsOverTheGridGoesToThatForm)
{
    RunAll({ItemOnOtherOverGridCase()});
}

// A form the grid's form owns, minimised by the user where it stood over the grid, takes no row
// dropped there: the grid is what shows at that point, and the row goes to it.
TEST_F(VGridStackedDropTest, ARowDraggedWhereAMinimisedFormStoodGoesToTheGrid)
{
    RunAll({MinimisedCase()});
}

// A category dropped on the form takes the descendants that may go with it; one that may not
// moves up to the category's parent and stays in the grid. A row dragged back from the form onto
// another row's indent (the insert cursor) lands before that row.
TEST_F(VGridCustomizingTest, RowsDroppedOnTheFormAndBackKeepTheirPlaces)
{
    Build();
    TcxCategoryRow* line = g->Add<TcxCategoryRow>();
    line->Properties()->SetCaption("Line");
    TcxEditorRow* address = AddEditor("Address");
    address->SetParent(line);
    TcxEditorRow* password = AddEditor("Password");
    password->SetParent(line);
    password->Options()->CanMovedToCustomizationForm = false;
    g->LayoutChanged();
    Open();
    auto drag = [&](TcxCustomRow* row, TWinControl* onto, TPoint at) {
        const TPoint press = HeaderPoint(row);
        {
            testmodal::PressAndMoveInItsLoop(g, QPoint(press.X, press.Y), QPoint(press.X + 15, press.Y));
        }
        ASSERT_TRUE(g->Dragging());
        QTest::mouseMove(onto->Peer(), QPoint(at.X, at.Y));
        QTest::mouseRelease(onto->Peer(), Qt::LeftButton, {}, QPoint(at.X, at.Y));
        vcl::DrainPostedMessages();
        ASSERT_FALSE(g->Dragging());
    };
    drag(line, C()->CategoryList(), {30, 10});
    EXPECT_FALSE(line->Visible());
    EXPECT_EQ(address->ParentRow(), line);   // goes with its category
    EXPECT_TRUE(password->Visible());
    EXPECT_EQ(password->ParentRow(), g->Root());
    EXPECT_TRUE(g->IsRowVisible(password));
    EXPECT_EQ(g->GetFocusedRow(), nullptr);

    // Current to the rows list, then back onto Power's indent: before Power.
    TcxCustomRow* current = g->RowByCaption("Current");
    TcxCustomRow* power = g->RowByCaption("Power");
    drag(current, C()->RowList(), {30, 10});
    ASSERT_FALSE(current->Visible());
    TcxVerticalGridItemsCustomizeListBox* list = C()->RowList();
    int item = 0;
    while (item < list->ItemCount() && list->RowAt(item) != current)
        ++item;
    ASSERT_LT(item, list->ItemCount());
    const TRect itemRect = list->ItemRect(item);
    const TPoint from{20, itemRect.Top + itemRect.Height() / 2};
    QTest::mousePress(list->Peer(), Qt::LeftButton, {}, QPoint(from.X, from.Y));
    QTest::mouseMove(list->Peer(), QPoint(from.X, from.Y + 3 * 17));
    ASSERT_TRUE(g->Dragging());
    const TRect row = g->ViewInfo()->GetRowViewInfo(power)->RowRect;
    TPoint indent{-1, row.Top + row.Height() / 2};
    for (int x = 0; x < 40 && indent.X < 0; ++x) {
        TcxvgHitTest* hit = g->GridController()->HitTest();
        hit->ReCalculate(TPoint{x, indent.Y});
        if (hit->HitRow == power && hit->GetHitAtRowHeader() && !hit->HitAtCaption())
            indent.X = x;
    }
    ASSERT_GE(indent.X, 0);
    QTest::mouseMove(g->Peer(), QPoint(indent.X, indent.Y));
    QTest::mouseRelease(g->Peer(), Qt::LeftButton, {}, QPoint(indent.X, indent.Y));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(current->Visible());
    EXPECT_EQ(current->ParentRow(), power->ParentRow());
    EXPECT_EQ(current->Index() + 1, power->Index());
}

TEST_F(VGridCustomizingTest, ARowThatMayNotGoToTheFormIsRefusedByTheList)
{
    Build();
    Open();
    TcxCustomRow* power = g->RowByCaption("Power");
    power->Options()->CanMovedToCustomizationForm = false;
    bool accept = true;
    g->GridController()->DragRow = power;
    C()->RowList()->DragOver(g, 5, 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    C()->RowList()->DragOver(form, 5, 5, dsDragMove, accept);   // not the grid: refused
    EXPECT_FALSE(accept);
    // The drop place follows the dragged row's kind: a category goes to the category list,
    // which is not showing while the rows page is active.
    const TPoint onRows = C()->RowList()->ClientToScreen({5, 5});
    EXPECT_TRUE(C()->CanDrop(onRows));
    g->GridController()->DragRow = hiddenCategory;
    EXPECT_FALSE(C()->CanDrop(onRows));
    g->GridController()->DragRow = nullptr;
    C()->SetVisible(false);
    EXPECT_FALSE(C()->CanDrop(onRows));
}

TEST_F(VGridCustomizingTest, WatchdogFollowsTheApplicationAndTheGrid)
{
    Build();
    Open();
    TcxVerticalGridCustomizationForm* f = C()->Form();
    ASSERT_TRUE(Activate(form));
    minimized = true;
    f->TimerTick();
    EXPECT_FALSE(f->Visible());
    EXPECT_TRUE(C()->Visible());
    minimized = false;
    f->TimerTick();
    EXPECT_TRUE(f->Visible());
    // Back without taking the focus from the grid's form.
    EXPECT_FALSE(f->Active());
    EXPECT_TRUE(form->Active());
    // Hiding the grid switches the form off on the next tick of the real timer.
    g->SetVisible(false);
    EXPECT_TRUE(SpinUntil([&] { return !C()->Visible(); }));
    EXPECT_EQ(C()->Form(), nullptr);
}

TEST_F(VGridCustomizingTest, DestroyingTheGridWithTheFormOpenFreesTheForm)
{
    Build();
    Open();
    const vcl::Alive alive(C()->Form());
    g->Free();
    g = nullptr;
    EXPECT_TRUE(!alive);
}

// --- the new-category dialog ------------------------------------------------------------------
class CreateCategoryDialogTest : public VGridCustomizingTest {
protected:
    QWidget* Field(TcxTextEdit* e) { return e->InnerTextEditControl()->Box()->Widget(); }
};

TEST_F(CreateCategoryDialogTest, BuiltInCodeWithOkOnlyForText)
{
    auto* dialog = new TfmCreateCategory(form);
    EXPECT_EQ(dialog->Width(), 279);
    EXPECT_EQ(dialog->Height(), 87);
    EXPECT_EQ(dialog->BorderStyle, bsDialog);
    EXPECT_EQ(dialog->Caption(), "New Category");
    EXPECT_EQ(dialog->lbCaption->Caption(), "&Category:");
    EXPECT_EQ(dialog->lbCaption->FocusControl(), dialog->edCaption);
    EXPECT_EQ(dialog->btOK->BoundsRect(), (TRect{113, 55, 188, 79}));
    EXPECT_EQ(dialog->btCancel->BoundsRect(), (TRect{196, 55, 271, 79}));
    // The edit's height follows its font.
    EXPECT_EQ((TPoint{dialog->edCaption->Left(), dialog->edCaption->Top()}), (TPoint{72, 10}));
    EXPECT_EQ(dialog->edCaption->Width(), 199);
    EXPECT_TRUE(dialog->btOK->Default);
    EXPECT_TRUE(dialog->btCancel->Cancel);

    form->SetBounds(100, 100, 479, 287);
    dialog->Prepare(form, nullptr);   // no look and feel: accepted
    EXPECT_EQ((TPoint{dialog->Left(), dialog->Top()}), (TPoint{200, 200}));
    form->SetBounds(-500, -500, 100, 100);
    dialog->Prepare(form, g->LookAndFeel());
    EXPECT_EQ((TPoint{dialog->Left(), dialog->Top()}), (TPoint{0, 0}));

    dialog->edCaptionPropertiesChange(nullptr);
    EXPECT_FALSE(dialog->btOK->Enabled());
    ASSERT_TRUE(Activate(dialog));
    dialog->edCaption->SetFocus();
    QTest::sendKeyEvent(QTest::Click, Field(dialog->edCaption), Qt::Key_M, "M", Qt::NoModifier);
    vcl::DrainPostedMessages();
    EXPECT_TRUE(dialog->btOK->Enabled());
    QTest::sendKeyEvent(QTest::Click, Field(dialog->edCaption), Qt::Key_Backspace, "\b", Qt::NoModifier);
    vcl::DrainPostedMessages();
    EXPECT_FALSE(dialog->btOK->Enabled());
    dialog->Free();
}

TEST_F(CreateCategoryDialogTest, ShownModallyItGivesTheTypedCaptionOnOk)
{
    struct Case {
        Qt::Key key;
        const char* keyText;
        bool result;
        std::string caption;
    };
    for (const Case& c : {Case{Qt::Key_Return, "\r", true, "计量"}, Case{Qt::Key_Escape, "\x1b", false, "Old"}}) {
        std::string caption = "Old";
        // Types once the dialog stands as the active form.
        const testmodal::TModalAnswer answer("the new category's dialog", [&] {
            auto* dialog = dynamic_cast<TfmCreateCategory*>(Screen->ActiveForm());
            ASSERT_NE(dialog, nullptr) << "another form stands";
            TcxTextEdit* edit = dialog->edCaption;
            edit->SetFocus();
            QTest::sendKeyEvent(QTest::Click, Field(edit), Qt::Key_A, "a", Qt::ControlModifier);
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf8("计量"));
            QCoreApplication::sendEvent(Field(edit), &commit);
            vcl::DrainPostedMessages();
            QTest::sendKeyEvent(QTest::Click, Field(edit), c.key, c.keyText, Qt::NoModifier);
        });
        EXPECT_EQ(cxShowNewCategoryForm(form, caption, nullptr), c.result);
        EXPECT_EQ(caption, c.caption);
    }
}

// --- the dragged row's picture --------------------------------------------------------------------
namespace {

// Whether the picture is a framed, drawn header: one colour all round its edge, and more than one
// colour inside it (the caption on its background).
bool IsFramedCaption(const QImage& image)
{
    if (image.width() < 4 || image.height() < 4)
        return false;
    const QRgb frame = image.pixel(0, 0);
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, 0) != frame || image.pixel(x, image.height() - 1) != frame)
            return false;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(0, y) != frame || image.pixel(image.width() - 1, y) != frame)
            return false;
    QRgb first = image.pixel(2, 2);
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

// A row pressed on its caption and dragged shows its header as a floating picture held where it
// was grabbed; over the customization form the hit is the form's and the cursor the plain drag
// cursor. The grid reports the internal drag until the drop.
TEST_F(VGridCustomizingTest, ADraggedRowShowsItsHeaderAndTheFormIsHit)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    g->Font()->SetName("Noto Sans CJK SC");
    Build();
    TcxCustomRow* power = g->RowByCaption("Power");
    static_cast<TcxEditorRow*>(power)->Properties()->SetCaption("有功功率");
    Open();
    const TPoint press = HeaderPoint(power);
    const TRect header = TcxCustomVerticalGrid::DragImageHeaderRect(g->ViewInfo()->GetRowViewInfo(power));
    EXPECT_FALSE(g->IsInternalDragging());
    {
        testmodal::PressAndMoveInItsLoop(g, QPoint(press.X, press.Y), QPoint(press.X + 15, press.Y));
    }
    vcl::DrainPostedMessages();
    ASSERT_TRUE(g->Dragging());
    EXPECT_TRUE(g->IsInternalDragging());
    auto* helper = dynamic_cast<TcxvgDragImageHelper*>(cxDragImageHelper());
    ASSERT_NE(helper, nullptr);
    const QImage picture = helper->FloatingImage()->Image()->Surface().Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.width(), header.Width());
    EXPECT_EQ(picture.height(), header.Height());
    EXPECT_TRUE(IsFramedCaption(picture));
    SaveTestPicture(picture.scaled(picture.width() * 4, picture.height() * 4), "vgrid_drag_row.png");
    // Moved within the grid: the picture keeps the grabbed point under the mouse.
    const TPoint to{press.X + 5, press.Y + 40};
    QTest::mouseMove(g->Peer(), QPoint(to.X, to.Y));
    vcl::DrainPostedMessages();
    const TPoint screen = g->ClientToScreen(to);
    EXPECT_EQ(helper->FloatingImage()->BoundsRect().Left, screen.X + header.Left - press.X);
    EXPECT_EQ(helper->FloatingImage()->BoundsRect().Top, screen.Y + header.Top - press.Y);
    // Over the form: the customize hit, the plain drag cursor.
    TcxVerticalGridItemsCustomizeListBox* list = C()->RowList();
    QTest::mouseMove(list->Peer(), QPoint(30, 30));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(g->GridController()->HitTest()->HitAtCustomize());
    EXPECT_EQ(g->DragCursor, crDrag);
    QTest::mouseRelease(list->Peer(), Qt::LeftButton, {}, QPoint(30, 30));
    vcl::DrainPostedMessages();
    EXPECT_FALSE(g->Dragging());
    EXPECT_FALSE(g->IsInternalDragging());
    EXPECT_EQ(cxDragImageHelper(), nullptr);
    EXPECT_FALSE(power->Visible());   // dropped on the list
}

// An item taken out of the form's list floats as the header the list draws.
TEST_F(VGridCustomizingTest, AnItemDraggedOutOfTheFormShowsItsHeader)
{
    Build();
    Open();
    TcxVerticalGridItemsCustomizeListBox* list = C()->RowList();
    ASSERT_EQ(Listed(list), std::vector<TcxCustomRow*>{hiddenRow});
    const TRect item = list->ItemRect(0);
    QTest::mousePress(list->Peer(), Qt::LeftButton, {}, QPoint(20, 5));
    QTest::mouseMove(list->Peer(), QPoint(20, 5 + 3 * 17));
    vcl::DrainPostedMessages();
    ASSERT_TRUE(g->Dragging());
    EXPECT_TRUE(g->IsInternalDragging());
    auto* helper = dynamic_cast<TcxvgDragImageHelper*>(cxDragImageHelper());
    ASSERT_NE(helper, nullptr);
    const QImage picture = helper->FloatingImage()->Image()->Surface().Image().convertToFormat(QImage::Format_RGB32);
    // The item without its indent at the left.
    EXPECT_LT(picture.width(), item.Width());
    EXPECT_GT(picture.width(), item.Width() / 2);
    EXPECT_EQ(picture.height(), item.Height());
    EXPECT_TRUE(IsFramedCaption(picture));
    SaveTestPicture(picture.scaled(picture.width() * 4, picture.height() * 4), "vgrid_drag_from_form.png");
    const TPoint target{50, g->Height() - 5};
    QTest::mouseMove(g->Peer(), QPoint(target.X, target.Y));
    vcl::DrainPostedMessages();
    EXPECT_FALSE(g->GridController()->HitTest()->HitAtCustomize());
    EXPECT_EQ(g->DragCursor, crcxVGridAdd);
    QTest::mouseRelease(g->Peer(), Qt::LeftButton, {}, QPoint(target.X, target.Y));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(hiddenRow->Visible());
    EXPECT_FALSE(g->IsInternalDragging());
}

// --- a look at it -------------------------------------------------------------------------------
TEST_F(VGridCustomizingTest, RendersChineseCaptions)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    g->Font()->SetName("Noto Sans CJK SC");
    g->Font()->SetHeight(-13);
    for (const char* caption : {"电压", "电流"})
        AddEditor(caption);
    for (const char* caption : {"有功功率", "无功功率", "频率"})
        AddEditor(caption)->SetVisible(false);
    auto* cat = g->Add<TcxCategoryRow>();
    cat->Properties()->SetCaption("计费");
    cat->SetVisible(false);
    ASSERT_TRUE(Activate(form));
    Show(200, 150);
    Open();
    TcxVerticalGridCustomizationForm* f = C()->Form();
    QImage image(f->Width(), f->Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    Compose(image, f, f->ClientToScreen({0, 0}));
    SaveTestPicture(image.scaled(image.width() * 2, image.height() * 2), "vgrid_customize.png");
    // Three entries drawn: each item's caption leaves ink in its line.
    TcxVerticalGridItemsCustomizeListBox* list = C()->RowList();
    ASSERT_EQ(list->ItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TRect r = list->ItemRect(i);
        bool ink = false;
        for (int x = r.Left; x < r.Left + 80 && !ink; ++x)
            for (int y = r.Top + 2; y < r.Bottom - 2 && !ink; ++y)
                ink = PixelOf(list, x, y) == Sys(clWindowText);
        EXPECT_TRUE(ink) << i;
    }
}


// The host reaches the customization form and its parts (Form(), PageControl(), RowList()) and
// frees one itself, by any road: a Free outside any event, from a timer or from the grid's notice
// that the form showed, a Release, a close the host answers with caFree, an owner the host gave the
// form going. The grid forgets what went (what lay inside a part is still its own, left without a
// window, and goes at the next hide); a form gone ends the customization with the notice and takes
// the parts with it; hiding and showing again makes a new form, and the grid's form goes whole.
class VGridCustomizingFreedByTheHostTest : public VGridCustomizingTest {
protected:
    enum class When { OutsideAnyEvent, FromATimer, FromTheShowNotice };
    struct Road {
        const char* name;
        When when;
        // What the host does to the customization it reaches.
        std::function<void(TcxVerticalGridCustomizing*)> free;
        enum { Form, PageControl, RowList } goes = Form;
    };
    static std::vector<Road> Roads()
    {
        const auto freeForm = [](TcxVerticalGridCustomizing* c) { c->Form()->Free(); };
        return {
            {"the form freed outside any event", When::OutsideAnyEvent, freeForm},
            {"the form freed from a timer", When::FromATimer, freeForm},
            {"the form freed from the grid's notice that it showed", When::FromTheShowNotice, freeForm},
            {"the form released", When::OutsideAnyEvent, [](TcxVerticalGridCustomizing* c) { c->Form()->Release(); }},
            {"the form closed with caFree", When::FromATimer,
             [](TcxVerticalGridCustomizing* c) {
                 c->Form()->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
                 c->Form()->Close();
             }},
            {"the form's owner going", When::OutsideAnyEvent,
             [](TcxVerticalGridCustomizing* c) {
                 auto* keeper = new TComponent(nullptr);
                 keeper->InsertComponent(c->Form());
                 keeper->Free();
             }},
            {"the page control freed (its pages left without a window)", When::FromATimer,
             [](TcxVerticalGridCustomizing* c) { c->PageControl()->Free(); }, Road::PageControl},
            {"the list of rows freed", When::OutsideAnyEvent,
             [](TcxVerticalGridCustomizing* c) { c->RowList()->Free(); }, Road::RowList},
        };
    }
    // Opens the customization and lets the host do what the road says, once.
    void FreeBy(const Road& road)
    {
        freed = false;
        const auto act = [this, &road] {
            if (freed || !C()->Form())
                return;
            freed = true;
            road.free(C());
        };
        g->OnCustomizationFormVisibleChanged = [this](TObject*) {
            ++notices;
            if (onNotice)
                onNotice();
        };
        notices = 0;
        if (road.when == When::FromTheShowNotice)
            onNotice = act;
        C()->SetVisible(true);
        onNotice = nullptr;
        if (road.when == When::OutsideAnyEvent)
            act();
        if (road.when == When::FromATimer)
            hostroads::CallFromAHostTimer(act);
        ASSERT_TRUE(freed) << "the host never reached the customization";
        testwait::TimerTicks(std::chrono::milliseconds(100), 3);   // the watchdog's interval
    }
    void ExpectForgotten(const Road& road)
    {
        EXPECT_EQ(C()->RowList() == nullptr, road.goes != Road::PageControl) << "the list of rows";
        EXPECT_EQ(C()->PageControl() == nullptr, road.goes != Road::RowList) << "the page control";
        if (road.goes != Road::Form) {
            EXPECT_NE(C()->Form(), nullptr);
            EXPECT_TRUE(C()->Visible());
            EXPECT_EQ(notices, 1) << "only the show is told";
            return;
        }
        EXPECT_EQ(C()->Form(), nullptr) << "the grid still holds the form the host freed";
        EXPECT_EQ(C()->CategoryList(), nullptr);
        EXPECT_EQ(C()->NewButton(), nullptr);
        EXPECT_FALSE(C()->Visible());
        EXPECT_EQ(notices, 2) << "the host is told of the show and not of the end";
        EXPECT_EQ(g->DragMode, dmManual);
    }
    void ShowsAnew()
    {
        C()->SetVisible(false);
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(C()->RowList()->ItemCount(), 1);
        EXPECT_EQ(C()->PageControl()->PageCount(), 2);
        C()->SetVisible(false);
        Settle();
    }
    bool freed = false;
    int notices = 0;
    std::function<void()> onNotice;
};

TEST_F(VGridCustomizingFreedByTheHostTest, IsForgottenAndTheNextShowMakesANewForm)
{
    Build();
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.name);
        FreeBy(road);
        ExpectForgotten(road);
        ShowsAnew();
    }
}

// A page freed by the host leaves the tabs: the page control paints and switches what is left.
TEST_F(VGridCustomizingFreedByTheHostTest, APageTheHostFreesLeavesTheTabs)
{
    Build();
    Open();
    TcxvgCustomizePageControl* pages = C()->PageControl();
    C()->CategoriesPage()->Free();
    EXPECT_EQ(C()->CategoriesPage(), nullptr);
    ASSERT_NE(C()->CategoryList(), nullptr);
    EXPECT_EQ(C()->CategoryList()->Parent(), nullptr);
    ASSERT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(pages->Pages(0), C()->RowsPage());
    pages->Repaint();
    C()->RowsPage()->Free();
    EXPECT_EQ(pages->PageCount(), 0);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    pages->Repaint();
    ShowsAnew();
}

} // namespace
