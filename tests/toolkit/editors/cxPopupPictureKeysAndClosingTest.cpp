// The BLOB editor's picture popup given each of the picture's keys (Ctrl+X, Shift+Delete, Ctrl+C,
// Ctrl+Insert, Ctrl+V, Shift+Insert) beside the popup picture's menu item the key stands for, then
// closed by each road (Enter, the OK button, F4 and Alt+Up with AlwaysSaveData, Esc): the editor
// stores, and the clipboard holds, alike by the key and by the item; Esc keeps the value before.
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/PictureKeyRoads.h"
#include "tests/common/MenuChoice.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"

#include <QTest>

using namespace cx;

namespace popup_picture_keys {

class PopupPictureKeysTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    // The menu this fixture found stands again after it, whatever test runs next.
    testsupport::KeptMenuPresenter keptMenu;
    PopupPictureKeysTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    void TearDown() override
    {
        DropDownKindTest::TearDown();
    }
    static Variant Red()
    {
        auto* bitmap = new TBitmap();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(12, 8);
        bitmap->Canvas()->Brush()->SetColor(clRed);
        bitmap->Canvas()->FillRect({0, 0, 12, 8});
        TPicture picture;
        picture.SetGraphic(bitmap);
        return Variant(SavePicture(&picture));
    }
    // The editor holding the red picture (read-only or not), the clipboard the text "clip" or a
    // blue 20 x 6 picture; the popup opened by F4. The popup's picture, or null.
    TcxPopupImage* Ready(bool readOnly, bool pictureOnClipboard)
    {
        if (edit->DroppedDown())
            edit->SetDroppedDown(false);
        SpinUntil([&] { return !edit->DroppedDown(); });
        edit->Properties()->SetReadOnly(false);
        edit->Properties()->SetBlobEditKind(bekPict);
        edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
        edit->SetEditValue(Red());
        edit->Properties()->SetReadOnly(readOnly);
        picturekeys::ClipboardHolds(pictureOnClipboard);
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown(); });
        auto* image = dynamic_cast<TcxPopupImage*>(edit->PopupControl());
        EXPECT_TRUE(edit->DroppedDown() && image) << "F4 opened no picture";
        return edit->DroppedDown() ? image : nullptr;
    }
    static bool Choose(TcxPopupImage* image, int tag)
    {
        return testmenus::ChooseTaggedInMenuAt(image->Peer(), QPoint(5, 5), tag);
    }
    void KeyToPopup(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        QTest::keyClick(w, key, m);
        vcl::DrainPostedMessages();
    }
    std::string Seen() const
    {
        TPicture p;
        LoadPicture(&p, TGraphicClass::Of<TBitmap>(), edit->EditValue());
        std::string s = p.IsEmpty() ? std::string("no picture") : std::to_string(p.GetWidth()) + "x" + std::to_string(p.GetHeight());
        s += picturekeys::ClipboardSeen();
        return s;
    }
};

using Road = picturekeys::KeyRoad;
constexpr const auto& kRoads = picturekeys::kKeyRoads;

struct Closing {
    const char* name;
    bool keeps;   // the value before stays
};
constexpr Closing kClosings[] = {{"Enter", false}, {"the OK button", false}, {"F4", false}, {"Alt+Up", false}, {"Esc", true}};

TEST_F(PopupPictureKeysTest, EveryKeyInThePopupStoresWhatItsItemStoresByEveryClosing)
{
    for (bool readOnly : {false, true})
        for (const Road& r : kRoads)
            for (const Closing& c : kClosings) {
                if (readOnly && std::string(c.name) == "the OK button")
                    continue;   // a read-only editor has only Close
                const bool paste = r.item == pmiPaste;
                const std::string row = std::string(readOnly ? "read-only, " : "") + r.name + ", closed by " + c.name;
                std::string byMenu, byKey;
                for (bool key : {false, true}) {
                    TcxPopupImage* image = Ready(readOnly, paste);
                    if (!image)
                        return;
                    if (key)
                        KeyToPopup(r.key, r.mods);
                    else
                        Choose(image, r.item);
                    const std::string name(c.name);
                    if (name == "Enter")
                        KeyToPopup(Qt::Key_Return);
                    else if (name == "F4")
                        KeyToPopup(Qt::Key_F4);
                    else if (name == "Alt+Up")
                        KeyToPopup(Qt::Key_Up, Qt::AltModifier);
                    else if (name == "Esc")
                        KeyToPopup(Qt::Key_Escape);
                    else if (edit->OKButton() && edit->OKButton()->Enabled())
                        QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
                    else
                        KeyToPopup(Qt::Key_Return);
                    SpinUntil([&] { return !edit->DroppedDown(); });
                    EXPECT_FALSE(edit->DroppedDown()) << row << ": the popup stays open";
                    (key ? byKey : byMenu) = Seen();
                }
                EXPECT_EQ(byKey, byMenu) << row;
                if (readOnly || c.keeps || r.item == pmiCopy) {
                    EXPECT_EQ(byKey.substr(0, 4), "12x8") << row;
                } else {
                    EXPECT_EQ(byKey.substr(0, 4), paste ? "20x6" : "no p") << row;
                }
            }
}

} // namespace popup_picture_keys
