// The BLOB editor: cell icons and texts by kind and paint style, the popup memo with its OK and
// Cancel buttons driven by real keys and clicks, the storing rules, and where the buttons go.
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestPictures.h"

#include "platform/vcl/PictureDialogs.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <set>

using namespace cx;

namespace {

class BlobEditTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    BlobEditTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                        cxBlobEditUnit::Initialize})
    {
    }
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(edit->PopupControl()); }
    void Open()
    {
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
        ASSERT_TRUE(edit->DroppedDown());
        ASSERT_TRUE(Memo());
    }
    void WaitClosed() { SpinUntil([&] { return !edit->DroppedDown(); }); }
    // A picture editor holding a bitmap of the size.
    void HoldPicture(int width, int height)
    {
        auto* bitmap = new TBitmap();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(width, height);
        TPicture picture;
        picture.SetGraphic(bitmap);   // taken over
        edit->Properties()->SetBlobEditKind(bekPict);
        edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
        edit->SetEditValue(Variant(SavePicture(&picture)));
    }
    // F4 on the focused editor; the popup's picture.
    TcxPopupImage* OpenPicture()
    {
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown(); });
        return dynamic_cast<TcxPopupImage*>(edit->PopupControl());
    }
};

TEST_F(BlobEditTest, IconsAndCellTextsByKind)
{
    struct Row {
        TcxBlobEditKind kind;
        Variant value;
        int icon;
        const char* word;   // bpsDefault
    } rows[] = {
        {bekMemo, Variant::MakeNull(), 2, "(memo)"},
        {bekMemo, Variant(std::string("text")), 3, "(MEMO)"},
        {bekMemo, Variant(std::string()), 2, "(MEMO)"},
        {bekPict, Variant::MakeNull(), 4, "(picture)"},
        {bekPict, Variant(std::string("\x42\x4d")), 5, "(PICTURE)"},
        {bekOle, Variant::MakeNull(), 6, ""},
        {bekOle, Variant(std::string("x")), 7, ""},
        {bekBlob, Variant::MakeNull(), 0, ""},
        {bekBlob, Variant(std::string("x")), 1, ""},
    };
    TcxBlobEditProperties* p = edit->Properties();
    for (const Row& r : rows) {
        p->SetBlobEditKind(r.kind);
        p->SetBlobPaintStyle(bpsIcon);
        EXPECT_EQ(p->GetImageIndex(r.value), r.icon) << r.kind << " " << r.word;
        EXPECT_EQ(p->GetBlobText(r.value), "") << r.kind;
        p->SetBlobPaintStyle(bpsDefault);
        EXPECT_EQ(p->GetBlobText(r.value), r.word) << r.kind;
    }
    // The text style shows a memo's first line; the display text for sorting and filtering.
    p->SetBlobEditKind(bekMemo);
    p->SetBlobPaintStyle(bpsText);
    EXPECT_EQ(p->GetBlobText(Variant(std::string("first\r\nsecond"))), "first");
    EXPECT_EQ(p->GetDisplayText(Variant(std::string("first\r\nsecond"))), u"first\r\nsecond");
    p->SetBlobEditKind(bekOle);
    EXPECT_EQ(p->GetDisplayText(Variant(std::string("x"))), u"OLE");
    EXPECT_EQ(p->GetDisplayText(Variant::MakeNull()), u"");
    // Eight icons of 18 by 16.
    EXPECT_EQ(cxBlobEditImages()->Count(), 8);
    EXPECT_EQ(cxBlobEditImages()->GetWidth(), 18);
    EXPECT_EQ(cxBlobEditImages()->GetHeight(), 16);
}

TEST_F(BlobEditTest, KindSetsTheButtonAndAutoBecomesBlobWithoutData)
{
    TcxBlobEditProperties fresh(nullptr);
    EXPECT_EQ(fresh.BlobEditKind(), bekAuto);
    EXPECT_EQ(fresh.Buttons()->Items(0)->Kind(), bkEllipsis);
    TcxBlobEditProperties* p = edit->Properties();
    p->SetBlobEditKind(bekMemo);
    EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
    // The stand-alone editor's binding answers memo; properties without a binding give BLOB.
    p->SetBlobEditKind(bekAuto);
    p->CorrectBlobEditKind();
    EXPECT_EQ(p->BlobEditKind(), bekMemo);
    TcxBlobEditProperties unbound(nullptr);
    unbound.CorrectBlobEditKind();
    EXPECT_EQ(unbound.BlobEditKind(), bekBlob);
    EXPECT_TRUE(p->ImmediatePopup());
    EXPECT_EQ(p->PopupMinWidth(), 160);
    EXPECT_EQ(p->PopupMinHeight(), 140);
    EXPECT_EQ(GetRegisteredEditProperties()->GetDescriptionByClass(&TcxBlobEditProperties::StaticClass()), "BlobEdit");
    // The filter helper exists but the unit leaves it unregistered.
    TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindHelper(&TcxBlobEditProperties::StaticClass());
    EXPECT_NE(helper, TcxCustomFilterEditHelper::Of<TcxFilterBlobEditHelper>());
}

TEST_F(BlobEditTest, OleAndBlobNeverOpen)
{
    for (TcxBlobEditKind kind : {bekOle, bekBlob}) {
        edit->Properties()->SetBlobEditKind(kind);
        Focus(edit);
        Key(edit, Qt::Key_F4);
        vcl::DrainPostedMessages();
        EXPECT_FALSE(edit->DroppedDown()) << kind;
    }
}

TEST_F(BlobEditTest, StoringTable)
{
    enum Action { OkButton, CancelButton, Esc, F4, CtrlEnter };
    struct Row {
        const char* name;
        bool alwaysSave;
        bool readOnly;
        bool modify;
        Action action;
        bool stored;
    } rows[] = {
        {"OK", false, false, true, OkButton, true},
        {"Ctrl+Enter", false, false, true, CtrlEnter, true},
        {"Cancel", true, false, true, CancelButton, false},
        {"Esc", true, false, true, Esc, false},
        {"F4 saving", true, false, true, F4, true},
        {"F4 not saving", false, false, true, F4, false},
        {"read-only", true, true, true, F4, false},
        {"not modified", true, false, false, OkButton, false},
    };
    for (const Row& r : rows) {
        edit->Properties()->SetBlobEditKind(bekMemo);
        edit->Properties()->SetAlwaysSaveData(r.alwaysSave);
        edit->Properties()->SetReadOnly(r.readOnly);
        edit->SetEditValue(Variant(std::string("old")));
        reasons.clear();
        Open();
        EXPECT_EQ(Memo()->Text(), "old") << r.name;
        if (r.readOnly) {
            EXPECT_FALSE(edit->OKButton()) << r.name;
            EXPECT_EQ(edit->CancelButton()->Caption(), "&Close") << r.name;
        } else {
            ASSERT_TRUE(edit->OKButton()) << r.name;
            EXPECT_EQ(edit->CancelButton()->Caption(), "&Cancel") << r.name;
            EXPECT_FALSE(edit->OKButton()->Enabled()) << r.name;
        }
        if (r.modify) {
            Key(Memo(), Qt::Key_End);
            Type(Memo(), "er");
        }
        if (r.modify && !r.readOnly) {
            EXPECT_TRUE(edit->OKButton()->Enabled()) << r.name;
        }
        switch (r.action) {
        case OkButton:
            if (edit->OKButton() && edit->OKButton()->Enabled())
                QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
            else
                edit->ClosePopupWith(mrOk);
            break;
        case CancelButton: QTest::mouseClick(edit->CancelButton()->Peer(), Qt::LeftButton); break;
        case Esc: Key(Memo(), Qt::Key_Escape); break;
        case F4: Key(Memo(), Qt::Key_F4); break;
        case CtrlEnter: Key(Memo(), Qt::Key_Return, Qt::ControlModifier); break;
        }
        vcl::DrainPostedMessages();
        WaitClosed();
        EXPECT_FALSE(edit->DroppedDown()) << r.name;
        EXPECT_EQ(VarToStr(edit->EditValue()), r.stored ? "older" : "old") << r.name;
        EXPECT_EQ(reasons.size(), 1u) << r.name;
    }
}

TEST_F(BlobEditTest, EnterIsANewLineInAMemoThatWantsReturns)
{
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->SetEditValue(Variant(std::string("a")));
    Open();
    Key(Memo(), Qt::Key_End);
    Key(Memo(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(edit->DroppedDown());
    Key(Memo(), Qt::Key_Escape);
    WaitClosed();
    edit->Properties()->SetMemoWantReturns(false);
    Open();
    Key(Memo(), Qt::Key_End);
    Type(Memo(), "b");
    Key(Memo(), Qt::Key_Return, Qt::NoModifier, "\r");
    WaitClosed();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(VarToStr(edit->EditValue()), "ab");
}

TEST_F(BlobEditTest, ButtonsSitBesideTheGrip)
{
    // h = 20, button width 60, panel 26 (spare 6); a 300-pixel window. Right grip: Cancel ends
    // h div 6 left of it; left grip: Cancel mirrors it from the right edge (at least 2 (h div 6)).
    struct Row {
        TcxEditCorner corner;
        TRect grip;
        TRect cancel, ok;
    } rows[] = {
        {ecoBottomRight, {284, 184, 298, 198}, {221, 177, 281, 197}, {155, 177, 215, 197}},
        {ecoBottomLeft, {2, 184, 16, 198}, {234, 177, 294, 197}, {168, 177, 228, 197}},
        {ecoTopRight, {284, 2, 298, 16}, {221, 3, 281, 23}, {155, 3, 215, 23}},
        {ecoTopLeft, {10, 2, 24, 16}, {230, 3, 290, 23}, {164, 3, 224, 23}},
    };
    for (const Row& r : rows) {
        const TcxBlobButtonsLayout l = cxBlobCalcButtons(r.grip, r.corner, 300, 60, 20, 26, true);
        EXPECT_EQ(l.Cancel, r.cancel) << r.corner;
        EXPECT_EQ(l.OK, r.ok) << r.corner;
    }
    EXPECT_TRUE(cxRectIsEmpty(cxBlobCalcButtons({}, ecoBottomRight, 300, 60, 20, 26, false).OK));
    // The live popup: both buttons in the system panel below the memo, Cancel right of OK.
    edit->Properties()->SetBlobEditKind(bekMemo);
    Open();
    TcxButton* cancel = edit->CancelButton();
    TcxButton* ok = edit->OKButton();
    EXPECT_GT(cancel->Top(), Memo()->Top() + Memo()->Height() - 1);
    EXPECT_EQ(ok->Top(), cancel->Top());
    EXPECT_EQ(ok->Left() + ok->Width() + edit->ButtonHeight() / 3, cancel->Left());
    EXPECT_LE(cancel->Left() + cancel->Width(), edit->PopupWindow()->Width());
    edit->PopupWindow()->Update();
    SaveTestPicture(edit->PopupWindow()->Peer()->grab().toImage(), "blob_edit_popup.png");
    Key(Memo(), Qt::Key_Escape);
    WaitClosed();
}

TEST_F(BlobEditTest, TheCellShowsTheKindsIconOrItsWord)
{
    TcxBlobEditProperties* p = edit->Properties();
    p->SetBlobEditKind(bekMemo);
    edit->SetEditValue(Variant(std::string("x")));
    edit->Invalidate();
    Settle();
    auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(edit->EditViewInfo());
    ASSERT_TRUE(vi);
    EXPECT_EQ(vi->ImageIndex, 3);
    EXPECT_TRUE(vi->Text.empty());
    EXPECT_EQ(vi->IconRect.Width(), 18);
    EXPECT_NEAR((vi->IconRect.Left + vi->IconRect.Right) / 2, (vi->ClientRect.Left + vi->ClientRect.Right) / 2, 1);
    // The picture of the editor shows the icon's page: white inside a black frame, on the
    // editor's own background (the field takes no room).
    edit->Update();
    const QImage shot = edit->Peer()->grab().toImage();
    SaveTestPicture(shot.scaled(shot.width() * 3, shot.height() * 3), "blob_edit_cell.png");
    EXPECT_EQ(shot.pixelColor(QPoint(vi->IconRect.Left + 8, vi->IconRect.Top + 5)), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(QPoint(vi->IconRect.Left + 3, vi->IconRect.Top + 5)), QColor(Qt::black));
    p->SetBlobPaintStyle(bpsDefault);
    Settle();
    vi = dynamic_cast<TcxBlobEditViewInfo*>(edit->EditViewInfo());
    EXPECT_EQ(vi->ImageIndex, -1);
    EXPECT_EQ(vi->Text, u"(MEMO)");
}

// The screen shows what the editor's value says in every paint style, while its memo popup is
// closed and while it is open with other text typed in it.
TEST_F(BlobEditTest, TheEditorShowsItsStoredValueInEveryPaintStyle)
{
    TcxBlobEditProperties* p = edit->Properties();
    p->SetBlobEditKind(bekMemo);
    edit->SetEditValue(Variant(std::string("WWWW\r\nsecond")));
    auto inkBesideTheIcon = [&] {
        edit->Update();
        Settle();
        const QImage shot = edit->Peer()->grab().toImage();
        auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(edit->EditViewInfo());
        const TRect c = vi->ClientRect;
        int ink = 0;
        for (int y = c.Top + 2; y < c.Bottom - 2; ++y)
            for (int x = c.Left + 2; x < c.Right - 2; ++x)
                if (!cxRectPtIn(vi->IconRect, {x, y}) && qGray(shot.pixel(x, y)) < 0x60)
                    ++ink;
        return ink;
    };
    struct Case {
        TcxBlobPaintStyle style;
        bool text;   // text drawn beside (or instead of) the icon
    } cases[] = {{bpsText, true}, {bpsDefault, true}, {bpsIcon, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        p->SetBlobPaintStyle(c.style);
        EXPECT_EQ(inkBesideTheIcon() > 20, c.text);
        Open();
        Type(Memo(), "zz");
        EXPECT_EQ(inkBesideTheIcon() > 20, c.text);
        Key(Memo(), Qt::Key_Escape);
        WaitClosed();
    }
    // The text style's picture is the stored first line, the default style's the word.
    p->SetBlobPaintStyle(bpsText);
    const int line = inkBesideTheIcon();
    p->SetBlobPaintStyle(bpsDefault);
    EXPECT_NE(inkBesideTheIcon(), line);
}

// The icon is a glyph on the editor's background colour; a disabled editor greys it and keeps
// its page and lines apart (not one grey square).
TEST_F(BlobEditTest, TheIconIsDrawnOnTheBackgroundColourAndGreyedWhenDisabled)
{
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->SetEditValue(Variant(std::string("x")));
    edit->Style()->SetColor(clYellow);
    auto icon = [&](TColor& background) {
        edit->Update();
        Settle();
        const QImage shot = edit->Peer()->grab().toImage();
        auto* vi = dynamic_cast<TcxBlobEditViewInfo*>(edit->EditViewInfo());
        background = vi->BackgroundColor;
        const auto rgb = ColorToRGB(background);
        const QRgb bg = qRgb(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
        struct {
            int background = 0, black = 0, white = 0;
            std::set<QRgb> shades;   // the icon's own colours
        } n;
        for (int y = vi->IconRect.Top; y < vi->IconRect.Bottom; ++y)
            for (int x = vi->IconRect.Left; x < vi->IconRect.Right; ++x) {
                const QRgb px = shot.pixel(x, y) | 0xFF000000;
                n.background += px == bg;
                n.black += px == qRgb(0, 0, 0);
                n.white += px == qRgb(255, 255, 255);
                if (px != bg)
                    n.shades.insert(px);
            }
        return n;
    };
    TColor background;
    auto enabled = icon(background);
    EXPECT_EQ(background, clYellow);
    EXPECT_GT(enabled.background, 20);   // the masked corners show the editor's colour
    EXPECT_GT(enabled.black, 20);        // the page's frame
    EXPECT_GT(enabled.white, 20);        // the page
    edit->SetEnabled(false);
    auto disabled = icon(background);
    EXPECT_GT(disabled.background, 20);
    EXPECT_EQ(disabled.black, 0);
    EXPECT_GE(disabled.shades.size(), 3u);
}

TEST_F(BlobEditTest, ACharacterTypedOnTheClosedEditorReplacesTheMemoText)
{
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->Properties()->SetMemoAutoReplace(true);
    edit->SetEditValue(Variant(std::string("old")));
    Focus(edit);
    Type(edit, "z");
    SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->Text() == "z"; });
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(Memo()->Text(), "z");
    EXPECT_TRUE(edit->OKButton()->Enabled());
    QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
    WaitClosed();
    EXPECT_EQ(VarToStr(edit->EditValue()), "z");
    // A read-only memo drops the character.
    edit->Properties()->SetReadOnly(true);
    Focus(edit);
    Type(edit, "q");
    SpinUntil([&] { return edit->DroppedDown(); });
    vcl::DrainPostedMessages();
    if (edit->DroppedDown()) {
        EXPECT_EQ(Memo()->Text(), "z");
    }
}

// A memo's value is its memo's text, not its field's: a text the program gives it without the
// focus (nothing opens the memo there) is refused, the value kept, not emptied.
TEST_F(BlobEditTest, TheProgramsTextGivenToAMemoWithoutTheFocusKeepsItsValue)
{
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->SetEditValue(Variant(std::string("旧值")));
    Focus(other);
    edit->SetSelText("电表");
    vcl::DrainPostedMessages();
    EXPECT_FALSE(edit->DroppedDown());
    Focus(edit);
    Focus(other);
    EXPECT_EQ(VarToStr(edit->EditValue()), "旧值");
}

// What the popup memo is given by any road (a paste by every road, an input method's commit) is one
// step Ctrl+Z and the menu's 撤消 take back, and OK stores the text given back and typed on; a word
// still composed when a click outside closes the popup is finished in the memo and kept with it.
TEST_F(BlobEditTest, WhatThePopupMemoIsGivenIsOneStepToUndoAndAComposedWordIsKept)
{
    using Roads = TextInputTest;
    edit->Properties()->SetBlobEditKind(bekMemo);
    for (Roads::TextRoad road : {Roads::ByPaste, Roads::ByShiftInsert, Roads::ByMiddleButton, Roads::ByMenuPaste,
                                 Roads::ByOneCommit})
        for (Roads::UndoRoad undo : {Roads::ByCtrlZ, Roads::ByMenuUndo}) {
            const std::string row = std::string(Roads::RoadName(road)) + ", then " + Roads::UndoName(undo);
            edit->SetEditValue(Variant(std::string("电表")));
            Open();
            Key(Memo(), Qt::Key_End, Qt::ControlModifier);
            Roads::Give(Memo(), QString::fromUtf8("读数"), road);
            EXPECT_EQ(Memo()->Text(), "电表读数") << row;
            Roads::UndoBy(Memo(), undo);
            EXPECT_EQ(Memo()->Text(), "电表") << row;
            Type(Memo(), QString::fromUtf8("值"));
            Key(Memo(), Qt::Key_Return, Qt::ControlModifier);
            WaitClosed();
            EXPECT_EQ(VarToStr(edit->EditValue()), "电表值") << row;
        }
    edit->SetEditValue(Variant(std::string("电表")));
    Open();
    Key(Memo(), Qt::Key_End, Qt::ControlModifier);
    {
        TestInputMethod im(TestInputMethod::Commits);
        im.Compose(QString::fromUtf8("读数"));
        QTest::mouseClick(other->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
        vcl::DrainPostedMessages();
        WaitClosed();
    }
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(VarToStr(edit->EditValue()), "电表读数");
}

// On a dialog run modally with a Default and a Cancel button the open popup takes its own keys
// first: Enter is a line break in the memo, Ctrl+Enter stores and Esc closes the popup, and the
// dialog goes on; the next Enter is the Default button's, and the program reads what OK stored.
TEST_F(BlobEditTest, OnADialogThePopupTakesEnterAndEscBeforeTheDialogsButtons)
{
    TForm* dialog = NewOkCancelDialog(160).form;
    auto* blob = new TcxBlobEdit(dialog);
    blob->SetParent(dialog);
    blob->SetBounds(10, 10, 200, 24);
    blob->Properties()->SetBlobEditKind(bekMemo);
    blob->SetEditValue(Variant(std::string("old")));
    dialog->SetActiveControl(blob);
    const auto memo = [&] { return dynamic_cast<TcxPopupMemo*>(blob->PopupControl()); };
    const auto open = [&] {
        Focus(blob);
        Key(blob, Qt::Key_F4);
        return SpinUntil([&] { return blob->DroppedDown() && memo() && memo()->IsEditFocused(); });
    };
    std::vector<std::string> trail;
    testmodal::TModalAnswer answer("the dialog holding the BLOB editor", [&] {
        ASSERT_TRUE(open());
        Key(memo(), Qt::Key_End, Qt::ControlModifier);
        Type(memo(), "er");
        Key(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
        trail.push_back(std::string("Enter: ") + (blob->DroppedDown() ? "open" : "closed") + ", result " +
                        std::to_string(dialog->ModalResult()));
        Key(memo(), Qt::Key_Backspace, Qt::NoModifier, "\b");
        Key(memo(), Qt::Key_Return, Qt::ControlModifier);
        SpinUntil([&] { return !blob->DroppedDown(); });
        trail.push_back(std::string("Ctrl+Enter: ") + (blob->DroppedDown() ? "open" : "closed") + ", result " +
                        std::to_string(dialog->ModalResult()) + ", value " + VarToStr(blob->EditValue()));
        ASSERT_TRUE(open());
        Type(memo(), "x");
        Key(memo(), Qt::Key_Escape);
        SpinUntil([&] { return !blob->DroppedDown(); });
        trail.push_back(std::string("Esc: ") + (blob->DroppedDown() ? "open" : "closed") + ", result " +
                        std::to_string(dialog->ModalResult()) + ", value " + VarToStr(blob->EditValue()));
        if (dialog->ModalResult() == mrNone) {
            ASSERT_TRUE(testkeys::Key(Qt::Key_Return));
        }
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(trail, (std::vector<std::string>{"Enter: open, result 0", "Ctrl+Enter: closed, result 0, value older",
                                              "Esc: closed, result 0, value older"}));
    EXPECT_EQ(VarToStr(blob->EditValue()), "older");
    dialog->Free();
    vcl::DrainPostedMessages();
}

// A handler of the stored value that shows a box, or raises, as OK stores the memo's text: the
// text is stored once, the box runs (or the failure reaches the application's handler once), the
// popup is closed with no window of it left, and the field has the keys again.
TEST_F(BlobEditTest, AHandlerThatShowsABoxOrRaisesAsThePopupStoresLeavesItClosedAndStored)
{
    edit->Properties()->SetBlobEditKind(bekMemo);
    std::vector<std::string> told;
    Application->OnException = [&](TObject*, const Exception& x) { told.push_back(x.Message); };
    for (bool raises : {false, true}) {
        const char* name = raises ? "raises" : "shows a box";
        edit->SetEditValue(Variant(std::string("old")));
        int fired = 0;
        edit->Properties()->OnEditValueChanged = [&, raises = raises](TObject*) {
            ++fired;
            if (raises)
                throw Exception("主机拒绝");
            auto* box = new TForm(nullptr);
            box->SetBounds(200, 200, 200, 80);
            testmodal::TModalAnswer answer("the box of the value's handler", [box] { box->SetModalResult(mrOk); });
            box->ShowModal();
            box->Free();
        };
        told.clear();
        Open();
        Key(Memo(), Qt::Key_End, Qt::ControlModifier);
        Type(Memo(), "er");
        Key(Memo(), Qt::Key_Return, Qt::ControlModifier);
        WaitClosed();
        vcl::DrainPostedMessages();
        EXPECT_FALSE(edit->DroppedDown()) << name;
        EXPECT_EQ(cxPopupWindowCount(), 0) << name;
        EXPECT_EQ(VarToStr(edit->EditValue()), "older") << name;
        EXPECT_EQ(fired, 1) << name;
        EXPECT_EQ(told, raises ? std::vector<std::string>{"主机拒绝"} : std::vector<std::string>{}) << name;
        EXPECT_TRUE(SpinUntil([&] { return edit->InnerEdit()->GetControl()->Focused(); })) << name;
        edit->Properties()->OnEditValueChanged = nullptr;
    }
    Application->OnException = nullptr;
}

// The memo popup's scroll bars, asked for with its word wrap off, are drawn where they lie: what
// the popup shows there is what the bars paint, the second opening as the first.
TEST_F(BlobEditTest, TheMemoPopupsBarsAreDrawnWhereTheyLie)
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->Properties()->SetMemoScrollBars(ssBoth);
    edit->Properties()->SetMemoWordWrap(false);
    edit->SetEditValue(Variant(lines));
    for (int opening = 1; opening <= 2; ++opening) {
        Open();
        vcl::DrainPostedMessages();
        TcxPopupMemo* memo = Memo();
        QWidget* window = edit->PopupWindow()->Peer();
        for (TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
            const char* which = bar == memo->VScrollBar() ? "vertical" : "horizontal";
            ASSERT_NE(bar, nullptr) << which;
            ASSERT_TRUE(bar->Visible()) << which << ", opening " << opening;
            const QImage drawn = bar->Peer()->grab().toImage();
            const QPoint at = bar->Peer()->mapTo(window, QPoint(0, 0));
            const QImage shown = window->grab(QRect(at, bar->Peer()->size())).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
                << which << ", opening " << opening;
        }
        SaveTestPicture(window->grab().toImage(), opening == 1 ? "blob-memo-popup-bars.png" : "blob-memo-popup-bars-2.png");
        Key(Memo(), Qt::Key_Escape);
        WaitClosed();
    }
}

TEST_F(BlobEditTest, APictureOpensInThePopupImage)
{
    HoldPicture(40, 30);
    TcxPopupImage* image = OpenPicture();
    ASSERT_TRUE(edit->DroppedDown());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Picture()->GetWidth(), 40);
    EXPECT_EQ(edit->GetPopupWindowClientPreferredSize(), (TSize{44, 34}));
    EXPECT_EQ(edit->ActiveProperties()->PopupControl(), image);
    // Enter on the picture is OK; nothing was changed, so nothing is stored.
    const Variant before = edit->EditValue();
    QTest::keyClick(image->Peer(), Qt::Key_Return);
    vcl::DrainPostedMessages();
    WaitClosed();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(VarToStr(edit->EditValue()), VarToStr(before));
}

// An empty picture file loaded into the picture popup (right click, Load) is no picture: the
// editor says it cannot be read, the popup keeps the picture, and OK stores nothing new.
TEST_F(BlobEditTest, AnEmptyFileLoadedIntoThePicturePopupKeepsThePicture)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HoldPicture(40, 30);
    const std::string before = VarToStr(edit->EditValue());
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    const TMenuPresenter previousPresenter = SetMenuPresenter([](TPopupMenu* menu, TPoint) -> TMenuItem* {
        for (int i = 0; i < menu->Items()->Count(); ++i)
            if (menu->Items()->Items(i)->Tag == pmiLoad)
                return menu->Items()->Items(i);
        return nullptr;
    });
    for (const char* name : {"empty.bmp", "empty.png"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const TPictureDialogs previousDialogs = SetPictureDialogs({[&](const std::string&, std::string& chosen) {
                                                                       chosen = path.toStdString();
                                                                       return true;
                                                                   },
                                                                   {}});
        shown.clear();
        TcxPopupImage* image = OpenPicture();
        ASSERT_TRUE(edit->DroppedDown());
        ASSERT_TRUE(image);
        QTest::mouseClick(image->Peer(), Qt::RightButton, {}, QPoint(10, 10));
        vcl::DrainPostedMessages();
        EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSEditPictureNotReadable)});
        ASSERT_TRUE(edit->DroppedDown());
        EXPECT_EQ(image->Picture()->GetWidth(), 40);
        ASSERT_TRUE(edit->OKButton());
        if (edit->OKButton()->Enabled())
            QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
        else
            QTest::keyClick(image->Peer(), Qt::Key_Return);
        WaitClosed();
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_EQ(VarToStr(edit->EditValue()), before);
        SetPictureDialogs(previousDialogs);
    }
    SetMenuPresenter(previousPresenter);
    Application->OnException = nullptr;
}

TEST_F(BlobEditTest, TheGraphicClassChoice)
{
    TcxBlobEditProperties* p = edit->Properties();
    EXPECT_EQ(p->PictureGraphicClass(), p->GetDefaultPictureGraphicClass());
    EXPECT_FALSE(p->IsPictureGraphicClassNameStored());
    // An unknown name changes nothing; an empty one clears the class.
    const std::string first = p->PictureGraphicClassName();
    p->SetPictureGraphicClassName("TNoSuchGraphic");
    EXPECT_EQ(p->PictureGraphicClassName(), first);
    p->SetPictureGraphicClassName("");
    EXPECT_FALSE(p->PictureGraphicClass());
    EXPECT_TRUE(p->IsPictureGraphicClassNameStored());
    // Without a class: a bitmap when pasting, none otherwise; the editor's event has the last word.
    EXPECT_EQ(edit->GetGraphicClass(true), TGraphicClass::Of<TBitmap>());
    EXPECT_FALSE(edit->GetGraphicClass(false));
    edit->OnGetGraphicClass = [](TObject*, bool pasting, TGraphicClass& c) {
        if (!pasting)
            c = TGraphicClass::Of<TBitmap>();
    };
    EXPECT_EQ(edit->GetGraphicClass(false), TGraphicClass::Of<TBitmap>());
    p->SetPictureGraphicClassName("TBitmap");
    EXPECT_EQ(p->PictureGraphicClass(), TGraphicClass::Of<TBitmap>());
}

TEST_F(BlobEditTest, APastedPictureIsStoredWithOKAndTold)
{
    TBitmap pasted;
    pasted.SetPixelFormat(pf24bit);
    pasted.SetSize(24, 12);
    Clipboard()->Assign(&pasted);
    edit->Properties()->SetBlobEditKind(bekPict);
    edit->Properties()->SetPictureGraphicClass(TGraphicClass::Of<TBitmap>());
    int told = 0;
    edit->Properties()->OnAssignPicture = [&](TObject*, TPicture* picture) {
        ++told;
        EXPECT_EQ(picture->GetWidth(), 24);
    };
    edit->SetEditValue(Variant::MakeNull());
    TcxPopupImage* image = OpenPicture();
    ASSERT_TRUE(image);
    ASSERT_TRUE(edit->OKButton());
    EXPECT_FALSE(edit->OKButton()->Enabled());
    QTest::keyClick(image->Peer(), Qt::Key_Insert, Qt::ShiftModifier);
    vcl::DrainPostedMessages();
    EXPECT_EQ(image->Picture()->GetWidth(), 24);
    EXPECT_TRUE(edit->OKButton()->Enabled());
    QTest::mouseClick(edit->OKButton()->Peer(), Qt::LeftButton);
    WaitClosed();
    EXPECT_FALSE(edit->EditValue().IsNull());
    EXPECT_EQ(edit->StoredGraphicClass(), TGraphicClass::Of<TBitmap>());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(edit->Properties()->GetImageIndex(edit->EditValue()), 5);
}

} // namespace
