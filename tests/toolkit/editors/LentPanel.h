#pragma once
// A panel of the form lent to a popup editor, the editor's popup played through while something
// frees the editor or what holds it, and the checks that the panel came back: for the tests of a
// lent panel's return by every road.
#include "tests/toolkit/editors/EditorKindTestSupport.h"
#include "tests/common/ModalAnswer.h"

#include "platform/vcl/ExtCtrls.h"
#include "toolkit/editors/cxDropDownEdit.h"

#include <functional>
#include <string>

namespace lenttest {

using namespace cx;

class LentPanelTest : public EditorKindTest {
protected:
    LentPanelTest() : EditorKindTest({cxTextEditUnit::Initialize, cxDropDownEditUnit::Initialize}) {}
    void SetUp() override
    {
        EditorKindTest::SetUp();
        if (HasFatalFailure())
            return;
        form->SetBounds(100, 100, 320, 240);
    }
    // The panel to lend, 70 by 80 at (5, 6) and aligned to the bottom of a holder at the form's
    // right.
    void MakeLentPanel()
    {
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(180, 10, 120, 150);
        panel = new TPanel(form);
        panel->SetParent(holder);
        panel->SetBounds(5, 6, 70, 80);
        panel->Align = alBottom;
    }
    // The editor focused and its popup dropped; `inPopup` runs once the popup's window shows (or
    // the editor is gone before it does), and a popup left down is hidden by the watchdog. Then
    // the posted messages are handled until the editor is gone (fifty turns at the most).
    static void PlayThePopup(TcxPopupEdit* edit, const vcl::Alive& alive, const std::string& row,
                             const std::function<void()>& inPopup)
    {
        edit->InnerTextEditControl()->SetFocus();
        SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); });
        {
            testmodal::TModalAnswer answer(std::string("the popup: ") + row);
            answer.Loop([&] { return alive && edit->DroppedDown(); },
                        [&] {
                            if (alive)
                                edit->HidePopup(edit, crUnknown);
                        });
            answer.MayEndFirst().Then(inPopup, [&] {
                TcxCustomEditPopupWindow* w = alive ? edit->PopupWindow() : nullptr;
                return !alive || (w && w->Peer() && w->Peer()->isVisible());
            });
            edit->SetDroppedDown(true);
            SpinUntil([&] { return !alive || !edit->DroppedDown(); });
        }
        for (int turn = 0; turn < 50 && alive; ++turn)
            vcl::DrainPostedMessages();
    }
    // The lent panel back where it was (its holder, its bounds, aligned and shown), and no popup
    // window left.
    void ExpectThePanelBack(const std::string& row) const
    {
        EXPECT_EQ(panel->Parent(), holder) << row;
        EXPECT_EQ(panel->BoundsRect(), (TRect{5, 6, 75, 86})) << row;
        EXPECT_EQ(panel->Align, alBottom) << row;
        EXPECT_TRUE(panel->Visible()) << row;
        EXPECT_EQ(cxPopupWindowCount(), 0) << row;
    }
    // An editor still alive at the end, freed without the panel it was lent.
    static void FreeIfAlive(TcxPopupEdit* edit, const vcl::Alive& alive)
    {
        if (alive) {
            edit->Properties()->SetPopupControl(nullptr);
            edit->Free();
        }
    }

    TPanel* holder = nullptr;
    TPanel* panel = nullptr;
};

} // namespace lenttest
