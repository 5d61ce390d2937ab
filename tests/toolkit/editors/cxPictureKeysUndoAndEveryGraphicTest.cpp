// The picture editor's keys beside its menu, for every graphic it may hold (a bitmap, an icon, a
// JPEG, a PNG, a picture whose class is one that reads nothing), empty and read-only: each key does
// what its item does, a plain Delete leaves the picture to the host, and the user's change can be
// taken back.
#include "PictureEditorTest.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/PictureKeyRoads.h"
#include "tests/common/MenuChoice.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Jpeg.h"
#include "toolkit/core/dxGDIPlusClasses.h"
#include "toolkit/editors/cxImage.h"

#include <QTest>

using namespace cx;

namespace picture_keys_undo {

class PictureKeysUndoTest : public PictureEditorTest {
protected:
    // The menu this fixture found stands again after it, whatever test runs next.
    testsupport::KeptMenuPresenter keptMenu;
    void SetUp() override
    {
        PictureEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        other = new TcxImage(form);
        other->SetParent(form);
        other->SetBounds(160, 10, 60, 60);
    }
    void TearDown() override
    {
        EditorKindTest::TearDown();
    }
    enum Graphic { Bitmap, Icon, Jpeg, Png, Metafile };
    static const char* GraphicName(Graphic g)
    {
        const char* names[] = {"a bitmap", "an icon", "a JPEG", "a PNG", "a metafile-class picture"};
        return names[g];
    }
    static std::unique_ptr<TBitmap> Red()
    {
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetPixelFormat(pf24bit);
        bmp->SetSize(12, 8);
        bmp->Canvas()->Brush()->SetColor(clRed);
        bmp->Canvas()->FillRect({0, 0, 12, 8});
        return bmp;
    }
    // The editor reading `g`, holding a 12 x 8 picture of it (or none), the clipboard holding the
    // text "clip" or a 20 x 6 bitmap.
    void Ready(Graphic g, bool filled, bool readOnly, bool pictureOnClipboard)
    {
        // The user comes to the editor after its picture is there, as to any value.
        other->SetFocus();
        vcl::DrainPostedMessages();
        props()->SetReadOnly(false);
        const TGraphicClass classes[] = {TGraphicClass::Of<TBitmap>(), TGraphicClass::Of<TIcon>(),
                                         TGraphicClass::Of<TJPEGImage>(), TGraphicClass::Of<TdxPNGImage>(),
                                         TGraphicClass::Of<TMetafile>()};
        props()->SetGraphicClass(classes[g]);
        image->Picture()->Assign(nullptr);
        if (filled) {
            auto bmp = Red();
            switch (g) {
            case Icon: {
                TIcon ico;
                ico.SetImages(bmp.get(), nullptr);
                image->Picture()->Assign(&ico);
                break;
            }
            case Jpeg: {
                TJPEGImage jpeg;
                jpeg.Assign(bmp.get());
                jpeg.JPEGNeeded();
                image->Picture()->Assign(&jpeg);
                break;
            }
            case Png: {
                TdxPNGImage png;
                png.Assign(bmp.get());
                image->Picture()->Assign(&png);
                break;
            }
            default: image->Picture()->Assign(bmp.get()); break;
            }
        }
        image->SetModified(false);
        props()->SetReadOnly(readOnly);
        picturekeys::ClipboardHolds(pictureOnClipboard);
        image->SetFocus();
        vcl::DrainPostedMessages();
    }
    TcxImageProperties* props() const { return image->Properties(); }
    bool Choose(int tag) { return testmenus::ChooseTaggedInMenuAt(image->Peer(), QPoint(30, 30), tag); }
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused, image->Peer());
        QTest::keyClick(image->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    // What a user sees of the picture (its size, or empty) and of the clipboard.
    std::string Now() const
    {
        std::string s = image->Picture()->IsEmpty()
                            ? std::string("empty")
                            : std::to_string(image->Picture()->GetWidth()) + "x" + std::to_string(image->Picture()->GetHeight());
        s += picturekeys::ClipboardSeen();
        s += image->ModifiedAfterEnter() ? ", modified" : "";
        return s;
    }
    using Road = picturekeys::KeyRoad;
    static constexpr const auto& kRoads = picturekeys::kKeyRoads;
    TcxImage* other = nullptr;
};

// Every key beside its item, for every graphic, filled, empty and read-only, with a picture or a
// text on the clipboard: the picture and the clipboard end alike by either.
TEST_F(PictureKeysUndoTest, EachKeyDoesWhatItsItemDoesForEveryGraphicAndState)
{
    struct State {
        const char* name;
        bool filled, readOnly;
    } const states[] = {{"filled", true, false}, {"empty", false, false}, {"read-only", true, true}};
    for (Graphic g : {Bitmap, Icon, Jpeg, Png, Metafile})
        for (const State& s : states)
            for (bool clip : {false, true})
                for (const Road& r : kRoads) {
                    const std::string row = std::string(GraphicName(g)) + ", " + s.name +
                                            (clip ? ", picture on the clipboard, " : ", text on the clipboard, ") + r.name;
                    Ready(g, s.filled, s.readOnly, clip);
                    Choose(r.item);
                    const std::string byMenu = Now();
                    Ready(g, s.filled, s.readOnly, clip);
                    Key(r.key, r.mods);
                    EXPECT_EQ(Now(), byMenu) << row;
                }
}

// Delete and Insert alone are no item's key: they leave the picture and the clipboard, and the
// editor is not marked as changed by the user.
TEST_F(PictureKeysUndoTest, PlainDeleteAndInsertLeaveThePicture)
{
    for (Graphic g : {Bitmap, Icon, Jpeg, Png})
        for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Backspace}) {
            Ready(g, true, false, true);
            const std::string before = Now();
            Key(key);
            EXPECT_EQ(Now(), before) << GraphicName(g) << ", key " << QTest::toString(key);
        }
}

// Expected: a cut, a paste or the menu's Delete is a change the user made; one Ctrl+Z gives the
// picture before it back, as it does for every text the editors hold. Seen: Ctrl+Z does nothing in
// the picture editor (and its menu has no 撤消 to choose): the picture cut or replaced stays gone.
// Esc in the stand-alone editor does give it back (the editor's reset), so the loss is only of
// the undo key.
TEST_F(PictureKeysUndoTest, OneCtrlZGivesThePictureBeforeAChangeBack)
{
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"Ctrl+X", [this] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"Shift+Delete", [this] { Key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"Ctrl+V", [this] { Key(Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [this] { Key(Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the menu's Cut", [this] { EXPECT_TRUE(Choose(pmiCut)); }},
        {"the menu's Paste", [this] { EXPECT_TRUE(Choose(pmiPaste)); }},
        {"the menu's Delete", [this] { EXPECT_TRUE(Choose(pmiDelete)); }},
    };
    for (Graphic g : {Bitmap, Jpeg, Png})
        for (const Change& c : changes) {
            Ready(g, true, false, true);
            const std::string before = VarToStr(image->EditValue());
            c.make();
            EXPECT_NE(VarToStr(image->EditValue()), before) << GraphicName(g) << ", " << c.name << " changed nothing";
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(VarToStr(image->EditValue()) == before)
                << GraphicName(g) << ", " << c.name << " then Ctrl+Z: " << Now();
        }
}

// Esc, the editor's own way back, gives the picture before a change back after every road.
TEST_F(PictureKeysUndoTest, EscGivesThePictureBeforeAChangeBack)
{
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Ctrl+X", [this] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"Shift+Delete", [this] { Key(Qt::Key_Delete, Qt::ShiftModifier); }},
        {"Ctrl+V", [this] { Key(Qt::Key_V, Qt::ControlModifier); }},
        {"the menu's Delete", [this] { EXPECT_TRUE(Choose(pmiDelete)); }},
        {"the menu's Paste", [this] { EXPECT_TRUE(Choose(pmiPaste)); }},
    };
    for (Graphic g : {Bitmap, Jpeg, Png})
        for (const auto& [name, make] : changes) {
            Ready(g, true, false, true);
            const std::string before = VarToStr(image->EditValue());
            make();
            Key(Qt::Key_Escape);
            EXPECT_TRUE(VarToStr(image->EditValue()) == before) << GraphicName(g) << ", " << name << " then Esc: " << Now();
        }
}

} // namespace picture_keys_undo
