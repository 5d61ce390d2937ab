// A toolkit control's own drag and drop while the user presses keys: any key but the control's
// menu shortcuts cancels the drag and goes no further (neither the form's key preview nor the
// control's key handlers hear it); a shortcut of the control's popup menu runs its item and the
// drag goes on. The keys come to the focused control as a user types them.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/controls/cxControlsDragDrop.h"
#include "platform/vcl/Menus.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/Waits.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"

#include <QApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace cx;

namespace toolkitdragkeys {

std::vector<std::string>* log = nullptr;

class Recording : public TcxDragAndDropObject {
public:
    explicit Recording(TcxControl* control) : TcxDragAndDropObject(control) {}
    void DragAndDrop(const TPoint& p, bool& accepted) override
    {
        accepted = true;
        TcxDragAndDropObject::DragAndDrop(p, accepted);
    }
    void EndDragAndDrop(bool accepted) override
    {
        log->push_back(accepted ? "end accepted" : "end refused");
        TcxDragAndDropObject::EndDragAndDrop(accepted);
    }
    bool GetImmediateStart() override { return true; }
};

class Dragged : public TcxControl {
public:
    using TcxControl::TcxControl;
    bool NeedsScrollBars() const override { return false; }
    bool StartDragAndDrop(const TPoint&) override { return true; }
    TcxDragAndDropObjectClass GetDragAndDropObjectClass() const override { return TcxDragAndDropObjectClass::Of<Recording>(); }
};

class AToolkitDragAndTheKeysThatEndIt : public ControlBaseTest {};

TEST_F(AToolkitDragAndTheKeysThatEndIt, AnyKeyButAMenuShortcutCancelsAndGoesNoFurther)
{
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool cancels;
    };
    const Row rows[] = {{"Escape", Qt::Key_Escape, {}, true},       {"a letter", Qt::Key_A, {}, true},
                        {"Down", Qt::Key_Down, {}, true},           {"Delete", Qt::Key_Delete, {}, true},
                        {"the menu's F9", Qt::Key_F9, {}, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> events;
        log = &events;
        auto* c = new Dragged(form);
        c->SetParent(form);
        c->SetBounds(10, 10, 120, 60);
        c->TabStop = true;
        auto* menu = new TPopupMenu(form);
        auto* item = new TMenuItem(menu);
        item->ShortCut = ShortCut(VK_F9, {});
        int itemRan = 0, formKeys = 0, controlKeys = 0, presses = 0;
        item->OnClick = [&](rtl::TObject*) { ++itemRan; };
        menu->Items()->Add(item);
        c->SetPopupMenu(menu);
        form->KeyPreview = true;
        form->OnKeyDown = [&](rtl::TObject*, std::uint16_t&, TShiftState) { ++formKeys; };
        c->OnKeyDown = [&](rtl::TObject*, std::uint16_t&, TShiftState) { ++controlKeys; };
        c->OnKeyPress = [&](rtl::TObject*, char16_t&) { ++presses; };
        ASSERT_TRUE(Activate(form));
        c->SetFocus();
        QWidget* w = c->Peer();
        Fixed().cursor = ScreenOf(c, 20, 20);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(w, QPoint(60, 20));
        ASSERT_EQ(c->DragAndDropState(), ddsInProcess);
        ASSERT_EQ(QApplication::focusWidget(), w);
        QTest::keyClick(w, r.key, r.mods);
        vcl::DrainPostedMessages();
        if (r.cancels) {
            EXPECT_EQ(c->DragAndDropState(), ddsNone);
            EXPECT_EQ(events, std::vector<std::string>{"end refused"});
            EXPECT_EQ(formKeys + controlKeys + presses, 0) << "the key that cancelled the drag went further";
            EXPECT_EQ(itemRan, 0);
        } else {
            EXPECT_EQ(itemRan, 1) << "the menu's shortcut did not run its item";
            EXPECT_EQ(c->DragAndDropState(), ddsInProcess) << "the menu's shortcut cancelled the drag";
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(60, 20));
        vcl::DrainPostedMessages();
        EXPECT_EQ(c->DragAndDropState(), ddsNone);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Screen->Cursor(), crDefault);
        c->Free();
        menu->Free();
        Settle();
        log = nullptr;
    }
}

// A toolkit drag under way whose control a timer of the program's frees; the same tick then tells
// the user with a box, or the tick ends there. The drag is lost as its control goes: the
// application's cursor is the one before the drag from then on, also while the box stands (the
// control waits, withdrawn, for the end of the tick that freed it).
// Fails now: the cursor is given back in the control's BeforeDestruction only, which waits for
// the tick's end: the drag's cursor stays over the box for as long as the box stands.
TEST_F(AToolkitDragAndTheKeysThatEndIt, DISABLED_ADragWhoseControlATimerFreesGivesTheCursorBackAtOnce)
{
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "the tick then shows a box" : "the tick ends there");
        std::vector<std::string> events;
        log = &events;
        auto* c = new Dragged(form);
        c->SetParent(form);
        c->SetBounds(10, 10, 120, 60);
        ASSERT_TRUE(Activate(form));
        QWidget* w = c->Peer();
        Fixed().cursor = ScreenOf(c, 20, 20);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(w, QPoint(60, 20));
        ASSERT_EQ(c->DragAndDropState(), ddsInProcess);
        EXPECT_NE(Screen->Cursor(), crDefault) << "the drag shows no cursor of its own";
        TCursor underTheBox = crNone;
        bool ticked = false;
        auto* timer = new TTimer(form);
        timer->SetInterval(1);
        timer->SetOnTimer([&](rtl::TObject*) {
            if (std::exchange(ticked, true))
                return;
            c->Free();
            if (!box)
                return;
            testmodal::TModalAnswer answer("the box the program's timer shows", [&](QWidget* b) {
                underTheBox = Screen->Cursor();
                if (TCustomForm* f = testmodal::ModalFormOf(b))
                    f->SetModalResult(mrOk);
            });
            MessageDlg("电表已断开", mtInformation, TMsgDlgButtons{mbOK}, 0);
        });
        timer->SetEnabled(true);
        EXPECT_TRUE(SpinUntil([&] { return ticked; })) << "the program's timer never ticked";
        timer->Free();
        if (box) {
            EXPECT_EQ(underTheBox, crDefault) << "the lost drag's cursor stood over the box";
        }
        Settle();
        EXPECT_EQ(Screen->Cursor(), crDefault);
        QTest::mouseRelease(form->Peer(), Qt::LeftButton, {}, QPoint(80, 30));
        vcl::DrainPostedMessages();
        log = nullptr;
    }
}

} // namespace toolkitdragkeys
