// Check marks: the value formats both ways (with the number limit), the glyph index and border
// offset tables, and pixel probes of the square per border style, state and grayed style.
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxEditUtils.h"

using namespace cx;

namespace {

// Stands in for an editor's item list: the position in the vector is the item index that the
// converters use. GetCaption does no range check, so a caller has to stay below GetCount().
struct CheckItems : IcxCheckItems {
    explicit CheckItems(std::vector<std::string> c) : captions(std::move(c)) {}
    std::string GetCaption(int index) override { return captions[size_t(index)]; }
    int GetCount() override { return int(captions.size()); }
    std::vector<std::string> captions;
};

// Turns the states into one digit per item, in item order, so a whole list compares as a short
// text. The digit is the enum's ordinal, which makes {cbsGrayed, cbsChecked} read "21"; reordering
// the enum would change the expected texts in these tests.
std::string StatesText(const TcxCheckStates& s)
{
    std::string r;
    for (auto st : s)
        r += char('0' + st);
    return r;
}

} // namespace

// ---- values ----

TEST(CxCheckStatesValue, GrayedAndCheckedInEveryFormat)
{
    // The caption lengths, 5 and 3, turn up as the numbers before the colons in the caption
    // format.
    CheckItems items({"Apple", "Fig"});
    const TcxCheckStates states{cbsGrayed, cbsChecked};
    // Item 0 is grayed and item 1 checked, so the texts list item 0, a semicolon, then item 1. The
    // integer sets bit i for a checked item i: bit 1 gives 2, and the grayed item leaves no trace.
    struct Case {
        TcxCheckStatesValueFormatEx format;
        Variant expected;
    } cases[] = {{cvfCaptions, "5:Apple;3:Fig"}, {cvfIndices, "0;1"}, {cvfInteger, Variant(std::int64_t(2))},
                 {cvfStatesString, "21"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Variant v;
        CalculateCheckStatesValue(states, &items, c.format, v);
        // Both sides go through VarToStr, so this compares the text and not the type held by the
        // variant.
        EXPECT_EQ(VarToStr(v), VarToStr(c.expected));
        TcxCheckStates back;
        // An assert, because the states compared next mean nothing when the read has failed.
        ASSERT_TRUE(CalculateCheckStates(v, &items, c.format, back));
        // The integer format keeps only the checked bits.
        EXPECT_EQ(StatesText(back), c.format == cvfInteger ? "01" : "21");
    }
    // The variant starts out non-null, so the null found afterwards must come from the call:
    // cvfCustom has no built-in format and clears the value.
    Variant custom = "x";
    CalculateCheckStatesValue(states, &items, cvfCustom, custom);
    EXPECT_TRUE(custom.IsNull());
}

TEST(CxCheckStatesValue, OnlyCheckedStartsWithSemicolonOnlyGrayedHasNone)
{
    CheckItems items({"Apple", "Fig"});
    Variant v;
    // The semicolon parts the grayed entries from the checked ones. With nothing grayed it has to
    // stay in front, since "3:Fig" alone would read back as a grayed item.
    CalculateCheckStatesValue({cbsUnchecked, cbsChecked}, &items, cvfCaptions, v);
    EXPECT_EQ(VarToStr(v), ";3:Fig");
    // With nothing checked the second part and its semicolon both drop out; entries within one
    // part are joined by commas.
    CalculateCheckStatesValue({cbsGrayed, cbsGrayed}, &items, cvfIndices, v);
    EXPECT_EQ(VarToStr(v), "0,1");
    // The variant still holds "0,1" from the call before, so the empty text also shows that an old
    // result is overwritten.
    CalculateCheckStatesValue({cbsUnchecked, cbsUnchecked}, &items, cvfCaptions, v);
    EXPECT_EQ(VarToStr(v), "");
}

TEST(CxCheckStatesValue, ReadingTable)
{
    CheckItems items({"Apple", "Fig", "Kiwi"});
    // Rows are read against three items, so the states column has three digits. Captions match
    // regardless of case, and the order of indices does not matter: ";2,0" has an empty grayed
    // part and checks items 2 and 0, giving "101". For integers bit i is item i, so 6.0, binary
    // 110, checks items 1 and 2 and gives "011".
    struct Case {
        TcxCheckStatesValueFormatEx format;
        Variant value;
        bool ok;
        const char* states;
    } cases[] = {
        {cvfCaptions, "5:apple;3:FIG", true, "210"},
        {cvfCaptions, "", true, "000"},
        {cvfCaptions, Null, true, "000"},
        {cvfCaptions, "5:Apple;4:Pear", false, "000"},    // a caption no item carries
        {cvfCaptions, "5:Appl", false, "000"},             // fewer characters than announced
        {cvfCaptions, "5:Apple;", false, "000"},           // must end right after an entry
        {cvfCaptions, "5:Apple;;3:Fig", false, "000"},     // the part switches once
        {cvfCaptions, "4294967297:A", false, "000"},       // would wrap to 1 in 32 bits
        {cvfIndices, "1,0", true, "220"},
        {cvfIndices, ";2,0", true, "101"},
        {cvfIndices, "3", false, "000"},                   // index equal to the count
        {cvfIndices, "0;1;2", false, "000"},
        {cvfIndices, "0 1", false, "000"},
        {cvfIndices, "2147483647", false, "000"},          // the largest number, still no item
        {cvfIndices, "2147483648", false, "000"},          // above the limit
        {cvfIndices, "4294967296", false, "000"},          // would wrap to 0 in 32 bits
        {cvfIndices, Variant(5), false, "000"},
        {cvfStatesString, "2", true, "200"},
        {cvfStatesString, "1203", true, "120"},            // beyond the items is not read
        {cvfStatesString, "1x", false, "000"},
        {cvfInteger, "5", true, "101"},
        {cvfInteger, Null, true, "000"},
        {cvfInteger, "five", false, "000"},
        {cvfInteger, Variant(6.0), true, "011"},
        {cvfCustom, "1", false, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VarToStr(c.value) + " format " + std::to_string(c.format));
        // Starts with the wrong length and a checked entry. A refused value must still come back
        // as "000", which shows that the reader resizes and resets its output on failure too.
        TcxCheckStates states{cbsChecked};
        EXPECT_EQ(CalculateCheckStates(c.value, &items, c.format, states), c.ok);
        EXPECT_EQ(StatesText(states), c.states);
    }
}

TEST(CxCheckStatesValue, IntegerFormatCountsOnlyTheFirst64Items)
{
    // Six items more than a 64-bit integer has bits. The captions may be equal because this format
    // goes by position.
    std::vector<std::string> captions(70, "x");
    CheckItems items(captions);
    TcxCheckStates all(70, cbsChecked);
    Variant v;
    CalculateCheckStatesValue(all, &items, cvfInteger, v);
    // With the 64 bits set, the signed number is -1; items 64 to 69 have no bit to set and must
    // not disturb the others.
    EXPECT_EQ(v.ToInt64(), std::int64_t(-1));
    TcxCheckStates back;
    // The way back still yields 70 states, but the items from 64 on come back unchecked, although
    // they were checked before: the round trip loses them.
    ASSERT_TRUE(CalculateCheckStates(v, &items, cvfInteger, back));
    EXPECT_EQ(std::count(back.begin(), back.end(), cbsChecked), 64);
    EXPECT_EQ(back[63], cbsChecked);
    EXPECT_EQ(back[64], cbsUnchecked);
}

// ---- tables ----

TEST(CxEditCheck, GlyphIndexTable)
{
    // unchecked, checked, grayed released, then the same pressed
    struct Case {
        // Number of cells in the strip. It may be smaller than the number of images the states ask
        // for.
        int count;
        bool grayed;
        // The index can lie past the end of the strip, as 2 does for one three-state cell; the
        // drawing code then falls back to the last cell. With four cells and two states the
        // pressed images start at cell 2, so pressed checked is 3, and pressed grayed comes out as
        // 0.
        int expected[6];
    } cases[] = {
        {6, true, {0, 1, 2, 3, 4, 5}},
        {6, false, {0, 1, 2, 3, 4, 5}},
        {3, true, {0, 1, 2, 0, 1, 2}},
        {2, false, {0, 1, 0, 0, 1, 0}},
        {2, true, {0, 1, 2, 0, 1, 2}},
        {1, true, {0, 1, 2, 0, 1, 2}},
        {4, false, {0, 1, 2, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.grayed ? " three-state" : ""));
        // One counter walks both dimensions: i % 3 is the state and i < 3 means released. For i =
        // 4 that is checked and pressed, which relies on the states having the ordinals 0, 1 and
        // 2.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(GetEditCheckGlyphIndex(TcxCheckBoxState(i % 3), i < 3 ? ecsNormal : ecsPressed, c.grayed,
                                             c.count),
                      c.expected[i])
                << i;
    }
}

TEST(CxEditCheck, BorderOffsetTable)
{
    // Indexed by the style's ordinal, so it needs an entry for every style up to ebsOffice11. The
    // numbers agree with the background frame seen in the pixel tests: 2 pixels for ebsNone, 1 for
    // ebsSingle.
    const int byStyle[] = {2, 1, 0, 0, 0, 1, 1};
    for (int s = ebsNone; s <= ebsOffice11; ++s) {
        EXPECT_EQ(GetEditCheckBorderOffset(TcxEditBorderStyle(s), false, false, nullptr), byStyle[s]) << s;
        // The same ordinals are cast to the container's enum, so the overloads for the two enums
        // must agree style by style.
        EXPECT_EQ(GetEditCheckBorderOffset(TcxContainerBorderStyle(s), false, false, nullptr), byStyle[s]) << s;
        // Either flag on its own, or a painter class, brings the offset to 0 whatever the style
        // is.
        EXPECT_EQ(GetEditCheckBorderOffset(TcxEditBorderStyle(s), true, false, nullptr), 0);
        EXPECT_EQ(GetEditCheckBorderOffset(TcxEditBorderStyle(s), false, true, nullptr), 0);
        EXPECT_EQ(GetEditCheckBorderOffset(TcxEditBorderStyle(s), false, false,
                                           TcxStandardLookAndFeelPainter::Class()),
                  0);
    }
    // The look and feel kinds have their own overload and table, again indexed by ordinal from
    // lfFlat to lfOffice11.
    const int byKind[] = {0, 0, 1, 1};
    for (int k = lfFlat; k <= lfOffice11; ++k)
        EXPECT_EQ(GetEditCheckBorderOffset(TcxLookAndFeelKind(k), false, false, nullptr), byKind[k]) << k;
}

// ---- pixels ----

class CxEditCheckPixels : public ControlBaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the units, and TearDown undoes the two in reverse
        // order.
        ControlBaseTest::SetUp();
        units.Initialize();
        bitmap.SetPixelFormat(pf32bit);
        // Exactly the size of the standard square, so bitmap coordinates are also coordinates
        // within the square.
        bitmap.SetSize(13, 13);
    }
    void TearDown() override
    {
        units.Finalize();
        ControlBaseTest::TearDown();
    }
    const EditorUnits units{cxCheckBoxUnit::Initialize};
    // Arguments for one DrawEditCheck call; the defaults give a released, unchecked 3D square with
    // its background drawn. The tests fill it by position as well as by designator, so the order
    // of the fields is part of its use: a field moved or inserted in the middle would shift their
    // values.
    struct Draw {
        TcxCheckBoxState state = cbsUnchecked;
        TcxEditCheckState checkState = ecsNormal;
        TcxEditBorderStyle border = ebs3D;
        TcxCheckBoxNullValueShowingStyle nullStyle = nssGrayedChecked;
        bool background = true;
        bool focused = false;
        TBitmap* glyph = nullptr;
        int glyphCount = 0;
        TcxCustomLookAndFeelPainterClass painter = nullptr;
    };
    void Paint(const Draw& d)
    {
        // Lime is neither the border nor the background colour passed below, so a pixel that still
        // reads lime was left alone by the drawing code. The fill also wipes the previous paint.
        bitmap.Canvas()->Brush()->SetColor(clLime);
        bitmap.Canvas()->FillRect({0, 0, 13, 13});
        TcxCanvas canvas(bitmap.Canvas());
        // Red is the border colour and yellow the background colour, both chosen to be told apart
        // from the system colours in the tables.
        DrawEditCheck(&canvas, {0, 0, 13, 13}, d.state, d.checkState, d.glyph, d.glyphCount, d.border, false, clRed,
                      clYellow, d.background, false, d.focused, true, d.painter, d.nullStyle);
    }
    TColor At(int x, int y) { return bitmap.Canvas()->GetPixel(x, y); }
    // Six 13 x 13 cells in red, green, blue, navy, purple and teal.
    static void SixCellGlyph(TBitmap& glyph)
    {
        glyph.SetPixelFormat(pf32bit);
        glyph.SetSize(6 * 13, 13);
        // No fill is olive, the colour put in the cells' corners, so treating olive as transparent
        // cannot punch holes in a fill.
        const TColor fills[] = {clRed, clGreen, clBlue, clNavy, clPurple, clTeal};
        for (int k = 0; k < 6; ++k) {
            glyph.Canvas()->Brush()->SetColor(fills[k]);
            glyph.Canvas()->FillRect(cxRectBounds(k * 13, 0, 13, 13));
            glyph.Canvas()->SetPixel(k * 13, 12, clOlive);   // each cell's transparent colour
        }
    }
    // Collects the whole square row by row, 169 pixels, so that two paints can be compared without
    // choosing probe points.
    std::vector<TColor> All()
    {
        std::vector<TColor> v;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                v.push_back(At(x, y));
        return v;
    }
    TBitmap bitmap;
};

// (2, 2) is the face inside the frame; (3, 6) lies on the check mark.
TEST_F(CxEditCheckPixels, ClassicSquareFaceAndMarkPerState)
{
    struct Case {
        TcxCheckBoxState state;
        TcxEditCheckState checkState;
        // Matters for the grayed rows only: nssGrayedChecked draws the mark in the shadow colour,
        // while nssInactive shows a button face without a mark.
        TcxCheckBoxNullValueShowingStyle nullStyle;
        // Where no mark is drawn, the mark colour equals the face colour, since the second probe
        // then hits the bare face.
        TColor face, mark;
    } cases[] = {
        {cbsUnchecked, ecsNormal, nssGrayedChecked, clWindow, clWindow},
        {cbsChecked, ecsNormal, nssGrayedChecked, clWindow, clWindowText},
        {cbsChecked, ecsHot, nssGrayedChecked, clWindow, clWindowText},
        {cbsChecked, ecsPressed, nssGrayedChecked, clBtnFace, clWindowText},
        {cbsUnchecked, ecsPressed, nssGrayedChecked, clBtnFace, clBtnFace},
        {cbsChecked, ecsDisabled, nssGrayedChecked, clBtnFace, clBtnShadow},
        {cbsUnchecked, ecsDisabled, nssGrayedChecked, clBtnFace, clBtnFace},
        {cbsGrayed, ecsNormal, nssGrayedChecked, clWindow, clBtnShadow},
        {cbsGrayed, ecsNormal, nssInactive, clBtnFace, clBtnFace},
        {cbsGrayed, ecsDisabled, nssInactive, clBtnFace, clBtnFace},
        {cbsGrayed, ecsDisabled, nssGrayedChecked, clBtnFace, clBtnShadow},
    };
    // The three styles share one table because the border changes the frame only; face and mark at
    // these two points must not depend on it.
    for (TcxEditBorderStyle border : {ebs3D, ebsSingle, ebsNone}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(border) + " " + std::to_string(c.state) + " " +
                         std::to_string(c.checkState) + " " + std::to_string(c.nullStyle));
            Paint({c.state, c.checkState, border, c.nullStyle});
            EXPECT_EQ(At(2, 2), Sys(c.face));
            EXPECT_EQ(At(3, 6), Sys(c.mark));
        }
    }
}

TEST_F(CxEditCheckPixels, FrameStepPerBorderStyle)
{
    // ebsNone: a 2-pixel frame in the background colour, only when the background is drawn.
    Paint({.border = ebsNone});
    // The two probes cover both pixels of the frame's thickness: the outermost corner, and the
    // second column from the left in the bottom row.
    EXPECT_EQ(At(0, 0), Sys(clYellow));
    EXPECT_EQ(At(1, 12), Sys(clYellow));
    Paint({.border = ebsNone, .background = false});
    // With the background off, the same frame is not painted at all, and the lime from Paint shows
    // through.
    EXPECT_EQ(At(0, 0), Sys(clLime));
    EXPECT_EQ(At(1, 1), Sys(clLime));
    // ebsSingle: 1 pixel of background, then 1 of the border colour.
    Paint({.border = ebsSingle});
    EXPECT_EQ(At(0, 0), Sys(clYellow));
    EXPECT_EQ(At(1, 1), Sys(clRed));
    // ebsThick: no background frame, 2 pixels of border colour.
    Paint({.border = ebsThick});
    EXPECT_EQ(At(0, 0), Sys(clRed));
    EXPECT_EQ(At(1, 1), Sys(clRed));
    // ebsFlat: the sunken outer edge, then the button face.
    Paint({.border = ebsFlat});
    EXPECT_EQ(At(0, 0), Sys(clBtnShadow));
    // Shadow at the top left and highlight at the bottom right are what make the edge look sunken,
    // so both corners are probed.
    EXPECT_EQ(At(12, 12), Sys(clBtnHighlight));
    EXPECT_EQ(At(1, 1), Sys(clBtnFace));
    // ebs3D: the sunken outer edge, then dark shadow and light.
    Paint({.border = ebs3D});
    EXPECT_EQ(At(0, 0), Sys(clBtnShadow));
    EXPECT_EQ(At(1, 1), Sys(cl3DDkShadow));
    // One pixel in from the bottom right corner (12, 12), so this is the inner edge's light side,
    // opposite the dark shadow at (1, 1).
    EXPECT_EQ(At(11, 11), Sys(cl3DLight));
}

TEST_F(CxEditCheckPixels, FlatStylesFillAndMaskTheMark)
{
    // The square is read from outside in: background at (0, 0), frame at (1, 1), face at (2, 2).
    // Focus alone recolours the frame and leaves the face as it is, while hot and pressed change
    // both. Without focus the ebsOffice11 frame has the button text colour instead of the shadow.
    struct Case {
        TcxEditBorderStyle border;
        TcxCheckBoxState state;
        TcxEditCheckState checkState;
        TcxCheckBoxNullValueShowingStyle nullStyle;
        bool focused;
        TColor frame, face, mark;
    } cases[] = {
        {ebsUltraFlat, cbsChecked, ecsNormal, nssGrayedChecked, false, clBtnShadow, clWindow, clBtnText},
        {ebsUltraFlat, cbsChecked, ecsNormal, nssGrayedChecked, true, GetEditBorderHighlightColor(false), clWindow,
         clBtnText},
        {ebsUltraFlat, cbsUnchecked, ecsHot, nssGrayedChecked, false, GetEditBorderHighlightColor(false),
         GetEditButtonHighlightColor(false, false), GetEditButtonHighlightColor(false, false)},
        {ebsUltraFlat, cbsChecked, ecsPressed, nssGrayedChecked, false, GetEditBorderHighlightColor(false),
         GetEditButtonHighlightColor(true, false), clBtnText},
        {ebsUltraFlat, cbsChecked, ecsDisabled, nssGrayedChecked, false, clBtnShadow, clBtnFace, clBtnShadow},
        {ebsUltraFlat, cbsGrayed, ecsNormal, nssGrayedChecked, false, clBtnShadow, clWindow, clBtnShadow},
        {ebsUltraFlat, cbsGrayed, ecsNormal, nssInactive, false, clBtnShadow, clBtnFace, clBtnFace},
        {ebsOffice11, cbsChecked, ecsNormal, nssGrayedChecked, false, clBtnText, clWindow, clBtnText},
        {ebsOffice11, cbsChecked, ecsNormal, nssGrayedChecked, true, GetEditBorderHighlightColor(true), clWindow,
         clBtnText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.border) + " " + std::to_string(c.state) + " " + std::to_string(c.checkState));
        Paint({c.state, c.checkState, c.border, c.nullStyle, true, c.focused});
        EXPECT_EQ(At(0, 0), Sys(clYellow));
        EXPECT_EQ(At(1, 1), Sys(c.frame));
        EXPECT_EQ(At(2, 2), Sys(c.face));
        EXPECT_EQ(At(3, 6), Sys(c.mark));
    }
}

TEST_F(CxEditCheckPixels, GrayedShownAsUncheckedIsExactlyUncheckedEverywhere)
{
    TBitmap glyph;
    SixCellGlyph(glyph);
    for (TcxEditCheckState cs : {ecsNormal, ecsHot, ecsPressed, ecsDisabled})
        for (int b = ebsNone; b <= ebsOffice11; ++b)
            for (int path = 0; path < 3; ++path) {
                // Path 0 draws the plain square, path 1 the glyph strip and path 2 goes through a
                // painter; each handles the grayed state in its own way.
                SCOPED_TRACE(std::to_string(cs) + " " + std::to_string(b) + " path " + std::to_string(path));
                Draw d{cbsUnchecked, cs, TcxEditBorderStyle(b), nssUnchecked};
                if (path == 1) {
                    d.glyph = &glyph;
                    d.glyphCount = 6;
                } else if (path == 2) {
                    d.painter = TcxStandardLookAndFeelPainter::Class();
                }
                Paint(d);
                // A copy is needed here because the second Paint draws on the same bitmap.
                const auto unchecked = All();
                d.state = cbsGrayed;
                Paint(d);
                EXPECT_EQ(All(), unchecked);
            }
}

TEST_F(CxEditCheckPixels, GlyphCellsAndAShortStripShowItsLastCell)
{
    TBitmap glyph;
    SixCellGlyph(glyph);
    Paint({.state = cbsChecked, .checkState = ecsPressed, .glyph = &glyph, .glyphCount = 6});
    // Pressed images start at cell 3 in a strip of six and checked adds 1, so purple, the fill at
    // index 4, must show.
    EXPECT_EQ(At(6, 6), Sys(clPurple));   // cell 4
    // The size is that of one cell and not of the strip: 78 pixels divided by 6 cells is 13.
    EXPECT_EQ(GetEditCheckSize(nullptr, false, &glyph, 6, nullptr), (TSize{13, 13}));

    // One cell asked for the grayed image (index 2): the only cell shows.
    TBitmap single;
    single.SetPixelFormat(pf32bit);
    single.SetSize(13, 13);
    single.Canvas()->Brush()->SetColor(clMaroon);
    single.Canvas()->FillRect({0, 0, 13, 13});
    // The corner is olive again, so the maroon fill does not count as transparent.
    single.Canvas()->SetPixel(0, 12, clOlive);
    Paint({.state = cbsGrayed, .glyph = &single, .glyphCount = 1});
    EXPECT_EQ(At(6, 6), Sys(clMaroon));
}

TEST_F(CxEditCheckPixels, SizeFallsBackToThePainterThenTheStandardSquare)
{
    EXPECT_EQ(GetEditCheckSize(nullptr, false, nullptr, 0, nullptr), (TSize{13, 13}));
    // A cell count without a glyph has no effect; the size comes from the painter.
    EXPECT_EQ(GetEditCheckSize(nullptr, true, nullptr, 6, TcxUltraFlatLookAndFeelPainter::Class()),
              TcxUltraFlatLookAndFeelPainter::Class()->CheckButtonSize());
    // The mask is the standard square's size and black only on the mark.
    TBitmap* mask = cxCheckMarkMask();
    // An assert, since the probes below only make sense in a mask of this size. They use the same
    // mark and face points as the square tests.
    ASSERT_EQ(mask->GetWidth(), 13);
    EXPECT_EQ(mask->Canvas()->GetPixel(3, 6), Sys(clBlack));
    EXPECT_EQ(mask->Canvas()->GetPixel(2, 2), Sys(clWhite));
    EXPECT_EQ(mask->Canvas()->GetPixel(0, 0), Sys(clWhite));
}
