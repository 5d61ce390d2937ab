// Check boxes and radio groups painted as cells without a control (states, preview mode, the
// square's mouse states, the caption's place), and the check box control's glyph and
// multi-line caption.
#include "EditorKindTestSupport.h"

#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxRadioGroup.h"

using namespace cx;

namespace {

// An off-screen surface that lets view infos paint without a window. The canvas draws on the
// bitmap's own canvas, so it is declared after the bitmap and thus destroyed before it.
struct Cell {
    TBitmap bitmap;
    std::unique_ptr<TcxCanvas> canvas;
    Cell(int w, int h)
    {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(w, h);
        canvas = std::make_unique<TcxCanvas>(bitmap.Canvas());
    }
    TColor Pixel(int x, int y) { return bitmap.Canvas()->GetPixel(x, y); }
    // Right and Bottom are exclusive. The colour goes through ColorToRGB because a system colour
    // such as clWindowText is only a reference, while a pixel holds plain RGB.
    int CountOf(const TRect& r, TColor c)
    {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Pixel(x, y) == TColor(ColorToRGB(c));
        return n;
    }
};

} // namespace

// The box on the form mainly supplies the style and the properties. The cell tests build their own
// view data and view info from these and paint into a Cell, so the box itself is not drawn there.
class CxCheckCellsTest : public EditorKindTest {
protected:
    CxCheckCellsTest() : EditorKindTest({cxCheckBoxUnit::Initialize}) {}
    void SetUp() override
    {
        EditorKindTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a form that may not exist.
        if (HasFatalFailure())
            return;
        box = new TcxCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 120, 21);
        box->Style()->SetBorderStyle(cbs3D);
        props = box->Properties();
    }
    // A cell of the check box kind calculated at the point with the shift state and value.
    std::unique_ptr<TcxCustomCheckBoxViewInfo> CheckCell(Cell& cell, const Variant& value, bool preview = false,
                                                         TPoint p = {-1, -1}, TShiftState shift = {},
                                                         TcxMouseButton button = cxmbNone)
    {
        // The order matters: CalculateEx lays out the cell and settles the mouse state,
        // EditValueToDrawValue then sets the check state from the value, and PaintEx draws from
        // both. The default point (-1, -1) lies outside the cell, so nothing looks hot unless a
        // test asks for it.
        std::unique_ptr<TcxCustomEditViewData> data(props->CreateViewData(box->EditStyle(), true, preview));
        std::unique_ptr<TcxCustomCheckBoxViewInfo> vi(
            static_cast<TcxCustomCheckBoxViewInfo*>(props->GetViewInfoClass().Create()));
        // The cell fills its whole bitmap, so the view info's rectangles can be used directly as
        // pixel coordinates.
        data->CalculateEx(cell.canvas.get(), {0, 0, cell.bitmap.GetWidth(), cell.bitmap.GetHeight()}, p, button, shift,
                          vi.get(), false);
        data->EditValueToDrawValue(cell.canvas.get(), value, vi.get());
        vi->PaintEx(cell.canvas.get());
        return vi;
    }
    TcxCheckBox* box = nullptr;
    TcxCheckBoxProperties* props = nullptr;
};

TEST_F(CxCheckCellsTest, CheckBoxCellsPaintTheirStateAndPreviewChecked)
{
    // Three separate bitmaps, because the pixel counts are compared after the three have been
    // painted.
    Cell on(60, 20), off(60, 20), preview(60, 20);
    auto checked = CheckCell(on, true);
    auto unchecked = CheckCell(off, false);
    // The value is false, yet the preview must show a checked box: preview mode overrides the
    // value.
    auto previewed = CheckCell(preview, false, true);
    EXPECT_EQ(checked->State, cbsChecked);
    EXPECT_EQ(unchecked->State, cbsUnchecked);
    EXPECT_EQ(previewed->State, cbsChecked);
    // A cell shows no caption, so its square is centred.
    EXPECT_EQ(checked->Alignment, taCenter);
    // Left + Right equals the width when the square is exactly centred. One is allowed for odd
    // sizes: a 13 pixel square in 60 stands at 23 to 36, which adds up to 59.
    EXPECT_LE(std::abs(checked->CheckRect.Left + checked->CheckRect.Right - 60), 1);
    // Three pixels off each side leave the frame out, so text-coloured pixels in the rest belong
    // to the tick.
    const TRect inner = cxRectInflate(checked->CheckRect, -3, -3);
    EXPECT_GT(on.CountOf(inner, clWindowText), 3);       // the tick
    EXPECT_EQ(off.CountOf(inner, clWindowText), 0);
    EXPECT_EQ(preview.CountOf(inner, clWindowText), on.CountOf(inner, clWindowText));
}

TEST_F(CxCheckCellsTest, TheSquareFollowsTheMouseInACell)
{
    Cell cell(60, 20);
    // Hover alone makes the square hot. Pressed needs the button passed as well as ssLeft in the
    // shift state; ssLeft without the button leaves the square normal.
    struct Row {
        TPoint p;
        TShiftState shift;
        TcxMouseButton button;
        TcxEditCheckState expected;
    } rows[] = {
        {{30, 10}, {}, cxmbNone, ecsHot},
        {{30, 10}, {ssLeft}, cxmbLeft, ecsPressed},
        {{30, 10}, {ssLeft}, cxmbNone, ecsNormal},   // held from elsewhere
        {{-5, 10}, {}, cxmbNone, ecsNormal},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CheckCell(cell, true, false, r.p, r.shift, r.button)->CheckState, r.expected) << r.p.X;
    box->SetEnabled(false);
    std::unique_ptr<TcxCustomEditViewData> data(props->CreateViewData(box->EditStyle(), true));
    // The pointer is at the spot that gave ecsHot above, so this shows that disabled wins over
    // hover.
    data->Enabled = false;
    TcxCustomCheckBoxViewInfo vi;
    data->CalculateEx(cell.canvas.get(), {0, 0, 60, 20}, {30, 10}, cxmbNone, {}, &vi, false);
    EXPECT_EQ(vi.CheckState, ecsDisabled);
}

TEST_F(CxCheckCellsTest, DrawTextFlagsForAlignmentAndLines)
{
    // Right alignment still yields cxtfLeft; only taCenter changes the horizontal flag. Multi-line
    // swaps cxtfSingleLine for word break without clipping, and the text then starts at the top in
    // a control but stays vertically centred in place.
    struct Row {
        TAlignment alignment;
        bool multiLine, inplace;
        int expected;
    } rows[] = {
        {taLeftJustify, false, false, cxtfLeft | cxtfShowPrefix | cxtfSingleLine | cxtfVCenter},
        {taRightJustify, false, true, cxtfLeft | cxtfShowPrefix | cxtfSingleLine | cxtfVCenter},
        {taCenter, false, false, cxtfHCenter | cxtfShowPrefix | cxtfSingleLine | cxtfVCenter},
        {taLeftJustify, true, false, cxtfLeft | cxtfShowPrefix | cxtfWordBreak | cxtfNoClip | cxtfTop},
        {taLeftJustify, true, true, cxtfLeft | cxtfShowPrefix | cxtfWordBreak | cxtfNoClip | cxtfVCenter},
    };
    for (const Row& r : rows) {
        // The properties keep the setting from one row to the next, so it is set every time.
        props->SetMultiLine(r.multiLine);
        EXPECT_EQ(props->GetDrawTextFlags(r.alignment, r.inplace), r.expected) << r.alignment << r.multiLine;
    }
}

TEST_F(CxCheckCellsTest, TheControlWrapsAMultiLineCaption)
{
    // Narrow enough that the caption needs a second line, and high enough to show it.
    box->SetBounds(10, 10, 90, 60);
    box->SetCaption("aaaa bbbb cccc dddd");
    const TRect text = box->GetTextRect();
    // Counts the pixel rows that hold at least one text pixel, which grows with the number of
    // lines drawn. Both text colours count, so the result does not depend on which one the control
    // uses. The rectangle was taken once, so the two counts cover the same area.
    auto rowsWithText = [&] {
        int rows = 0;
        for (int y = text.Top; y < text.Bottom; ++y) {
            bool any = false;
            for (int x = text.Left; x < text.Right && !any; ++x)
                any = PixelOf(box, x, y) == Sys(clBtnText) || PixelOf(box, x, y) == Sys(clWindowText);
            rows += any;
        }
        return rows;
    };
    const int single = rowsWithText();
    ASSERT_GT(single, 0);
    props->SetMultiLine(true);
    box->Invalidate();
    // Half as many rows again rules out small differences within one line: if a single line covers
    // 10 rows, more than 15 are required.
    EXPECT_GT(rowsWithText(), single * 3 / 2);   // more than one line now
}

TEST_F(CxCheckCellsTest, TheControlDrawsItsGlyphCellByState)
{
    // Six cells of distinct colours; the square shows the one the index rule picks.
    static const TColor colours[] = {clRed, clLime, clBlue, clYellow, clAqua, clFuchsia};
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.SetSize(6 * 15, 15);
    for (int i = 0; i < 6; ++i) {
        strip.Canvas()->Brush()->SetColor(colours[i]);
        strip.Canvas()->FillRect({i * 15, 0, i * 15 + 15, 15});
        strip.Canvas()->SetPixel(i * 15, 14, clGray);   // each cell's own transparent corner
    }
    props->SetGlyph(&strip);
    // The count is never set here: a strip of 90 by 15 pixels must by itself come out as six
    // square cells.
    ASSERT_EQ(props->GlyphCount(), 6);
    for (bool checked : {false, true}) {
        box->SetChecked(checked);
        const TRect r = box->GetCheckRect();
        EXPECT_EQ(r.Width(), 15);
        // Takes the box's present state instead of fixed numbers. A released box gives cell 0,
        // red, when unchecked and cell 1, lime, when checked.
        const int index = GetEditCheckGlyphIndex(box->State(), box->CheckState(), true, 6);
        EXPECT_EQ(PixelOf(box, r.Left + 6, r.Top + 6), Sys(colours[index])) << checked;
    }
    props->SetGlyph(nullptr);
    EXPECT_FALSE(props->HasGlyph());
    // Once the glyph is gone the square must return to its own size and not keep the 15 pixels.
    EXPECT_NE(box->GetCheckRect().Width(), 15);
}

TEST_F(CxCheckCellsTest, RadioGroupCellsPaintTheCheckedItemOrTheFirstInPreview)
{
    TcxRadioGroupProperties rp(nullptr);
    rp.AddItem("A");
    // Only this item gets a value of its own, and it differs from the item's position. Value 2
    // must therefore select index 1; a lookup by position would pick "C".
    rp.AddItem("B", 2);
    rp.AddItem("C");
    rp.SetColumns(3);
    // Takes the same steps in the same order as CheckCell, for radio groups. The rectangle is
    // fixed, so the cell passed in has to be 150 by 20.
    auto paint = [&](Cell& cell, const Variant& value, bool preview) {
        std::unique_ptr<TcxCustomEditViewData> data(rp.CreateViewData(box->EditStyle(), true, preview));
        auto vi = std::unique_ptr<TcxCustomRadioGroupViewInfo>(
            static_cast<TcxCustomRadioGroupViewInfo*>(rp.GetViewInfoClass().Create()));
        data->CalculateEx(cell.canvas.get(), {0, 0, 150, 20}, {-1, -1}, cxmbNone, {}, vi.get(), false);
        data->EditValueToDrawValue(cell.canvas.get(), value, vi.get());
        vi->PaintEx(cell.canvas.get());
        return vi;
    };
    Cell cell(150, 20), previewCell(150, 20);
    auto vi = paint(cell, 2, false);
    ASSERT_EQ(vi->Cells.size(), 3u);
    EXPECT_EQ(vi->ItemIndex, 1);
    // The added 1 lets neighbouring columns touch but not overlap.
    EXPECT_LT(vi->Cells[0].Right, vi->Cells[1].Left + 1);   // three columns side by side
    EXPECT_EQ(vi->Cells[0].Top, vi->Cells[2].Top);
    // Shrinks the button's rectangle by 4 on each side to leave out the ring, so that only the dot
    // can supply text-coloured pixels.
    auto dot = [&](Cell& c, TcxCustomRadioGroupViewInfo* v, int i) {
        const TRect g = v->GetGlyphRect(i);
        return c.CountOf(cxRectInflate(g, -4, -4), clWindowText);
    };
    EXPECT_GT(dot(cell, vi.get(), 1), 0);   // the checked item's dot
    EXPECT_EQ(dot(cell, vi.get(), 0), 0);
    EXPECT_EQ(dot(cell, vi.get(), 2), 0);
    auto pv = paint(previewCell, 2, true);
    // The value is 2 again, which selected item 1 above; in preview the first item is checked
    // instead.
    EXPECT_EQ(pv->ItemIndex, 0);
    EXPECT_GT(dot(previewCell, pv.get(), 0), 0);
    // A value that matches no item checks nothing.
    Cell none(150, 20);
    EXPECT_EQ(paint(none, "zzz", false)->ItemIndex, -1);
}

// A radio cell as wide as its own auto size shows every caption whole: the captions stand where
// the auto size leaves room for them, and draw as many text pixels as in a cell twice as wide.
TEST_F(CxCheckCellsTest, RadioGroupCellsShowTheirCaptionsWholeAtTheirAutoWidth)
{
    TcxRadioGroupProperties rp(nullptr);
    rp.AddItem("正向有功 Wh");
    rp.AddItem("反向 Wh");
    rp.AddItem("双向");
    rp.SetColumns(2);
    Cell measure(10, 10);
    // The measured width depends on the font, so the canvas gets the style's visible font before
    // GetEditSize is called.
    measure.canvas->SetFont(box->EditStyle()->GetVisibleFont());
    const TSize size = rp.GetEditSize(measure.canvas.get(), box->EditStyle(), true, Null, DefaultcxEditSizeProperties);
    auto textPixels = [&](int width) {
        Cell cell(width, size.cy);
        // Clears the cell to the window colour first, so the count does not pick up leftovers from
        // a fresh bitmap.
        cell.canvas->FillRect({0, 0, width, size.cy}, clWindow);
        std::unique_ptr<TcxCustomEditViewData> data(rp.CreateViewData(box->EditStyle(), true));
        auto vi = std::unique_ptr<TcxCustomRadioGroupViewInfo>(
            static_cast<TcxCustomRadioGroupViewInfo*>(rp.GetViewInfoClass().Create()));
        data->CalculateEx(cell.canvas.get(), {0, 0, width, size.cy}, {-1, -1}, cxmbNone, {}, vi.get(), false);
        data->EditValueToDrawValue(cell.canvas.get(), Null, vi.get());
        vi->PaintEx(cell.canvas.get());
        return cell.CountOf({0, 0, width, size.cy}, clWindowText);
    };
    const int fitting = textPixels(size.cx);
    // Guards the comparison below: two cells without any text would be equal as well.
    EXPECT_GT(fitting, 0);
    // A caption cut off at its column's edge would lose pixels in the narrow cell and make the
    // counts differ.
    EXPECT_EQ(fitting, textPixels(2 * size.cx));
}

TEST_F(CxCheckCellsTest, RadioGroupCellsMeasureTheirAutoSize)
{
    TcxRadioGroupProperties rp(nullptr);
    Cell cell(10, 10);
    TcxCanvas* c = cell.canvas.get();
    const TSize glyph = box->EditStyle()->GetLookAndFeel()->GetPainter()->RadioButtonSize();
    c->SetFont(box->EditStyle()->GetVisibleFont());
    // Without items: one text row ("Zg" and the content's top offset).
    const int row = rp.GetEditSize(c, box->EditStyle(), true, Null, DefaultcxEditSizeProperties).cy;
    EXPECT_GE(row, c->TextHeight("Zg"));
    EXPECT_LE(row, c->TextHeight("Zg") + 2);

    rp.AddItem("A");
    rp.AddItem("Longer caption");
    rp.AddItem("B");
    rp.SetColumns(2);   // two columns: two buttons in the first, one in the second
    const TSize free = rp.GetEditSize(c, box->EditStyle(), true, Null, DefaultcxEditSizeProperties);
    // Both columns are as wide as the widest caption needs, even the one that holds only "B". With
    // a caption of 70 and a button of 13 pixels this is (70 + 7 + 13) * 2 + 1 = 181.
    EXPECT_EQ(free.cx, (c->TextWidth("Longer caption") + 7 + glyph.cx) * 2 + 1);
    // Three items in two columns make two rows, each as high as the taller of the button and a
    // text row.
    EXPECT_EQ(free.cy, std::max(glyph.cy, row) * 2);

    // At a given width rows grow only for captions that wrap.
    const TSize narrow = rp.GetEditSize(c, box->EditStyle(), true, Null, {-1, 0, 80});
    EXPECT_EQ(narrow.cx, 80);
    // Without word wrap the height stays at two plain rows, even though the long caption gets only
    // about half of the 80 pixels.
    EXPECT_EQ(narrow.cy, row * 2);
    rp.SetWordWrap(true);
    const TSize wrapped = rp.GetEditSize(c, box->EditStyle(), true, Null, {-1, 0, 80});
    // The rows share one height, so a single wrapped caption raises both. With a row of 14 and a
    // text height of 13 the total must be at least 54, up from 28.
    EXPECT_GE(wrapped.cy, (row + c->TextHeight("Zg")) * 2);   // "Longer caption" takes two lines
}
