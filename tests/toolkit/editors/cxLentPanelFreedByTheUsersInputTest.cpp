// A panel lent to a popup editor while a handler of what the user does on the panel frees the
// editor: a field on the panel whose change (a typed character, an input method's word) or whose
// key frees it, and the editor's own OnClosePopup as Esc closes the popup. The lent panel comes
// back to where it was each time, and no popup window is left.
#include "tests/toolkit/editors/LentPanel.h"

#include "platform/vcl/EditBox.h"
#include "platform/vcl/StdCtrls.h"

#include <QInputMethodEvent>

using namespace cx;

namespace lent_panel_freed_by_the_users_input {

enum class Road { TypedCharacter, InputMethodWord, KeyInTheField, ClosePopupOnEsc };
const char* const kRoadNames[] = {"a character typed in a field on the panel",
                                  "an input method's word in a field on the panel",
                                  "F2 in a field on the panel", "OnClosePopup as Esc closes the popup"};

class LentPanelFreedByTheUsersInputTest : public lenttest::LentPanelTest {
protected:
    void Play(Road road)
    {
        const std::string row = std::string("freed by ") + kRoadNames[int(road)];
        MakeLentPanel();
        auto* field = new TEdit(form);
        field->SetParent(panel);
        field->SetBounds(4, 4, 60, 24);
        auto* edit = new TcxPopupEdit(form);
        edit->SetParent(form);
        edit->SetBounds(5, 90, 150, 24);
        edit->Properties()->SetPopupControl(panel);
        const vcl::Alive alive(edit);
        const auto freeTheEditor = [edit, &alive] {
            if (alive)
                edit->Free();
        };
        switch (road) {
        case Road::TypedCharacter:
        case Road::InputMethodWord: field->OnChange = [freeTheEditor](TObject*) { freeTheEditor(); }; break;
        case Road::KeyInTheField:
            field->OnKeyDown = [freeTheEditor](TObject*, std::uint16_t& key, TShiftState) {
                if (key == VK_F2)
                    freeTheEditor();
            };
            break;
        case Road::ClosePopupOnEsc:
            edit->OnClosePopup = [freeTheEditor](TcxControl*, TcxEditCloseUpReason) { freeTheEditor(); };
            break;
        }
        PlayThePopup(edit, alive, row, [&] {
            if (!alive || !edit->DroppedDown())
                return;
            QWidget* box = field->Box()->Widget();
            if (road != Road::ClosePopupOnEsc) {   // the user clicks into the field first
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
                vcl::DrainPostedMessages();
                if (!alive)
                    return;
            }
            switch (road) {
            case Road::TypedCharacter: QTest::keyClick(box, Qt::Key_A, {}); vcl::DrainPostedMessages(); break;
            case Road::InputMethodWord: {
                QInputMethodEvent preedit("dian", {});
                QCoreApplication::sendEvent(box, &preedit);
                QInputMethodEvent commit;
                commit.setCommitString(QString::fromUtf8("电表"));
                QCoreApplication::sendEvent(box, &commit);
                break;
            }
            case Road::KeyInTheField: QTest::keyClick(box, Qt::Key_F2); vcl::DrainPostedMessages(); break;
            case Road::ClosePopupOnEsc: QTest::keyClick(edit->PopupWindow()->Peer(), Qt::Key_Escape); break;
            }
        });
        EXPECT_FALSE(alive) << row << ": the editor was not freed";
        ExpectThePanelBack(row);
        FreeIfAlive(edit, alive);
        holder->Free();
    }
};

TEST_F(LentPanelFreedByTheUsersInputTest, APanelLentToAnEditorThatTheUsersInputOnThePanelFreesComesBack)
{
    for (Road road : {Road::TypedCharacter, Road::InputMethodWord, Road::KeyInTheField, Road::ClosePopupOnEsc})
        Play(road);
}

} // namespace lent_panel_freed_by_the_users_input
