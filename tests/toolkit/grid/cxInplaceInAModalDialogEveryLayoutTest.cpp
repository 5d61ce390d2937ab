// A vertical grid of every layout (one record, bands, records side by side) standing in a dialog run
// modally, with a Default (OK) and a Cancel button and a text field of its own: Esc one press at a
// time over every in-place kind, changed or not, its list down or not; Enter over a dropped list;
// and the program focusing the dialog's field while a cell's popup is down. Each Esc ends the
// innermost thing (the list, the editor, the record's change) and the dialog ends only by the Esc
// that finds nothing left; the field given the focus takes the keys with the dialog active.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace modaldialoglayouts {

using namespace vgtest;
using namespace kindtest;

// A key to the focused widget once one holds the focus: a popup that took the activation gives it
// back when the window system has said so.
void Press(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Turn();
    SpinUntil([] { return FocusedWidget() != nullptr; });
    KeyToFocus(key, m);
}

class InplaceInAModalDialogTest : public VGridTest {
protected:
    InplaceInAModalDialogTest() : VGridTest({INPLACE_KIND_UNIT_LIST, cxNavigatorUnit::Initialize}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        VGridTest::grid->Free();
        VGridTest::grid = nullptr;
    }
    void TearDown() override
    {
        if (dialog)
            std::exchange(dialog, nullptr)->Free();
        Turn();
        VGridTest::TearDown();
        EXPECT_EQ(cxPopupWindowCount(), 0);
    }
    // The dialog with its buttons and field, and a grid of the layout holding a row of the kind
    // and a text row, its value set; not shown.
    void MakeDialog(GridHost h, const Kind& k)
    {
        if (dialog)
            std::exchange(dialog, nullptr)->Free();
        Turn();
        dialog = new TForm(nullptr);
        dialog->SetBounds(120, 120, 560, 360);
        for (bool isCancel : {false, true}) {
            auto* button = new TButton(dialog);
            button->SetParent(dialog);
            button->SetBounds(440, isCancel ? 40 : 10, 100, 24);
            (isCancel ? button->Cancel : button->Default) = true;
            button->ModalResult = isCancel ? mrCancel : mrOk;
        }
        field = new TEdit(dialog);
        field->SetParent(dialog);
        field->SetBounds(440, 80, 100, 24);
        host = NewGridHost(dialog, h);
        row = k.add(host);
        auto* text = AddKindRow<TcxTextEditProperties>(host, "text");
        (void)text;
        TwoRecordsTheLastFocused(host);
        host->SetBounds(0, 0, 420, h == GridHost::Bands ? 60 : 300);
        host->SetParent(dialog);
        row->Properties()->EditContainer()->SetValue(host->DataController()->GetFocusedRowIndex(), k.value);
    }
    std::string Value()
    {
        return VarToStr(row->Properties()->EditContainer()->GetValue(host->DataController()->GetFocusedRowIndex()));
    }
    // The focused record holds what a grid's Esc cancels: a change, or a record inserted.
    bool RecordToEnd()
    {
        const TcxDataControllerEditState state = host->DataController()->GetEditState();
        return state.Contains(dceModified) || state.Contains(dceInsert);
    }
    TcxCustomDropDownEdit* DropDown()
    {
        return host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
    }
    // Inside the dialog's run: the grid focused on the kind's row and its editor opened by F2.
    bool OpenInTheRun()
    {
        host->SetFocus();
        Turn();
        host->FocusRow(row, 0);
        Turn();
        if (!host->Focused())
            host->SetFocus();
        if (!SpinUntil([] { return FocusedWidget() != nullptr; }))
            return false;
        Press(Qt::Key_F2);
        return host->GetIsEditing();
    }
    // Inside the dialog's run, the kind's editor open: its list dropped by Alt+Down unless it came
    // down at once, a fatal failure where it does not. Where the kind has no list, `hasList` is
    // false, the edit cancelled and the dialog aborted.
    void DropTheListInTheRun(bool& hasList)
    {
        if (!DropDown()) {
            hasList = false;
            host->CancelEdit();
            dialog->SetModalResult(mrAbort);
            return;
        }
        if (!DropDown()->DroppedDown())
            Press(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(SpinUntil([this] { return DropDown() && DropDown()->DroppedDown(); })) << "the list is not down";
    }

    TForm* dialog = nullptr;
    TcxCustomVerticalGrid* host = nullptr;
    TcxEditorRow* row = nullptr;
    TEdit* field = nullptr;
};

const GridHost kHosts[] = {GridHost::OneRecord, GridHost::Bands, GridHost::Records};

// What stood when an Esc was pressed, and what the Esc did.
struct Step {
    std::string stood;   // "list", "changed editor", "unchanged editor", "record", "nothing"
    bool dialogEnded;
    friend bool operator==(const Step&, const Step&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Step& s)
    {
        return os << "{" << s.stood << (s.dialogEnded ? ", the dialog ended}" : ", the dialog goes on}");
    }
};

// Esc after Esc in the dialog's run, over every kind in every layout: unchanged, changed by the
// kind's own road, and (a drop-down kind) with its list down by Alt+Down over an unchanged value.
// Each Esc ends one thing; only an Esc that finds nothing to end (an unchanged editor over a record
// with no change, or the grid itself) ends the dialog, by its Cancel button; the value is as it was.
TEST_F(InplaceInAModalDialogTest, EscsEndTheListTheEditorTheRecordThenTheDialog)
{
    for (GridHost h : kHosts)
        for (const Kind& k : InplaceKinds())
            for (const char* how : {"unchanged", "changed", "list down"}) {
                SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name << ", " << how);
                MakeDialog(h, k);
                const std::string before = Value();
                std::vector<Step> steps;
                bool hasList = true;
                testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
                answer.Then([&] {
                    ASSERT_TRUE(OpenInTheRun()) << "F2 opened no editor";
                    TcxCustomEdit* editor = host->GetInplaceEditor();
                    if (std::string(how) == "changed") {
                        k.change(editor);
                    } else if (std::string(how) == "list down") {
                        DropTheListInTheRun(hasList);
                        if (!hasList || HasFatalFailure())
                            return;
                    }
                    for (int esc = 0; esc < 6 && dialog->ModalResult() == mrNone; ++esc) {
                        Step s;
                        if (cxPopupWindowCount() > 0)
                            s.stood = "list";
                        else if (host->GetIsEditing())
                            s.stood = host->GetInplaceEditor()->ModifiedAfterEnter() ? "changed editor" : "unchanged editor";
                        else if (RecordToEnd())
                            s.stood = "record";
                        else
                            s.stood = "nothing";
                        const bool recordToEnd = RecordToEnd();
                        Press(Qt::Key_Escape);
                        SpinUntil([&] { return s.stood != "list" || cxPopupWindowCount() == 0; });
                        Turn();
                        s.dialogEnded = dialog->ModalResult() != mrNone;
                        steps.push_back(s);
                        // What each ended, and that the dialog heard only the last.
                        if (s.stood == "list") {
                            EXPECT_TRUE(host->GetIsEditing()) << "Esc " << esc + 1 << " closed the editor with its list";
                            EXPECT_EQ(cxPopupWindowCount(), 0) << "Esc " << esc + 1 << " left the list down";
                            EXPECT_FALSE(s.dialogEnded) << "Esc " << esc + 1 << " on the list ended the dialog";
                        } else if (s.stood == "changed editor" || s.stood == "unchanged editor") {
                            EXPECT_FALSE(host->GetIsEditing()) << "Esc " << esc + 1 << " left the editor open";
                            const bool last = s.stood == "unchanged editor" && !recordToEnd;
                            EXPECT_EQ(s.dialogEnded, last) << "Esc " << esc + 1 << " on the " << s.stood;
                        } else if (s.stood == "record") {
                            EXPECT_FALSE(RecordToEnd()) << "Esc " << esc + 1 << " left the record's change";
                            EXPECT_FALSE(s.dialogEnded) << "Esc " << esc + 1 << " on a record to cancel ended the dialog";
                        } else {
                            EXPECT_TRUE(s.dialogEnded) << "Esc " << esc + 1 << " with nothing to end";
                        }
                    }
                    if (host->GetIsEditing())
                        host->CancelEdit();
                    if (dialog->ModalResult() == mrNone)
                        dialog->SetModalResult(mrAbort);
                });
                const TModalResult result = dialog->ShowModal();
                if (!hasList)
                    continue;
                EXPECT_EQ(result, mrCancel) << testing::PrintToString(steps);
                EXPECT_EQ(Value(), before);
                ASSERT_FALSE(steps.empty());
                EXPECT_TRUE(steps.back().dialogEnded) << testing::PrintToString(steps);
                if (std::string(how) == "list down" || k.dropsAtOnce) {
                    EXPECT_EQ(steps.front().stood, "list") << testing::PrintToString(steps);
                }
                // The change made reached the editor: the first Esc past a list finds it changed.
                const auto editorStep = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.stood != "list"; });
                ASSERT_NE(editorStep, steps.end()) << testing::PrintToString(steps);
                if (std::string(how) == "changed" && !k.dropsAtOnce) {
                    EXPECT_EQ(editorStep->stood, "changed editor") << testing::PrintToString(steps);
                } else if (std::string(how) == "unchanged") {
                    EXPECT_EQ(editorStep->stood, "unchanged editor") << testing::PrintToString(steps);
                }
                if (HasFatalFailure())
                    return;
            }
}

// A cell's list down in the dialog's run (every drop-down kind, every layout): Enter closes it
// (what it picks is the cell's), and neither the Default button nor the Cancel button is heard;
// the dialog ends by the Esc after the editor closed.
TEST_F(InplaceInAModalDialogTest, EnterOnADroppedListClosesItAndTheDialogGoesOn)
{
    std::vector<std::string> tried;
    for (GridHost h : kHosts)
        for (const Kind& k : InplaceKinds()) {
            if (std::string(k.name) == "blob")
                continue;   // Enter in the BLOB editor's memo begins a line
            SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name);
            MakeDialog(h, k);
            bool dropDown = true;
            std::optional<TModalResult> afterEnter;
            bool listClosed = false;
            testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
            answer.Then([&] {
                ASSERT_TRUE(OpenInTheRun()) << "F2 opened no editor";
                DropTheListInTheRun(dropDown);
                if (!dropDown || HasFatalFailure())
                    return;
                Press(Qt::Key_Return);
                SpinUntil([] { return cxPopupWindowCount() == 0; });
                Turn();
                listClosed = cxPopupWindowCount() == 0;
                afterEnter = dialog->ModalResult();
                if (host->GetIsEditing())
                    Press(Qt::Key_Escape);
                if (host->GetIsEditing())
                    host->CancelEdit();
                if (RecordToEnd() && dialog->ModalResult() == mrNone)
                    Press(Qt::Key_Escape);
                if (dialog->ModalResult() == mrNone)
                    Press(Qt::Key_Escape);
                if (dialog->ModalResult() == mrNone)
                    dialog->SetModalResult(mrAbort);
            });
            const TModalResult result = dialog->ShowModal();
            if (!dropDown)
                continue;
            tried.push_back(k.name);
            EXPECT_TRUE(listClosed) << "Enter left the list down";
            ASSERT_TRUE(afterEnter.has_value());
            EXPECT_EQ(*afterEnter, mrNone) << "Enter on the dropped list ended the dialog";
            EXPECT_EQ(result, mrCancel);
            if (HasFatalFailure())
                return;
        }
    EXPECT_EQ(tried.size(), 3u * 6u) << testing::PrintToString(tried);
}

// The program focuses the dialog's own field from a timer while a cell's list or popup is down
// (every drop-down kind, every layout): the popup closes, the edit ends, the dialog stays the
// active window, the field holds the focus and takes a typed key, and the next Esc is the dialog's.
TEST_F(InplaceInAModalDialogTest, AProgramFocusingTheDialogsFieldWhileACellsPopupIsDownGivesItTheKeys)
{
    std::vector<std::string> tried;
    for (GridHost h : kHosts)
        for (const Kind& k : InplaceKinds()) {
            SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << k.name);
            MakeDialog(h, k);
            bool dropDown = true;
            struct Seen {
                bool popupGone, editing, dialogActive, fieldFocused;
                std::string typed;
                TModalResult afterEsc;
            };
            std::optional<Seen> seen;
            testmodal::TModalAnswer answer(std::string("the dialog of the ") + k.name);
            answer.Then([&] {
                ASSERT_TRUE(OpenInTheRun()) << "F2 opened no editor";
                DropTheListInTheRun(dropDown);
                if (!dropDown || HasFatalFailure())
                    return;
                bool focused = false;
                QTimer::singleShot(0, [&] {
                    field->SetFocus();
                    focused = true;
                });
                ASSERT_TRUE(SpinUntil([&] { return focused; }));
                SpinUntil([] { return cxPopupWindowCount() == 0; });
                Turn();
                SpinUntil([&] { return QApplication::focusWidget() == field->Box()->Widget(); });
                Seen s{cxPopupWindowCount() == 0, host->GetIsEditing(), dialog->Active() && QApplication::activeWindow() == dialog->Peer(),
                       QApplication::focusWidget() == field->Box()->Widget(), "", mrNone};
                field->SetText("");
                if (QApplication::focusWidget())
                    TypeToFocus("k");
                s.typed = field->Text();
                if (RecordToEnd())
                    host->DataController()->Cancel();
                Press(Qt::Key_Escape);
                s.afterEsc = dialog->ModalResult();
                seen = s;
                if (host->GetIsEditing())
                    host->CancelEdit();
                if (dialog->ModalResult() == mrNone)
                    dialog->SetModalResult(mrAbort);
            });
            dialog->ShowModal();
            if (!dropDown)
                continue;
            tried.push_back(k.name);
            ASSERT_TRUE(seen.has_value());
            EXPECT_TRUE(seen->popupGone) << "the popup stays down";
            EXPECT_FALSE(seen->editing) << "the edit goes on";
            EXPECT_TRUE(seen->dialogActive) << "the dialog is not the active window";
            EXPECT_TRUE(seen->fieldFocused) << "the field has not the focus";
            EXPECT_EQ(seen->typed, "k");
            EXPECT_EQ(seen->afterEsc, mrCancel) << "the Esc after is not the dialog's";
            if (HasFatalFailure())
                return;
        }
    EXPECT_EQ(tried.size(), 3u * 7u) << testing::PrintToString(tried);
}

} // namespace modaldialoglayouts
