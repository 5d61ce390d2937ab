// A picture cell of the vertical grid given each of the picture editor's keys (Ctrl+X, Shift+Delete,
// Ctrl+C, Ctrl+Insert, Ctrl+V, Shift+Insert) in its open editor, beside the editor's menu item the
// key stands for, and a paste key on the closed cell: the cell stores, and the clipboard holds, what the
// picture editor on a form gives; Esc after the change gives the cell its picture back.
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/PictureKeyRoads.h"
#include "tests/common/MenuChoice.h"
#include "tests/toolkit/grid/RedPicture.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxImage.h"

#include <QGuiApplication>
#include <QClipboard>

#include <string>

namespace picture_cell_keys {

using namespace vgtest;
using namespace kindtest;

class PictureCellKeysTest : public OneCellGridTest {
protected:
    // The menu this fixture found stands again after it, whatever test runs next.
    testsupport::KeptMenuPresenter keptMenu;
    PictureCellKeysTest() : OneCellGridTest({INPLACE_KIND_UNIT_LIST, cxImageUnit::Initialize}) {}
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        QGuiApplication::clipboard()->clear();
        OneCellGridTest::TearDown();
    }
    // The cell's picture (its size or none) and the clipboard, as a user sees them.
    std::string Seen(TcxEditorRow* row) const
    {
        TPicture p;
        LoadPicture(&p, TGraphicClass::Of<TBitmap>(), row->Properties()->GetValue());
        std::string s = p.IsEmpty() ? std::string("no picture")
                                    : std::to_string(p.GetWidth()) + "x" + std::to_string(p.GetHeight());
        s += picturekeys::ClipboardSeen();
        return s;
    }
    // The editor's menu is chosen in as between two things a user does (Turn).
    static bool ChooseInEditorMenu(TcxCustomEdit* e, int tag)
    {
        return testmenus::ChooseTaggedInMenuAt(e->Peer(), QPoint(e->Width() / 2, e->Height() / 2), tag, Turn);
    }
    using Road = picturekeys::KeyRoad;
    static constexpr const auto& kRoads = picturekeys::kKeyRoads;
    // What the item gives on a form: a cut leaves no picture and the red one on the clipboard, a
    // copy keeps it and puts it there, a paste takes the blue one.
    static std::string Expected(int item)
    {
        switch (item) {
        case pmiCut: return "no picture, clipboard: 12x8";
        case pmiCopy: return "12x8, clipboard: 12x8";
        default: return "20x6, clipboard: 20x6";
        }
    }
};

// In the open editor every key gives what its menu item gives, which is what the editor gives on
// a form; so does a paste key given to the closed cell (which opens the editor for it; the grid
// has no cut or copy of a closed cell of any kind).
TEST_F(PictureCellKeysTest, EveryKeyInTheCellGivesWhatItsItemGives)
{
    const Variant red = RedPictureValue(form);
    ASSERT_FALSE(red.IsNull());
    for (const Road& r : kRoads) {
        const bool paste = r.item == pmiPaste;
        for (int way = 0; way < (paste ? 3 : 2); ++way) {
            const char* ways[] = {"by the open editor's menu", "by the key in the open editor", "by the key on the closed cell"};
            const std::string name = std::string(r.name) + " " + ways[way];
            TcxEditorRow* row = MakeRow<TcxImageProperties>(red, 80);
            picturekeys::ClipboardHolds(paste);
            if (way < 2) {
                KeyToFocus(Qt::Key_F2);
                TcxCustomEdit* e = host->GetIsEditing() ? host->GetInplaceEditor() : nullptr;
                if (!e) {
                    ADD_FAILURE() << name << ": F2 opened no editor";
                    continue;
                }
                if (way == 0) {
                    EXPECT_TRUE(ChooseInEditorMenu(e, r.item)) << name << ": the item is greyed";
                } else {
                    KeyToFocus(r.key, r.mods);
                }
            } else {
                KeyToFocus(r.key, r.mods);
            }
            LeaveByAClick();
            EXPECT_EQ(Seen(row), Expected(r.item)) << name;
        }
    }
}

// Esc after a cut or a paste in the open editor gives the cell its picture back.
TEST_F(PictureCellKeysTest, EscAfterAChangeInTheOpenEditorKeepsTheCellsPicture)
{
    const Variant red = RedPictureValue(form);
    for (const Road& r : kRoads) {
        if (r.item == pmiCopy)
            continue;
        TcxEditorRow* row = MakeRow<TcxImageProperties>(red, 80);
        picturekeys::ClipboardHolds(r.item == pmiPaste);
        KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(host->GetIsEditing()) << r.name;
        KeyToFocus(r.key, r.mods);
        KeyToFocus(Qt::Key_Escape);
        LeaveByAClick();
        EXPECT_EQ(Seen(row).substr(0, 4), "12x8") << r.name << " then Esc";
    }
}

} // namespace picture_cell_keys
