// The image combo box: what a value shows (matching item, default, numbers by value), the editor's
// layout with its image, new items taking the next image, and a choice from the open list.
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "platform/rtl/Unicode.h"
#include "platform/vcl/EditBox.h"
#include "platform/vcl/Graphics.h"
#include "toolkit/core/cxLookAndFeelPainters.h"
#include "toolkit/core/cxLookAndFeels.h"
#include "toolkit/editors/cxEditConsts.h"
#include "toolkit/editors/cxEditUtils.h"
#include "toolkit/editors/cxImageComboBox.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace cx;

namespace {

class ImageComboBoxTest : public ::testing::Test, public VclFixture {
protected:
    void SetUp() override
    {
        units.Initialize();
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 320, 200);
        images = new TCustomImageList(form);
        images->SetWidth(12);
        images->SetHeight(12);
        for (TColor c : {clRed, clGreen, clBlue}) {
            TBitmap b;
            b.SetSize(12, 12);
            b.Canvas()->Brush()->SetColor(c);
            b.Canvas()->FillRect({0, 0, 12, 12});
            images->Add(&b, nullptr);
        }
        edit = new TcxImageComboBox(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
        p = edit->Properties();
        p->SetImages(images);
        for (auto [value, text] : {std::pair{1, "one"}, std::pair{2, "two"}, std::pair{3, "three"}}) {
            TcxImageComboBoxItem* item = p->Items()->Add();
            item->SetValue(Variant(value));
            item->SetDescription(text);
        }
    }
    void TearDown() override
    {
        form->Free();
        units.Finalize();
    }
    // Focuses the field and opens the list with F4, as a user does.
    bool OpenByKeys()
    {
        if (!Activate(form))
            return false;
        edit->InnerTextEditControl()->SetFocus();
        if (!SpinUntil([&] { return edit->InnerTextEditControl()->Focused(); }))
            return false;
        Key(Qt::Key_F4);
        return SpinUntil([&] { return edit->DroppedDown(); });
    }
    void Key(Qt::Key k)
    {
        QTest::sendKeyEvent(QTest::Click, edit->InnerTextEditControl()->Box()->Widget(), k, QString(), Qt::NoModifier);
        Settle();
    }
    TcxImageComboBoxViewInfo* ViewInfo() { return static_cast<TcxImageComboBoxViewInfo*>(edit->EditViewInfo()); }
    const EditorUnits units{cxTextEditUnit::Initialize, cxImageComboBoxUnit::Initialize};
    TForm* form = nullptr;
    TCustomImageList* images = nullptr;
    TcxImageComboBox* edit = nullptr;
    TcxImageComboBoxProperties* p = nullptr;
};

TEST_F(ImageComboBoxTest, WhatAValueShows)
{
    p->SetDefaultDescription("(none)");
    p->SetDefaultImageIndex(2);
    struct Row {
        const char* name;
        Variant value;
        std::string text;
        int image;
    };
    const Row rows[] = {
        {"an integer item", Variant(2), "two", 1},
        {"a float finds the integer item", Variant(1.0), "one", 0},
        {"no item: the defaults", Variant(7), "(none)", 2},
        {"null: the defaults", Variant::MakeNull(), "(none)", 2},
    };
    for (const Row& r : rows) {
        std::string text;
        int image = -9;
        p->GetImageComboBoxDisplayValue(r.value, text, image);
        EXPECT_EQ(text, r.text) << r.name;
        EXPECT_EQ(image, r.image) << r.name;
        EXPECT_EQ(Utf16ToUtf8(p->GetDisplayText(r.value)), r.text) << r.name;
    }
    // On the editor the value's item and image are shown.
    edit->SetEditValue(Variant(1.0));
    EXPECT_EQ(edit->Text(), "one");
    EXPECT_EQ(edit->ItemIndex(), 0);
    edit->SetEditValue(Variant(9));
    EXPECT_EQ(edit->Text(), "(none)");
    EXPECT_EQ(edit->ItemIndex(), -1);
    p->SetDefaultImageIndex(-1);
    std::string text;
    int image = 0;
    p->GetImageComboBoxDisplayValue(Variant(9), text, image);
    EXPECT_EQ(image, -1);
}

TEST_F(ImageComboBoxTest, NewItemsTakeTheNextImageWhileThereIsOne)
{
    // Three images, three items made above: 0, 1, 2; a fourth gets none.
    EXPECT_EQ(p->Items()->Items(0)->ImageIndex(), 0);
    EXPECT_EQ(p->Items()->Items(2)->ImageIndex(), 2);
    EXPECT_EQ(p->Items()->Add()->ImageIndex(), -1);
}

TEST_F(ImageComboBoxTest, LayoutWithTheImage)
{
    ASSERT_TRUE(Activate(form));
    edit->SetEditValue(Variant(2));
    edit->Invalidate();
    Settle();
    TcxImageComboBoxViewInfo* vi = ViewInfo();
    EXPECT_EQ(vi->ImageIndex, 1);
    EXPECT_EQ(vi->ImageRect.Width(), 12);
    EXPECT_GE(vi->TextRect.Left, vi->ImageRect.Right + 2);   // text right of the image

    p->SetImageAlign(iaRight);
    Settle();
    EXPECT_LE(vi->TextRect.Right, vi->ImageRect.Left - 2);

    // Without descriptions: the image centred, no text, typed text finds nothing.
    p->SetShowDescriptions(false);
    Settle();
    const TRect c = vi->ClientRect;
    EXPECT_NEAR((vi->ImageRect.Left + vi->ImageRect.Right) / 2, (c.Left + c.Right) / 2, 2);
    EXPECT_TRUE(vi->Text.empty());
    EXPECT_FALSE(p->FindLookupText("two"));

    // An image wider than the client area leaves no room for the text.
    p->SetShowDescriptions(true);
    images->SetWidth(400);
    Settle();
    EXPECT_EQ(vi->TextRect.Width(), 0);
}

// With MultiLineText a long description wraps in the list: its row is taller than the one-line
// rows around it, and the rows still stack and answer the keys.
TEST_F(ImageComboBoxTest, MultiLineDescriptionsMakeTallerRows)
{
    p->Items()->Items(1)->SetDescription("集中器 二号 载波 通道 上行 下行 抄表 路由 中继 测试 记录");
    p->SetMultiLineText(true);
    ASSERT_TRUE(OpenByKeys());
    TcxCustomEditListBox* list = edit->LookupData()->List();
    const TRect r0 = list->ItemRect(0), r1 = list->ItemRect(1), r2 = list->ItemRect(2);
    EXPECT_EQ(r0.Height(), r2.Height());
    EXPECT_GE(r1.Height(), 2 * r0.Height() - 2);
    EXPECT_EQ(r1.Top, r0.Bottom);
    EXPECT_EQ(r2.Top, r1.Bottom);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(VarToStr(edit->EditValue()), "2");
}

// On the screen the item's image shows whole, the field (where one shows) right of it.
TEST_F(ImageComboBoxTest, TheImageShowsBesideTheField)
{
    ASSERT_TRUE(Activate(form));
    edit->SetEditValue(Variant(2));   // the green image
    for (TcxEditDropDownListStyle style : {lsFixedList, lsEditList}) {
        SCOPED_TRACE(style);
        p->SetDropDownListStyle(style);
        edit->SetFocus();
        Settle();
        const QImage shot = edit->Peer()->grab().toImage();
        const TRect image = ViewInfo()->ImageRect;
        const TRect field = edit->InnerEdit()->GetControl()->BoundsRect();
        int green = 0;
        for (int y = image.Top; y < image.Bottom; ++y)
            for (int x = image.Left; x < image.Right; ++x)
                green += (shot.pixel(x, y) & 0xFFFFFF) == 0x008000;
        EXPECT_EQ(green, image.Width() * image.Height());
        EXPECT_GE(field.Left, image.Right);
    }
}

TEST_F(ImageComboBoxTest, AChoiceFromTheListSetsTheItemsValue)
{
    ASSERT_TRUE(OpenByKeys());
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(VarToStr(edit->EditValue()), "2");
    EXPECT_EQ(edit->Text(), "two");
    EXPECT_EQ(GetRegisteredEditProperties()->GetDescriptionByClass(&TcxImageComboBoxProperties::StaticClass()),
              "ImageComboBox");
}

} // namespace
