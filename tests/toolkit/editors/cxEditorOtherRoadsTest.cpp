// The roads beside the ones the text-roads table takes: every paste road followed by Ctrl+Z or the
// menu's 撤消 in every kind that judges or types a given text, and every way an edit of a float
// spin editor ends.
#include "tests/toolkit/editors/TextInputTestSupport.h"

using namespace cx;

namespace {

class EditorOtherRoadsTest : public TextInputTest {};

struct Kind {
    const char* name;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    std::vector<const char*> texts;
};

std::vector<Kind> Kinds()
{
    return {
        {"text", [](TComponent* o) { return new TcxTextEdit(o); }, {"电表读数", "Meter 12"}},
        {"memo", [](TComponent* o) { return new TcxMemo(o); }, {"电表读数"}},
        {"button", [](TComponent* o) { return new TcxButtonEdit(o); }, {"电表读数"}},
        {"hyperlink", [](TComponent* o) { return new TcxHyperLinkEdit(o); }, {"www.电表.cn", "电表读数"}},
        {"currency", [](TComponent* o) { return new TcxCurrencyEdit(o); }, {"1,234.50", "1，234。50", "12,345", "－42"}},
        {"float spin",
         [](TComponent* o) {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetValueType(vtFloat);
             return e;
         },
         {"1,234.5", "12,345", "１２。５"}},
        {"integer spin", [](TComponent* o) { return new TcxSpinEdit(o); }, {"12,345", "－42"}},
        {"mask [0-9]{4}",
         [](TComponent* o) {
             auto* e = new TcxMaskEdit(o);
             e->Properties()->SetMaskKind(emkRegExpr);
             e->Properties()->SetEditMask("[0-9]{4}");
             return e;
         },
         {"２０２５", "2025"}},
        {"date", [](TComponent* o) { return new TcxDateEdit(o); },
         {"2024-3-5", "2024年3月5日", "24/3/5", "0100-01-01", "２０２４－０３－０５"}},
        {"date mask",
         [](TComponent* o) {
             auto* e = new TcxDateEdit(o);
             e->Properties()->SetInputKind(ikMask);
             return e;
         },
         {"2024-3-5", "2024年3月5日"}},
    };
}

// What the user gave while the editor had the focus is one step to undo, by Ctrl+Z and by the
// menu's 撤消 alike, in every kind: the text before it comes back.
TEST_F(EditorOtherRoadsTest, EveryTextGivenAtOnceIsOneStepForCtrlZAndTheMenusUndo)
{
    struct Row {
        const char* kind;
        const char* given;
    };
    const Row rows[] = {
        {"text", "值"}, {"memo", "值"}, {"currency", "1,234.50"}, {"float spin", "1,234.5"},
        {"integer spin", "12,345"}, {"mask [0-9]{4}", "２０２５"}, {"date", "2024年3月5日"}, {"date mask", "2024-3-5"},
    };
    const std::vector<Kind> kinds = Kinds();
    for (const Row& row : rows)
        for (TextRoad road : kPasteRoads)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const Kind& kind = *std::find_if(kinds.begin(), kinds.end(), [&](const Kind& k) {
                    return k.name == std::string(row.kind);
                });
                TcxCustomTextEdit* e = Place(kind.make(form), 10, kind.name == std::string("memo") ? 80 : 24);
                Focus(e);
                Type(e, std::string(row.kind).rfind("date", 0) == 0 ? "2023-1-1" : (std::string(row.kind).rfind("mask", 0) == 0 ? "1999" : "77"));
                e->SelectAll();
                const std::string before = FieldText(e);
                Give(e, QString::fromUtf8(row.given), road);
                const std::string after = FieldText(e);
                const std::string name = std::string(row.kind) + " \"" + row.given + "\" by " + RoadName(road) +
                                         ", then " + UndoName(undo) + " (before \"" + before + "\", after \"" +
                                         after + "\")";
                EXPECT_NE(after, before) << name;
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), before) << name;
                e->Free();
            }
}

// With ExceptionOnInvalidInput False a float spin editor whose text does not read goes back to its
// value without a word, whichever way the editing ends: Tab, Enter, a click into another field, the
// program's ValidateEdit, the program moving the focus.
TEST_F(EditorOtherRoadsTest, AnUnreadableFloatFallsBackSilentlyHoweverTheEditEnds)
{
    struct Road {
        const char* name;
        std::function<void(TcxSpinEdit*)> end;
    };
    const std::vector<Road> roads = {
        {"Tab", [](TcxSpinEdit* e) { Key(e, Qt::Key_Tab); }},
        {"Enter", [](TcxSpinEdit* e) { Key(e, Qt::Key_Return); }},
        {"a click into another field", [&](TcxSpinEdit*) { Click(other, CharPoint(other, 0)); }},
        {"the program's ValidateEdit(true)", [](TcxSpinEdit* e) { e->ValidateEdit(true); }},
        {"the program's PostEditValue", [](TcxSpinEdit* e) { e->PostEditValue(); }},
        {"the program moving the focus", [&](TcxSpinEdit*) { other->SetFocus(); }},
    };
    for (const char* text : {"1.2.3", "--", "1e"}) {
        for (const Road& road : roads) {
            auto* e = Place(new TcxSpinEdit(form), 10);
            e->Properties()->SetValueType(vtFloat);
            e->SetValue(Variant(7.0));
            Focus(e);
            e->SelectAll();
            Type(e, text);
            const std::string typed = FieldText(e);
            std::string raised;
            try {
                road.end(e);
                vcl::DrainPostedMessages();
            } catch (const Exception& x) {
                raised = x.Message;
            }
            const std::string name = std::string("\"") + text + "\" (shown \"" + typed + "\") ended by " + road.name;
            EXPECT_EQ(raised, "") << name;
            EXPECT_EQ(shown, std::vector<std::string>{}) << name;
            EXPECT_DOUBLE_EQ(e->EditValue().ToDouble(), 7.0) << name;
            shown.clear();
            e->Free();
        }
    }
}

} // namespace
