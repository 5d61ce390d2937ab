// A panel lent to a popup editor while the editor goes by the roads beside its own event handlers:
// a button on the lent panel whose click frees the editor, a timer of the program, the program's
// own call while the popup shows, the editor's OnInitPopup or OnPopup freeing the panel that holds
// the editor. The lent panel comes back to where it was each time, and no popup window is left.
#include "tests/toolkit/editors/LentPanel.h"

#include "platform/vcl/StdCtrls.h"

using namespace cx;

namespace lent_panel_other_frees {

enum class Road { ButtonOnThePanel, ProgramTimer, ProgramCall, InitPopupFreesItsHolder, PopupFreesItsHolder };
const char* const kRoadNames[] = {"a button on the lent panel", "a timer of the program", "the program's call",
                                  "OnInitPopup freeing the panel holding the editor",
                                  "OnPopup freeing the panel holding the editor"};

class LentPanelOtherFreesTest : public lenttest::LentPanelTest {
protected:
    void Play(Road road);
};

void LentPanelOtherFreesTest::Play(Road road)
{
    const std::string row = std::string("freed by ") + kRoadNames[int(road)];
    MakeLentPanel();
    auto* button = new TButton(form);
    button->SetParent(panel);
    button->SetBounds(4, 4, 50, 24);
    // The editor stands on a panel of its own, which a handler may free with it.
    auto* editHolder = new TPanel(form);
    editHolder->SetParent(form);
    editHolder->SetBounds(5, 90, 170, 40);
    auto* edit = new TcxPopupEdit(form);
    edit->SetParent(editHolder);
    edit->SetBounds(5, 5, 150, 24);
    edit->Properties()->SetPopupControl(panel);
    const vcl::Alive alive(edit);
    const vcl::Alive holderAlive(editHolder);
    TTimer* timer = nullptr;
    switch (road) {
    case Road::ButtonOnThePanel: button->OnClick = [edit](TObject*) { edit->Free(); }; break;
    case Road::ProgramTimer:
        timer = new TTimer(form);
        timer->SetEnabled(false);
        timer->SetInterval(1);
        timer->SetOnTimer([edit, &timer](TObject*) {
            timer->SetEnabled(false);
            edit->Free();
        });
        break;
    case Road::ProgramCall: break;
    case Road::InitPopupFreesItsHolder: edit->Properties()->OnInitPopup = [editHolder](TObject*) { editHolder->Free(); }; break;
    case Road::PopupFreesItsHolder: edit->Properties()->OnPopup = [editHolder](TObject*) { editHolder->Free(); }; break;
    }
    PlayThePopup(edit, alive, row, [&] {
        if (!alive || !edit->DroppedDown())
            return;
        switch (road) {
        case Road::ButtonOnThePanel: QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(10, 10)); break;
        case Road::ProgramTimer: timer->SetEnabled(true); break;
        case Road::ProgramCall: edit->Free(); break;
        default: QTest::keyClick(edit->PopupWindow()->Peer(), Qt::Key_Escape); break;
        }
    });
    // A parent freed inside a handler goes once the events of the moment are handled.
    if (road == Road::InitPopupFreesItsHolder || road == Road::PopupFreesItsHolder)
        SpinUntil([&] { return !alive || !edit->Parent(); });
    // A freed parent takes its controls off (this platform's parent does not free them, their
    // owner does): the editor stays without a parent, its popup closed.
    const bool holderFreed = road == Road::InitPopupFreesItsHolder || road == Road::PopupFreesItsHolder;
    if (holderFreed) {
        EXPECT_TRUE(!alive || (!edit->Parent() && !edit->DroppedDown()))
            << row << ": the editor " << (!edit->Parent() ? "has no parent" : edit->Parent() == form ? "has the form for its parent" : "has a parent")
            << (holderAlive ? " (the panel holding it not freed yet)" : "")
            << (edit->DroppedDown() ? ", dropped down" : "") << ", " << cxPopupWindowCount() << " popup windows"
            << (edit->PopupWindow() && edit->PopupWindow()->Peer() && edit->PopupWindow()->Peer()->isVisible()
                    ? ", its popup window shown"
                    : "");
    } else {
        EXPECT_FALSE(alive) << row << ": the editor was not freed";
    }
    ExpectThePanelBack(row);
    FreeIfAlive(edit, alive);
    holder->Free();
    if (timer)
        timer->Free();
}

TEST_F(LentPanelOtherFreesTest, APanelLentToAnEditorFreedByAnyRoadWhileItsPopupShowsComesBack)
{
    for (Road road : {Road::ButtonOnThePanel, Road::ProgramTimer, Road::ProgramCall, Road::InitPopupFreesItsHolder,
                      Road::PopupFreesItsHolder})
        Play(road);
}

} // namespace lent_panel_other_frees
