// The date editor under a fixed zh-CN locale (the clock standing at 13 March 2024, 10:30).
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/common/SeededWalk.h"
#include "tests/common/TestPictures.h"

#include "platform/rtl/Locale.h"
#include "platform/rtl/Unicode.h"
#include "toolkit/core/cxFormats.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxFilterControlUtils.h"

#include <QWheelEvent>
#include <random>

using namespace cx;

namespace {
TDateTime EditDate(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }
TDateTime T(int h, int n) { return rtl::EncodeTime(h, n, 0, 0); }

class DateEditTest : public DropDownKindTest<TcxDateEdit> {
protected:
    DateEditTest() : DropDownKindTest({cxDropDownEditUnit::Initialize, cxDateEditUnit::Initialize}) {}
    void SetUp() override
    {
        auto service = std::make_unique<rtl::FixedLocaleService>(EditDate(2024, 3, 13) + T(10, 30));
        fixed = service.get();
        previousLocale = rtl::SetLocaleService(std::move(service));
        cxFormatsUnit::Finalize();
        DropDownKindTest::SetUp();
    }
    void TearDown() override
    {
        DropDownKindTest::TearDown();
        cxFormatsUnit::Finalize();
        rtl::SetLocaleService(std::move(previousLocale));
    }
    std::string Shown(const Variant& v, bool focused = false)
    {
        Variant d;
        edit->Properties()->PrepareDisplayValue(v, d, focused);
        return VarToStr(d);
    }
    std::unique_ptr<rtl::ILocaleService> previousLocale;
    rtl::FixedLocaleService* fixed = nullptr;
};

TEST_F(DateEditTest, NeedShowTimeTable)
{
    struct Row {
        bool focused;
        TcxCalendarKind kind;
        TcxInputKind input;
        bool showTime;
        bool hasTime;
        bool expected;
    } rows[] = {
        {true, ckDateTime, ikMask, true, false, true},      // the standard mask always shows the time
        {true, ckDateTime, ikRegExpr, true, false, false},
        {true, ckDateTime, ikRegExpr, true, true, true},
        {true, ckDate, ikStandard, true, true, true},
        {true, ckDate, ikStandard, false, true, false},
        {true, ckDate, ikStandard, true, false, false},
        {true, ckDate, ikRegExpr, true, true, false},
        {true, ckDate, ikMask, true, true, false},
        {false, ckDate, ikRegExpr, false, true, false},
        {false, ckDate, ikRegExpr, true, true, true},
        {false, ckDateTime, ikMask, false, false, true},
    };
    TcxDateEditProperties* p = edit->Properties();
    for (const Row& r : rows) {
        p->SetKind(r.kind);
        p->SetInputKind(r.input);
        p->SetShowTime(r.showTime);
        const TDateTime d = EditDate(2024, 3, 13) + (r.hasTime ? T(14, 30) : 0);
        EXPECT_EQ(p->NeedShowTime(r.focused, d), r.expected)
            << r.focused << " kind " << r.kind << " input " << r.input << " show " << r.showTime << " time " << r.hasTime;
    }
}

TEST_F(DateEditTest, KindDecidesInputButtonsAndMask)
{
    TcxDateEditProperties* p = edit->Properties();
    EXPECT_EQ(p->InputKind(), ikRegExpr);
    EXPECT_EQ(p->MaskKind(), emkRegExprEx);
    EXPECT_EQ(p->DateButtons(), (TDateButtons{btnClear, btnToday}));
    p->SetKind(ckDateTime);
    EXPECT_EQ(p->InputKind(), ikMask);
    EXPECT_EQ(p->MaskKind(), emkStandard);
    EXPECT_EQ(p->EditMask(), cxFormatController()->StandardDateTimeEditMask());
    EXPECT_EQ(p->DateButtons(), (TDateButtons{btnClear, btnNow}));
    EXPECT_FALSE(p->AssignedValues()->InputKind());
    p->SetInputKind(ikStandard);
    EXPECT_TRUE(p->AssignedValues()->InputKind());
    EXPECT_FALSE(p->IsMasked());
    // Assign copies the input kind only where the source assigned it.
    TcxDateEditProperties copy(nullptr);
    copy.Assign(p);
    EXPECT_EQ(copy.InputKind(), ikStandard);
    EXPECT_EQ(copy.Kind(), ckDateTime);
    TcxDateEditProperties plain(nullptr);
    copy.Assign(&plain);
    EXPECT_FALSE(copy.AssignedValues()->InputKind());
    EXPECT_EQ(copy.InputKind(), ikRegExpr);
}

TEST_F(DateEditTest, AnEmptyDateTimeEditorShowsAZeroTimeInTheMask)
{
    edit->Properties()->SetKind(ckDateTime);
    edit->SetEditValue(Variant::MakeNull());
    Focus(edit);
    EXPECT_EQ(edit->InnerTextEdit()->GetEditValue().ToString(), "    -  -   00:00:00");
    EXPECT_EQ(edit->Properties()->GetEmptyDisplayValue(false), "    -  -     :  :  ");
}

TEST_F(DateEditTest, ADateOnlyEditorKeepsItsTimeWhenADateIsTyped)
{
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(14, 30)));
    EXPECT_NEAR(edit->SavedTime(), T(14, 30), 1e-8);
    Focus(edit);
    EXPECT_EQ(edit->Text(), "2024-3-13");
    edit->SelectAll();
    Type(edit, "2024-5-1");
    EXPECT_EQ(edit->Text(), "2024-5-1");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "2024-5-1");
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 5, 1) + T(14, 30));
    // A typed time replaces the kept one.
    edit->Properties()->SetInputKind(ikStandard);
    edit->SelectAll();
    Type(edit, "2024-5-2 9:15");
    Key(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 5, 2) + T(9, 15));
    EXPECT_NEAR(edit->SavedTime(), T(9, 15), 1e-8);
}

TEST_F(DateEditTest, ClearingADateOnlyEditorGivesNullNotTheBareTime)
{
    // The kept 14:30 must not survive as a value of its own (30 December 1899, 14:30).
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(14, 30)));
    Focus(edit);
    edit->SelectAll();
    Key(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->Text(), "");
    Key(edit, Qt::Key_Return);
    EXPECT_TRUE(edit->EditValue().IsNull());
    EXPECT_EQ(edit->SavedTime(), 0);
    EXPECT_EQ(edit->Date(), NullDate);
    // Without a remembered time the value is Null as well; Clear does the same.
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13)));
    edit->Clear();
    EXPECT_TRUE(edit->EditValue().IsNull());
    // SetDate of a bare date takes the kept time back only while SaveTime holds.
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(8, 0)));
    edit->SetDate(EditDate(2024, 4, 1));
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 4, 1) + T(8, 0));
    edit->Properties()->SetSaveTime(false);
    edit->SetDate(EditDate(2024, 4, 2));
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 4, 2));
}

TEST_F(DateEditTest, DateOnErrorWithoutAHandler)
{
    struct Row {
        TDateOnError onError;
        bool valid;
        bool isNull;
        TDateTime date;
    } rows[] = {
        {deNoChange, false, false, EditDate(2024, 1, 2)},
        {deToday, true, false, EditDate(2024, 3, 13)},
        {deNull, true, true, 0},
    };
    edit->Properties()->SetInputKind(ikStandard);
    edit->Properties()->SetSaveTime(false);
    for (const Row& r : rows) {
        edit->Properties()->SetDateOnError(r.onError);
        edit->SetEditValue(Variant::FromDate(EditDate(2024, 1, 2)));
        Focus(edit);
        edit->SelectAll();
        Type(edit, "zz");
        EXPECT_EQ(edit->ValidateEdit(false), r.valid) << r.onError;
        if (r.valid)
            edit->PostEditValue();
        EXPECT_EQ(edit->EditValue().IsNull(), r.isNull) << r.onError;
        if (!r.isNull) {
            EXPECT_DOUBLE_EQ(edit->Date(), r.date) << r.onError;
        }
        if (!r.valid) {   // the text goes back to the last valid value
            EXPECT_EQ(edit->Text(), "2024-1-2") << r.onError;
        }
    }
}

// What the user types, pastes or commits is read as a date only when it is one. A lone number (a
// year typed alone, or what a positional mask keeps of a paste) is refused with "Invalid Date" and
// the last valid value comes back, as "2024-13-45" is; the program's own long form "2024年3月5日"
// is read as that date, typed (committed, whole or word by word) or pasted, in every input kind.
TEST_F(DateEditTest, ATextIsReadAsADateOnlyWhenItIsOne)
{
    enum How { typed, pasted, committed, pieces };
    struct Row {
        TcxInputKind kind;
        How how;
        const char* text;
        TDateTime date;   // 0: refused
    } rows[] = {
        {ikRegExpr, typed, "2024", 0},
        {ikRegExpr, pasted, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikRegExpr, committed, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikRegExpr, typed, "2024-3-5", EditDate(2024, 3, 5)},
        {ikStandard, typed, "2024", 0},
        {ikStandard, typed, "45000", 0},
        {ikStandard, typed, "2024-13-45", 0},
        {ikStandard, pasted, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikStandard, committed, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikStandard, pasted, "2024/3/5", EditDate(2024, 3, 5)},
        {ikMask, typed, "01", 0},   // the day alone in the positional field
        {ikMask, pasted, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikMask, committed, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikRegExpr, pieces, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikStandard, pieces, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikMask, pieces, "2024年3月5日", EditDate(2024, 3, 5)},
        {ikMask, typed, "20240305", EditDate(2024, 3, 5)},
        // A year written with four digits is that year: one before the calendar's first year is
        // refused, not taken for a year of this century or the last; a short year is windowed.
        {ikRegExpr, typed, "0001-01-01", 0},
        {ikStandard, typed, "0099-12-31", 0},
        {ikMask, typed, "00010101", 0},
        {ikStandard, typed, "24-3-5", EditDate(2024, 3, 5)},
        {ikStandard, typed, "0100-01-01", EditDate(100, 1, 1)},
    };
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    edit->Properties()->SetSaveTime(false);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.kind << " " << r.how << " " << r.text);
        edit->Properties()->SetInputKind(r.kind);
        edit->SetEditValue(Variant::FromDate(EditDate(2023, 1, 1)));
        shown.clear();
        Focus(edit);
        const std::string before = edit->Text();
        Key(edit, Qt::Key_A, Qt::ControlModifier);
        if (r.kind == ikMask && r.how == typed && std::string(r.text) == "01") {
            Key(edit, Qt::Key_Delete);
            Key(edit, Qt::Key_End);
            Key(edit, Qt::Key_Left);
            Key(edit, Qt::Key_Left);
        }
        const QString text = QString::fromUtf8(r.text);
        switch (r.how) {
        case typed: Type(edit, text); break;
        case committed: Commit(edit, text); break;
        case pieces:
            for (const QString& word : QStringList{text.left(5), text.mid(5, 2), text.mid(7)})
                Commit(edit, word);
            break;
        case pasted:
            Clipboard()->SetAsText(r.text);
            Key(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        vcl::DrainPostedMessages();
        if (r.date == 0) {
            EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSDateError)}) << edit->Text();
            EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2023, 1, 1));
            EXPECT_EQ(edit->Text(), before);
        } else {
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
            EXPECT_DOUBLE_EQ(edit->Date(), r.date) << edit->Text();
        }
    }
    Application->OnException = nullptr;
}

// One text gives one date whatever road brought it into the field: typed, committed by an input
// method, pasted by Ctrl+V, Shift+Insert, the middle button or the field menu's 粘贴, in every
// input kind. The reference is the whole text read once: years 100 to 9999 are those years
// (written with their leading zeros), a year before 100 is refused, a year of two digits is
// windowed, and the forms a Chinese user writes ("/", ".", the long form's words, full-width
// digits) read as the date they name.
TEST_F(DateEditTest, EveryRoadGivesTheDateTheWholeTextReads)
{
    enum Road { typed, committed, ctrlV, shiftInsert, middleButton, menu };
    const char* const roadNames[] = {"typed", "committed", "Ctrl+V", "Shift+Insert", "middle button", "menu"};
    struct Text {
        const char* text;
        TDateTime date;   // 0: refused
    } texts[] = {
        {"0001-01-01", 0},
        {"0099-12-31", 0},
        {"0100-1-1", EditDate(100, 1, 1)},
        {"0999-12-31", EditDate(999, 12, 31)},
        {"1000-1-1", EditDate(1000, 1, 1)},
        {"9999-12-31", EditDate(9999, 12, 31)},
        {"24-3-5", EditDate(2024, 3, 5)},
        {"24/3/5", EditDate(2024, 3, 5)},
        {"24年3月5日", EditDate(2024, 3, 5)},
        {"2024.3.5", EditDate(2024, 3, 5)},
        {"２０２４年３月５日", EditDate(2024, 3, 5)},
        {"２４／３／５", EditDate(2024, 3, 5)},
        {"0999年12月31日", EditDate(999, 12, 31)},
    };
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    TMenuItem* pasteItem = nullptr;
    const TMenuPresenter previousPresenter = SetMenuPresenter([&](TPopupMenu* m, TPoint) -> TMenuItem* {
        for (int i = 0; i < m->Items()->Count(); ++i)
            if (m->Items()->Items(i)->Caption == "粘贴(&P)")
                pasteItem = m->Items()->Items(i);
        return pasteItem;
    });
    edit->Properties()->SetSaveTime(false);
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard}) {
        edit->Properties()->SetInputKind(kind);
        for (const Text& t : texts) {
            for (Road road : {typed, committed, ctrlV, shiftInsert, middleButton, menu}) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " " << roadNames[road] << " " << t.text);
                edit->SetEditValue(Variant::FromDate(EditDate(2023, 1, 1)));
                shown.clear();
                Focus(edit);
                const std::string before = edit->Text();
                Key(edit, Qt::Key_A, Qt::ControlModifier);
                const QString text = QString::fromUtf8(t.text);
                Clipboard()->SetAsText(t.text);
                pasteItem = nullptr;
                switch (road) {
                case typed: Type(edit, text); break;
                case committed: Commit(edit, text); break;
                case ctrlV: Key(edit, Qt::Key_V, Qt::ControlModifier, "v"); break;
                case shiftInsert: Key(edit, Qt::Key_Insert, Qt::ShiftModifier); break;
                case middleButton:
                    QTest::mouseClick(Field(edit), Qt::MiddleButton, {}, QPoint(5, 5));
                    vcl::DrainPostedMessages();
                    break;
                case menu:
                    QTest::mouseClick(Field(edit), Qt::RightButton, {}, QPoint(5, 5));
                    vcl::DrainPostedMessages();
                    EXPECT_NE(pasteItem, nullptr);
                    break;
                }
                const std::string entered = edit->Text();
                QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                vcl::DrainPostedMessages();
                const bool refused = shown == std::vector<std::string>{cxGetResourceString(&cxSDateError)};
                const bool held = t.date == 0 ? refused && edit->Date() == EditDate(2023, 1, 1) && edit->Text() == before
                                              : shown.empty() && edit->Date() == t.date;
                EXPECT_TRUE(held) << "kind " << kind << ", " << roadNames[road] << " \"" << t.text << "\": the field had \""
                                  << entered << "\", then \"" << edit->Text() << "\""
                                  << (shown.empty() ? "" : ", told \"" + shown[0] + "\"");
            }
        }
    }
    SetMenuPresenter(previousPresenter);
    Application->OnException = nullptr;
}

TEST_F(DateEditTest, DateOnErrorGivesWayToAnOnValidateHandler)
{
    edit->Properties()->SetInputKind(ikStandard);
    edit->Properties()->SetSaveTime(false);
    edit->Properties()->SetDateOnError(deToday);
    std::vector<std::string> seen;
    edit->Properties()->OnValidate = [&](TObject*, Variant& value, std::string& errorText, bool& error) {
        seen.push_back(VarToStr(value));
        if (VarToStr(value) == "fix") {
            value = Variant(std::string("2024-6-1"));
            error = false;
        }
        errorText = "bad";
    };
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 1, 2)));
    Focus(edit);
    // A parsed text reaches the handler in its canonical form.
    edit->SelectAll();
    Type(edit, "2024-02-03");
    EXPECT_TRUE(edit->ValidateEdit(false));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "2024-2-3");
    // An unreadable text is the handler's to judge: no fallback to today.
    edit->SelectAll();
    Type(edit, "zz");
    EXPECT_FALSE(edit->ValidateEdit(false));
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 2, 3));
    // The handler mends the text: its date is taken.
    edit->SelectAll();
    Type(edit, "fix");
    EXPECT_TRUE(edit->ValidateEdit(false));
    edit->PostEditValue();
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 6, 1));
}

TEST_F(DateEditTest, BoundsTable)
{
    struct Row {
        TDateTime minDate, maxDate;
        bool minDefined, maxDefined;
    } rows[] = {
        {0, EditDate(2024, 12, 31), false, true},      // bounded above only
        {EditDate(2024, 1, 1), 0, true, false},
        {EditDate(2024, 1, 1), EditDate(2024, 12, 31), true, true},
        {EditDate(2024, 12, 31), EditDate(2024, 1, 1), false, false},   // MaxDate <= MinDate: no bound
        {EditDate(2024, 1, 1), EditDate(2024, 1, 1), false, false},
    };
    TcxDateEditProperties* p = edit->Properties();
    for (const Row& r : rows) {
        p->SetMinDate(r.minDate);
        p->SetMaxDate(r.maxDate);
        EXPECT_EQ(p->IsValueBoundDefined(evbMin), r.minDefined) << r.minDate << " " << r.maxDate;
        EXPECT_EQ(p->IsValueBoundDefined(evbMax), r.maxDefined) << r.minDate << " " << r.maxDate;
    }
    // Typing beyond the maximum is refused and the text returns.
    p->SetMinDate(0);
    p->SetMaxDate(EditDate(2024, 12, 31));
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13)));
    Focus(edit);
    edit->SelectAll();
    Type(edit, "2025-1-1");
    EXPECT_FALSE(edit->ValidateEdit(false));
    EXPECT_EQ(edit->Text(), "2024-3-13");
    edit->SelectAll();
    Type(edit, "1990-1-1");
    EXPECT_TRUE(edit->ValidateEdit(false));
    // The editor's own clamp moves a value set from code into the range.
    edit->SetEditValue(Variant::FromDate(EditDate(2030, 1, 1)));
    edit->CheckEditorValueBounds();
    EXPECT_DOUBLE_EQ(std::trunc(edit->Date()), EditDate(2024, 12, 31));
}

TEST_F(DateEditTest, AnUnusableValueRaisesAndPaintsEmpty)
{
    EXPECT_THROW(Shown(Variant(std::string("not a date"))), EConvertError);
    EXPECT_EQ(Shown(Variant::MakeNull()), "");
    EXPECT_EQ(Shown(Variant(NullDate)), "");
    EXPECT_EQ(Shown(Variant(std::string("2024-3-13"))), "2024-3-13");
    // The cell text and the editor's own text are empty instead of failing the paint.
    EXPECT_EQ(edit->Properties()->GetDisplayText(Variant(std::string("not a date"))), u"");
    edit->SetEditValue(Variant(std::string("not a date")));
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Date(), NullDate);
}

TEST_F(DateEditTest, AShortYearIsReplacedByTheLongFormWhenADayIsPicked)
{
    fixed->Settings().ShortDateFormat = "yy-M-d";
    cxFormatsUnit::Finalize();
    edit->Properties()->SetInputKind(ikStandard);
    // 1924 in two digits reads back as 2024: the picked day shows its full year.
    EXPECT_EQ(edit->GetRecognizableDisplayValue(EditDate(1924, 5, 1)).rfind("1924", 0), 0u)
        << edit->GetRecognizableDisplayValue(EditDate(1924, 5, 1));
    EXPECT_EQ(edit->GetRecognizableDisplayValue(EditDate(2024, 5, 1)), "24-5-1");
}

TEST_F(DateEditTest, RegistrationAndFilterHelper)
{
    EXPECT_EQ(GetRegisteredEditProperties()->GetDescriptionByClass(&TcxDateEditProperties::StaticClass()), "DateEdit");
    TcxCustomFilterEditHelperClass helper = FilterEditsController()->FindHelper(&TcxDateEditProperties::StaticClass());
    ASSERT_TRUE(helper);
    EXPECT_FALSE(helper->GetSupportedFilterOperators(nullptr, nullptr, false).Contains(fcoBetween));
    const TcxFilterControlOperators extended = helper->GetSupportedFilterOperators(nullptr, nullptr, true);
    EXPECT_TRUE(extended.Contains(fcoNotInList));
    EXPECT_TRUE(extended.Contains(fcoYesterday));
    EXPECT_TRUE(extended.Contains(fcoInFuture));
    EXPECT_FALSE(extended.Contains(fcoLike));
    TcxDateEditProperties filterProps(nullptr), source(nullptr);
    helper->InitializeProperties(&filterProps, &source, true);
    EXPECT_EQ(filterProps.DateOnError(), deNull);
    EXPECT_TRUE(filterProps.AssignedValues()->InputKind());
    EXPECT_EQ(filterProps.InputKind(), ikRegExpr);
    EXPECT_EQ(filterProps.DateButtons(), (TDateButtons{btnClear, btnToday}));
}

TEST_F(DateEditTest, TheTimeZonesOfTheMaskTypeAsTheTimeEditorDoes)
{
    TcxDateEditProperties* p = edit->Properties();
    p->SetKind(ckDateTime);
    TcxTimeEditZoneInfo zone;
    EXPECT_FALSE(p->GetTimeZoneInfo(1, zone));   // the year
    ASSERT_TRUE(p->GetTimeZoneInfo(12, zone));   // "2024-03-13 |09:45:00"
    EXPECT_EQ(zone.Kind, tzHour);
    ASSERT_TRUE(p->GetTimeZoneInfo(15, zone));
    EXPECT_EQ(zone.Kind, tzMin);
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(9, 45)));
    Focus(edit);
    EXPECT_EQ(edit->Text(), "2024-03-13 09:45:00");
    // A 7 typed as the hour's first digit is the hour 07, not 79.
    edit->SetSelection(11, 1);
    Type(edit, "7");
    EXPECT_EQ(edit->Text(), "2024-03-13 07:45:00");
    Key(edit, Qt::Key_Return);
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 13) + T(7, 45), 1e-8);
    // A user's own date-time mask has no time zones.
    cxFormatController()->SetAssignedStandardDateTimeEditMask(true);
    EXPECT_FALSE(p->GetTimeZoneInfo(12, zone));
    cxFormatController()->SetAssignedStandardDateTimeEditMask(false);
}

// The calendar dropped down and driven by real keys and a real click.
class DateEditDropDownTest : public DateEditTest {
protected:
    void Open()
    {
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown() && edit->Calendar() && edit->Calendar()->Showing(); });
        ASSERT_TRUE(edit->DroppedDown());
    }
    void CalendarKey(Qt::Key key)
    {
        QTest::keyClick(edit->Calendar()->Peer(), key);
        vcl::DrainPostedMessages();
    }
    void ClickDay(int col, int row)
    {
        const TRect r = edit->Calendar()->DayCellRect(col, row);
        const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QTest::mouseMove(edit->Calendar()->Peer(), at);
        QTest::mouseClick(edit->Calendar()->Peer(), Qt::LeftButton, Qt::NoModifier, at);
        vcl::DrainPostedMessages();
        SpinUntil([&] { return !edit->DroppedDown(); });
    }
};

TEST_F(DateEditDropDownTest, PickingADayCommitsItAndKeepsTheTime)
{
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(14, 30)));
    Open();
    EXPECT_EQ(cxPopupWindowCount(), 1);
    EXPECT_DOUBLE_EQ(edit->DropDownDate(), EditDate(2024, 3, 13) + T(14, 30));
    EXPECT_DOUBLE_EQ(edit->Calendar()->SelectDate(), EditDate(2024, 3, 13));
    CalendarKey(Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(edit->Calendar()->SelectDate(), EditDate(2024, 4, 13));
    const TDateTime picked = edit->Calendar()->GetDateFromCell(3, 3);
    ClickDay(3, 3);
    EXPECT_FALSE(edit->DroppedDown());
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], crEnter);
    EXPECT_NEAR(edit->Date(), picked + T(14, 30), 1e-8);
    EXPECT_EQ(edit->Text(), VarToStr(Variant(DateTimeToTextEx(picked, false))));
    EXPECT_EQ(cxPopupWindowCount(), 0);
}

// A date of the first centuries is shown with its year's four digits in every input kind, focused
// or not, so that what the user sees reads back as that date: a day of the year 100 picked in the
// calendar or edited is stored without a word, and an edit of a date before the year 100 (a value
// some data sources use for "no date") is refused, never moved into this century.
TEST_F(DateEditDropDownTest, TheFirstCenturiesAreShownAsTheyAreAndEditedOrRefused)
{
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    edit->Properties()->SetSaveTime(false);
    struct Row {
        TcxInputKind kind;
        TDateTime value;
        const char* focused;   // the text a focused editor shows
        const char* typed;     // typed after End and Backspace
        TDateTime stored;      // 0: refused, the value kept
    } rows[] = {
        {ikRegExpr, EditDate(100, 1, 10), "0100-1-10", "1", EditDate(100, 1, 11)},
        {ikMask, EditDate(100, 1, 10), "0100-01-10", "1", EditDate(100, 1, 11)},
        {ikStandard, EditDate(100, 1, 10), "0100-1-10", "1", EditDate(100, 1, 11)},
        {ikRegExpr, EditDate(500, 6, 5), "0500-6-5", "6", EditDate(500, 6, 6)},
        {ikRegExpr, EditDate(1, 1, 1), "0001-1-1", "2", 0},
        {ikMask, EditDate(1, 1, 1), "0001-01-01", "2", 0},
        {ikStandard, EditDate(1, 1, 1), "0001-1-1", "2", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " " << r.focused);
        edit->Properties()->SetInputKind(r.kind);
        edit->SetEditValue(Variant::FromDate(r.value));
        EXPECT_EQ(edit->Text().substr(0, 4), std::string(r.focused).substr(0, 4));   // not focused
        shown.clear();
        Focus(edit);
        EXPECT_EQ(edit->Text(), r.focused);
        Key(edit, Qt::Key_End);
        Key(edit, Qt::Key_Backspace);
        Type(edit, r.typed);
        QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        vcl::DrainPostedMessages();
        if (r.stored == 0) {
            EXPECT_EQ(shown, std::vector<std::string>{cxGetResourceString(&cxSDateError)});
            EXPECT_DOUBLE_EQ(edit->Date(), r.value);
        } else {
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
            EXPECT_DOUBLE_EQ(edit->Date(), r.stored);
        }
        // Focused again and left unchanged: nothing is said, the value stays.
        shown.clear();
        const TDateTime kept = edit->Date();
        Focus(edit);
        QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        vcl::DrainPostedMessages();
        EXPECT_TRUE(shown.empty());
        EXPECT_DOUBLE_EQ(edit->Date(), kept);
    }
    // A day of January 100 picked in the calendar of the default editor is stored, and leaving
    // says nothing.
    edit->Properties()->SetInputKind(ikRegExpr);
    edit->SetEditValue(Variant::FromDate(EditDate(100, 1, 10)));
    shown.clear();
    Open();
    CalendarKey(Qt::Key_Right);
    CalendarKey(Qt::Key_Return);
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_EQ(edit->Text(), "0100-1-11");
    QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    vcl::DrainPostedMessages();
    EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0]);
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(100, 1, 11));
    Application->OnException = nullptr;
}

TEST_F(DateEditDropDownTest, EnterCommitsTheCalendarsDateAndEscKeepsTheValue)
{
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(14, 30)));
    Open();
    CalendarKey(Qt::Key_Right);
    CalendarKey(Qt::Key_Return);
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 14) + T(14, 30), 1e-8);
    reasons.clear();
    Open();
    CalendarKey(Qt::Key_Right);
    CalendarKey(Qt::Key_Escape);
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_FALSE(edit->DroppedDown());
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], crCancel);
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 14) + T(14, 30), 1e-8);
    // An empty editor opens on today.
    edit->SetEditValue(Variant::MakeNull());
    Open();
    EXPECT_EQ(edit->DropDownDate(), NullDate);
    EXPECT_DOUBLE_EQ(edit->Calendar()->SelectDate(), EditDate(2024, 3, 13));
    CalendarKey(Qt::Key_Escape);
}

// Nothing leaves the calendar's range: at December 9999 the next-month and next-year arrows,
// PageDown and the month list's rows past it do nothing and those rows are empty; at January 100
// the backward steps stay likewise.
TEST_F(DateEditDropDownTest, NothingLeavesTheCalendarsRange)
{
    auto mouse = [&](TWinControl* c, unsigned msg, TPoint p, unsigned keys) {
        const TPoint screen = ScreenOf(c, p.X, p.Y);
        Fixed().SetCursorPos(screen);
        vcl::input::InjectMouse(msg, screen, keys);
        vcl::DrainPostedMessages();
    };
    auto click = [&](TPoint p) {
        mouse(edit->Calendar(), WM_MOUSEMOVE, p, 0);
        mouse(edit->Calendar(), WM_LBUTTONDOWN, p, MK_LBUTTON);
        mouse(edit->Calendar(), WM_LBUTTONUP, p, 0);
    };
    auto centre = [](const TRect& r) { return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; };
    edit->Font()->SetName("WenQuanYi Micro Hei");
    struct End {
        TDateTime value, month;
        TcxCalendarArrow monthArrow, yearArrow;
        Qt::Key pageKey;
    } ends[] = {
        {EditDate(9999, 12, 20), EditDate(9999, 12, 1), caNextMonth, caNextYear, Qt::Key_PageDown},
        {EditDate(100, 1, 10), EditDate(100, 1, 1), caPrevMonth, caPrevYear, Qt::Key_PageUp},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.value);
        edit->SetEditValue(Variant::FromDate(end.value));
        Open();
        TcxPopupCalendar* cal = edit->Calendar();
        for (TcxCalendarArrow arrow : {end.monthArrow, end.yearArrow}) {
            click(centre(cal->ArrowRect(arrow)));
            EXPECT_DOUBLE_EQ(cal->FirstDate(), end.month) << arrow;
        }
        CalendarKey(end.pageKey);
        EXPECT_DOUBLE_EQ(cal->SelectDate(), end.value);
        EXPECT_DOUBLE_EQ(cal->FirstDate(), end.month);
        // The month list: a press on the month name opens it, a release on a row chooses.
        const TPoint name = centre(cal->MonthNameRect());
        mouse(cal, WM_MOUSEMOVE, name, 0);
        mouse(cal, WM_LBUTTONDOWN, name, MK_LBUTTON);
        TcxMonthListBox* list = cal->MonthListBox();
        ASSERT_TRUE(list->IsVisible());
        std::vector<std::string> texts;
        for (int i = 0; i < list->ItemCount(); ++i)
            texts.push_back(list->ItemText(i));
        if (end.value > EditDate(5000, 1, 1)) {
            EXPECT_EQ(texts, (std::vector<std::string>{"9999年9月", "9999年10月", "9999年11月", "9999年12月", "", "", ""}));
            list->Update();
            edit->PopupWindow()->Update();
            SaveTestPicture(edit->PopupWindow()->Peer()->grab().toImage(), "date_calendar_9999.png");
            SaveTestPicture(list->Peer()->grab().toImage(), "date_month_list_9999.png");
            const int row = list->ItemCount() - 1;
            mouse(list, WM_MOUSEMOVE, {5, 1 + row * list->ItemHeight() + list->ItemHeight() / 2}, MK_LBUTTON);
            for (int tick = 0; tick < 5; ++tick)
                list->DoTimer();   // the list does not scroll past its last month either
            EXPECT_EQ(list->ItemText(list->ItemCount() - 1), "");
            EXPECT_EQ(list->ItemText(3), "9999年12月");
            mouse(list, WM_LBUTTONUP, {5, 1 + row * list->ItemHeight() + list->ItemHeight() / 2}, 0);
        } else {
            EXPECT_EQ(texts.front(), cxGetLocalMonthYear(EditDate(100, 1, 1)));
            mouse(list, WM_LBUTTONUP, {5, 1 + list->ItemHeight() / 2}, 0);
        }
        EXPECT_FALSE(list->IsVisible());
        EXPECT_DOUBLE_EQ(cal->FirstDate(), end.month);
        CalendarKey(Qt::Key_Return);
        EXPECT_FALSE(edit->DroppedDown());
        EXPECT_NEAR(edit->Date(), end.value, 1e-8);
    }
}

// Seeded walks of the calendar's own roads near both ends of its range (keys, arrow clicks, wheel
// notches over the month name and the year, Enter): the shown month moves a year at most per step
// and, with the selected day, never leaves 0100-01-01..9999-12-31; Enter stores a date inside it.
const walk::Walk kCalendarRange("CALENDAR_RANGE", "DateEditDropDownTest.SeededWalksNeverLeaveTheCalendarsRange", {.seedBits = 32});

TEST_F(DateEditDropDownTest, SeededWalksNeverLeaveTheCalendarsRange)
{
    const TDateTime first = EditDate(100, 1, 1), last = EditDate(9999, 12, 31);
    edit->Properties()->SetSaveTime(false);
    auto centre = [](const TRect& r) { return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
    const int seeds = 40, steps = 50;
    int atAnEnd = 0;   // walks that stood at the first or last month and went on from there
    kCalendarRange.Run(walk::Range(1, seeds), [&](walk::Seed seed, walk::Log& log) -> std::string {
        std::mt19937 pick{unsigned(seed)};
        const bool top = seed % 2 == 0;
        edit->SetEditValue(Variant::FromDate(top ? EditDate(9999, 12, 1) + int(pick() % 31) : first + int(pick() % 40)));
        Open();
        TcxPopupCalendar* cal = edit->Calendar();
        bool stoodAtAnEnd = false;
        for (int step = 0; step < steps && edit->DroppedDown(); ++step) {
            const TDateTime month = cal->FirstDate(), day = cal->SelectDate();
            static const Qt::Key keys[] = {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right,
                                           Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Home, Qt::Key_End};
            // Mostly towards the end the walk started at.
            const bool outward = pick() % 4 != 0;
            const unsigned op = pick() % 4;
            std::string did;
            switch (op) {
            case 0: {
                Qt::Key key = keys[pick() % 8];
                Qt::KeyboardModifiers mods = pick() % 3 == 0 ? Qt::ControlModifier : Qt::NoModifier;
                if (outward)
                    key = top ? keys[1 + 2 * int(pick() % 3)] : keys[2 * int(pick() % 3)];
                did = "key " + std::to_string(int(key)) + (mods ? " with Ctrl" : "");
                QTest::keyClick(cal->Peer(), key, mods);
                break;
            }
            case 1: {
                const bool forward = outward ? top : !top;
                const bool year = pick() % 2 == 0;
                const TcxCalendarArrow arrow = year ? (forward ? caNextYear : caPrevYear) : (forward ? caNextMonth : caPrevMonth);
                did = "arrow " + std::to_string(arrow);
                const QPoint at = centre(cal->ArrowRect(arrow));
                QTest::mouseMove(cal->Peer(), at);
                QTest::mouseClick(cal->Peer(), Qt::LeftButton, Qt::NoModifier, at);
                break;
            }
            case 2: {
                const bool overMonth = pick() % 2 == 0;
                const QPoint at = centre(overMonth ? cal->MonthNameRect() : cal->YearRect());
                did = overMonth ? "wheel over the month" : "wheel over the year";
                const int delta = (outward ? top : !top) ? -120 : 120;
                QWheelEvent wheel(QPointF(at), QPointF(cal->Peer()->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(cal->Peer(), &wheel);
                break;
            }
            default:
                if (pick() % 8 == 0)
                    QTest::keyClick(cal->Peer(), Qt::Key_Return);
                break;
            }
            log.Step(did.empty() ? "nothing" : did);
            vcl::DrainPostedMessages();
            if (!edit->DroppedDown())
                break;
            EXPECT_GE(cal->FirstDate(), first) << step;
            EXPECT_LE(cal->FirstDate(), last) << step;
            EXPECT_GE(cal->SelectDate(), first) << step;
            EXPECT_LT(cal->SelectDate(), last + 1) << step;
            // A key moves the selected day a month at most, an arrow or a notch the shown month a
            // year at most: never round to the other end.
            if (op == 0)
                EXPECT_LE(std::abs(cal->SelectDate() - day), 31) << step << " " << did << " from " << DateToStr(day);
            else
                EXPECT_LE(std::abs(cal->FirstDate() - month), 366) << step << " " << did << " from " << DateToStr(month);   // one step is a year at most
            if (HasFailure())
                return "the calendar left its range or jumped round it";
            stoodAtAnEnd = stoodAtAnEnd || cal->FirstDate() == EditDate(9999, 12, 1) || cal->FirstDate() == first;
        }
        atAnEnd += stoodAtAnEnd;
        if (edit->DroppedDown()) {
            QTest::keyClick(edit->Calendar()->Peer(), Qt::Key_Return);
            vcl::DrainPostedMessages();
            SpinUntil([&] { return !edit->DroppedDown(); });
        }
        EXPECT_GE(edit->Date(), first);
        EXPECT_LT(edit->Date(), last + 1);
        return std::string();
    });
    // The fixed seeds reach the range's ends, not by chance once.
    if (kCalendarRange.PlaysFixedSeeds()) {
        EXPECT_GT(atAnEnd, seeds / 2);
    }
}

// A day picked in the calendar is held to MinDate and MaxDate exactly as a typed one is: it is
// never stored, and leaving the editor says "Value out of bounds." and shows the last valid value,
// as the same day typed does. A day within the bounds is stored at once.
TEST_F(DateEditDropDownTest, APickedDayIsHeldToTheBoundsAsATypedOne)
{
    std::vector<std::string> shown;
    Application->OnException = [&](TObject*, const Exception& e) { shown.push_back(e.Message); };
    edit->Properties()->SetMinDate(EditDate(2024, 3, 1));
    edit->Properties()->SetMaxDate(EditDate(2024, 3, 31));
    edit->Properties()->SetSaveTime(false);
    auto cellOf = [&](TDateTime date, int& col, int& row) {
        for (row = 0; row < 6; ++row)
            for (col = 0; col < 7; ++col)
                if (edit->Calendar()->GetDateFromCell(col, row) == date)
                    return true;
        return false;
    };
    struct Outcome {
        std::vector<std::string> shown;
        TDateTime date;
        std::string text;
        bool focused;
        bool operator==(const Outcome&) const = default;
    };
    auto leave = [&] {
        QTest::mouseClick(Field(other), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        vcl::DrainPostedMessages();
        return Outcome{shown, edit->Date(), edit->Text(), edit->IsEditFocused()};
    };
    for (const char* outside : {"2024-04-02", "2024-02-28"}) {
        SCOPED_TRACE(outside);
        const TDateTime day = EditDate(2024, outside[6] - '0', std::stoi(outside + 8));
        edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 20)));
        shown.clear();
        Open();
        int col = 0, row = 0;
        ASSERT_TRUE(cellOf(day, col, row));
        ClickDay(col, row);
        ASSERT_FALSE(edit->DroppedDown());
        EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 3, 20));
        const Outcome picked = leave();

        edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 20)));
        shown.clear();
        Focus(edit);
        Key(edit, Qt::Key_A, Qt::ControlModifier);
        Type(edit, outside);
        const Outcome typed = leave();
        EXPECT_EQ(picked.shown, std::vector<std::string>{cxGetResourceString(&cxSEditValueOutOfBounds)});
        EXPECT_DOUBLE_EQ(picked.date, EditDate(2024, 3, 20));
        EXPECT_TRUE(picked == typed) << picked.text << " / " << typed.text << ", focused " << picked.focused
                                     << " / " << typed.focused;
    }
    Open();
    int col = 0, row = 0;
    ASSERT_TRUE(cellOf(EditDate(2024, 3, 5), col, row));
    ClickDay(col, row);
    EXPECT_DOUBLE_EQ(edit->Date(), EditDate(2024, 3, 5));
    Application->OnException = nullptr;
}

TEST_F(DateEditDropDownTest, ADateTimeEditorTakesTheClocksTime)
{
    edit->Properties()->SetKind(ckDateTime);
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(9, 45)));
    Open();
    ASSERT_TRUE(edit->Calendar()->Clock());
    EXPECT_NEAR(edit->Calendar()->Clock()->Time(), T(9, 45), 1e-8);
    EXPECT_EQ(edit->Calendar()->CalendarButtons(), (TDateButtons{btnClear, btnNow}));
    CalendarKey(Qt::Key_Down);
    CalendarKey(Qt::Key_Return);
    SpinUntil([&] { return !edit->DroppedDown(); });
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 20) + T(9, 45), 1e-8);
    EXPECT_EQ(edit->Text(), "2024-03-20 09:45:00");
}

// The date-and-time drop-down holds a time editor under the clock: Tab reaches it from the
// calendar, typed digits and Enter set the time; a click on its up button and one on OK do too.
TEST_F(DateEditDropDownTest, TheTimeIsSetInTheDropDownByKeysAndByTheMouse)
{
    edit->Properties()->SetKind(ckDateTime);
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(9, 45)));
    Open();
    TcxPopupCalendar* cal = edit->Calendar();
    TcxTimeEdit* time = cal->TimeEdit();
    ASSERT_TRUE(time->Visible());
    EXPECT_NEAR(time->Time(), T(9, 45), 1e-8);
    EXPECT_EQ(time->Text(), "09:45:00");
    // Under the clock, inside the calendar, above the buttons.
    EXPECT_GE(time->Top(), cal->Clock()->Top() + cal->Clock()->Height());
    EXPECT_LE(time->Top() + time->Height(), cal->OKButton()->Top());
    EXPECT_LE(time->Left() + time->Width(), cal->ClientWidth());
    EXPECT_GT(time->Left(), cal->MonthRect().Right);

    // Keys: Tab from the calendar to the time editor, the hour typed, Enter (the default OK).
    CalendarKey(Qt::Key_Down);
    QTest::keyClick(cal->Peer(), Qt::Key_Tab);
    vcl::DrainPostedMessages();
    ASSERT_TRUE(time->IsEditFocused());
    time->SetSelection(0, 0);
    Type(time, "1130");
    EXPECT_EQ(time->Text(), "11:30:00");
    EXPECT_NEAR(cal->Clock()->Time(), T(11, 30), 1e-8);
    Key(time, Qt::Key_Return);
    SpinUntil([&] { return !edit->DroppedDown(); });
    ASSERT_FALSE(edit->DroppedDown());
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 20) + T(11, 30), 1e-8);
    EXPECT_EQ(edit->Text(), "2024-03-20 11:30:00");

    // The mouse: the up button steps the hour, OK takes it. The calendar lent to the drop-down
    // the first time shows again (its window was hidden while it was given back).
    Open();
    ASSERT_TRUE(cal->Peer()->isVisible());
    ASSERT_TRUE(time->Peer()->isVisible());
    EXPECT_EQ(time->Text(), "11:30:00");
    const TRect up = time->EditViewInfo()->ButtonsInfo[sebForward]->Bounds;
    const QPoint upAt(up.Left + up.Width() / 2, up.Top + up.Height() / 2);
    QTest::mouseClick(Field(time), Qt::LeftButton, Qt::NoModifier, QPoint(3, Field(time)->height() / 2));
    vcl::DrainPostedMessages();
    QTest::mouseClick(time->Peer(), Qt::LeftButton, Qt::NoModifier, upAt);
    vcl::DrainPostedMessages();
    EXPECT_EQ(time->Text(), "12:30:00");
    TcxButton* ok = cal->OKButton();
    QTest::mouseClick(ok->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(ok->Width() / 2, ok->Height() / 2));
    vcl::DrainPostedMessages();
    SpinUntil([&] { return !edit->DroppedDown(); });
    ASSERT_FALSE(edit->DroppedDown());
    EXPECT_NEAR(edit->Date(), EditDate(2024, 3, 20) + T(12, 30), 1e-8);
}

TEST_F(DateEditDropDownTest, TheCalendarOpensOnTheTypedDate)
{
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13) + T(14, 30)));
    Focus(edit);
    edit->SelectAll();
    Type(edit, "2024-5-1");
    Key(edit, Qt::Key_F4);
    SpinUntil([&] { return edit->DroppedDown(); });
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_DOUBLE_EQ(edit->Calendar()->SelectDate(), EditDate(2024, 5, 1));
    EXPECT_NEAR(edit->DropDownDate(), EditDate(2024, 5, 1) + T(14, 30), 1e-8);
    CalendarKey(Qt::Key_Escape);
}

TEST_F(DateEditDropDownTest, TheDroppedDownCalendarRendersInChinese)
{
    cxSetResourceString(&cxSDatePopupToday, "今天");
    cxSetResourceString(&cxSDatePopupClear, "清除");
    edit->Font()->SetName("WenQuanYi Micro Hei");
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 20) + T(14, 30)));
    Open();
    TcxCustomEditPopupWindow* w = edit->PopupWindow();
    w->Update();
    const QImage shot = w->Peer()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    SaveTestPicture(shot.scaled(shot.width() * 2, shot.height() * 2), "date_edit_dropdown.png");
    EXPECT_EQ(edit->Calendar()->TodayButton()->Caption(), "今天");
    CalendarKey(Qt::Key_Escape);
    cxSetResourceString(&cxSDatePopupToday, "Today");
    cxSetResourceString(&cxSDatePopupClear, "Clear");
}

} // namespace

namespace {

// After the calendar closes by any key the editor's field has the focus again, so the next
// typed keys go into the editor and not into the hidden calendar.
TEST_F(DateEditDropDownTest, TheFieldHasTheFocusAgainAfterTheCalendarCloses)
{
    edit->SetEditValue(Variant::FromDate(EditDate(2024, 3, 13)));
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers m;
    } closers[] = {{"F4", Qt::Key_F4, Qt::NoModifier},
                   {"Alt+Up", Qt::Key_Up, Qt::AltModifier},
                   {"Esc", Qt::Key_Escape, Qt::NoModifier},
                   {"Enter", Qt::Key_Return, Qt::NoModifier}};
    for (const auto& c : closers) {
        SCOPED_TRACE(c.name);
        Open();
        QTest::keyClick(edit->Calendar()->Peer(), c.key, c.m);
        vcl::DrainPostedMessages();
        SpinUntil([&] { return !edit->DroppedDown(); });
        ASSERT_FALSE(edit->DroppedDown());
        EXPECT_TRUE(edit->InnerEdit()->GetControl()->Focused());
        EXPECT_FALSE(edit->Calendar()->Focused());
    }
    edit->SelectAll();
    Type(edit, "2024-6-2");
    EXPECT_EQ(edit->Text(), "2024-6-2");
}

} // namespace
