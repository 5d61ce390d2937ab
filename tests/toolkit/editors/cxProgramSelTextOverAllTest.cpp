// The program's SelText over the whole text (SelectAll, then SelText) of an editor of every reading
// kind, on the shown form without the focus, on the focused editor and before the window is made:
// the value is the one a user's Ctrl+V over the whole text gives, or the value is kept where that
// paste is refused. Texts that read, and texts the kind refuses.
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/toolkit/editors/ProgramTextRoads.h"

#include <functional>

using namespace cx;

namespace program_sel_text_over_all {

using programtext::Escaped;
using programtext::Kind;

std::vector<Kind> Kinds()
{
    const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
    return {
        {"calculator", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCalcEdit(o); }, Variant(7.0)},
        {"currency", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxCurrencyEdit(o); }, Variant(7.0)},
        {"float spin", editorkinds::Spin(vtFloat), Variant(7.5)},
        {"integer spin", editorkinds::Spin(vtInt), Variant(7)},
        {"time", [](TComponent* o) -> TcxCustomTextEdit* { return new TcxTimeEdit(o); }, Variant::FromDate(0.25)},
        {"date", editorkinds::DateWithoutTime(ikRegExpr), day},
        {"date mask", editorkinds::DateWithoutTime(ikMask), day},
        {"date standard", editorkinds::DateWithoutTime(ikStandard), day},
        {"mask [0-9]{4}", editorkinds::Mask(emkRegExpr, "[0-9]{4}"), Variant(std::string("1999"))},
        {"standard mask 0000", editorkinds::Mask(emkStandard, "0000;1;_"), Variant(std::string("1999"))},
    };
}

const char* const kTexts[] = {"电表读数", "甲\t乙", "下午1:30", "0050-1-1", "24年3月5日", "1,234.50", "２０２５"};

enum Road { ByCtrlV, SelTextShown, SelTextFocused, SelTextBeforeAWindow, TextShown, TextBeforeAWindow };
const char* const kRoadNames[] = {"Ctrl+V", "SelText on the shown form", "SelText on the focused editor",
                                  "SelText before a window", "Text on the shown form", "Text before a window"};

class ProgramSelTextOverAllTest : public TextInputTest {
protected:
    std::string ValueBy(const Kind& kind, const char* given, Road road)
    {
        TcxCustomTextEdit* e = kind.make(form);
        e->SetEditValue(kind.value);
        std::string raised;
        try {
            if (road == SelTextBeforeAWindow) {
                e->SelectAll();
                e->SetSelText(given);
            }
            if (road == TextBeforeAWindow)
                e->SetText(given);
            Place(e, 10);
            switch (road) {
            case ByCtrlV:
                Focus(e);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                Give(e, QString::fromUtf8(given), ByPaste);
                break;
            case SelTextFocused: Focus(e); [[fallthrough]];
            case SelTextShown:
                e->SelectAll();
                e->SetSelText(given);
                break;
            case TextShown: e->SetText(given); break;
            case SelTextBeforeAWindow:
            case TextBeforeAWindow: break;
            }
        } catch (const std::exception& x) {
            raised = std::string(", the road raised \"") + x.what() + "\"";
        }
        try {
            Focus(e);
            Focus(other);
        } catch (const std::exception&) {
            // A user's text refused on leaving is told so; the value is what is compared.
        }
        std::string out = ValueShown(e->EditValue()) + raised;
        shown.clear();
        e->Free();
        return Escaped(out);
    }
};

// Every kind, every text: the program's SelText over the whole text (on the shown form, focused,
// before a window) and its Text give the value Ctrl+V over the whole text gives, or keep the value
// where Ctrl+V is refused (the program's roads silent): the calculator given no number, the date
// editors and the mask [0-9]{4} given no date or no digits before their window, and the standard
// date input given "0050-1-1" (a date before the year 100 is refused as an edit).
TEST_F(ProgramSelTextOverAllTest, TheProgramsSelTextOverAllGivesTheValueCtrlVGives)
{
    for (const Kind& kind : Kinds())
        for (const char* given : kTexts) {
            const std::string reference = ValueBy(kind, given, ByCtrlV);
            for (Road road : {SelTextShown, SelTextFocused, SelTextBeforeAWindow, TextShown, TextBeforeAWindow})
                EXPECT_EQ(ValueBy(kind, given, road), reference)
                    << kind.name << " given \"" << Escaped(given) << "\" by " << kRoadNames[road];
        }
}

} // namespace program_sel_text_over_all
