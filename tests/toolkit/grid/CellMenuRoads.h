// A one-cell grid whose field menu a test asks for by each road a user takes: a right click on the
// closed cell's value, the menu key and Shift+F10 to it, and a right click in the editor F2 opened
// (its field's own menu, on the same menu road).
#pragma once

#include "tests/toolkit/grid/OneCellGrid.h"

#include <QPoint>
#include <QTest>

namespace kindtest {

class CellMenuRoadsTest : public OneCellGridTest {
protected:
    static QPoint OnTheValue() { return QPoint(200, 8); }

    enum class Ask { RightClick, MenuKey, ShiftF10, InTheOpenEditor };
    static constexpr const char* kAskNames[] = {"a right click", "the menu key", "Shift+F10",
                                                "a right click in the open editor"};
    void AskForMenu(Ask ask)
    {
        switch (ask) {
        case Ask::RightClick: QTest::mouseClick(host->Peer(), Qt::RightButton, {}, OnTheValue()); break;
        case Ask::MenuKey: KeyToFocus(Qt::Key_Menu); break;
        case Ask::ShiftF10: KeyToFocus(Qt::Key_F10, Qt::ShiftModifier); break;
        case Ask::InTheOpenEditor: {
            TWinControl* field = host->GetIsEditing() ? host->GetInplaceEditor()->GetInnerEditControl() : nullptr;
            EXPECT_NE(field, nullptr) << "no open editor to right-click in";
            if (field) {
                QTest::mouseClick(field->Peer(), Qt::RightButton, {}, QPoint(4, field->Height() / 2));
            }
            break;
        }
        }
        vcl::DrainPostedMessages();
        Turn();
        // The offscreen platform leaves no window active once a real menu closes (a plain field's
        // menu alike); a user's window manager gives the form its activation back.
        EXPECT_TRUE(Activate(form));
        Turn();
    }
};

} // namespace kindtest
