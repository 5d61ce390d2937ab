// The image editor: properties, the value and the picture, painting (own size, proportional,
// centred, caption), the clipboard keys, the context menu, files through the picture dialogs,
// scrolling, and cells painted and measured without a control.
#include "PictureEditorTest.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/common/TestPictures.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/PictureDialogs.h"
#include "platform/vcl/Jpeg.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxImage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace cx;

namespace {

// Returns a bitmap the caller owns, filled edge to edge with one colour. At 24 bits a pixel the
// colour is held unreduced, so tests can compare a pixel read back with the colour asked for.
std::unique_ptr<TBitmap> Solid(int w, int h, TColor color)
{
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(w, h);
    bmp->Canvas()->Brush()->SetColor(color);
    bmp->Canvas()->FillRect({0, 0, w, h});
    return bmp;
}

// Gives the graphic's stream form, which is also the form the editor holds as its value. The
// string is built from pointer and length, so zero bytes inside the picture data do not cut it
// short.
std::string BytesOf(TGraphic* graphic)
{
    rtl::TMemoryStream stream;
    graphic->SaveToStream(&stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
}

// Update comes first so that pending painting is in the surface before it is grabbed. The
// threefold enlargement is for a person looking at the file; nothing is compared here.
void SavePng(TWinControl* c, const char* name)
{
    c->Update();
    SaveTestPicture(c->Surface().Image().convertToFormat(QImage::Format_RGB32).scaled(c->Width() * 3, c->Height() * 3), name);
}

} // namespace

// Fixture for the image editor tests. It gives every test the same border and look, keeps the
// editor's properties at hand, and offers helpers that work through real keys, clicks and the
// context menu, draining posted messages before the test looks at the result.
class CxImageEditorTest : public PictureEditorTest {
protected:
    void SetUp() override
    {
        PictureEditorTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it is checked here
        // before the editor is touched.
        if (HasFatalFailure())
            return;
        image->Style()->SetBorderStyle(cbsSingle);
        image->Style()->GetLookAndFeel()->SetKind(lfStandard);
        props = image->Properties();
    }
    void TearDown() override
    {
        // The dialog callbacks capture locals of the test body by reference, so they must not stay
        // installed once the test is over.
        SetPictureDialogs({});
        EditorKindTest::TearDown();
    }
    testsupport::KeptMenuPresenter keptMenu;
    // Replaces the editor's picture directly, not through EditValue. The bitmap is destroyed on
    // return, so the tests rely on Assign leaving the picture with content of its own.
    void SetPicture(int w, int h, TColor color = clRed)
    {
        auto bmp = Solid(w, h, color);
        image->Picture()->Assign(bmp.get());
    }
    // A blue picture of 40 x 30 as a PNG file holds it.
    static QByteArray BluePng()
    {
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer must be open for writing before save can encode into it; the bytes land in
        // png, which outlives the buffer.
        buffer.open(QIODevice::WriteOnly);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(&buffer, "PNG");
        return png;
    }
    // The menu's Load, its dialog answered with `path`, from which no picture can be read: the
    // user is told so in the editor's words, once, and the picture and the value stay.
    void ExpectLoadRefused(const QString& path)
    {
        // Width and value are both noted beforehand, because a refused load could damage the shown
        // picture and the stored value separately.
        const int width = image->Picture()->GetWidth();
        const std::string value = VarToStr(image->EditValue());
        std::vector<std::string> told;
        // The refusal is expected to arrive as an exception at the application's handler. All
        // messages are collected, so one reported twice fails the size check below.
        Application->OnException = [&told](TObject*, const Exception& e) { told.push_back(e.Message); };
        // Stands in for the user at the menu. Load is found by its Tag, so the order of the items
        // does not matter; if it were not there, nothing would be chosen and the missing message
        // would fail the test.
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
        QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30));
        vcl::DrainPostedMessages();
        // The handler refers to the local list, so it is removed before the ASSERT, which may
        // leave the function early.
        Application->OnException = nullptr;
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], cxGetResourceString(&cxSEditPictureNotReadable));
        EXPECT_EQ(image->Picture()->GetWidth(), width);
        EXPECT_EQ(VarToStr(image->EditValue()), value);
    }
    // Focus is set on every call because the key goes to the editor's peer as real input, and
    // posted messages are drained so that the caller sees the finished effect.
    void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        image->SetFocus();
        QTest::keyClick(image->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    TMenuItem* MenuItem(TcxPopupMenuItem kind)
    {
        // The menu is brought up to date on every call, so Enabled, Visible and Caption reflect
        // the properties, picture and clipboard of this moment. The result is null when no item
        // carries the tag, and callers dereference it unchecked, so they must ask for a kind the
        // menu has.
        image->UpdateContextMenu();
        TMenuItem* items = image->ContextMenu()->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Tag == kind)
                return items->Items(i);
        return nullptr;
    }
    TcxImageProperties* props = nullptr;
};

TEST_F(CxImageEditorTest, PropertiesDefaultsAndGraphicClassByName)
{
    EXPECT_TRUE(props->Center());
    EXPECT_TRUE(props->Proportional());
    EXPECT_TRUE(props->ShowFocusRect());
    EXPECT_FALSE(props->Stretch());
    EXPECT_EQ(props->GraphicTransparency(), gtDefault);
    EXPECT_EQ(props->PopupMenuLayout()->MenuItems(), TcxPopupMenuLayout::DefaultMenuItems());
    EXPECT_EQ(props->GraphicClassName(), "TBitmap");
    EXPECT_FALSE(props->IsGraphicClassNameStored());
    EXPECT_EQ(image->Width(), 140);
    EXPECT_EQ(image->Height(), 100);
    EXPECT_TRUE(props->GetSupportedOperations().Contains(esoAutoHeight));
    EXPECT_TRUE(props->GetSpecialFeatures().Contains(esfBlobEditValue));

    // Class names are matched without regard to letter case: the lower-case name finds TJPEGImage.
    props->SetGraphicClassName("tjpegimage");
    EXPECT_EQ(props->GraphicClass(), TGraphicClass::Of<TJPEGImage>());
    props->SetGraphicClassName("TNoSuchGraphic");   // unknown: no change
    EXPECT_EQ(props->GraphicClass(), TGraphicClass::Of<TJPEGImage>());
    // Unlike an unknown name, an empty one is a valid request and clears the class.
    props->SetGraphicClassName("");
    EXPECT_FALSE(props->GraphicClass());

    // The display text never comes from the picture data: it is empty for Null without a caption,
    // and the caption for a value such as "x".
    EXPECT_EQ(props->GetDisplayText(Null), u"");
    props->SetCaption("(picture)");
    EXPECT_EQ(props->GetDisplayText("x"), u"(picture)");
}

// A new properties object already has a graphic class, so leaving the name out of the stream means
// "keep the default". Having no class at all therefore needs a marker of its own, which is written
// only in that case.
TEST_F(CxImageEditorTest, AnEmptyGraphicClassStreamsAndReadsBack)
{
    auto write = [](TPersistent* p) {
        rtl::TMemoryStream stream;
        {
            // The writer lives in an inner block so that it is destroyed, and its 64-byte buffer
            // flushed, before the stream's memory is read.
            rtl::TWriter writer(&stream, 64);
            writer.WriteProperties(p);
        }
        return std::string(reinterpret_cast<const char*>(stream.Memory()), std::size_t(stream.Size()));
    };
    const std::string withClass = write(props);
    EXPECT_EQ(withClass.find("IsGraphicClassNameEmpty"), std::string::npos);
    props->SetGraphicClass({});
    const std::string empty = write(props);
    ASSERT_NE(empty.find("IsGraphicClassNameEmpty"), std::string::npos);

    TcxImageProperties other(nullptr);
    // The target starts with a class, so finding none after reading proves that the marker cleared
    // it.
    EXPECT_TRUE(other.GraphicClass());
    rtl::TMemoryStream stream(std::vector<Byte>(empty.begin(), empty.end()));
    rtl::TReader reader(&stream, 64);
    reader.ReadProperties(&other);
    EXPECT_FALSE(other.GraphicClass());

    // The BLOB editor's picture class streams the same way under its own name.
    TcxBlobEditProperties blob(nullptr);
    ASSERT_TRUE(blob.PictureGraphicClass());
    EXPECT_EQ(write(&blob).find("IsPictureGraphicClassNameEmpty"), std::string::npos);
    blob.SetPictureGraphicClass({});
    const std::string blobEmpty = write(&blob);
    ASSERT_NE(blobEmpty.find("IsPictureGraphicClassNameEmpty"), std::string::npos);
    TcxBlobEditProperties blobOther(nullptr);
    rtl::TMemoryStream blobStream(std::vector<Byte>(blobEmpty.begin(), blobEmpty.end()));
    rtl::TReader blobReader(&blobStream, 64);
    blobReader.ReadProperties(&blobOther);
    EXPECT_FALSE(blobOther.PictureGraphicClass());
}

TEST_F(CxImageEditorTest, ValueAndPictureTravelBothWays)
{
    EXPECT_TRUE(image->EditValue().IsNull());
    auto bmp = Solid(20, 10, clBlue);
    const std::string bytes = BytesOf(bmp.get());
    image->SetEditValue(bytes);
    EXPECT_EQ(image->Picture()->GetWidth(), 20);
    EXPECT_EQ(VarToStr(image->EditValue()), bytes);
    // A value set by the program does not count as the user's modification.
    EXPECT_FALSE(image->Modified());

    // Neither a string nor an array, an empty string, a short or damaged value: no picture.
    for (const Variant& v : {Variant(42), Variant(std::string()), Variant(std::string("BM12345")),
                             Variant(std::string("BM garbage that is no bitmap"))}) {
        // A good picture is loaded before each bad value, so the empty picture afterwards shows
        // that the bad value cleared it. "BM12345" has the bitmap signature but, at 7 bytes, is
        // shorter than the 14-byte file header; the 28-byte text gets past that length with
        // nonsense in its fields.
        image->SetEditValue(bytes);
        image->SetEditValue(v);
        EXPECT_TRUE(image->Picture()->IsEmpty());
        EXPECT_TRUE(image->EditValue().IsNull());
    }
}

TEST_F(CxImageEditorTest, PaintsCaptionWhileEmptyAndPictureOwnSizeOrShrunk)
{
    props->SetCaption("NONE");
    form->Update();
    SavePng(image, "image_caption.png");
    const TRect client = image->ImageViewInfo()->ClientRect;
    // The fake font's glyphs are solid blocks: the middle row crosses the caption, centred.
    int first = -1, last = -1;
    // Scans one row for text-coloured pixels and keeps the first and last. Right is exclusive, so
    // the right margin is counted from Right - 1; the two margins may differ by one pixel when the
    // space left over is odd.
    const int midY = client.Top + client.Height() / 2;
    for (int x = client.Left; x < client.Right; ++x)
        if (PixelOf(image, x, midY) == Sys(clWindowText)) {
            last = x;
            if (first < 0)
                first = x;
        }
    ASSERT_GE(first, 0);
    EXPECT_LE(std::abs((first - client.Left) - (client.Right - 1 - last)), 1);

    SetPicture(20, 10, clRed);
    image->Update();
    TRect d = image->ImageViewInfo()->DrawRect();
    EXPECT_EQ(d.Width(), 20);   // small: own size, centred
    EXPECT_EQ(d.Height(), 10);
    // Half of the free width lies on the left. In a client area 136 wide, for example, that is
    // (136 - 20) / 2 = 58.
    EXPECT_EQ(d.Left - client.Left, (client.Width() - 20) / 2);
    EXPECT_EQ(PixelOf(image, d.Left + 1, d.Top + 1), Sys(clRed));
    // A small picture leaves the area around it in the window colour, so this point near the
    // corner must not be red.
    EXPECT_EQ(PixelOf(image, client.Left + 2, client.Top + 2), Sys(clWindow));

    SetPicture(400, 100, clGreen);   // large: shrinks keeping its aspect ratio
    image->Update();
    d = image->ImageViewInfo()->DrawRect();
    EXPECT_EQ(d.Width(), client.Width());
    // The width is the tighter limit, and the height follows at a quarter of it: a client width of
    // 136 would give 136 * 100 / 400 = 34.
    EXPECT_EQ(d.Height(), client.Width() * 100 / 400);
    SavePng(image, "image_proportional.png");

    props->SetProportional(false);   // no stretching asked: clipped at its own size
    image->Update();
    EXPECT_EQ(image->ImageViewInfo()->DrawRect().Width(), 400);
    // With Proportional off, Stretch gives up the aspect ratio and fills the whole client area.
    props->SetStretch(true);
    image->Update();
    EXPECT_EQ(image->ImageViewInfo()->DrawRect(), client);
}

TEST_F(CxImageEditorTest, ClipboardKeysCopyCutAndPaste)
{
    Clipboard()->Clear();
    SetPicture(12, 8, clRed);
    // Clears the mark so that the check after the copy shows that copying alone does not set it.
    image->SetModified(false);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(image->Modified());

    Key(Qt::Key_Delete, Qt::ShiftModifier);   // cut
    EXPECT_TRUE(image->Picture()->IsEmpty());
    EXPECT_TRUE(image->ModifiedAfterEnter());

    Key(Qt::Key_Insert, Qt::ShiftModifier);   // paste
    EXPECT_EQ(image->Picture()->GetWidth(), 12);
    // Emptied again so that the height checked next can only come from Ctrl+V, not from the paste
    // by Shift+Insert just before.
    image->Picture()->Assign(nullptr);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(image->Picture()->GetHeight(), 8);

    // A JPEG class keeps a pasted bitmap as a compressed JPEG.
    props->SetGraphicClass(TGraphicClass::Of<TJPEGImage>());
    image->Picture()->Assign(nullptr);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(image->Picture()->GetGraphic()), nullptr);
    // FF D8 is the marker every JPEG stream starts with, so the value itself is compressed data
    // and not a bitmap under another class.
    EXPECT_EQ(VarToStr(image->EditValue()).substr(0, 2), "\xFF\xD8");

    props->SetReadOnly(true);
    // In a read-only editor the cut key must leave the picture in place.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_FALSE(image->Picture()->IsEmpty());
}

TEST_F(CxImageEditorTest, ContextMenuEnablingTable)
{
    // With an empty clipboard Paste stays disabled in every row of the table; the case where it is
    // enabled follows after the loop.
    Clipboard()->Clear();
    struct Row {
        const char* name;
        bool picture, readOnly, icon;
        bool cut, copy, paste, del, load, save;
    } rows[] = {
        {"empty", false, false, false, false, false, false, false, true, false},
        {"picture", true, false, false, true, true, false, true, true, true},
        {"read-only", true, true, false, false, true, false, false, false, true},
        {"icon class", true, false, true, false, false, false, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        props->SetReadOnly(r.readOnly);
        // SetPicture supplies a bitmap in the icon row too, so what differs there, no Cut and no
        // Copy, follows from the class set in the properties.
        props->SetGraphicClass(r.icon ? TGraphicClass::Of<TIcon>() : TGraphicClass::Of<TBitmap>());
        if (r.picture)
            SetPicture(4, 4);
        else
            image->Picture()->Assign(nullptr);
        EXPECT_EQ(MenuItem(pmiCut)->Enabled, r.cut);
        EXPECT_EQ(MenuItem(pmiCopy)->Enabled, r.copy);
        EXPECT_EQ(MenuItem(pmiPaste)->Enabled, r.paste);
        EXPECT_EQ(MenuItem(pmiDelete)->Enabled, r.del);
        EXPECT_EQ(MenuItem(pmiLoad)->Enabled, r.load);
        EXPECT_EQ(MenuItem(pmiSave)->Enabled, r.save);
    }
    props->SetReadOnly(false);
    props->SetGraphicClass(TGraphicClass::Of<TBitmap>());
    SetPicture(4, 4);
    // A picture on the clipboard is the one condition the rows above lacked: the editor is
    // writable, its class is a bitmap, and now Paste is enabled.
    Clipboard()->Assign(image->Picture());
    EXPECT_TRUE(MenuItem(pmiPaste)->Enabled);
    props->SetGraphicClass(TGraphicClass::Of<TIcon>());   // icons never paste
    EXPECT_FALSE(MenuItem(pmiPaste)->Enabled);

    EXPECT_EQ(MenuItem(pmiCut)->Caption, "Cu&t");
    EXPECT_EQ(MenuItem(pmiSave)->Caption, "Save &As...");
}

TEST_F(CxImageEditorTest, ContextMenuVisibilityAndTheCustomItem)
{
    int customClicks = 0;
    // The sender must be the editor itself, not the menu item that was clicked.
    props->OnCustomClick = [&](TObject* sender) {
        EXPECT_EQ(sender, image);
        ++customClicks;
    };
    props->PopupMenuLayout()->SetMenuItems({pmiCopy, pmiCustom});
    props->PopupMenuLayout()->SetCustomMenuItemCaption("Scan...");
    image->UpdateContextMenu();
    TMenuItem* items = image->ContextMenu()->Items();
    // The nine entries include separators at indexes 4 and 7. With only Copy and the custom item
    // chosen, the separator at 4 is hidden because its group, Load and Save, is hidden too, while
    // the one at 7 stays to divide Copy from the custom item.
    std::vector<bool> visible;
    for (int i = 0; i < items->Count(); ++i)
        visible.push_back(items->Items(i)->Visible);
    // Cut Copy Paste Delete | Load Save | Custom
    EXPECT_EQ(visible, (std::vector<bool>{false, true, false, false, false, false, false, true, true}));
    EXPECT_EQ(MenuItem(pmiCustom)->Caption, "Scan...");
    EXPECT_TRUE(MenuItem(pmiCustom)->Enabled);

    // A right click opens the menu; the presenter picks the custom item.
    std::string seen;
    // Index 8 is the custom item, the last of the nine. Recording its caption also proves that the
    // presenter was called at all.
    SetMenuPresenter([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
        seen = menu->Items()->Items(8)->Caption;
        return menu->Items()->Items(8);
    });
    QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30));
    vcl::DrainPostedMessages();
    EXPECT_EQ(seen, "Scan...");
    EXPECT_EQ(customClicks, 1);

    // Without any item the editor shows no menu of its own.
    props->PopupMenuLayout()->SetMenuItems({});
    // Cleared so that an empty string after the click means the presenter was not called.
    seen.clear();
    QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30));
    vcl::DrainPostedMessages();
    EXPECT_EQ(seen, "");
}

TEST_F(CxImageEditorTest, MenuDeleteAndLoadSaveThroughTheDialogs)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("cximage_edit_test.bmp").toStdString();
    std::vector<TcxEditCloseUpReason> closes;
    // Collects how each load dialog ended. The open callback below reads this list as well, so it
    // drives the test besides being checked at the end.
    props->OnPopupClosed = [&](TcxControl*, TcxEditCloseUpReason reason) { closes.push_back(reason); };
    std::string saveFilter, saveExt;
    // The open callback answers by the state of closes. On the first load the list is empty, so it
    // returns false, a cancel; that cancel adds crCancel, and the second load then gets true and
    // reads the file.
    SetPictureDialogs({[&](const std::string&, std::string& name) {
                           name = path;
                           return !closes.empty() || false;
                       },
                       [&](const std::string& filter, const std::string& ext, std::string& name) {
                           saveFilter = filter;
                           saveExt = ext;
                           name = path;
                           return true;
                       }});
    // The 9 by 7 picture is saved first because the load further down reads this same file; its
    // width of 9 is how the test recognises it. The extension offered fits the bitmap class.
    SetPicture(9, 7, clBlue);
    image->SaveToFile();
    EXPECT_EQ(saveExt, "bmp");
    EXPECT_NE(saveFilter.find("*.bmp"), std::string::npos);

    // Picks by position: index 3 is Delete, after Cut, Copy and Paste.
    SetMenuPresenter([](TPopupMenu* menu, TPoint) { return menu->Items()->Items(3); });   // Delete
    QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(30, 30));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(image->Picture()->IsEmpty());
    EXPECT_TRUE(image->ModifiedAfterEnter());

    image->LoadFromFile();   // the first answer is a cancel
    EXPECT_TRUE(image->Picture()->IsEmpty());
    image->LoadFromFile();
    EXPECT_EQ(image->Picture()->GetWidth(), 9);
    EXPECT_EQ(closes, (std::vector<TcxEditCloseUpReason>{crCancel, crEnter}));
    std::remove(path.c_str());
}

// A bitmap file's headers that claim 60000 by 60000 pixels of 32 bits, with none following.
static QByteArray HugeBitmapHeader()
{
    QByteArray b;
    // Appends the low bytes of a number, lowest first, as bitmap headers store them: put(54, 4)
    // gives 36 00 00 00 in hexadecimal.
    const auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    b.append("BM");
    // 54 is the 14-byte file header plus the 40-byte info header. The same number serves as the
    // pixels' offset, so the data would have to begin exactly where the file ends.
    put(54, 4);   // the file's size, as little as it is
    put(0, 4);
    put(54, 4);   // pixels' offset
    put(40, 4);   // the info header's size
    // 60000 * 60000 pixels of 4 bytes are 14,400,000,000 bytes, more than 32 bits can count, so a
    // reader that trusts the header would ask for far too much memory or overflow.
    put(60000, 4);
    put(60000, 4);
    put(1, 2);
    put(32, 2);
    put(0, 4);    // no compression
    put(0, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    return b;
}

// A damaged picture file chosen through the menu's Load says, in the editor's own words, that the
// picture cannot be read (not where in the decoder it failed); picture and value stay.
TEST_F(CxImageEditorTest, ADamagedPictureFileSaysThePictureCannotBeRead)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png = BluePng();
    // The cases fail at different depths: no data, a wrong signature, a lone first byte, headers
    // without pixels, and data that stops halfway. The 33 bytes of header.png are the 8-byte PNG
    // signature and the 25-byte IHDR chunk.
    const std::pair<const char*, QByteArray> files[] = {
        {"cut.png", png.left(png.size() / 2)},
        {"text.bmp", QByteArray("not a picture at all")},
        {"empty.bmp", QByteArray()},   // a download that failed, a file cut to nothing
        {"empty.png", QByteArray()},
        {"empty.jpg", QByteArray()},
        {"empty.ico", QByteArray()},
        {"one.png", QByteArray(1, '\x89')},
        {"header.bmp", HugeBitmapHeader()},   // a header that claims more pixels than there are
        {"header.png", png.left(33)},          // the image header alone, no data
    };
    // The editor needs a picture and a value beforehand, or "unchanged" would prove nothing.
    SetPicture(9, 7, clBlue);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the editor opens the same path.
        file.close();
        ExpectLoadRefused(path);
    }
}

// A file chosen in the load dialog that is no picture file at all (a folder, a file the user may
// not read, a file gone since, a link to nothing): the user is told in the editor's words, and the
// picture and the value stay.
TEST_F(CxImageEditorTest, AChosenFileThatIsNoPictureFileSaysSoAndKeepsThePicture)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png = BluePng();
    // The file is closed when the lambda returns, so its content is on disk before the caller
    // changes permissions or loads it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    QDir(dir.path()).mkdir("folder.png");
    const QString locked = write("locked.png", png);
    // Leaves the owner only the right to write, so the file exists and holds a good PNG but cannot
    // be opened for reading.
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // The link's target is never created, and neither is gone.png in the list below.
    QFile::link(dir.filePath("nowhere.png"), dir.filePath("dangling.png"));
    const std::pair<const char*, QString> files[] = {
        {"a folder named .png", dir.filePath("folder.png")},
        {"a file the user may not read", locked},
        {"a file gone since", dir.filePath("gone.png")},
        {"a link to nothing", dir.filePath("dangling.png")},
    };
    SetPicture(9, 7, clBlue);
    for (const auto& [name, path] : files) {
        SCOPED_TRACE(name);
        // The name is wrapped in a std::string because comparing two char pointers would compare
        // addresses, not text.
        if (std::string(name) == "a file the user may not read" && QFileInfo(path).isReadable())
            continue;   // the superuser reads every file
        ExpectLoadRefused(path);
    }
}

TEST_F(CxImageEditorTest, ALargePictureScrollsWithinItsSize)
{
    // Both defaults are switched off: a proportional picture would shrink to fit, and a centred
    // one does not scroll.
    props->SetCenter(false);
    props->SetProportional(false);
    SetPicture(400, 300, clRed);
    image->Update();
    ASSERT_TRUE(image->HScrollBarVisible());
    ASSERT_TRUE(image->VScrollBarVisible());
    const TRect client = image->ImageViewInfo()->ClientRect;
    int pos = image->HScrollBar()->Position();
    // One line step moves the view by 8 pixels.
    image->HScrollBar()->Scroll(scLineDown, pos);
    EXPECT_EQ(image->ScrollOffset().X, 8);
    pos = image->VScrollBar()->Position();
    image->VScrollBar()->Scroll(scBottom, pos);
    // The furthest offset puts the picture's last row at the bottom of the client area. With a
    // client height of 96, for example, it is 300 - 96 = 204, and the picture is then drawn from
    // 204 pixels above the client's top.
    EXPECT_EQ(image->ScrollOffset().Y, 300 - client.Height());
    image->Update();
    EXPECT_EQ(image->ImageViewInfo()->DrawRect().Top, client.Top - (300 - client.Height()));
    SavePng(image, "image_scrolled.png");

    SetPicture(400, 300, clBlue);   // a new picture starts at the top-left again
    EXPECT_EQ(image->ScrollOffset(), (TPoint{0, 0}));
    props->SetCenter(true);   // centred pictures never scroll
    image->Update();
    EXPECT_FALSE(image->HScrollBarVisible());
}

TEST_F(CxImageEditorTest, CellsAreMeasuredAndPaintedWithoutAControl)
{
    std::unique_ptr<TcxCustomEditViewData> data(props->CreateViewData(image->EditStyle(), true));
    auto bmp = Solid(40, 20, clRed);
    const std::string bytes = BytesOf(bmp.get());
    TcxCanvas* canvas = image->Canvas();
    // A width or height of -1 sets no limit. Without a caption an empty value measures 0 wide but
    // still 15 high. The 40 by 20 picture keeps its 2:1 ratio when scaled, so a width of 20 gives
    // a height of 10, and a height of 5 gives a width of 10.
    struct Row {
        Variant value;
        int width, height;
        TSize expected;
    } rows[] = {
        {Null, -1, -1, {0, 15}},
        {bytes, -1, -1, {40, 20}},
        {bytes, 20, -1, {20, 10}},    // wider than the room: scaled to the width
        {bytes, -1, 5, {10, 5}},      // without a width, to the height
        {bytes, 100, -1, {40, 20}},   // fits: own size
    };
    for (const Row& r : rows) {
        // The size properties take the height first and the width last, the reverse of the order
        // in Row.
        const TSize s = data->GetEditContentSize(canvas, r.value, {r.height, 0, r.width});
        EXPECT_EQ(s.cx, r.expected.cx) << r.width << "x" << r.height;
        EXPECT_EQ(s.cy, r.expected.cy) << r.width << "x" << r.height;
    }
    props->SetCaption("Empty");
    // With a caption, an empty value is measured by the caption's text.
    EXPECT_EQ(data->GetEditContentSize(canvas, Null, {-1, 0, -1}), canvas->TextExtent("Empty"));
    // The height for a width of 7 is 15 * 7 / 30 = 3.5, chosen to show that the half is rounded up
    // and not cut off.
    auto odd = Solid(30, 15, clRed);
    EXPECT_EQ(data->GetEditContentSize(canvas, BytesOf(odd.get()), {-1, 0, 7}).cy, 4);   // 3.5 -> 4

    // A cell painted on a bitmap: the picture at its own size in the middle of the cell.
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(100, 60);
    TcxCanvas cellCanvas(target.Canvas());
    std::unique_ptr<TcxImageViewInfo> vi(static_cast<TcxImageViewInfo*>(props->GetViewInfoClass().Create()));
    // The order matters: the cell's layout is calculated first, then the value is turned into a
    // picture, and only then can the view info paint.
    data->CalculateEx(&cellCanvas, {0, 0, 100, 60}, {-1, -1}, cxmbNone, {}, vi.get(), false);
    data->EditValueToDrawValue(&cellCanvas, bytes, vi.get());
    // No control supplies a picture here, so the view info must hold its own.
    ASSERT_TRUE(vi->OwnsPicture());
    vi->PaintEx(&cellCanvas);
    const TRect d = vi->DrawRect();
    EXPECT_EQ(d.Width(), 40);
    // The offset 20, 10 is the centre of the 40 by 20 picture, while the point 2, 2 lies in the
    // margin that centring leaves in the 100 by 60 cell.
    EXPECT_EQ(target.Canvas()->GetPixel(d.Left + 20, d.Top + 10), clRed);
    EXPECT_EQ(target.Canvas()->GetPixel(2, 2), TColor(ColorToRGB(vi->BackgroundColor)));
    // Reusing the same view info for an empty value must drop the previous cell's picture, or it
    // would show up in the next cell.
    data->EditValueToDrawValue(&cellCanvas, Null, vi.get());
    EXPECT_EQ(vi->Picture(), nullptr);
    EXPECT_EQ(SavePicture(image->Picture()), "");   // the editor's picture was never touched
}

TEST_F(CxImageEditorTest, MenuPicturesAreDrawn)
{
    TImageList* images = cxImageMenuImages();
    ASSERT_EQ(images->Count(), 6);
    EXPECT_EQ(images->GetWidth(), 16);
    std::vector<std::string> looks;
    // The strip sets the six pictures side by side for a person to look at; the checks use the
    // separate bitmaps further down.
    auto strip = Solid(6 * 16, 16, clWhite);
    TcxCanvas stripCanvas(strip->Canvas());
    for (int i = 0; i < 6; ++i)
        stripCanvas.DrawImage(images, i * 16, 0, i);
    QImage shot(6 * 16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 6 * 16; ++x) {
            const TColor c = strip->Canvas()->GetPixel(x, y);
            // A TColor holds red in its lowest byte and blue in its third, the reverse of qRgb's
            // layout, so the channels are taken apart one by one.
            shot.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
    SaveTestPicture(shot.scaled(6 * 16 * 6, 16 * 6), "image_menu_pictures.png");
    for (int i = 0; i < 6; ++i) {
        // Each picture gets a fresh white bitmap, so that equal drawings give equal bytes and any
        // pixel that is not white was drawn by the picture.
        auto bmp = Solid(16, 16, clWhite);
        TcxCanvas c(bmp->Canvas());
        c.DrawImage(images, 0, 0, i);
        looks.push_back(BytesOf(bmp.get()));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += bmp->Canvas()->GetPixel(x, y) != clWhite;
        EXPECT_GT(drawn, 20) << i;
        EXPECT_LT(drawn, 256) << i;   // the corner colour stays out
    }
    // std::unique removes only neighbouring duplicates, so the list is sorted first. If it returns
    // the end, nothing was removed and all six pictures differ.
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(std::unique(looks.begin(), looks.end()), looks.end());
    // The registry knows the kind by its description.
    EXPECT_TRUE(FindRegisteredEditPropertiesClass("TcxImageProperties"));
}

TEST_F(CxImageEditorTest, AutoSizeTakesThePictureAndItsFrame)
{
    // The frame is what the control adds around its client area. It is measured before auto-sizing
    // changes the control; with a frame of 4, for example, a picture 50 wide would make the editor
    // 54 wide.
    const int frameW = image->Width() - image->ImageViewInfo()->ClientRect.Width();
    const int frameH = image->Height() - image->ImageViewInfo()->ClientRect.Height();
    image->SetEditAutoSize(true);
    SetPicture(50, 30);
    EXPECT_EQ(image->Width(), 50 + frameW);
    EXPECT_EQ(image->Height(), 30 + frameH);
    EXPECT_FALSE(image->HScrollBarVisible());   // an auto-sized editor never scrolls
    // A second picture shows that the size follows each change and is not settled only once, when
    // auto-sizing is switched on.
    SetPicture(70, 20);
    EXPECT_EQ(image->Width(), 70 + frameW);
}
