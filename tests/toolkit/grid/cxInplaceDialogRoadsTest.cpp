// A cell of a vertical grid on a dialog run modally, its editor open and changed by the user: every
// road that ends the run with a result that confirms it (Enter, OK's accelerator, a click on OK, the
// program's ModalResult) ends it at once and leaves in the grid what Tab out of the cell stores;
// every road that cancels it (Esc, the program's Close) leaves the cell as it was.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "tests/common/ModalAnswer.h"
#include "toolkit/controls/cxContainerPopup.h"

#include <string_view>

namespace {

using namespace vgtest;
using namespace kindtest;

class InplaceDialogRoadsTest : public VGridTest {
public:
    // A road that ends the dialog's run, and the result it ends it with.
    struct Road {
        const char* name;
        TModalResult result;
        std::function<void(InplaceDialogRoadsTest&)> end;
    };
    static Road TabThenCancel();
    static std::vector<Road> Roads();

protected:
    InplaceDialogRoadsTest() : VGridTest(INPLACE_KIND_UNITS) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        dialog = new TForm(nullptr);
        dialog->SetBounds(120, 120, 520, 700);
        ok = AddButton("确定(&O)", 10, mrOk);
        ok->Default = true;
        AddButton("取消", 40, mrCancel)->Cancel = true;
        host = new TcxVerticalGrid(dialog);
        host->Font()->SetHeight(-16);
        host->OptionsView()->SetRowHeaderWidth(100);
        for (const Kind& k : InplaceKinds())
            if (!k.dropsAtOnce)
                kinds.push_back(k);
        // A date the user types whole: a lone digit is no date, and Tab would store nothing.
        for (Kind& k : kinds)
            if (std::string_view(k.name) == "date")
                k.change = [](TcxCustomEdit*) { TypeToFocus("2025-1-2"); };
        for (const Kind& k : kinds)
            rows.push_back(k.add(host));
        host->SetBounds(0, 0, 400, 660);
        host->SetParent(dialog);
    }
    void TearDown() override
    {
        dialog->Free();
        Turn();
        VGridTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    TButton* AddButton(const char* caption, int top, TModalResult result)
    {
        auto* b = new TButton(dialog);
        b->SetParent(dialog);
        b->SetCaption(caption);
        b->SetBounds(420, top, 80, 24);
        b->ModalResult = result;
        return b;
    }
    Variant Value(std::size_t i) { return rows[i]->Properties()->EditContainer()->GetValue(0); }
    // The cell back to the kind's value, no edit open and nothing of the record's edit pending.
    void Reset(std::size_t i)
    {
        if (host->GetIsEditing())
            host->CancelEdit();
        if (host->DataController()->GetEditState().Contains(dceEdit))
            host->DataController()->Cancel();
        rows[i]->Properties()->EditContainer()->SetValue(0, kinds[i].value);
    }
    // The row focused and its editor opened by F2, as a user opens it, then changed by the user.
    void OpenAndChange(std::size_t i)
    {
        host->SetFocus();
        Turn();
        host->FocusRow(rows[i], 0);
        Turn();
        ASSERT_TRUE(host->Focused());
        KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(host->GetIsEditing());
        kinds[i].change(host->GetInplaceEditor());
        if (cxPopupWindowCount() > 0)
            KeyToFocus(Qt::Key_Escape);   // a list the change left down
        ASSERT_TRUE(host->GetIsEditing());
        ASSERT_TRUE(host->GetInplaceEditor()->ModifiedAfterEnter()) << "not changed";
    }
    // The dialog run with the kind's cell changed and the run ended by the road: the cell's value
    // the program reads afterwards. A road that does not end the run is told, and the run ended.
    std::string RunEndedBy(std::size_t i, const Road& road, std::string* seenInside = nullptr)
    {
        Reset(i);
        testmodal::TModalAnswer answer(std::string("the dialog of the ") + kinds[i].name + " by " + road.name);
        answer.Then([&] {
            // A window manager activates the dialog in its own time: the keys wait for it.
            if (!Activate(dialog)) {
                ADD_FAILURE() << "the dialog was not activated";
                dialog->SetModalResult(mrAbort);
                return;
            }
            OpenAndChange(i);
            road.end(*this);
            if (seenInside)
                *seenInside = VarToStr(Value(i));
            if (dialog->ModalResult() == mrNone) {
                ADD_FAILURE() << road.name << " did not end the dialog";
                dialog->SetModalResult(mrAbort);
            }
        });
        EXPECT_EQ(dialog->ShowModal(), road.result) << kinds[i].name << " by " << road.name;
        Turn();
        return VarToStr(Value(i));
    }

    TForm* dialog = nullptr;
    TButton* ok = nullptr;
    TcxVerticalGrid* host = nullptr;
    std::vector<Kind> kinds;
    std::vector<TcxEditorRow*> rows;
};

// The reference road: Tab out of the cell stores, then the program cancels the dialog.
InplaceDialogRoadsTest::Road InplaceDialogRoadsTest::TabThenCancel()
{
    return {"Tab, then the program's mrCancel", mrCancel, [](InplaceDialogRoadsTest& t) {
                KeyToFocus(Qt::Key_Tab);
                t.dialog->SetModalResult(mrCancel);
            }};
}

// The roads that end the dialog: the first is Enter.
std::vector<InplaceDialogRoadsTest::Road> InplaceDialogRoadsTest::Roads()
{
    // A key pressed again while the dialog goes on, as a user presses it (the editor may take the
    // first Enter or Esc for itself).
    const auto keyUntilEnded = [](Qt::Key key, int times) {
        return [key, times](InplaceDialogRoadsTest& t) {
            for (int i = 0; i < times && t.dialog->ModalResult() == mrNone; ++i)
                KeyToFocus(key);
        };
    };
    return {
        {"Enter (the Default button)", mrOk, keyUntilEnded(Qt::Key_Return, 2)},
        {"Alt+O (OK's accelerator)", mrOk, [](InplaceDialogRoadsTest&) { KeyToFocus(Qt::Key_O, Qt::AltModifier); }},
        {"one click on OK", mrOk,
         [](InplaceDialogRoadsTest& t) {
             t.Fixed().ticks += 1000;   // a click of its own, not the second half of a double click
             ClickAt(t.ok, TPoint{t.ok->Width() / 2, t.ok->Height() / 2});
         }},
        {"the program's ModalResult mrYes", mrYes, [](InplaceDialogRoadsTest& t) { t.dialog->SetModalResult(mrYes); }},
        {"Esc (the Cancel button)", mrCancel, keyUntilEnded(Qt::Key_Escape, 3)},
        {"the program's Close", mrCancel, [](InplaceDialogRoadsTest& t) { t.dialog->Close(); }},
    };
}

TEST_F(InplaceDialogRoadsTest, EveryRoadThatEndsADialogGivesTheGridWhatTabWouldStoreInTheCell)
{
    const std::vector<Road> roads = Roads();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const Kind& k = kinds[i];
        const std::string before = VarToStr(k.value);
        std::string stored;
        RunEndedBy(i, TabThenCancel(), &stored);
        EXPECT_NE(stored, before) << k.name << ": Tab stored nothing";
        for (const Road& road : roads) {
            // Enter is a line of the memo's text, not the dialog's.
            if (std::string_view(k.name) == "memo" && road.name == roads[0].name)
                continue;
            EXPECT_EQ(RunEndedBy(i, road), road.result != mrCancel ? stored : before) << k.name << " by " << road.name;
        }
    }
}

// A text the host's OnValidate refuses, in a cell of a dialog ended by a road that confirms it
// without moving the focus first: the cell keeps its value, and no box speaks for a dialog that
// has gone (a box left running would hold the dialog's run until the answer's bound).
TEST_F(InplaceDialogRoadsTest, ARefusedTextIsDroppedWithoutAWordWhenTheDialogEnds)
{
    const std::vector<Road> roads = Roads();
    rows[0]->Properties()->EditProperties()->OnValidate = [](TObject*, Variant&, std::string& text, bool& error) {
        error = true;
        text = "主机拒绝";
    };
    for (const Road& road : {roads[1], roads[3]})
        EXPECT_EQ(RunEndedBy(0, road), VarToStr(kinds[0].value)) << kinds[0].name << " by " << road.name;
}

} // namespace
