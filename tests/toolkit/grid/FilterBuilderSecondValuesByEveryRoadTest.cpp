// The values of a condition that holds more than one (between: its second bound; in list: its
// second entry) in the vertical grid's filter builder, given the texts a Chinese user writes by
// every road: keys, an input method's commit whole, a character and a word at a time, Ctrl+V,
// Shift+Insert, the middle button and the field menu's 粘贴. Enter takes there what the same text
// pasted into an equality's one value takes, and one Ctrl+Z or one 撤消 gives the text before back.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"

namespace filter_second_values {

using namespace fbtest;

enum class Road { Keys, OneCommit, CommitEach, CommitWords, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::OneCommit,   Road::CommitEach,   Road::CommitWords,
                           Road::CtrlV, Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "one commit", "a commit each", "a commit a word",
                                  "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};

class FilterSecondValuesTest : public FilterBuilderTest {
protected:
    void SetUp() override
    {
        FilterBuilderTest::SetUp();
        cxSpinEditUnit::Initialize();
        cxCurrencyEditUnit::Initialize();
        cxDateEditUnit::Initialize();
        Row<TcxSpinEditProperties>("Count", "Integer");
        Row<TcxCurrencyEditProperties>("Amount", "Float");
        Row<TcxDateEditProperties>("Installed", "DateTime");
    }
    void TearDown() override
    {
        FilterBuilderTest::TearDown();
        cxDateEditUnit::Finalize();
        cxCurrencyEditUnit::Finalize();
        cxSpinEditUnit::Finalize();
    }
    template <class P>
    void Row(const char* caption, const char* type)
    {
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->DataBinding()->SetValueType(type);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>());
    }
    TcxCustomTextEdit* ValueEditor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    // A condition of the operator on the host's row `item`, each of its values holding `initial`,
    // the value `index` open (Enter), all of its text selected.
    TcxConditionViewInfo* Open(int item, TcxFilterControlOperator op, int index, const Variant& initial)
    {
        builder->Clear();
        builder->AddCondition(nullptr);
        auto* c = Condition(1);
        if (!c)
            return nullptr;
        c->SetItem(item);
        c->SetOperator(op);
        c->InitValues(false);
        while (c->Values()->Count() < index + 1)
            c->Values()->AddValue();
        for (int i = 0; i < c->Values()->Count(); ++i) {
            c->Values()->Items(i)->Value = initial;
            c->Values()->Items(i)->ValueText = VarToStr(initial);
        }
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, index);
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        TcxCustomTextEdit* e = ValueEditor();
        if (!e || builder->FocusedValueIndex() != index)
            return nullptr;
        e->SelectAll();
        return c;
    }
    static void Compose(QWidget* w, const QString& preedit, const QString& commit)
    {
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
        vcl::DrainPostedMessages();
    }
    static void Give(const QString& text, Road road)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "no widget has the focus";
        switch (road) {
        case Road::Keys:
            for (QChar c : text) {
                QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr) << "no widget has the focus";
                QTest::sendKeyEvent(QTest::Click, f, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
                vcl::DrainPostedMessages();
            }
            break;
        case Road::OneCommit:
            Compose(w, "x", {});
            Compose(w, {}, text);
            break;
        case Road::CommitEach:
        case Road::CommitWords: {
            const int word = road == Road::CommitEach ? 1 : 2;
            for (int i = 0; i < text.size(); i += word) {
                QWidget* f = QApplication::focusWidget();
                ASSERT_NE(f, nullptr) << "no widget has the focus";
                Compose(f, "x", {});
                Compose(f, {}, text.mid(i, word));
            }
            break;
        }
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, QPoint(4, w->height() / 2));
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "粘贴(&P)")) << "no 粘贴";
            break;
        }
        vcl::DrainPostedMessages();
    }
    // Enter takes the value; a value refused keeps the editor open, and Esc then gives it up.
    std::string Take(TcxConditionViewInfo* c, int index)
    {
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Field(e), Qt::Key_Return);
            vcl::DrainPostedMessages();
        }
        if (TcxCustomTextEdit* e = ValueEditor()) {
            const std::string refused = "(refused: \"" + FieldText(e) + "\")";
            QTest::keyClick(Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
            return refused;
        }
        shown.clear();
        if (c->Values()->Count() <= index)
            return "(no value " + std::to_string(index) + ")";
        return TextInputTest::ValueShown(c->Values()->Items(index)->Value);
    }
};

struct Item {
    int item;
    const char* kind;
    Variant initial;
};

std::vector<Item> Items()
{
    return {{0, "text", Variant(std::string("原"))},
            {2, "spin", Variant(7)},
            {3, "currency", Variant(7.0)},
            {4, "date", Variant::FromDate(rtl::EncodeDate(2023, 1, 1))}};
}

const char* const kTexts[] = {"1,234.50",   "１，２３４．５０", "0001-01-01", "0099-12-31", "0100-01-01", "0999-12-31",
                              "9999-12-31", "24年3月5日",      "２０２４年３月５日", "电表读数", "12,345"};

struct Slot {
    const char* name;
    TcxFilterControlOperator op;
    int index;
};
constexpr Slot kSlots[] = {{"between's second bound", fcoBetween, 1}, {"in list's second entry", fcoInList, 1},
                           {"in list's first entry", fcoInList, 0}};

// Every slot, every kind, every text, every road: Enter takes what Ctrl+V of the same text takes in
// an equality's one value.
TEST_F(FilterSecondValuesTest, EveryRoadGivesASecondValueWhatTheWholeTextGivesAnEquality)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts) {
            std::string reference;
            {
                TcxConditionViewInfo* c = Open(item.item, fcoEqual, 0, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), Road::CtrlV);
                reference = Take(c, 0);
            }
            for (const Slot& slot : kSlots)
                for (Road road : kRoads) {
                    const bool pieces = road == Road::Keys || road == Road::CommitEach || road == Road::CommitWords;
                    if (pieces && (item.item == 2 || item.item == 3))
                        continue;
                    TcxConditionViewInfo* c = Open(item.item, slot.op, slot.index, item.initial);
                    if (!c) {
                        ADD_FAILURE() << item.kind << ", " << slot.name << ": no editor opened";
                        continue;
                    }
                    Give(QString::fromUtf8(text), road);
                    EXPECT_EQ(Take(c, slot.index), reference)
                        << item.kind << ", " << slot.name << " given \"" << text << "\" by " << kRoadNames[int(road)];
                }
        }
}

// Every slot, kind, text and road: one Ctrl+Z, or one 撤消 of the field's menu, gives the text back.
TEST_F(FilterSecondValuesTest, OneUndoOfEitherKindGivesASecondValuesTextBack)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts)
            for (const Slot& slot : kSlots)
                for (Road road : kRoads)
                    for (bool byMenu : {false, true}) {
                        TcxConditionViewInfo* c = Open(item.item, slot.op, slot.index, item.initial);
                        if (!c) {
                            ADD_FAILURE() << item.kind << ", " << slot.name << ": no editor opened";
                            continue;
                        }
                        const std::string before = FieldText(ValueEditor());
                        Give(QString::fromUtf8(text), road);
                        const std::string after = FieldText(ValueEditor());
                        if (after == before) {
                            // Refused whole: nothing changed, nothing to undo.
                        } else if (byMenu) {
                            QWidget* w = QApplication::focusWidget();
                            ASSERT_NE(w, nullptr);
                            EXPECT_TRUE(TextInputTest::ChooseInMenuAt(w, QPoint(4, w->height() / 2), "撤消(&U)"))
                                << "no 撤消 after " << kRoadNames[int(road)];
                        } else {
                            testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                        }
                        vcl::DrainPostedMessages();
                        EXPECT_EQ(FieldText(ValueEditor()), before)
                            << item.kind << ", " << slot.name << " given \"" << text << "\" by " << kRoadNames[int(road)]
                            << " (it showed \"" << after << "\"), then " << (byMenu ? "撤消" : "Ctrl+Z");
                        if (TcxCustomTextEdit* e = ValueEditor()) {
                            QTest::keyClick(Field(e), Qt::Key_Escape);
                            vcl::DrainPostedMessages();
                        }
                        shown.clear();
                    }
}

// A value's editor given its own text again (by keys, a commit a word at a time, Ctrl+V), or given
// Delete with the caret at its start (which empties the date), is undone by one Ctrl+Z to the text
// before, never to a part of it ("2023-1", "023-1-1").
TEST_F(FilterSecondValuesTest, AValueGivenItsOwnTextOrDeleteAtItsStartIsUndoneToItsText)
{
    NewBuilder();
    const Item date = Items()[3];
    for (int change = 0; change < 4; ++change) {
        const char* names[] = {"its own text by keys", "its own text a word at a time", "its own text by Ctrl+V",
                               "Delete at the start"};
        TcxConditionViewInfo* c = Open(date.item, fcoEqual, 0, date.initial);
        ASSERT_NE(c, nullptr);
        const std::string before = FieldText(ValueEditor());
        if (change == 3) {
            testkeys::Key(Qt::Key_Home);
            testkeys::Key(Qt::Key_Delete);
        } else {
            const Road roads[] = {Road::Keys, Road::CommitWords, Road::CtrlV};
            Give(QString::fromStdString(before), roads[change]);
        }
        const std::string after = FieldText(ValueEditor());
        testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
        vcl::DrainPostedMessages();
        EXPECT_EQ(FieldText(ValueEditor()), before) << "the date value given " << names[change] << " (it showed \"" << after
                                                    << "\"), then Ctrl+Z";
        if (TcxCustomTextEdit* e = ValueEditor()) {
            QTest::keyClick(Field(e), Qt::Key_Escape);
            vcl::DrainPostedMessages();
        }
        shown.clear();
    }
}

} // namespace filter_second_values
