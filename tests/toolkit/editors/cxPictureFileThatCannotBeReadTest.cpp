// A picture file that cannot be read (empty, cut, bytes of no picture, a header alone, a folder)
// chosen by the menu's 载入 of the image editor (opened by a right click, the Menu key or
// Shift+F10, holding a picture or none) and of the BLOB editor's picture popup (of either graphic
// class): the user is told in the editor's words, once; the picture and the value stay, and the
// editor counts no change.
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "platform/vcl/PictureDialogs.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace cx;

namespace picture_file_that_cannot_be_read {

QByteArray BluePng()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(&buffer, "PNG");
    return png;
}

// The files, written into `dir`: (name, path).
std::vector<std::pair<std::string, QString>> UnreadableFiles(const QTemporaryDir& dir)
{
    const QByteArray png = BluePng();
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.bmp", QByteArray()},          {"empty.png", QByteArray()},
        {"empty.jpg", QByteArray()},          {"cut.png", png.left(png.size() / 2)},
        {"text.bmp", QByteArray("电表读数")}, {"header.png", png.left(33)},
        {"text.jpg", QByteArray("\xFF\xD8\xFF")},
    };
    std::vector<std::pair<std::string, QString>> out;
    for (const auto& [name, bytes] : files) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        out.emplace_back(name, dir.filePath(name));
    }
    QDir(dir.path()).mkdir("folder.bmp");
    out.emplace_back("a folder named .bmp", dir.filePath("folder.bmp"));
    return out;
}

// The menu presenter that chooses 载入, and the open dialog that answers `path`.
void ChooseLoadOf(const QString& path)
{
    SetMenuPresenter([](TPopupMenu* menu, TPoint) -> TMenuItem* {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Tag == pmiLoad)
                return menu->Items()->Items(i);
        return nullptr;
    });
    SetPictureDialogs({[path](const std::string&, std::string& chosen) {
                           chosen = path.toStdString();
                           return true;
                       },
                       {}});
}

class PictureFileThatCannotBeReadTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    PictureFileThatCannotBeReadTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    void SetUp() override
    {
        DropDownKindTest::SetUp();
        Application->OnException = [this](TObject*, const Exception& e) { told.push_back(e.Message); };
    }
    void TearDown() override
    {
        Application->OnException = nullptr;
        SetPictureDialogs({});
        DropDownKindTest::TearDown();
    }
    testsupport::KeptMenuPresenter keptMenu;
    static std::string PictureBytes(int width, int height)
    {
        auto* bitmap = new TBitmap();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(width, height);
        TPicture picture;
        picture.SetGraphic(bitmap);   // taken over
        return SavePicture(&picture);
    }
    const std::vector<std::string> notReadable{cxGetResourceString(&cxSEditPictureNotReadable)};
    std::vector<std::string> told;
};

// The image editor on a form, holding a picture of 40 x 30 or none: 载入 of each file by the menu
// opened by a right click, the Menu key and Shift+F10 says the picture cannot be read; the picture
// and the value stay, and no change is fired, not even once the focus has left.
TEST_F(PictureFileThatCannotBeReadTest, TheImageEditorsLoadByEveryRoadToItsMenuSaysAndKeepsThePicture)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    enum MenuRoad { RightClick, MenuKey, ShiftF10 };
    const char* const roadNames[] = {"a right click", "the Menu key", "Shift+F10"};
    for (bool holding : {true, false})
        for (const auto& [name, path] : UnreadableFiles(dir))
            for (MenuRoad road : {RightClick, MenuKey, ShiftF10}) {
                SCOPED_TRACE(name + (holding ? " over a picture by " : " over no picture by ") + roadNames[road]);
                auto* image = new TcxImage(form);
                image->SetParent(form);
                image->SetBounds(10, 40, 140, 100);
                if (holding)
                    image->SetEditValue(Variant(PictureBytes(40, 30)));
                const std::string value = VarToStr(image->EditValue());
                int changes = 0;
                image->Properties()->OnChange = [&changes](TObject*) { ++changes; };
                image->Properties()->OnEditValueChanged = [&changes](TObject*) { ++changes; };
                image->SetFocus();
                SpinUntil([&] { return image->Focused(); });
                ChooseLoadOf(path);
                told.clear();
                switch (road) {
                case RightClick: QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30)); break;
                case MenuKey: QTest::keyClick(image->Peer(), Qt::Key_Menu); break;
                case ShiftF10: QTest::keyClick(image->Peer(), Qt::Key_F10, Qt::ShiftModifier); break;
                }
                vcl::DrainPostedMessages();
                EXPECT_EQ(told, notReadable);
                EXPECT_EQ(image->Picture()->GetWidth(), holding ? 40 : 0);
                EXPECT_EQ(VarToStr(image->EditValue()), value);
                EXPECT_EQ(changes, 0);
                Focus(other);
                EXPECT_EQ(VarToStr(image->EditValue()), value) << "after the focus left";
                EXPECT_EQ(changes, 0) << "after the focus left";
                told.clear();
                image->Free();
            }
}

// A load refused leaves the image editor as it was: nothing changed, so nothing modified.
// ModifiedAfterEnter is false after 载入 of a file that cannot be read (told so, picture and value
// kept), as before the menu was opened: a host that asks whether the user changed the picture is
// told it was not.
TEST_F(PictureFileThatCannotBeReadTest, ALoadRefusedLeavesTheImageEditorUnmodified)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& [name, path] : UnreadableFiles(dir)) {
        SCOPED_TRACE(name);
        auto* image = new TcxImage(form);
        image->SetParent(form);
        image->SetBounds(10, 40, 140, 100);
        image->SetEditValue(Variant(PictureBytes(40, 30)));
        image->SetFocus();
        SpinUntil([&] { return image->Focused(); });
        ASSERT_FALSE(image->ModifiedAfterEnter());
        ChooseLoadOf(path);
        told.clear();
        QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30));
        vcl::DrainPostedMessages();
        ASSERT_EQ(told, notReadable);
        EXPECT_FALSE(image->ModifiedAfterEnter());
        told.clear();
        image->Free();
    }
}

// The BLOB editor's picture popup, of the bitmap class and of no class given, holding a picture of
// 40 x 30 or none: 载入 of each file by its menu says the picture cannot be read, the popup stays
// open with its picture, and OK (or Enter) and Esc alike store nothing new.
TEST_F(PictureFileThatCannotBeReadTest, TheBlobEditorsPicturePopupSaysAndKeepsThePictureForEveryFile)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (bool bitmapClass : {true, false})
        for (bool holding : {true, false})
            for (const auto& [name, path] : UnreadableFiles(dir))
                for (bool ok : {true, false}) {
                    SCOPED_TRACE(name + (bitmapClass ? ", the bitmap class" : ", the default class") +
                                 (holding ? ", over a picture" : ", over none") + (ok ? ", then OK" : ", then Esc"));
                    edit->Properties()->SetBlobEditKind(bekPict);
                    if (bitmapClass)
                        edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
                    else
                        edit->Properties()->SetPictureGraphicClass(edit->Properties()->GetDefaultPictureGraphicClass());
                    edit->SetEditValue(holding ? Variant(PictureBytes(40, 30)) : Variant::MakeNull());
                    const std::string value = VarToStr(edit->EditValue());
                    Focus(edit);
                    Key(edit, Qt::Key_F4);
                    SpinUntil([&] { return edit->DroppedDown(); });
                    auto* image = dynamic_cast<TcxPopupImage*>(edit->PopupControl());
                    ASSERT_TRUE(edit->DroppedDown());
                    ASSERT_TRUE(image);
                    ChooseLoadOf(path);
                    told.clear();
                    QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(10, 10));
                    vcl::DrainPostedMessages();
                    EXPECT_EQ(told, notReadable);
                    ASSERT_TRUE(edit->DroppedDown());
                    EXPECT_EQ(image->Picture()->GetWidth(), holding ? 40 : 0);
                    if (ok && edit->OKButton() && edit->OKButton()->Enabled())
                        QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
                    else
                        QTest::keyClick(image->Peer(), ok ? Qt::Key_Return : Qt::Key_Escape);
                    SpinUntil([&] { return !edit->DroppedDown(); });
                    EXPECT_FALSE(edit->DroppedDown());
                    EXPECT_EQ(VarToStr(edit->EditValue()), value);
                    Focus(other);
                    EXPECT_EQ(VarToStr(edit->EditValue()), value) << "after the focus left";
                    told.clear();
                }
}

} // namespace picture_file_that_cannot_be_read
