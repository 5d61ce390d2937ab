// A value of the filter builder given its field's menu as the window system shows it (the real menu
// in its own loop), opened by a right click on the closed value, the menu key, Shift+F10 and a right
// click in the open editor: 粘贴 chosen with the keyboard gives the editor what Ctrl+V on the closed
// value gives, one Ctrl+Z takes it back and Enter keeps what Ctrl+V keeps; the menu closed without
// a choice leaves the value as it was, no editor open, the builder focused.
#include "tests/common/MenuChoice.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderKindRows.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "platform/vcl/Clipbrd.h"

namespace filter_real_value_menu {

using namespace fbtest;
using namespace kindtest;

class FilterRealValueMenuTest : public BuilderOfEveryKindTest {
protected:
    void SetUp() override
    {
        BuilderOfEveryKindTest::SetUp();
        NewBuilder();
    }
    TcxCustomTextEdit* Editor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    enum class Ask { RightClick, MenuKey, ShiftF10, InTheOpenEditor };
    void AskForMenu(TcxConditionViewInfo* c, Ask ask)
    {
        switch (ask) {
        case Ask::RightClick: {
            const TRect r = c->Values()->Items(0)->ValueRect;
            QTest::mouseClick(builder->Peer(), Qt::RightButton, {}, QPoint(r.Left + 4, r.Top + r.Height() / 2));
            break;
        }
        case Ask::MenuKey: KeyToFocus(Qt::Key_Menu); break;
        case Ask::ShiftF10: KeyToFocus(Qt::Key_F10, Qt::ShiftModifier); break;
        case Ask::InTheOpenEditor: {
            TcxCustomTextEdit* e = Editor();
            EXPECT_NE(e, nullptr) << "no open editor to right-click in";
            if (e) {
                QTest::mouseClick(Field(e), Qt::RightButton, {}, QPoint(4, Field(e)->height() / 2));
            }
            break;
        }
        }
        vcl::DrainPostedMessages();
        Turn();
        // The offscreen platform leaves no window active once a real menu closes; a user's window
        // manager gives the form its activation back.
        EXPECT_TRUE(Activate(form));
        Turn();
    }
    std::string Stored(TcxConditionViewInfo* c)
    {
        return TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" + c->Values()->Items(0)->ValueText + "\"";
    }
    // Enter on the open editor, and what the value then holds (or that the editor stayed open).
    std::string EnterAndLook(TcxConditionViewInfo* c)
    {
        if (!Editor())
            return "(no editor) " + Stored(c);
        KeyToFocus(Qt::Key_Return);
        if (TcxCustomTextEdit* e = Editor()) {
            const std::string refused = "(refused: \"" + FieldText(e) + "\")";
            QTest::keyClick(Field(e), Qt::Key_Escape);
            Turn();
            return refused;
        }
        return Stored(c);
    }
    struct Kind {
        const char* name;
        int item;
        Variant initial;
        const char* pasted;
    };
    static std::vector<Kind> Kinds()
    {
        return {{"text", 0, Variant(std::string("原")), "电表读数"},
                {"spin", 1, Variant(7), "1,234"},
                {"date", 2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "0099-12-31"},
                {"date", 2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "9999-12-31"},
                {"combo", 4, Variant(std::string("峰")), "谷"}};
    }
};

const char* const kAskNames[] = {"a right click on the value", "the menu key", "Shift+F10",
                                 "a right click in the open editor"};

TEST_F(FilterRealValueMenuTest, ThePasteOfTheRealMenuByEveryRoadIsCtrlVsPasteAndOneStep)
{
    for (const Kind& kind : Kinds()) {
        // The reference: Ctrl+V on the closed value; what the opened editor showed before it (Enter
        // opens it on the value), and what Enter keeps.
        std::string before, pasted, kept;
        {
            TcxConditionViewInfo* c = FocusConditionValue(builder, kind.item, kind.initial);
            ASSERT_NE(c, nullptr) << kind.name;
            Turn();
            KeyToFocus(Qt::Key_Return);
            before = FieldText(Editor());
            KeyToFocus(Qt::Key_Escape);
            Clipboard()->SetAsText(kind.pasted);
            KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            pasted = FieldText(Editor());
            kept = EnterAndLook(c);
        }
        for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10, Ask::InTheOpenEditor}) {
            const std::string name = std::string(kind.name) + " \"" + kind.pasted + "\", 粘贴 by " + kAskNames[int(ask)];
            TcxConditionViewInfo* c = FocusConditionValue(builder, kind.item, kind.initial);
            ASSERT_NE(c, nullptr) << name;
            Turn();
            if (ask == Ask::InTheOpenEditor) {
                KeyToFocus(Qt::Key_Return);
                ASSERT_NE(Editor(), nullptr) << name << ": Enter opened no editor";
                Editor()->SelectAll();
            }
            Clipboard()->SetAsText(kind.pasted);
            auto answer = testmenus::ChooseInNextRealMenu(QStringLiteral("粘贴(&P)"));
            AskForMenu(c, ask);
            EXPECT_TRUE(answer->acted) << name << ": no menu showed";
            EXPECT_TRUE(answer->enabled) << name << ": 粘贴 greyed";
            ASSERT_NE(Editor(), nullptr) << name << ": no editor open after the paste";
            EXPECT_TRUE(Editor()->InnerEdit()->GetControl()->Focused()) << name << ": the editor's field lost the focus";
            EXPECT_EQ(FieldText(Editor()), pasted) << name;
            KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(FieldText(Editor()), before) << name << ", then Ctrl+Z";
            KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
            if (FieldText(Editor()) != pasted) {
                // One level of undo: the paste is given again as the user gives it.
                Clipboard()->SetAsText(kind.pasted);
                Editor()->SelectAll();
                KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(EnterAndLook(c), kept) << name << ", then Enter";
        }
    }
}

TEST_F(FilterRealValueMenuTest, TheRealMenuClosedWithoutAChoiceByEveryRoadLeavesTheValue)
{
    for (const Kind& kind : Kinds())
        for (Ask ask : {Ask::RightClick, Ask::MenuKey, Ask::ShiftF10}) {
            const std::string name = std::string(kind.name) + ", " + kAskNames[int(ask)] + ", Esc";
            TcxConditionViewInfo* c = FocusConditionValue(builder, kind.item, kind.initial);
            ASSERT_NE(c, nullptr) << name;
            Turn();
            const std::string stored = Stored(c);
            auto answer = testmenus::ChooseInNextRealMenu(QString());
            AskForMenu(c, ask);
            EXPECT_TRUE(answer->acted) << name << ": no menu showed";
            EXPECT_EQ(Editor(), nullptr) << name << ": an editor stayed open";
            EXPECT_EQ(Stored(c), stored) << name;
            EXPECT_TRUE(builder->Focused()) << name << ": the builder lost the focus";
            if (Editor()) {
                QTest::keyClick(Field(Editor()), Qt::Key_Escape);
                Turn();
            }
        }
}

} // namespace filter_real_value_menu
