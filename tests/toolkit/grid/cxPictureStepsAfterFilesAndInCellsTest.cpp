// The picture editor's steps back and forth (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z) after the changes its
// keys' tests do not make: a picture loaded from a file by the menu's 载入, a picture saved by 另存
// (no change), several changes in a row, a new change after a step back; and in the open editor of
// a vertical grid's picture cell, where the steps are the cell's until the edit ends.
#include "tests/toolkit/grid/OneCellGrid.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/grid/RedPicture.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PictureDialogs.h"
#include "toolkit/editors/cxImage.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QImage>
#include <QTemporaryDir>

#include <string>

namespace picture_steps_after_files {

using namespace vgtest;
using namespace kindtest;

class PictureStepsTest : public OneCellGridTest {
protected:
    testsupport::KeptMenuPresenter keptMenu;
    PictureStepsTest() : OneCellGridTest({INPLACE_KIND_UNIT_LIST, cxImageUnit::Initialize}) {}
    void SetUp() override
    {
        OneCellGridTest::SetUp();
        keptDialogs = SetPictureDialogs({});
        ASSERT_TRUE(dir.isValid());
        blueFile = dir.filePath("blue.bmp");
        QImage blue(40, 30, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(blueFile, "BMP"));
        savedFile = dir.filePath("saved.bmp");
        // Every open dialog answers the blue file; every save dialog the file beside it.
        SetPictureDialogs({[this](const std::string&, std::string& chosen) {
                               chosen = blueFile.toStdString();
                               return true;
                           },
                           [this](const std::string&, const std::string&, std::string& chosen) {
                               chosen = savedFile.toStdString();
                               return true;
                           }});
    }
    void TearDown() override
    {
        SetPictureDialogs(keptDialogs);
        if (host && host->GetIsEditing())
            host->CancelEdit();
        QGuiApplication::clipboard()->clear();
        OneCellGridTest::TearDown();
    }
    // A 20 x 6 picture on the clipboard.
    static void GreenOnTheClipboard()
    {
        auto green = std::make_unique<TBitmap>();
        green->SetPixelFormat(pf24bit);
        green->SetSize(20, 6);
        Clipboard()->Assign(green.get());
    }
    static std::string SizeOf(const Variant& value)
    {
        TPicture p;
        LoadPicture(&p, TGraphicClass::Of<TBitmap>(), value);
        return p.IsEmpty() ? std::string("no picture") : std::to_string(p.GetWidth()) + "x" + std::to_string(p.GetHeight());
    }
    // Chooses the item with this tag in the menu a right click on `e` opens.
    static bool Choose(TcxCustomEdit* e, int tag)
    {
        bool chosen = false;
        const testsupport::KeptMenuPresenter standIn([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (menu->Items()->Items(i)->Tag == tag && menu->Items()->Items(i)->Enabled) {
                    chosen = true;
                    return menu->Items()->Items(i);
                }
            return nullptr;
        });
        QTest::mouseClick(e->Peer(), Qt::RightButton, {}, QPoint(e->Width() / 2, e->Height() / 2));
        Turn();
        return chosen;
    }
    // A picture editor on the form beside the grid, holding the red 12 x 8 picture, focused.
    TcxImage* StandAlone()
    {
        auto* image = new TcxImage(form);
        image->SetParent(form);
        image->SetBounds(10, 320, 140, 100);
        image->Properties()->SetGraphicClass(TGraphicClass::Of<TBitmap>());
        image->SetEditValue(RedPictureValue(form));
        EXPECT_TRUE(Activate(form));
        image->SetFocus();
        Turn();
        EXPECT_EQ(QApplication::focusWidget(), image->Peer()) << "the picture editor took no focus";
        return image;
    }
    void KeyTo(TcxCustomEdit* e, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused, e->Peer());
        QTest::keyClick(e->Peer(), key, mods);
        Turn();
    }

    TPictureDialogs keptDialogs;
    QTemporaryDir dir;
    QString blueFile, savedFile;
};

// Stand-alone: 载入 is a step (Ctrl+Z gives the red picture back, Ctrl+Y and Ctrl+Shift+Z the
// loaded one again); 另存 changes nothing and is no step, so Ctrl+Z after it takes back the change
// before it; three changes in a row are stepped back one by one to the first picture; a change
// made after a step back leaves nothing to step forward to.
TEST_F(PictureStepsTest, LoadIsAStepSaveIsNoneAndStepsGoBackAndForthInOrder)
{
    {
        TcxImage* image = StandAlone();
        ASSERT_TRUE(Choose(image, pmiLoad)) << "no 载入 to choose";
        EXPECT_EQ(SizeOf(image->EditValue()), "40x30") << "载入";
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "12x8") << "载入, then Ctrl+Z";
        KeyTo(image, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "40x30") << "载入, Ctrl+Z, then Ctrl+Y";
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "40x30") << "载入, Ctrl+Z, then Ctrl+Shift+Z";
        image->Free();
    }
    {
        TcxImage* image = StandAlone();
        GreenOnTheClipboard();
        KeyTo(image, Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(Choose(image, pmiSave)) << "no 另存 to choose";
        EXPECT_TRUE(QFile::exists(savedFile)) << "另存 wrote no file";
        EXPECT_EQ(SizeOf(image->EditValue()), "20x6") << "另存 changed the picture";
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "12x8") << "Ctrl+V, 另存, then Ctrl+Z";
        image->Free();
    }
    {
        TcxImage* image = StandAlone();
        GreenOnTheClipboard();
        KeyTo(image, Qt::Key_V, Qt::ControlModifier);                        // 20x6
        ASSERT_TRUE(Choose(image, pmiLoad));                                  // 40x30
        ASSERT_TRUE(Choose(image, pmiDelete));                                // none
        EXPECT_EQ(SizeOf(image->EditValue()), "no picture");
        const char* back[] = {"40x30", "20x6", "12x8", "12x8"};
        for (int i = 0; i < 4; ++i) {
            KeyTo(image, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(SizeOf(image->EditValue()), back[i]) << "Ctrl+Z number " << i + 1;
        }
        const char* forth[] = {"20x6", "40x30", "no picture", "no picture"};
        for (int i = 0; i < 4; ++i) {
            KeyTo(image, Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(SizeOf(image->EditValue()), forth[i]) << "Ctrl+Y number " << i + 1;
        }
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);   // 40x30
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);   // 20x6
        KeyTo(image, Qt::Key_X, Qt::ControlModifier);   // a new change: none
        KeyTo(image, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "no picture") << "a change after Ctrl+Z left a step forward";
        KeyTo(image, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SizeOf(image->EditValue()), "20x6") << "Ctrl+Z after the new change";
        image->Free();
    }
}

// In a picture cell's open editor: a paste by a key or the menu, 载入 and the menu's Delete are each
// taken back by one Ctrl+Z and given again by Ctrl+Y; the cell stores what the editor shows when
// the edit ends, and nothing while it is open.
TEST_F(PictureStepsTest, EveryChangeInAPictureCellsOpenEditorIsOneStepBackAndForth)
{
    const Variant red = RedPictureValue(form);
    struct Change {
        const char* name;
        int item;   // the menu item, or -1 for Ctrl+V
        const char* after;
    } const changes[] = {
        {"Ctrl+V", -1, "20x6"},
        {"the menu's paste", pmiPaste, "20x6"},
        {"载入", pmiLoad, "40x30"},
        {"the menu's Delete", pmiDelete, "no picture"},
        {"the menu's cut", pmiCut, "no picture"},
    };
    for (const Change& c : changes) {
        for (bool forth : {false, true}) {
            const std::string name = std::string(c.name) + (forth ? ", Ctrl+Z, Ctrl+Y" : ", Ctrl+Z");
            TcxEditorRow* row = MakeRow<TcxImageProperties>(red, 80);
            GreenOnTheClipboard();
            KeyToFocus(Qt::Key_F2);
            TcxCustomEdit* e = host->GetIsEditing() ? host->GetInplaceEditor() : nullptr;
            ASSERT_NE(e, nullptr) << name << ": F2 opened no editor";
            if (c.item < 0) {
                KeyTo(e, Qt::Key_V, Qt::ControlModifier);
            } else {
                ASSERT_TRUE(Choose(e, c.item)) << name << ": no item to choose";
            }
            ASSERT_TRUE(host->GetIsEditing()) << name << ": the change ended the edit";
            EXPECT_EQ(SizeOf(e->EditValue()), c.after) << name;
            EXPECT_EQ(SizeOf(row->Properties()->GetValue()), "12x8") << name << ": stored while the editor is open";
            KeyTo(e, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(SizeOf(e->EditValue()), "12x8") << name;
            if (forth) {
                KeyTo(e, Qt::Key_Y, Qt::ControlModifier);
                EXPECT_EQ(SizeOf(e->EditValue()), c.after) << name;
            }
            LeaveByAClick();
            EXPECT_EQ(SizeOf(row->Properties()->GetValue()), forth ? c.after : "12x8") << name << ": stored";
        }
    }
}

} // namespace picture_steps_after_files
