// The text editor's settings and its painted view: conversions, echo and case, bounds, lookup
// validity, thousand separators, measuring, offsets, the row cache and a painted selection.
#include "tests/toolkit/editors/EditViewTestSupport.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"
#include "tests/common/TestPictures.h"

#include "tests/common/StreamTestSupport.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/editors/cxFilterControlUtils.h"
#include "toolkit/editors/cxTextEdit.h"

#include <QImage>

namespace {

// Gives each test a fresh settings object of its own, so a format, limit or echo mode set in one
// test can't reach the next. The null owner leaves the unique_ptr as what frees it.
class TextPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        units.Initialize();
        p = std::make_unique<TcxTextEditProperties>(nullptr);
    }
    void TearDown() override
    {
        // The settings go before the units are finalized, so no object of the editor's classes is
        // still alive when their unit shuts down.
        p.reset();
        units.Finalize();
    }
    // GetDisplayText returns UTF-16. Converting here lets the tables hold plain UTF-8 strings.
    std::string Shown(const Variant& v) { return Utf16ToUtf8(p->GetDisplayText(v)); }
    const EditorUnits units{cxTextEditUnit::Initialize};
    std::unique_ptr<TcxTextEditProperties> p;
};

// A numeric kind, as the currency and spin editors are.
class NumericProperties : public TcxTextEditProperties {
    RTL_CLASS(NumericProperties, TcxTextEditProperties)
    using TcxTextEditProperties::TcxTextEditProperties;
    bool IsEditValueNumeric() override { return true; }
    // Ignores its argument, so the field alone decides. It starts off, which is why 1234567.5
    // first comes out as "1234567.5" and only later as "1,234,567.5".
    bool HasDigitGrouping(bool) override { return grouping; }
    bool grouping = false;
};

TEST_F(TextPropertiesTest, DisplayTextAppliesEchoAndCase)
{
    struct Case {
        TcxEditEchoMode echo;
        // Zero stands for the default mask, an asterisk. The mask counts characters and not bytes:
        // "电表ab" takes eight bytes in UTF-8 but shows four asterisks.
        char16_t password;
        TEditCharCase charCase;
        std::string value, shown;
    } cases[] = {
        {eemNormal, 0, ecNormal, "Meter", "Meter"},
        {eemNormal, 0, ecUpperCase, "Meter", "METER"},
        {eemNormal, 0, ecLowerCase, "Meter", "meter"},
        {eemPassword, 0, ecNormal, "电表ab", "****"},
        {eemPassword, u'#', ecUpperCase, "abc", "###"},
        {eemPassword, 0, ecNormal, "", ""},
    };
    for (const Case& c : cases) {
        // All three settings are written for every row because the rows share one object, and a
        // password mode left over from an earlier row would mask the next.
        p->SetEchoMode(c.echo);
        p->SetPasswordChar(c.password);
        p->SetCharCase(c.charCase);
        EXPECT_EQ(Shown(Variant(c.value)), c.shown) << c.value;
    }
}

TEST_F(TextPropertiesTest, NumericValuesFormatAndAConversionFailureStillPaints)
{
    NumericProperties n(nullptr);
    Variant dv;
    // Null is not a conversion failure, even for a numeric kind: it becomes the empty text.
    n.PrepareDisplayValue(Variant(Null), dv, true);
    EXPECT_EQ(VarToStr(dv), "");
    n.PrepareDisplayValue(Variant(1234567.5), dv, true);
    EXPECT_EQ(VarToStr(dv), "1234567.5");
    n.grouping = true;
    n.PrepareDisplayValue(Variant(1234567.5), dv, true);
    EXPECT_EQ(VarToStr(dv), "1,234,567.5");
    n.SetDisplayFormat("0.00");
    // The display format decides the digits, so 3.14159 is cut to the two decimals of "0.00".
    n.PrepareDisplayValue(Variant(3.14159), dv, false);
    EXPECT_EQ(VarToStr(dv), "3.14");
    // An array is no number: conversion raises, the painted text is empty instead.
    const Variant bad = Variant::ArrayOf({Variant(1)});
    // The exception leaves PrepareDisplayValue, so a direct caller has to handle it, while
    // GetDisplayText turns the same failure into an empty string.
    EXPECT_THROW(n.PrepareDisplayValue(bad, dv, true), EConvertError);
    EXPECT_EQ(n.GetDisplayText(bad), u"");
}

TEST_F(TextPropertiesTest, MaxLengthClampsAndFollowsTheDataUntilAssigned)
{
    EXPECT_FALSE(p->AssignedValues()->MaxLength());
    EXPECT_EQ(p->MaxLength(), 0);
    int changes = 0;
    p->OnPropertiesChanged = [&](TObject*) { ++changes; };
    // The value is 0 both before and after, since -5 is clamped to 0. The assigned flag and the
    // notification must therefore come from the act of assigning and not from a changed number.
    p->SetMaxLength(-5);
    EXPECT_TRUE(p->AssignedValues()->MaxLength());
    EXPECT_EQ(p->MaxLength(), 0);
    // Asks for at least one notification, leaving open how many a single assignment sends.
    EXPECT_GE(changes, 1);
    p->SetMaxLength(7);
    EXPECT_EQ(p->GetInnerEditMaxLength(), 7);
}

// A bound counts only once it has been set, and a contradictory pair cancels both: with minimum 9
// and maximum 1 neither is defined.
TEST_F(TextPropertiesTest, BoundsAreCheckedOnlyWhereDefined)
{
    struct Case {
        bool minFlag, maxFlag;
        double min, max;
        bool minDefined, maxDefined;
    } cases[] = {
        {false, false, 0, 0, false, false},
        {false, true, 0, 10, false, true},
        {true, false, 5, 0, true, false},
        {true, true, 1, 9, true, true},
        {true, true, 9, 1, false, false},
    };
    for (const Case& c : cases) {
        TcxTextEditProperties q(nullptr);
        // An unused bound must stay unset and not be written as 0. In the row with minimum 5, a
        // maximum of 0 would form the pair 5 to 0, which is contradictory like 9 to 1, and the
        // minimum would no longer be defined.
        if (c.minFlag)
            q.SetMinValue(c.min);
        if (c.maxFlag)
            q.SetMaxValue(c.max);
        EXPECT_EQ(q.IsValueBoundDefined(evbMin), c.minDefined) << c.min << " " << c.max;
        EXPECT_EQ(q.IsValueBoundDefined(evbMax), c.maxDefined) << c.min << " " << c.max;
    }
    NumericProperties n(nullptr);
    n.SetMaxValue(10);
    Variant v(12);
    std::string error;
    bool failed = false;
    n.CheckEditorValueBounds(v, error, failed, nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, "Value out of bounds");
    v = Variant(-100);
    // The flag is passed in and out, so it is cleared first. Otherwise the true left by 12 against
    // the maximum of 10 could be mistaken for the result of -100, which passes because no minimum
    // is set.
    failed = false;
    n.CheckEditorValueBounds(v, error, failed, nullptr);
    EXPECT_FALSE(failed);
}

// The list style accepts only the items; the value takes the case rule.
class FixedListProperties : public TcxTextEditProperties {
    RTL_CLASS(FixedListProperties, TcxTextEditProperties)
    using TcxTextEditProperties::TcxTextEditProperties;
    // The editing style is the only difference from the plain settings, so whatever the tests see
    // of list behaviour follows from this override. The drawing offset test uses the class as
    // well.
    TcxEditEditingStyle GetEditingStyle() const override { return esFixedList; }
};

TEST_F(TextPropertiesTest, AFixedListTakesOnlyItsItemsAndTheEmptyText)
{
    FixedListProperties f(nullptr);
    f.SetLookupItems({"Apple", "Avocado"});
    f.SetCharCase(ecUpperCase);
    // The match ignores case, and the argument is rewritten in place: "avocado" finds "Avocado"
    // and comes back as "AVOCADO". A caller that needs the typed text must keep a copy.
    Variant v("avocado");
    EXPECT_TRUE(f.IsDisplayValueValid(v, true));
    EXPECT_EQ(VarToStr(v), "AVOCADO");
    v = Variant("Banana");
    EXPECT_FALSE(f.IsDisplayValueValid(v, true));
    // The empty text is accepted though it is not among the items, so a fixed list can still be
    // cleared.
    v = Variant("");
    EXPECT_TRUE(f.IsDisplayValueValid(v, true));
}

// Separators already present are dropped before grouping from the right: "1,2,3456" becomes 123456
// and then "123,456". A sign is not counted as a digit, so "-123" gets no comma.
TEST_F(TextPropertiesTest, ThousandSeparatorsKeepSignBlanksAndExponent)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"1234567.5", "1,234,567.5"}, {"-123", "-123"},         {"  12345e3 ", "  12,345e3 "},
        {"1,2,3456", "123,456"},      {"999", "999"},           {"-1000", "-1,000"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        // Works on the string in place, hence the copy of the table's constant input.
        InsertThousandSeparator(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The split keeps the letter E with the exponent, so joining the two parts gives the original
    // text again.
    std::string s = "1.5E-7", exponent;
    RemoveExponentialPart(s, exponent);
    EXPECT_EQ(s, "1.5");
    EXPECT_EQ(exponent, "E-7");
}

TEST_F(TextPropertiesTest, AnOldStreamsDisplayFormatFlagIsReadAndNeverWritten)
{
    // The format is assigned first so that the flag is true at the moment of writing, and its
    // absence from the output can't be put down to a default value being skipped.
    p->SetDisplayFormat("0.00");
    EXPECT_EQ(WriteDefinedProperties(p.get()).find("IsDisplayFormatAssigned"), std::string::npos);
    TcxTextEditProperties read(nullptr);
    // The old flag sets the assigned state by itself, with no format text read, and a later false
    // clears it again.
    ReadDefinedProperties(BooleanPropertyList("IsDisplayFormatAssigned", true), &read);
    EXPECT_TRUE(read.AssignedValues()->DisplayFormat());
    ReadDefinedProperties(BooleanPropertyList("IsDisplayFormatAssigned", false), &read);
    EXPECT_FALSE(read.AssignedValues()->DisplayFormat());
}

TEST_F(TextPropertiesTest, ViewStyleDrivesTheEditingStyleAndReadsBack)
{
    p->SetViewStyle(vsHideCursor);
    EXPECT_EQ(p->GetEditingStyle(), esNoEdit);
    EXPECT_EQ(p->ViewStyle(), vsHideCursor);
    p->SetViewStyle(vsButtonsOnly);
    EXPECT_EQ(p->ViewStyle(), vsButtonsOnly);
    // Going back to normal has to undo the esNoEdit that vsHideCursor brought, so the result
    // doesn't depend on the styles set before.
    p->SetViewStyle(vsNormal);
    EXPECT_EQ(p->GetEditingStyle(), esEdit);
}

TEST_F(TextPropertiesTest, AssignCopiesOnlyAssignedFormatsAndTheItems)
{
    TcxTextEditProperties source(nullptr);
    source.SetEditFormat("0.0");
    source.SetLookupItems({"b", "a"});
    source.SetEchoMode(eemPassword);
    // The source has no display format. Assign must clear the assigned state here, not leave "old"
    // standing as if it had been chosen.
    p->SetDisplayFormat("old");
    p->Assign(&source);
    EXPECT_FALSE(p->AssignedValues()->DisplayFormat());
    EXPECT_TRUE(p->AssignedValues()->EditFormat());
    EXPECT_EQ(p->EditFormat(), "0.0");
    // The items keep the source's order, "b" before "a", so copying doesn't sort them.
    EXPECT_EQ(p->LookupItems(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(p->EchoMode(), eemPassword);
}

TEST_F(TextPropertiesTest, TheKindIsRegisteredByNameWithItsFilterHelper)
{
    // Checks three links: from the name to the settings class, from that class to its filter
    // helper, and from an instance to the control that hosts it.
    EXPECT_TRUE(bool(FindRegisteredEditPropertiesClass("TcxTextEditProperties")));
    EXPECT_EQ(FilterEditsController()->FindHelper(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>().Meta()),
              TcxCustomFilterEditHelper::Of<TcxFilterTextEditHelper>());
    EXPECT_EQ(std::string(p->GetContainerClass()->ClassName()), "TcxTextEdit");
}

// ---- the painted view ---------------------------------------------------------------------------

class TextViewTest : public EditViewTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the style used below is inherited from it.
        EditViewTest::SetUp();
        properties = std::make_unique<TcxTextEditProperties>(nullptr);
        viewInfo = std::make_unique<TcxCustomTextEditViewInfo>();
        style->SetBorderStyle(ebsNone);
    }
    TcxCustomTextEditViewData* Data(bool inplace = false)
    {
        return static_cast<TcxCustomTextEditViewData*>(MakeViewData(inplace));
    }
    // The cast is unchecked. It holds because SetUp creates this very type, so a test that swaps
    // the view info must keep to the type or a descendant.
    TcxCustomTextEditViewInfo* Info() { return static_cast<TcxCustomTextEditViewInfo*>(viewInfo.get()); }
    TcxTextEditProperties* Props() { return static_cast<TcxTextEditProperties*>(properties.get()); }
};

TEST_F(TextViewTest, ContentSizeOfEmptyAndNarrowCells)
{
    TcxCustomTextEditViewData* d = Data(true);
    TcxEditSizeProperties size = DefaultcxEditSizeProperties;
    size.Width = 40;
    // With this option an empty cell may collapse to height 0. Without it the same empty text
    // still takes a full line, as the next measurement shows.
    d->PaintOptionsBase = TcxEditPaintOptions{epoAllowZeroHeight};
    EXPECT_EQ(GetTextEditContentSize(canvas.get(), d, "", d->GetDrawTextFlags(), size, 0, false).cy, 0);
    d->PaintOptionsBase = {};
    // A line of text and the content offsets above and below it.
    const int line = canvas->TextHeight("Zg") + d->GetEditContentSizeCorrection().cy;
    EXPECT_EQ(GetTextEditContentSize(canvas.get(), d, "", d->GetDrawTextFlags(), size, 0, false).cy, line);
    // Two pixels leave no room for text. The width comes back as 0 and not as a negative number,
    // and the height stays at one line.
    size.Width = 2;
    const TSize narrow = GetTextEditContentSize(canvas.get(), d, "abc", d->GetDrawTextFlags(), size, 0, false);
    EXPECT_EQ(narrow.cx, 0);
    EXPECT_EQ(narrow.cy, line);
}

TEST_F(TextViewTest, AStandaloneFixedListSitsOnePixelLower)
{
    FixedListProperties* fixed = new FixedListProperties(nullptr);
    // The fixture takes ownership here, and the raw pointer stays only to change the alignment
    // later. The swap must come before Data, which works from the current settings.
    properties.reset(fixed);
    const TRect inplace = GetTextEditDrawTextOffset(Data(true));
    EXPECT_EQ(inplace, EditContentDefaultOffsets[1]);
    const TRect plain = EditContentDefaultOffsets[0];
    const TRect standalone = GetTextEditDrawTextOffset(Data(false));
    // Top grows by one and bottom shrinks by one, so the text moves down without changing the
    // height left for it.
    EXPECT_EQ(standalone, (TRect{plain.Left + 1, plain.Top + 1, plain.Right, plain.Bottom - 1}));
    fixed->Alignment()->SetHorz(taRightJustify);
    const TRect right = GetTextEditDrawTextOffset(Data(false));
    // With right alignment the extra horizontal pixel moves from the left side to the right, the
    // edge the text now rests on.
    EXPECT_EQ(right, (TRect{plain.Left, plain.Top + 1, plain.Right + 1, plain.Bottom - 1}));
}

TEST_F(TextViewTest, RowsAreMadeOncePerCalculationAndMovedByOffset)
{
    Reset(120, 24);
    TcxCustomTextEditViewData* d = Data(true);
    Calc(TRect{0, 0, 120, 24});
    d->EditValueToDrawValue(canvas.get(), Variant("rows"), Info());
    // The counter is static and shared by all view infos, so only the difference from this
    // starting value means anything.
    const int before = TcxCustomTextEditViewInfo::LayoutCount();
    Info()->PaintEx(canvas.get());
    EXPECT_EQ(TcxCustomTextEditViewInfo::LayoutCount(), before + 1);
    const auto first = Snapshot();
    Info()->PaintEx(canvas.get());
    // The two moves cancel out, so the pixels must match the first picture. If moving threw the
    // rows away, the next paint would raise the count to before + 2.
    Info()->Offset(3, 0);
    Info()->Offset(-3, 0);
    Info()->PaintEx(canvas.get());
    EXPECT_EQ(TcxCustomTextEditViewInfo::LayoutCount(), before + 1);
    EXPECT_EQ(Snapshot(), first);
}

TEST_F(TextViewTest, AnEllipsisCellPaintsItsSelection)
{
    Reset(60, 20);
    TcxCustomTextEditViewData* d = Data(true);
    // The options and the selection are set before EditValueToDrawValue, which carries them from
    // the view data to the view info that paints.
    d->PaintOptionsBase = TcxEditPaintOptions{epoShowEndEllipsis};
    d->SelStart = 0;
    d->SelLength = 2;
    d->SelBackgroundColor = clRed;
    d->SelTextColor = clYellow;
    Calc(TRect{0, 0, 60, 20});
    d->EditValueToDrawValue(canvas.get(), Variant("a long meter address text"), Info());
    EXPECT_TRUE(Info()->DrawTextFlags & 0x800);
    Info()->PaintEx(canvas.get());
    EXPECT_TRUE(Info()->TextOut.ForceEndEllipsis);
    // The selected characters sit on the selection colour; the ellipsis dots end the row.
    const TRect r = Info()->TextRect;
    bool red = false;
    // One hit is enough, because the yellow glyphs may cover part of the selection colour along
    // this row.
    for (int x = r.Left; x < r.Left + 8; ++x)
        red = red || Is(x, r.Top + 1, clRed);
    EXPECT_TRUE(red);
    // Copies the cell pixel by pixel and enlarges it four times for viewing. No expectation
    // depends on the picture.
    QImage image(bitmap.GetWidth(), bitmap.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            image.setPixel(x, y, Raw(x, y));
    SaveTestPicture(image.scaled(image.width() * 4, image.height() * 4), "textedit_cell.png");
}

TEST_F(TextViewTest, ASelectionFromTheTextLengthIsNotPainted)
{
    Reset(80, 20);
    TcxCustomTextEditViewData* d = Data(true);
    // Index 3 is just past the last character of "abc", so there is nothing to select and the
    // length of 2 is reduced to 0.
    d->SelStart = 3;
    d->SelLength = 2;
    d->SelBackgroundColor = clRed;
    Calc(TRect{0, 0, 80, 20});
    d->EditValueToDrawValue(canvas.get(), Variant("abc"), Info());
    Info()->PaintEx(canvas.get());
    EXPECT_EQ(Info()->TextOut.SelLength, 0);
    bool red = false;
    // Searches the whole cell, not only the text rectangle, so a selection block drawn after the
    // text would be found too.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 20; ++y)
            red = red || Is(x, y, clRed);
    EXPECT_FALSE(red);
}

TEST_F(TextViewTest, TheTextTakesItsOwnColourAndFontAfterOtherCanvasDrawing)
{
    Reset(120, 24);
    style->SetTextColor(clRed);
    style->GetFont()->SetHeight(-14);
    TcxCustomTextEditViewData* d = Data(true);
    Calc(TRect{0, 0, 120, 24});
    d->EditValueToDrawValue(canvas.get(), Variant("WWWW"), Info());
    Info()->PaintEx(canvas.get());   // lays the rows out once
    const auto first = Snapshot();
    // Another drawing on the same canvas leaves its own colour and a smaller font on the device
    // context; the laid-out text must not take them.
    canvas->GetFont()->SetHeight(-6);
    canvas->GetFont()->SetColor(clBlue);
    canvas->DrawTexT("x", TRect{100, 0, 120, 10}, cxtfLeft | cxtfTop);
    // Wipes the strip the "x" was drawn in, so that any difference left in the final comparison
    // comes from the text itself.
    canvas->FillRect(TRect{100, 0, 120, 24}, TColor(kBack));
    Info()->PaintEx(canvas.get());
    int red = 0, blue = 0;
    const TRect r = Info()->TextRect;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            // Only exact matches count, so blended edge pixels are ignored and the text must have
            // at least one fully red pixel.
            red += Is(x, y, clRed);
            blue += Is(x, y, clBlue);
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(blue, 0);
    // The colour counts can't tell whether the smaller font was picked up, but comparing the whole
    // picture can.
    EXPECT_EQ(Snapshot(), first);
}

} // namespace
