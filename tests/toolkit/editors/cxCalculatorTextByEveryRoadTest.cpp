// The calculator editor given one text by every road a user and a program have: the user's paste
// roads and an input method's commit beside Ctrl+V; the program's Text (shown, focused, before the
// window), WM_SETTEXT, its SelText over the whole text and its PasteFromClipboard. Numbers written
// with group separators and full-width characters, and texts that are no number: each road gives
// the value Ctrl+V gives, or leaves the value where Ctrl+V is refused; an undo after the user's
// road gives the text before it back, and the value stays 7.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include <QApplication>

using namespace cx;

namespace calculator_text_by_every_road {

std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s)
        out += c == '\r' ? "\\r" : c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    return out;
}

const char* const kTexts[] = {"甲\t乙",     "电表读数", "1,234.50",  "１，２３４．５０", "1，234。50",
                              "-5",         "１２，３４５", "0.5",    "下午1:30",       "1234\r\n5678",
                              "24年3月5日", ""};

enum Road {
    ByCtrlV, UserShiftInsert, UserMiddleButton, UserMenuPaste, UserOneCommit, TextOnTheShownForm, TextOnTheFocusedEditor,
    TextBeforeAWindow, BySetTextMessage, SelTextOverAllFocused, SelTextOverAllShown, ProgramPasteFocused,
    ProgramPasteShown
};
const char* const kRoadNames[] = {"Ctrl+V",
                                  "Shift+Insert",
                                  "the middle button",
                                  "the menu's 粘贴",
                                  "one commit",
                                  "Text on the shown form",
                                  "Text on the focused editor",
                                  "Text before a window",
                                  "WM_SETTEXT",
                                  "SelText over the whole text, focused",
                                  "SelText over the whole text, not focused",
                                  "PasteFromClipboard over the whole text, focused",
                                  "PasteFromClipboard over the whole text, not focused"};

class CalculatorTextByEveryRoadTest : public TextInputTest {
protected:
    // The value the calculator holding 7 has once the text came by the road and the focus left.
    std::string ValueBy(const char* given, Road road)
    {
        auto* e = new TcxCalcEdit(form);
        e->SetEditValue(Variant(7.0));
        std::string raised;
        try {
            if (road == TextBeforeAWindow)
                e->SetText(given);
            Place(e, 10);
            switch (road) {
            case ByCtrlV:
            case UserShiftInsert:
            case UserMiddleButton:
            case UserMenuPaste:
            case UserOneCommit: {
                Focus(e);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                const TextRoad user[] = {TextInputTest::ByPaste, TextInputTest::ByShiftInsert, TextInputTest::ByMiddleButton,
                                         TextInputTest::ByMenuPaste, TextInputTest::ByOneCommit};
                Give(e, QString::fromUtf8(given), user[road]);
                break;
            }
            case TextOnTheShownForm: e->SetText(given); break;
            case TextOnTheFocusedEditor:
                Focus(e);
                e->SetText(given);
                break;
            case TextBeforeAWindow: break;
            case BySetTextMessage: e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(given)); break;
            case SelTextOverAllFocused:
            case ProgramPasteFocused:
                Focus(e);
                [[fallthrough]];
            case SelTextOverAllShown:
            case ProgramPasteShown:
                e->SelectAll();
                if (road == SelTextOverAllFocused || road == SelTextOverAllShown) {
                    e->SetSelText(given);
                } else {
                    Clipboard()->SetAsText(given);
                    e->PasteFromClipboard();
                }
                break;
            }
            vcl::DrainPostedMessages();
        } catch (const std::exception& x) {
            raised = std::string(", the road raised \"") + x.what() + "\"";
        }
        try {
            Focus(e);
            Focus(other);
        } catch (const std::exception& x) {
            raised += std::string(", the focus moving raised \"") + x.what() + "\"";
        }
        std::string out = ValueShown(e->EditValue()) + raised;
        shown.clear();
        if (e->DroppedDown())
            e->SetDroppedDown(false);
        e->Free();
        return Escaped(out);
    }
};

// One text, one value: every road of the user's and of the program's gives the calculator the
// value Ctrl+V over the whole text gives (a number read whole, group separators dropped), or
// leaves 7 where Ctrl+V is refused; never Null, never another number. (An input method commits no
// empty text; the program's SelText on an editor without the focus, and before its window, is in
// the SelText table of every reading kind.)
TEST_F(CalculatorTextByEveryRoadTest, EveryRoadGivesTheValueCtrlVGives)
{
    for (const char* given : kTexts) {
        const std::string reference = ValueBy(given, ByCtrlV);
        for (int road = UserShiftInsert; road <= ProgramPasteShown; ++road) {
            if (road == SelTextOverAllShown || (road == UserOneCommit && !*given))
                continue;
            EXPECT_EQ(ValueBy(given, Road(road)), reference)
                << "\"" << Escaped(given) << "\" by " << kRoadNames[road];
        }
    }
}

// What Ctrl+V gives for the numbers a Chinese user writes: the number, whole.
TEST_F(CalculatorTextByEveryRoadTest, CtrlVReadsANumberWholeAndRefusesWhatIsNoNumber)
{
    const std::pair<const char*, const char*> rows[] = {
        {"1,234.50", "1234.5"}, {"１，２３４．５０", "1234.5"}, {"1，234。50", "1234.5"}, {"-5", "-5"},
        {"0.5", "0.5"},         {"甲\t乙", "7"},            {"电表读数", "7"},       {"下午1:30", "7"},
    };
    for (const auto& [given, value] : rows)
        EXPECT_EQ(ValueBy(given, ByCtrlV), value) << "\"" << Escaped(given) << "\"";
}

// The user's road, then Ctrl+Z or the menu's 撤消: the text before it ("7") is back, whether the
// road's text was taken or refused.
TEST_F(CalculatorTextByEveryRoadTest, AnUndoAfterTheUsersRoadGivesTheTextBeforeItBack)
{
    for (const char* given : {"1,234.50", "１，２３４．５０", "电表读数", "甲\t乙"}) {
        for (TextRoad road : {TextInputTest::ByPaste, TextInputTest::ByShiftInsert, TextInputTest::ByMiddleButton,
                              TextInputTest::ByMenuPaste, TextInputTest::ByOneCommit}) {
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                auto* e = Place(new TcxCalcEdit(form), 10);
                e->SetEditValue(Variant(7.0));
                Focus(e);
                const std::string before = FieldText(e);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                Give(e, QString::fromUtf8(given), road);
                const std::string after = FieldText(e);
                if (after != before) {
                    UndoBy(e, undo);
                    EXPECT_EQ(FieldText(e), before) << "\"" << Escaped(given) << "\" by " << RoadName(road)
                                                    << " (\"" << after << "\"), then " << UndoName(undo);
                }
                Focus(other);
                EXPECT_EQ(ValueShown(e->EditValue()), "7") << "\"" << Escaped(given) << "\" by " << RoadName(road)
                                                           << ", then " << UndoName(undo) << " and the focus leaving";
                shown.clear();
                e->Free();
            }
        }
    }
}

} // namespace calculator_text_by_every_road
