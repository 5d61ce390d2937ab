// A stand-alone combo box on a dialog run modally with a Default and a Cancel button: its open
// list takes the first Esc, however it was opened, and the dialog the second.
#include "tests/common/FocusKeys.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "tests/common/XSession.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace combo_esc_dialog {

class ComboBoxEscInADialogTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override { units.Initialize(); }
    void TearDown() override { units.Finalize(); }
    // A dialog with a Cancel button (after an OK button, its Default, where `withOk`) and a combo
    // box over 电压, 电流 and 功率 holding 电流, the dialog's active control.
    static TcxComboBox* ComboInADialog(TForm*& dialog, bool withOk)
    {
        dialog = new TForm(nullptr);
        dialog->SetBounds(150, 150, 360, 160);
        if (withOk) {
            auto* ok = new TButton(dialog);
            ok->SetParent(dialog);
            ok->SetBounds(260, 10, 80, 24);
            ok->Default = true;
            ok->ModalResult = mrOk;
        }
        auto* cancel = new TButton(dialog);
        cancel->SetParent(dialog);
        cancel->SetBounds(260, 40, 80, 24);
        cancel->Cancel = true;
        cancel->ModalResult = mrCancel;
        auto* combo = new TcxComboBox(dialog);
        combo->SetParent(dialog);
        combo->SetBounds(10, 10, 200, 24);
        combo->Properties()->SetItems({"电压", "电流", "功率"});
        combo->SetEditValue(Variant(std::string("电流")));
        dialog->SetActiveControl(combo);
        return combo;
    }
    const EditorUnits units{cxTextEditUnit::Initialize, cxDropDownEditUnit::Initialize};
};

// Opened by F4, Alt+Down, a click on its button or the program's call, with the list's highlight
// moved or not: the first Esc closes the list and keeps the text and the dialog, the second ends
// the dialog by Cancel.
TEST_F(ComboBoxEscInADialogTest, TheOpenListTakesTheFirstEscAndTheDialogTheSecond)
{
    struct Road {
        const char* name;
        std::function<void(TcxComboBox*)> open;
    };
    const std::vector<Road> roads = {
        {"F4", [](TcxComboBox*) { testkeys::Key(Qt::Key_F4); }},
        {"Alt+Down", [](TcxComboBox*) { testkeys::Key(Qt::Key_Down, Qt::AltModifier); }},
        {"a click on the button",
         [](TcxComboBox* c) {
             QTest::mouseClick(c->Peer(), Qt::LeftButton, {}, QPoint(c->Width() - 10, 12));
             vcl::DrainPostedMessages();
         }},
        {"the program's call", [](TcxComboBox* c) { c->SetDroppedDown(true); }},
        {"F4, then Down in the list",
         [](TcxComboBox*) {
             testkeys::Key(Qt::Key_F4);
             vcl::DrainPostedMessages();
             testkeys::Key(Qt::Key_Down);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TForm* dialog = nullptr;
        TcxComboBox* combo = ComboInADialog(dialog, true);
        bool openAfterFirstEsc = true;
        TModalResult afterFirstEsc = mrNone;
        testmodal::TModalAnswer answer(std::string("the dialog, list opened by ") + road.name, [&] {
            road.open(combo);
            ASSERT_TRUE(SpinUntil([&] { return combo->DroppedDown(); })) << "the list did not open";
            ASSERT_TRUE(testkeys::Key(Qt::Key_Escape));
            vcl::DrainPostedMessages();
            openAfterFirstEsc = combo->DroppedDown();
            afterFirstEsc = dialog->ModalResult();
            if (dialog->ModalResult() == mrNone) {
                ASSERT_TRUE(testkeys::Key(Qt::Key_Escape));
            }
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_FALSE(openAfterFirstEsc) << "the first Esc left the list open";
        EXPECT_EQ(afterFirstEsc, mrNone) << "the first Esc ended the dialog";
        EXPECT_EQ(combo->EditValue(), Variant(std::string("电流")));
        EXPECT_EQ(combo->Text(), "电流");
        dialog->Free();
        vcl::DrainPostedMessages();
    }
    // Again where a window manager stacks the dialog and the list.
    if (QGuiApplication::platformName() == "offscreen")
        RunTestOnX("ComboBoxEscInADialogTest.TheOpenListTakesTheFirstEscAndTheDialogTheSecond", true);
}

// Whatever road the text came in by (a word committed by the input method, a typed key, a paste),
// the combo box is settled once it is typed: a list the text opened is open, and otherwise F4 opens
// it; either way the first Esc closes the list and keeps the dialog.
TEST_F(ComboBoxEscInADialogTest, AfterAWordCommittedByTheInputMethodF4OpensTheListAndEscClosesIt)
{
    struct Road {
        const char* name;
        std::function<void()> enter;
    };
    const std::vector<Road> roads = {
        {"a word committed by the input method",
         [] {
             QInputMethodEvent word;
             word.setCommitString(QString::fromUtf8("功"));
             QWidget* focus = QApplication::focusWidget();
             ASSERT_NE(focus, nullptr);
             QCoreApplication::sendEvent(focus, &word);
         }},
        {"a typed key", [] { testkeys::Key(Qt::Key_X); }},
        {"a paste",
         [] {
             Clipboard()->SetAsText("功");
             testkeys::Key(Qt::Key_V, Qt::ControlModifier);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        TForm* dialog = nullptr;
        TcxComboBox* combo = ComboInADialog(dialog, false);
        bool opened = false, closedByEsc = false;
        testmodal::TModalAnswer answer(std::string("the dialog, F4 after ") + road.name, [&] {
            road.enter();
            vcl::DrainPostedMessages();
            if (!combo->DroppedDown())
                testkeys::Key(Qt::Key_F4);
            opened = testwait::SpinAtMost([&] { return combo->DroppedDown(); }, std::chrono::seconds(2));
            testkeys::Key(Qt::Key_Escape);
            vcl::DrainPostedMessages();
            closedByEsc = !combo->DroppedDown() && dialog->ModalResult() == mrNone;
            testkeys::Key(Qt::Key_Escape);
            testkeys::Key(Qt::Key_Escape);
        });
        EXPECT_EQ(dialog->ShowModal(), mrCancel);
        EXPECT_TRUE(opened) << "F4 opened no list";
        EXPECT_TRUE(closedByEsc) << "the first Esc did not close the list alone";
        dialog->Free();
        vcl::DrainPostedMessages();
    }
}

} // namespace combo_esc_dialog
