// A panel of the form lent to a popup editor open in a vertical grid's cell, given text while the
// popup shows: a click into the panel's field, then keys or an input method's word; the popup
// closed by Esc, Alt+Up or F4. The field keeps what it was given and comes back with its panel;
// the cell's own text then takes a word by an input method, one Ctrl+Z gives the text before back,
// and Enter stores the word.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "toolkit/controls/cxContainerPopup.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <string>

namespace lent_panel_cell_text {

using namespace vgtest;
using namespace kindtest;

enum class Given { Keys, Commit };
enum class Close { Esc, AltUp, F4 };
const char* const kGivenNames[] = {"keys", "an input method's word"};
const char* const kCloseNames[] = {"Esc", "Alt+Up", "F4"};

class LentPanelCellTextTest : public VGridTest {
protected:
    LentPanelCellTextTest() : VGridTest({INPLACE_KIND_UNIT_LIST}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(100, 100, 560, 400);
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(420, 100, 130, 200);
        panel = new TPanel(form);
        panel->SetParent(holder);
        panel->SetBounds(5, 6, 120, 80);
        panel->SetVisible(false);
        field = new TEdit(form);
        field->SetParent(panel);
        field->SetBounds(10, 10, 90, 24);
    }
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        if (host)
            host->Free();
        host = nullptr;
        VGridTest::TearDown();
    }
    TcxCustomDropDownEdit* CellEditor() const
    {
        return host && host->GetIsEditing() ? dynamic_cast<TcxCustomDropDownEdit*>(host->GetInplaceEditor()) : nullptr;
    }
    bool PopupShows() const
    {
        TcxCustomDropDownEdit* e = CellEditor();
        TcxCustomEditPopupWindow* w = e && e->DroppedDown() ? e->PopupWindow() : nullptr;
        return w && w->Peer() && w->Peer()->isVisible();
    }
    static std::string CellText(TcxCustomDropDownEdit* e)
    {
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    static void Word(const QString& word)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        QInputMethodEvent compose(QStringLiteral("x"), {});
        QCoreApplication::sendEvent(w, &compose);
        QInputMethodEvent commit;
        commit.setCommitString(word);
        QCoreApplication::sendEvent(w, &commit);
        Turn();
    }
    void Play(Given given, Close close);

    TPanel* holder = nullptr;
    TPanel* panel = nullptr;
    TEdit* field = nullptr;
    TcxCustomVerticalGrid* host = nullptr;
};

void LentPanelCellTextTest::Play(Given given, Close close)
{
    const std::string row = std::string(kGivenNames[int(given)]) + " into the panel's field, closed by " +
                            kCloseNames[int(close)];
    field->SetText("");
    host = NewGridHost(form, GridHost::OneRecord);
    TcxEditorRow* popupRow = AddKindRow<TcxPopupEditProperties>(host, "popup");
    PropertiesOf<TcxPopupEditProperties>(popupRow)->SetPopupControl(panel);
    popupRow->Properties()->EditContainer()->SetValue(host->DataController()->GetFocusedRowIndex(),
                                                      Variant(std::string("旧值")));
    ASSERT_TRUE(ShowGridHost(form, host, 200));
    bool played = false;
    {
        testmodal::TModalAnswer answer("the cell's popup: " + row);
        answer.Loop([this] { return PopupShows(); },
                    [this] {
                        if (TcxCustomDropDownEdit* e = CellEditor())
                            e->SetDroppedDown(false);
                    });
        answer.MayEndFirst()
            .Then(
                [&] {
                    played = true;
                    ClickAt(field, TPoint{5, 5});
                    if (given == Given::Keys)
                        TypeToFocus("ab12");
                    else
                        Word(QString::fromUtf8("电表"));
                },
                [this] { return PopupShows() && field->Peer() && field->Peer()->isVisible(); })
            .Then([&] {
                if (close == Close::Esc)
                    KeyToFocus(Qt::Key_Escape);
                else if (close == Close::AltUp)
                    KeyToFocus(Qt::Key_Up, Qt::AltModifier);
                else
                    KeyToFocus(Qt::Key_F4);
            });
        host->SetFocus();
        testwait::Turn();
        host->FocusRow(popupRow, 0);
        testwait::Turn();
        KeyToFocus(Qt::Key_F2);
        SpinUntil([&] { return answer.Answered() && !PopupShows(); });
    }
    EXPECT_TRUE(played) << row << ": the popup never stood";
    SpinUntil([&] { return cxPopupWindowCount() == 0 && panel->Parent() == holder; });
    EXPECT_EQ(panel->Parent(), holder) << row;
    EXPECT_EQ(field->Parent(), panel) << row;
    EXPECT_EQ(field->Text(), given == Given::Keys ? "ab12" : "电表") << row;
    EXPECT_EQ(cxPopupWindowCount(), 0) << row;
    // The cell's own field, its popup closed: a word, undone, given again and stored.
    TcxCustomDropDownEdit* e = CellEditor();
    ASSERT_NE(e, nullptr) << row << ": the cell's editor closed with its popup";
    const std::string before = CellText(e);
    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    Word(QString::fromUtf8("电表读数"));
    EXPECT_EQ(CellText(e), "电表读数") << row;
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CellText(e), before) << row << ": Ctrl+Z";
    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    Word(QString::fromUtf8("电表读数"));
    KeyToFocus(Qt::Key_Return);
    EXPECT_FALSE(host->GetIsEditing()) << row;
    EXPECT_EQ(VarToStr(popupRow->Properties()->EditContainer()->GetValue(host->DataController()->GetFocusedRowIndex())),
              "电表读数")
        << row;
    host->Free();
    host = nullptr;
    testwait::Turn();
}

TEST_F(LentPanelCellTextTest, TextGivenToALentPanelAndToItsCellKeepsWhereItWasGiven)
{
    for (Given given : {Given::Keys, Given::Commit})
        for (Close close : {Close::Esc, Close::AltUp, Close::F4})
            Play(given, close);
}

} // namespace lent_panel_cell_text
