// A value of the vertical grid's filter builder given the texts a Chinese user writes (amounts with
// group separators, dates of every year and in the common forms, full-width digits, ideographs) by
// every road a user has: keys, an input method's commit whole, a character and a word at a time,
// Ctrl+V, Shift+Insert, the middle button and the field menu's 粘贴. Enter takes what Ctrl+V of the
// same text takes; one Ctrl+Z gives the text before it back.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderTestSupport.h"
#include "tests/common/FocusKeys.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QApplication>
#include <QInputMethodEvent>

namespace filter_one_text_every_road {

using namespace fbtest;

enum class Road { Keys, OneCommit, CommitEach, CommitWords, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::OneCommit,   Road::CommitEach,   Road::CommitWords,
                           Road::CtrlV, Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "one commit", "a commit each", "a commit a word",
                                  "Ctrl+V", "Shift+Insert", "the middle button", "the menu's 粘贴"};

class FilterOneTextEveryRoadTest : public FilterBuilderTest {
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
    // An equality on the host's row `item` holding `initial`, its value's editor open (Enter), all
    // of its text selected.
    TcxConditionViewInfo* Open(int item, const Variant& initial)
    {
        builder->Clear();
        builder->AddCondition(nullptr);
        auto* c = Condition(1);
        if (!c)
            return nullptr;
        c->SetItem(item);
        c->SetOperator(fcoEqual);
        c->InitValues(false);
        c->Values()->Items(0)->Value = initial;
        c->Values()->Items(0)->ValueText = VarToStr(initial);
        builder->LayoutChanged();
        builder->SetFocus();
        builder->SetFocusedRow(c);
        builder->RowNavigate(fhtValue, 0);
        vcl::DrainPostedMessages();
        QTest::keyClick(builder->Peer(), Qt::Key_Return);
        vcl::DrainPostedMessages();
        TcxCustomTextEdit* e = ValueEditor();
        if (!e)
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
    std::string Take(TcxConditionViewInfo* c)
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
        return TextInputTest::ValueShown(c->Values()->Items(0)->Value);
    }
};

struct Item {
    int item;
    const char* kind;
    Variant initial;
};

const char* const kTexts[] = {"1,234.50",   "１，２３４．５０", "0001-01-01", "0099-12-31", "0100-01-01",
                              "0999-12-31", "9999-12-31",      "24/3/5",     "24年3月5日", "2024.3.5",
                              "２０２４年３月５日", "电表读数"};

std::vector<Item> Items()
{
    return {{0, "text", Variant(std::string("原"))},
            {2, "spin", Variant(7)},
            {3, "currency", Variant(7.0)},
            {4, "date", Variant::FromDate(rtl::EncodeDate(2023, 1, 1))}};
}

// Every value kind, every text, every road: Enter takes what Ctrl+V of the text takes.
TEST_F(FilterOneTextEveryRoadTest, EveryRoadGivesAValueWhatTheWholeTextGives)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts) {
            std::string reference;
            {
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), Road::CtrlV);
                reference = Take(c);
            }
            for (Road road : kRoads) {
                // A number's field judges a text given in pieces piece by piece (the editors' own
                // road tables hold what such a text must still give).
                const bool pieces = road == Road::Keys || road == Road::CommitEach || road == Road::CommitWords;
                if (road == Road::CtrlV || (pieces && (item.item == 2 || item.item == 3)))
                    continue;
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                Give(QString::fromUtf8(text), road);
                EXPECT_EQ(Take(c), reference) << item.kind << " value given \"" << text << "\" by "
                                              << kRoadNames[int(road)];
            }
        }
}

// Every value kind, every text, every road: one Ctrl+Z gives back the text before it.
TEST_F(FilterOneTextEveryRoadTest, OneUndoInAValueGivesTheTextBackAfterEveryRoad)
{
    NewBuilder();
    for (const Item& item : Items())
        for (const char* text : kTexts)
            for (Road road : kRoads) {
                TcxConditionViewInfo* c = Open(item.item, item.initial);
                ASSERT_NE(c, nullptr) << item.kind << ": no editor opened";
                const std::string before = FieldText(ValueEditor());
                Give(QString::fromUtf8(text), road);
                const std::string after = FieldText(ValueEditor());
                testkeys::Key(Qt::Key_Z, Qt::ControlModifier);
                vcl::DrainPostedMessages();
                EXPECT_EQ(FieldText(ValueEditor()), before) << item.kind << " value given \"" << text << "\" by "
                                                            << kRoadNames[int(road)] << " (it showed \"" << after
                                                            << "\"), then Ctrl+Z";
                if (TcxCustomTextEdit* e = ValueEditor()) {
                    QTest::keyClick(Field(e), Qt::Key_Escape);
                    vcl::DrainPostedMessages();
                }
                shown.clear();
            }
}

// A value given whole (Ctrl+V) is the value its text reads as: a grouped amount that amount, the
// dates a Chinese user writes those dates, a date of the first centuries that date; a date before
// the year 100 is refused or no date, never a date of another century.
TEST_F(FilterOneTextEveryRoadTest, AValueGivenWholeIsTheValueItsTextReads)
{
    NewBuilder();
    const auto day = [](int y, int m, int d) { return TextInputTest::ValueShown(Variant::FromDate(rtl::EncodeDate(y, m, d))); };
    const struct {
        int item;
        const char* text;
        std::string value;   // empty: refused, or no value
    } rows[] = {{3, "1,234.50", TextInputTest::ValueShown(Variant(1234.5))},
                {3, "１，２３４．５０", TextInputTest::ValueShown(Variant(1234.5))},
                {4, "24/3/5", day(2024, 3, 5)},
                {4, "24年3月5日", day(2024, 3, 5)},
                {4, "2024.3.5", day(2024, 3, 5)},
                {4, "２０２４年３月５日", day(2024, 3, 5)},
                {4, "0100-01-01", day(100, 1, 1)},
                {4, "0999-12-31", day(999, 12, 31)},
                {4, "0099-12-31", ""},
                {4, "0001-01-01", ""}};
    for (const auto& row : rows)
        for (Road road : {Road::CtrlV, Road::OneCommit}) {
            const Variant initial = row.item == 3 ? Variant(7.0) : Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
            TcxConditionViewInfo* c = Open(row.item, initial);
            ASSERT_NE(c, nullptr) << row.text << ": no editor opened";
            Give(QString::fromUtf8(row.text), road);
            const std::string seen = Take(c);
            if (row.value.empty()) {
                EXPECT_TRUE(seen.rfind("(refused", 0) == 0 || seen == "(null)" || seen == day(2023, 1, 1))
                    << "\"" << row.text << "\" by " << kRoadNames[int(road)] << ": " << seen;
            } else {
                EXPECT_EQ(seen, row.value) << "\"" << row.text << "\" by " << kRoadNames[int(road)];
            }
        }
}

} // namespace filter_one_text_every_road
