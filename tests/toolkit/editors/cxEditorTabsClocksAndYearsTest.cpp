// Texts beside the road tables' own: the BLOB editor's popup memo, which wants tabs by default,
// given the Tab key and texts holding tabs and line breaks; a time written with its half of the
// day on a 24-hour and a 12-hour editor, before the window is made and by every road that gives
// it whole; dates of the first centuries and of the last year left unchanged, and given back as
// copied; full-width points and signs in expression masks by the paste roads beside Ctrl+V.
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/FullWidthMasks.h"

#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"

#include <QApplication>
#include <sstream>

using namespace cx;

namespace editor_tabs_clocks_years {

std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

// ---- the BLOB editor's popup memo -------------------------------------------------------------

class PopupMemoTabsTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    PopupMemoTabsTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(edit->PopupControl()); }
    // F4 on the focused editor holding the value; the caret at the end of the memo.
    void Open(const std::string& value)
    {
        edit->Properties()->SetBlobEditKind(bekMemo);
        edit->SetEditValue(Variant(value));
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
        ASSERT_TRUE(edit->DroppedDown());
        ASSERT_TRUE(Memo());
        Key(Memo(), Qt::Key_End, Qt::ControlModifier);
    }
    static void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        QTest::sendKeyEvent(QTest::Click, w, key, text, m);
        vcl::DrainPostedMessages();
    }
    static void TypeToFocus(const char* text)
    {
        for (const char* p = text; *p; ++p)
            KeyToFocus(Qt::Key(QChar(*p).toUpper().unicode()), Qt::NoModifier, QString(QChar(*p)));
    }
    // Ctrl+Enter stores the memo and closes the popup: the editor's value then.
    std::string StoreByCtrlEnter()
    {
        KeyToFocus(Qt::Key_Return, Qt::ControlModifier);
        SpinUntil([&] { return !edit->DroppedDown(); });
        EXPECT_FALSE(edit->DroppedDown()) << "Ctrl+Enter left the popup open";
        return VarToStr(edit->EditValue());
    }
};

// The popup memo wants tabs unless told otherwise (MemoWantTabs): the Tab key types a tab there and
// the focus stays in the memo, as in a stand-alone memo that wants tabs; OK stores the text shown.
TEST_F(PopupMemoTabsTest, TheTabKeyTypesATabInThePopupMemo)
{
    ASSERT_TRUE(edit->Properties()->MemoWantTabs());
    Open("电表");
    QWidget* field = QApplication::focusWidget();
    TypeToFocus("ab");
    KeyToFocus(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(QApplication::focusWidget(), field) << "the Tab moved the focus out of the memo";
    EXPECT_TRUE(edit->DroppedDown()) << "the Tab closed the popup";
    if (!edit->DroppedDown())
        return;
    TypeToFocus("cd");
    EXPECT_EQ(Escaped(Memo()->Text()), Escaped("电表ab\tcd"));
    EXPECT_EQ(Escaped(StoreByCtrlEnter()), Escaped("电表ab\tcd"));
}

// A text holding tabs and line breaks given to the popup memo by any road that gives it whole is
// kept as the memo's own text (tabs and breaks alike, as the stand-alone memo that wants tabs keeps
// them); one Ctrl+Z gives the text before it back; OK stores it.
TEST_F(PopupMemoTabsTest, TabsAndBreaksGivenToThePopupMemoAreKeptByEveryRoad)
{
    using Roads = TextInputTest;
    const char* given = "甲\t乙\r\n丙";
    for (Roads::TextRoad road : {Roads::ByPaste, Roads::ByShiftInsert, Roads::ByMiddleButton, Roads::ByMenuPaste,
                                 Roads::ByOneCommit}) {
        const std::string name = Roads::RoadName(road);
        Open("电表");
        Roads::Give(Memo(), QString::fromUtf8(given), road);
        EXPECT_EQ(Escaped(Memo()->Text()), Escaped(std::string("电表") + given)) << name;
        Roads::UndoBy(Memo(), Roads::ByCtrlZ);
        EXPECT_EQ(Escaped(Memo()->Text()), Escaped("电表")) << name << ", then Ctrl+Z";
        Key(Memo(), Qt::Key_End, Qt::ControlModifier);
        Roads::Give(Memo(), QString::fromUtf8(given), road);
        EXPECT_EQ(Escaped(StoreByCtrlEnter()), Escaped(std::string("电表") + given)) << name << ", stored";
    }
}

// ---- the stand-alone editors --------------------------------------------------------------------

struct GivenRow;
enum GivenRoad : int;

class TabsClocksAndYearsTest : public FullWidthMaskTest {
public:
    std::string GivenBy(const GivenRow& row, GivenRoad road);
    using TextFamilyTest::CharPoint;
    using TextFamilyTest::Click;
    using TextFamilyTest::Key;
    using TextInputTest::FieldText;
};

// A time written with its half of the day (the locale's 上午 and 下午) is that time by every road
// that gives it whole: before the editor's window is made (the program's SelectAll and SelText),
// the program's SelText on a shown form, each paste road and an input method's commit over the
// whole text; on an editor showing 24 hours and on one showing 12. The value is what the reference
// road (Ctrl+V) stores, and that is the time written.
TEST_F(TabsClocksAndYearsTest, ATimeWithItsHalfOfTheDayIsThatTimeByEveryRoadOnEitherClock)
{
    enum Road { BeforeAWindow, ProgramSelText, Paste, ShiftInsert, MiddleButton, MenuPaste, OneCommit, Count };
    const char* const roadNames[] = {"SelText before a window", "the program's SelText", "Ctrl+V", "Shift+Insert",
                                     "the middle button", "the menu's 粘贴", "one commit"};
    const TextRoad users[] = {ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste, ByOneCommit};
    struct Row {
        const char* given;
        int hour, minute;
    };
    const Row rows[] = {{"下午1:30", 13, 30}, {"1:30 下午", 13, 30}, {"上午12:05", 0, 5},
                        {"下午12:30", 12, 30}, {"下午 １：３０", 13, 30}, {"上午9:05:30", 9, 5}};
    for (bool clock24 : {true, false})
        for (const Row& row : rows)
            for (int road = BeforeAWindow; road < Count; ++road) {
                std::ostringstream name;
                name << (clock24 ? "24 hours, \"" : "12 hours, \"") << row.given << "\" by " << roadNames[road];
                auto* e = new TcxTimeEdit(form);
                e->Properties()->SetUse24HourFormat(clock24);
                e->SetEditValue(Variant::FromDate(rtl::EncodeTime(10, 30, 0, 0)));
                if (road == BeforeAWindow) {
                    e->SelectAll();
                    e->SetSelText(row.given);
                    Place(e, 10);
                } else {
                    Place(e, 10);
                    if (road == ProgramSelText) {
                        e->SelectAll();
                        e->SetSelText(row.given);
                    } else {
                        Focus(e);
                        Key(e, Qt::Key_A, Qt::ControlModifier);
                        Give(e, QString::fromUtf8(row.given), users[road - Paste]);
                    }
                }
                const std::string entered = FieldText(e);
                Focus(other);
                shown.clear();
                const double seconds = e->EditValue().IsNull() ? -1 : e->EditValue().ToDouble() * 86400;
                EXPECT_NEAR(seconds, row.hour * 3600 + row.minute * 60 + (row.given == std::string("上午9:05:30") ? 30 : 0), 0.5)
                    << name.str() << ": the field had \"" << entered << "\"";
                e->Free();
            }
}

// A date of the first centuries or of the last year, focused and left without a change, keeps its
// value and says nothing, in every input kind; copied with Ctrl+C and pasted back over itself it is
// the same date (from the year 100 on; an earlier year is shown as it is and its edit refused, the
// value kept).
TEST_F(TabsClocksAndYearsTest, ADateOfAnyYearLeftOrGivenBackAsCopiedKeepsItsValue)
{
    struct Row {
        int year, month, day;
    };
    const Row rows[] = {{1, 1, 1}, {99, 12, 31}, {100, 1, 1}, {999, 12, 31}, {1000, 1, 1}, {9999, 12, 31}};
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const Row& row : rows)
            for (bool pasteBack : {false, true}) {
                std::ostringstream name;
                name << "kind " << kind << ", " << row.year << "-" << row.month << "-" << row.day
                     << (pasteBack ? ", copied and pasted back" : ", left unchanged");
                auto* e = Place(new TcxDateEdit(form), 10);
                e->Properties()->SetInputKind(kind);
                e->Properties()->SetSaveTime(false);
                const TDateTime date = rtl::EncodeDate(row.year, row.month, row.day);
                e->SetDate(date);
                Focus(e);
                const std::string focused = FieldText(e);
                if (pasteBack) {
                    Key(e, Qt::Key_A, Qt::ControlModifier);
                    Key(e, Qt::Key_C, Qt::ControlModifier);
                    Key(e, Qt::Key_V, Qt::ControlModifier);
                    EXPECT_EQ(FieldText(e), focused) << name.str() << ": the text pasted back";
                }
                Click(other, CharPoint(other, 0));
                EXPECT_DOUBLE_EQ(e->Date(), date) << name.str() << ": the field had \"" << focused << "\"";
                if (row.year >= 100 || !pasteBack) {
                    EXPECT_EQ(shown, std::vector<std::string>{}) << name.str();
                }
                shown.clear();
                e->Free();
            }
}

// A date of the first centuries whose last digit the user changes (End, Backspace, a digit typed,
// committed or pasted): from the year 100 on the new day is stored without a word; before it the
// edit is refused and the date kept, never read as a date of this century.
TEST_F(TabsClocksAndYearsTest, ADateOfTheFirstCenturiesEditedKeepsItsCentury)
{
    struct Row {
        int year, month, day;
        const char* digit;
        int newDay;   // 0: refused, the date kept
    };
    const Row rows[] = {{1, 1, 1, "2", 0}, {99, 12, 31, "0", 0}, {100, 1, 10, "1", 11}, {999, 12, 31, "0", 30}};
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        for (const Row& row : rows)
            for (TextRoad road : {ByKeys, ByOneCommit, ByPaste, ByMenuPaste}) {
                auto* e = Place(new TcxDateEdit(form), 10);
                e->Properties()->SetInputKind(kind);
                e->Properties()->SetSaveTime(false);
                const TDateTime date = rtl::EncodeDate(row.year, row.month, row.day);
                e->SetDate(date);
                Focus(e);
                const std::string focused = FieldText(e);
                Key(e, Qt::Key_End);
                Key(e, Qt::Key_Backspace);
                Give(e, QString::fromUtf8(row.digit), road);
                const std::string edited = FieldText(e);
                Click(other, CharPoint(other, 0));
                const TDateTime expected = row.newDay ? rtl::EncodeDate(row.year, row.month, row.newDay) : date;
                EXPECT_DOUBLE_EQ(e->Date(), expected)
                    << "kind " << kind << ", " << row.year << "-" << row.month << "-" << row.day << " shown \"" << focused
                    << "\", edited to \"" << edited << "\" by " << RoadName(road) << "; stored " << rtl::DateToStr(e->Date());
                if (row.newDay) {
                    EXPECT_EQ(shown, std::vector<std::string>{}) << "kind " << kind << ", " << row.year << " by " << RoadName(road);
                }
                shown.clear();
                e->Free();
            }
}

// The full-width point and plus sign, and an expression's digits, points and signs by the paste
// roads beside Ctrl+V and by an input method's words: the same text by each road gives the text
// Ctrl+V gives, and that is the ASCII text it stands for.
TEST_F(TabsClocksAndYearsTest, ExpressionMasksTakeFullWidthCharactersAlikeByEveryRoad)
{
    ExpectAsciiByEveryRoad(
        {
            {emkRegExpr, "\\d+\\.\\d\\d", "１２．５０", "12.50"},
            {emkRegExpr, "[+-]?\\d+", "＋４２", "+42"},
            {emkRegExpr, "[+-]?\\d+", "－４２", "-42"},
            {emkRegExpr, "-?\\d+(\\.\\d+)?", "－１２．５", "-12.5"},
            {emkRegExpr, "[0-9]{4}-[0-9]{2}", "２０２５－０３", "2025-03"},
            {emkRegExpr, "[0-9]{4}", "２０２５", "2025"},
            {emkRegExpr, "1[3-9]\\d{9}", "１３８００１３８０００", "13800138000"},
            {emkRegExpr, "\\d+(\\.\\d{1,2})?", "３。１４", "3.14"},
            {emkRegExprEx, "[0-9]{3}-[0-9]{2}", "１２３－４５", "123-45"},
            {emkStandard, "000-00;1;_", "１２３４５", "123-45"},
        },
        {ByPaste, ByShiftInsert, ByMiddleButton, ByMenuPaste, ByCommitWords, ByKeys}, 0);
}

// The texts of the road tables given by the program before the editor has a window (SelectAll,
// then SelText), and by its SelText on a shown form without the focus: the value is the one a
// user's Ctrl+V over the whole text gives.
struct GivenRow {
    const char* kind;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    Variant value;
    const char* given;
};

std::vector<GivenRow> GivenRows()
{
    using Row = GivenRow;
    const auto currency = [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); };
    const auto calc = [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); };
    const auto memo = [](TComponent* o) -> TcxCustomTextEdit* { return new TcxMemo(o); };
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    const Row rows[] = {
        {"currency", currency, Variant(7.0), "1,234.50"},
        {"currency", currency, Variant(7.0), "１，２３４．５０"},
        {"currency", currency, Variant(7.0), "1，234。50"},
        {"float spin", editorkinds::Spin(vtFloat), Variant(7.0), "12,345"},
        {"integer spin", editorkinds::Spin(vtInt), Variant(7), "１２，３４５"},
        {"calculator", calc, Variant(7.0), "1,234.5"},
        {"date", editorkinds::DateWithoutTime(ikRegExpr), day, "24年3月5日"},
        {"date", editorkinds::DateWithoutTime(ikRegExpr), day, "2024.3.5"},
        {"date", editorkinds::DateWithoutTime(ikRegExpr), day, "０９９９－１２－３１"},
        {"date mask", editorkinds::DateWithoutTime(ikMask), day, "24/3/5"},
        {"date mask", editorkinds::DateWithoutTime(ikMask), day, "0100-1-1"},
        {"date standard", editorkinds::DateWithoutTime(ikStandard), day, "２０２４。３。５"},
        {"mask [0-9]{4}", editorkinds::FourDigitMask, Variant(std::string("1999")), "２０２５"},
        {"memo", memo, Variant(std::string("原")), "甲\t乙\r\n丙"},
    };
    return std::vector<Row>(std::begin(rows), std::end(rows));
}

enum GivenRoad : int { GivenByCtrlV, BeforeAWindow, ProgramSelTextUnfocused, ProgramText, TextBeforeAWindow };

// The value the road gives the row's editor (and the word told, if any).
std::string TabsClocksAndYearsTest::GivenBy(const GivenRow& row, GivenRoad road)
{
    TcxCustomTextEdit* e = row.make(form);
    e->SetEditValue(row.value);
    const int height = dynamic_cast<TcxMemo*>(e) ? 80 : 24;
    if (road == BeforeAWindow || road == TextBeforeAWindow) {
        if (road == BeforeAWindow) {
            e->SelectAll();
            e->SetSelText(row.given);
        } else {
            e->SetText(row.given);
        }
        Place(e, 10, height);
    } else {
        Place(e, 10, height);
        if (road == GivenByCtrlV) {
            Focus(e);
            Key(e, Qt::Key_A, Qt::ControlModifier);
            Give(e, QString::fromUtf8(row.given), ByPaste);
        } else if (road == ProgramText) {
            e->SetText(row.given);
            // The program's value: the user changed nothing, and the field has no step to undo.
            const bool modified = e->Modified();
            Focus(e);
            const std::string set = FieldText(e);
            Key(e, Qt::Key_Z, Qt::ControlModifier);
            if (modified || FieldText(e) != set)
                shown.insert(shown.begin(), "a user's change (modified, or undone to \"" + FieldText(e) + "\")");
        } else {
            e->SelectAll();
            e->SetSelText(row.given);
        }
    }
    Focus(e);
    Focus(other);
    std::ostringstream o;
    o.precision(12);
    const Variant v = e->EditValue();
    if (v.IsNull() || v.IsEmpty())
        o << "(null)";
    else if (VarIsNumeric(v) || VarType(v) == varDate)
        o << v.ToDouble();
    else
        o << '"' << Escaped(VarToStr(v)) << '"';
    if (!shown.empty())
        o << ", told " << shown[0];
    shown.clear();
    e->Free();
    return o.str();
}

TEST_F(TabsClocksAndYearsTest, ATextTheProgramGivesBeforeTheWindowIsTheValueAPasteGives)
{
    const char* const roadNames[] = {"Ctrl+V", "SelText before a window", "SelText on the shown form"};
    for (const GivenRow& row : GivenRows()) {
        const std::string reference = GivenBy(row, GivenByCtrlV);
        for (GivenRoad road : {BeforeAWindow, ProgramSelTextUnfocused})
            EXPECT_EQ(GivenBy(row, road), reference) << row.kind << " \"" << row.given << "\" by " << roadNames[road];
    }
}

// The program's Text, set on the shown form or before the window is made: the value is the one a
// user's Ctrl+V over the whole text gives, or the text is refused and the value kept; never
// another value.
// Seen (offscreen and under Xvfb): the date editors keep the text as a string value ("24年3月5日"
// gives the string "2024-3-5", the date mask's "24/3/5" the string "2024- 3- 5"), where a paste gives
// the date; the currency editor given "１，２３４．５０" or "1，234。50", and the calculator given
// "1,234.5", hold Null (the value 7 gone) where a paste gives 1234.5; the spin editors keep 7 where a
// paste of "12,345" gives 12345; the memo keeps a tab the paste drops (a memo without WantTabs).
// The program's Text is no user's change: not modified, and Ctrl+Z in the field takes nothing back.
TEST_F(TabsClocksAndYearsTest, ATextTheProgramSetsIsTheValueAPasteGives)
{
    for (const GivenRow& row : GivenRows()) {
        const std::string reference = GivenBy(row, GivenByCtrlV);
        EXPECT_EQ(GivenBy(row, ProgramText), reference) << row.kind << " \"" << row.given << "\" by the program's Text";
        EXPECT_EQ(GivenBy(row, TextBeforeAWindow), reference) << row.kind << " \"" << row.given << "\" by Text before a window";
    }
}

} // namespace editor_tabs_clocks_years
