// A text of two lines (or holding a tab) given to a value of the vertical grid's filter builder, by
// every road that gives a text whole: the value's editor of one line keeps the first line, as the
// same editor standing on a form does; one Ctrl+Z gives the text before it back.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/FocusKeys.h"

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Menus.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxMemo.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace filter_two_line_values {

using namespace fbtest;

// Gives texts holding a line break or a tab to a condition value of the filter builder and
// compares what the condition holds once the editor is ended. For each road the test focuses a
// value with FocusValue, opens its editor unless the road works on the closed value, hands the
// text over with Give and reads the result back with Take. The result of Ctrl+V is the reference
// for the other roads of the same row, so that road has to run first. The enumerators index
// kRoadNames, so both lists must keep the same order.
enum class Road { CtrlV, ShiftInsert, MenuPaste, OneCommit, ProgramSelText, ClosedCtrlV };
const char* const kRoadNames[] = {"Ctrl+V", "Shift+Insert", "the menu's 粘贴", "one commit", "the program's SelText",
                                  "Ctrl+V on the closed value"};

class FilterTwoLineValuesTest : public FilterBuilderTest {
protected:
    void SetUp() override
    {
        // The base comes first because the rows below are added to its host. The test's table
        // reaches these two rows by number, the memo as item 2 and the currency as item 3, so
        // adding a row before them shifts those numbers.
        FilterBuilderTest::SetUp();
        cxMemoUnit::Initialize();
        cxCurrencyEditUnit::Initialize();
        auto* memoRow = host->Add<TcxEditorRow>();
        memoRow->Properties()->SetCaption("Note");
        memoRow->Properties()->DataBinding()->SetValueType("String");
        memoRow->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxMemoProperties>());
        auto* amountRow = host->Add<TcxEditorRow>();
        amountRow->Properties()->SetCaption("Amount");
        amountRow->Properties()->DataBinding()->SetValueType("Float");
        amountRow->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>());
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the fixture goes down while both editor units are still
        // initialized, then the units are finalized in reverse order.
        FilterBuilderTest::TearDown();
        cxCurrencyEditUnit::Finalize();
        cxMemoUnit::Finalize();
    }
    // Null when no editor is open, and also when the open one is not a text editor; Take reads
    // null as a closed value.
    TcxCustomTextEdit* ValueEditor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        // Reads the inner control, so it shows what stands in the field before the condition has
        // taken it.
        return static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text();
    }
    // A condition on the host's row `item`, equality or likeness, holding `initial`, focused on
    // its value with no editor open.
    TcxConditionViewInfo* FocusValue(int item, const Variant& initial)
    {
        return FocusConditionValue(builder, item, initial);
    }
    static bool ChooseInMenu(const std::string& caption)
    {
        QWidget* w = QApplication::focusWidget();
        const bool chosen = w && TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), caption);
        return chosen;
    }
    void Give(TcxCustomTextEdit* e, const QString& text, Road road)
    {
        // The text goes to the widget with the focus, not to `e`, which lets the same code serve a
        // closed value. Only ProgramSelText uses `e`, so the other roads may pass null.
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        switch (road) {
        case Road::CtrlV:
        case Road::ClosedCtrlV: PasteByKey(w, text, Qt::Key_V, Qt::ControlModifier); break;
        case Road::ShiftInsert: PasteByKey(w, text, Qt::Key_Insert, Qt::ShiftModifier); break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(ChooseInMenu("粘贴(&P)")) << "no 粘贴 to choose";
            break;
        case Road::OneCommit: {
            // No preedit precedes the commit, so the whole text, line break included, arrives in
            // one event.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(w, &commit);
            break;
        }
        case Road::ProgramSelText: e->SetSelText(text.toStdString()); break;
        }
        vcl::DrainPostedMessages();
    }
    // Enter takes the value (Ctrl+Enter in a memo); a value refused keeps the editor open, and
    // Esc then gives it up.
    std::string Take(TcxConditionViewInfo* c)
    {
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Field(e), Qt::Key_Return, dynamic_cast<TcxMemo*>(e) ? Qt::ControlModifier : Qt::NoModifier);
            vcl::DrainPostedMessages();
        }
        // The editor is asked for again because Enter may have closed it, and the earlier pointer
        // must not be used after that. The field's text is read before Esc gives it up.
        if (TcxCustomTextEdit* e = ValueEditor()) {
            const std::string refused = "(refused: \"" + FieldText(e) + "\")";
            QTest::keyClick(Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
            return refused;
        }
        return VarToStr(c->Values()->Items(0)->Value);
    }
};

TEST_F(FilterTwoLineValuesTest, ATextOfTwoLinesIsTheFirstLineOfAValueByEveryRoad)
{
    struct Row {
        int item;
        const char* kind;
        Variant initial;
        const char* given;
        // Null means no fixed expectation: the row then only requires the other roads to agree
        // with Ctrl+V.
        const char* stored;
    };
    // A line break cuts the text, while a tab is dropped and both halves stay. In the currency row
    // the first line is "1,234.50", which is held as a number and reads back as "1234.5".
    const Row rows[] = {
        {0, "text", Variant(std::string("原")), "电表\r\n读数", "电表"},
        {0, "text", Variant(std::string("原")), "电表\n读数", "电表"},
        {0, "text", Variant(std::string("原")), "电表\t读数", "电表读数"},
        {2, "memo", Variant(std::string("原")), "电表\r\n读数", nullptr},   // as Ctrl+V stores it
        {3, "currency", Variant(7.0), "1,234.50\r\n元", "1234.5"},
    };
    NewBuilder();
    for (const Row& row : rows) {
        std::string reference;
        for (Road road : {Road::CtrlV, Road::ShiftInsert, Road::MenuPaste, Road::OneCommit, Road::ProgramSelText,
                          Road::ClosedCtrlV}) {
            const std::string name = std::string(row.kind) + " \"" + row.given + "\" by " + kRoadNames[int(road)];
            TcxConditionViewInfo* c = FocusValue(row.item, row.initial);
            ASSERT_NE(c, nullptr) << name;
            TcxCustomTextEdit* e = nullptr;
            if (road != Road::ClosedCtrlV) {
                QTest::keyClick(builder->Peer(), Qt::Key_Return);
                vcl::DrainPostedMessages();
                e = ValueEditor();
                ASSERT_NE(e, nullptr) << name << ": no editor opened";
                // With everything selected, the given text replaces the initial value instead of
                // being inserted beside it.
                e->SelectAll();
                const std::string before = FieldText(e);
                Give(e, QString::fromUtf8(row.given), road);
                // Checks undo, then gives the text a second time so that Take still sees it: "原"
                // becomes "电表", Ctrl+Z brings "原" back, and the repeat makes it "电表" again. A
                // field that did not change has nothing to undo and skips this.
                if (road != Road::ProgramSelText && FieldText(e) != before) {
                    testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                    vcl::DrainPostedMessages();
                    EXPECT_EQ(FieldText(e), before) << name << ": Ctrl+Z";
                    e->SelectAll();
                    Give(e, QString::fromUtf8(row.given), road);
                }
            } else {
                Give(nullptr, QString::fromUtf8(row.given), road);
            }
            std::string stored = Take(c);
            // Spells each CR LF pair out as visible characters, keeping failure messages on one
            // line. The loop ends because the replacement holds no real pair.
            for (std::size_t at; (at = stored.find("\r\n")) != std::string::npos;)
                stored.replace(at, 2, "\\r\\n");
            if (road == Road::CtrlV) {
                reference = stored;
                if (row.stored) {
                    EXPECT_EQ(stored, row.stored) << name;
                }
            } else {
                EXPECT_EQ(stored, reference) << name;
            }
        }
    }
}

} // namespace filter_two_line_values
