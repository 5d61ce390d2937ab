// A value of the vertical grid's filter builder, focused with its editor not open yet, given a text
// by the road that opens the editor: typed keys (the first opens it), an input method's word whole
// or a character at a time, Ctrl+V, Shift+Insert, the middle button on the value, the menu's 粘贴;
// then the editor ended by Enter, Tab or a click elsewhere in the builder. Every value kind (text,
// spin, date, combo, currency). The value kept is the one the same text pasted whole into the
// opened editor gives; Esc keeps the value as it was; one Ctrl+Z (or the menu's 撤消) gives back
// the text the value held. The same with the key that opens the editor followed at once, before
// any turn of the loop, by the rest of the text as keys, a word or a paste of each kind.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/FilterBuilderKindRows.h"
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxCurrencyEdit.h"

#include <QApplication>
#include <QInputMethodEvent>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace filter_value_opened_by_every_road {

using namespace fbtest;
using namespace kindtest;

enum class Road { Keys, Word, WordEach, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
constexpr Road kRoads[] = {Road::Keys,  Road::Word,         Road::WordEach, Road::CtrlV,
                           Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste};
const char* const kRoadNames[] = {"keys", "an input method's word", "a word a character", "Ctrl+V",
                                  "Shift+Insert", "the middle button", "the menu's 粘贴"};

enum class End { Enter, Tab, Click, ClickBeside, Esc };
const char* const kEndNames[] = {"Enter", "Tab", "a click elsewhere in the builder", "a click on the field beside", "Esc"};

// A value kind of the builder's host: its row, the value the condition holds, the texts to give.
struct Kind {
    const char* name;
    int item;
    Variant initial;
    std::vector<const char*> texts;
    bool number;   // a number's field judges a text given in pieces piece by piece
};

class FilterValueOpenedByEveryRoadTest : public BuilderOfEveryKindTest {
protected:
    void SetUp() override
    {
        BuilderOfEveryKindTest::SetUp();
        cxCurrencyEditUnit::Initialize();
        AddRow<TcxCurrencyEditProperties>("Amount", "Float");
        // A field beside the builder, so that Tab has somewhere to go, as on a dialog.
        form->SetBounds(100, 100, 500, 340);
        beside = new TEdit(form);
        beside->SetParent(form);
        beside->SetBounds(10, 270, 100, 24);
        NewBuilder();
    }
    void TearDown() override
    {
        BuilderOfEveryKindTest::TearDown();
        cxCurrencyEditUnit::Finalize();
    }

    static std::vector<Kind> Kinds()
    {
        const Variant day = Variant::FromDate(rtl::EncodeDate(2023, 1, 1));
        return {{"text", 0, Variant(std::string("原")), {"电表读数", "1,234.50", "0001-01-01"}, false},
                {"spin", 1, Variant(7), {"1234", "-56", "１２３４"}, true},
                {"date",
                 2,
                 day,
                 {"2024-3-5", "24年3月5日", "0001-01-01", "0099-12-31", "0100-01-01", "0999-12-31", "1000-01-01",
                  "9999-12-31"},
                 false},
                {"combo", 4, Variant(std::string("峰")), {"谷", "平谷"}, false},
                {"currency", 5, Variant(7.0), {"1234.5", "1,234.50", "１，２３４．５０"}, true}};
    }
    static bool PlainNumber(const char* text)
    {
        for (const char* p = text; *p; ++p)
            if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-'))
                return false;
        return true;
    }
    static bool Pieces(Road road) { return road == Road::Keys || road == Road::WordEach; }

    TcxCustomTextEdit* Editor() { return dynamic_cast<TcxCustomTextEdit*>(builder->ValueEditor()); }
    static std::string FieldText(TcxCustomTextEdit* e)
    {
        return e ? static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Text() : std::string("(no editor)");
    }
    // The value's condition made afresh on the kind's row, the value focused, no editor open.
    TcxConditionViewInfo* FocusValue(const Kind& kind)
    {
        TcxConditionViewInfo* c = FocusConditionValue(builder, kind.item, kind.initial);
        EXPECT_NE(c, nullptr) << kind.name << ": no condition";
        Turn();
        return c;
    }
    QPoint ValuePoint(TcxConditionViewInfo* c) const
    {
        const TRect r = c->Values()->Items(0)->ValueRect;
        return QPoint(r.Left + 4, r.Top + r.Height() / 2);
    }
    // Where a pointer road aims: the open editor's field, or the value drawn on the builder.
    QPoint Aim(QWidget* w, TcxConditionViewInfo* c) const
    {
        return w == builder->Peer() ? ValuePoint(c) : QPoint(4, w->height() / 2);
    }
    static void Compose(const QString& preedit, const QString& commit)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        QInputMethodEvent ev(preedit, {});
        ev.setCommitString(commit);
        QCoreApplication::sendEvent(w, &ev);
        Turn();
    }
    // The text given by the road to whatever has the focus (the builder while no editor is open).
    void Give(TcxConditionViewInfo* c, const QString& text, Road road)
    {
        QWidget* w = FocusOrFail();
        if (!w)
            return;
        switch (road) {
        case Road::Keys:
            for (QChar ch : text)
                kindtest::KeyToFocus(Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
            break;
        case Road::Word:
            Compose("x", {});
            Compose({}, text);
            break;
        case Road::WordEach:
            for (QChar ch : text) {
                Compose("x", {});
                Compose({}, QString(ch));
            }
            break;
        case Road::CtrlV:
            Clipboard()->SetAsText(text.toStdString());
            kindtest::KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        case Road::ShiftInsert:
            Clipboard()->SetAsText(text.toStdString());
            kindtest::KeyToFocus(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Road::MiddleButton:
            Clipboard()->SetAsText(text.toStdString());
            QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, Aim(w, c));
            Turn();
            break;
        case Road::MenuPaste:
            Clipboard()->SetAsText(text.toStdString());
            if (!TextInputTest::ChooseInMenuAt(w, Aim(w, c), "粘贴(&P)"))
                menuMissing = true;
            Turn();
            break;
        }
    }
    // Ends the editor by the road and tells what the value holds: the value and its text, or that
    // the editor stayed open (a value refused) or never opened.
    std::string EndAndLook(TcxConditionViewInfo* c, End end)
    {
        if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(builder->ValueEditor()); d && d->DroppedDown()) {
            d->SetDroppedDown(false);
            Turn();
        }
        if (!Editor())
            return "(no editor opened) " + TextInputTest::ValueShown(c->Values()->Items(0)->Value);
        switch (end) {
        case End::Enter: kindtest::KeyToFocus(Qt::Key_Return); break;
        case End::Tab: kindtest::KeyToFocus(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); break;
        case End::Esc: kindtest::KeyToFocus(Qt::Key_Escape); break;
        case End::Click:
            // A click of its own, not the second of a double click with the case before.
            vcl::input::ResetClickCount();
            ClickAt(builder, TPoint{builder->ClientWidth() - 20, builder->ClientHeight() - 20});
            break;
        case End::ClickBeside:
            vcl::input::ResetClickCount();
            ClickAt(beside, TPoint{5, 5});
            break;
        }
        if (TcxCustomTextEdit* e = Editor()) {
            const std::string refused = "(refused: \"" + FieldText(e) + "\")";
            QTest::keyClick(Field(e), Qt::Key_Escape);
            Turn();
            shown.clear();
            return refused;
        }
        shown.clear();
        return TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" + c->Values()->Items(0)->ValueText + "\"";
    }
    // The reference: the editor opened by Enter, all of it selected, the text pasted whole, Enter.
    std::string Reference(const Kind& kind, const char* text)
    {
        TcxConditionViewInfo* c = FocusValue(kind);
        if (!c)
            return "(no condition)";
        kindtest::KeyToFocus(Qt::Key_Return);
        if (TcxCustomTextEdit* e = Editor())
            e->SelectAll();
        Give(c, QString::fromUtf8(text), Road::CtrlV);
        return EndAndLook(c, End::Enter);
    }
    std::string ByRoad(const Kind& kind, const char* text, Road road, End end)
    {
        TcxConditionViewInfo* c = FocusValue(kind);
        if (!c)
            return "(no condition)";
        Give(c, QString::fromUtf8(text), road);
        return EndAndLook(c, end);
    }

    bool menuMissing = false;
    TEdit* beside = nullptr;
};

// Every kind, text and opening road, ended by Enter: the value is the one the text pasted whole
// into the opened editor gives.
TEST_F(FilterValueOpenedByEveryRoadTest, ATextThatOpensTheValuesEditorByAnyRoadIsTheValueTheWholeTextGives)
{
    for (const Kind& kind : Kinds())
        for (const char* text : kind.texts) {
            const std::string reference = Reference(kind, text);
            for (Road road : kRoads) {
                if (kind.number && Pieces(road) && !PlainNumber(text))
                    continue;
                EXPECT_EQ(ByRoad(kind, text, road, End::Enter), reference)
                    << kind.name << " value given \"" << text << "\" by " << kRoadNames[int(road)]
                    << " while its editor was closed";
            }
        }
}

// The editor opened by the text's road and ended by Tab or a click elsewhere keeps what Enter
// keeps; Esc keeps the value as it was.
TEST_F(FilterValueOpenedByEveryRoadTest, EveryRoadThatEndsTheEditorKeepsWhatEnterKeepsAndEscKeepsTheOldValue)
{
    for (const Kind& kind : Kinds()) {
        const char* text = kind.texts.front();
        const std::string old = [&] {
            TcxConditionViewInfo* c = FocusValue(kind);
            return c ? TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" + c->Values()->Items(0)->ValueText + "\""
                     : std::string("(no condition)");
        }();
        for (Road road : {Road::Keys, Road::Word, Road::CtrlV}) {
            const std::string entered = ByRoad(kind, text, road, End::Enter);
            for (End end : {End::Tab, End::Click, End::ClickBeside})
                EXPECT_EQ(ByRoad(kind, text, road, end), entered)
                    << kind.name << " value given \"" << text << "\" by " << kRoadNames[int(road)] << ", then "
                    << kEndNames[int(end)];
            EXPECT_EQ(ByRoad(kind, text, road, End::Esc), old)
                << kind.name << " value given \"" << text << "\" by " << kRoadNames[int(road)] << ", then Esc";
        }
    }
}

// Every paste road on a focused value whose editor is closed gives what Ctrl+V gives there: the
// editor opens with the clipboard's text and Enter keeps it, for every kind.
TEST_F(FilterValueOpenedByEveryRoadTest, EveryPasteRoadOnAClosedValueGivesWhatCtrlVGives)
{
    for (const Kind& kind : Kinds()) {
        const char* text = kind.texts.front();
        const std::string pasted = ByRoad(kind, text, Road::CtrlV, End::Enter);
        for (Road road : {Road::ShiftInsert, Road::MiddleButton, Road::MenuPaste}) {
            menuMissing = false;
            EXPECT_EQ(ByRoad(kind, text, road, End::Enter), pasted)
                << kind.name << " value given \"" << text << "\" by " << kRoadNames[int(road)]
                << (menuMissing ? " (no 粘贴 in the menu)" : "");
        }
    }
}

// The paste roads of the pointer keep to the value under them: a middle press released off the
// value pastes nothing, and the program's own menu on the builder comes before the value's field
// menu (a right click then opens no editor).
TEST_F(FilterValueOpenedByEveryRoadTest, APointersPasteKeepsToItsValueAndTheProgramsMenuComesFirst)
{
    const Kind kind = Kinds().front();
    TcxConditionViewInfo* c = FocusValue(kind);
    ASSERT_NE(c, nullptr);
    const std::string before = c->Values()->Items(0)->ValueText;
    Clipboard()->SetAsText("电表读数");
    QTest::mousePress(builder->Peer(), Qt::MiddleButton, Qt::NoModifier, ValuePoint(c));
    QTest::mouseRelease(builder->Peer(), Qt::MiddleButton, Qt::NoModifier,
                        QPoint(builder->ClientWidth() - 20, builder->ClientHeight() - 20));
    Turn();
    EXPECT_EQ(builder->ValueEditor(), nullptr) << "a middle press released off the value opened its editor";
    EXPECT_EQ(c->Values()->Items(0)->ValueText, before);

    auto* menu = new TPopupMenu(form);
    auto* own = new TMenuItem(menu);
    own->Caption = "筛选";
    menu->Items()->Add(own);
    builder->SetPopupMenu(menu);
    EXPECT_TRUE(TextInputTest::ChooseInMenuAt(builder->Peer(), ValuePoint(c), "筛选")) << "the program's menu";
    EXPECT_EQ(builder->ValueEditor(), nullptr) << "the right click opened the editor";
    builder->SetPopupMenu(nullptr);
    EXPECT_TRUE(TextInputTest::ChooseInMenuAt(builder->Peer(), ValuePoint(c), "粘贴(&P)")) << "no field menu";
    Turn();
    EXPECT_EQ(EndAndLook(c, End::Enter), "\"电表读数\" \"电表读数\"");
}

// A right click on a closed value whose menu is closed without a choice changed nothing: the value's
// editor, opened for the menu, closes again and the value stands as it was.
TEST_F(FilterValueOpenedByEveryRoadTest, AClosedValuesMenuClosedWithoutAChoiceLeavesItClosedAsItWas)
{
    for (const Kind& kind : Kinds()) {
        TcxConditionViewInfo* c = FocusValue(kind);
        ASSERT_NE(c, nullptr);
        const std::string before = TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" +
                                   c->Values()->Items(0)->ValueText + "\"";
        EXPECT_EQ(TextInputTest::DismissMenuAt(builder->Peer(), ValuePoint(c)), 1) << kind.name << ": menus shown";
        Turn();
        EXPECT_EQ(builder->ValueEditor(), nullptr) << kind.name << ": the editor stayed open";
        EXPECT_EQ(TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" + c->Values()->Items(0)->ValueText + "\"",
                  before)
            << kind.name;
        shown.clear();
    }
}

// One Ctrl+Z, and the menu's 撤消, right after the text came by a road that opened the editor, or
// by a paste road into the editor Enter opened, give back the text the value held.
TEST_F(FilterValueOpenedByEveryRoadTest, OneUndoAfterTheRoadThatOpenedTheEditorGivesTheValuesTextBack)
{
    for (const Kind& kind : Kinds())
        for (const char* text : {kind.texts.front(), kind.texts.back()})
            for (Road road : kRoads)
                for (bool menu : {false, true}) {
                    if (kind.number && Pieces(road) && !PlainNumber(text))
                        continue;
                    TcxConditionViewInfo* c = FocusValue(kind);
                    if (!c)
                        continue;
                    const std::string before = c->Values()->Items(0)->ValueText;
                    // The paste roads that open nothing are given to the editor Enter opened.
                    if (road == Road::ShiftInsert || road == Road::MiddleButton || road == Road::MenuPaste)
                        kindtest::KeyToFocus(Qt::Key_Return);
                    Give(c, QString::fromUtf8(text), road);
                    if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(builder->ValueEditor()); d && d->DroppedDown()) {
                        d->SetDroppedDown(false);
                        Turn();
                    }
                    TcxCustomTextEdit* e = Editor();
                    if (!e) {
                        ADD_FAILURE() << kind.name << " by " << kRoadNames[int(road)] << ": no editor opened";
                        continue;
                    }
                    const std::string after = FieldText(e);
                    if (menu) {
                        EXPECT_TRUE(TextInputTest::ChooseInMenuAt(Field(e), QPoint(4, Field(e)->height() / 2), "撤消(&U)"))
                            << "no 撤消";
                    } else {
                        kindtest::KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                    }
                    Turn();
                    EXPECT_EQ(FieldText(Editor()), before)
                        << kind.name << " value given \"" << text << "\" by " << kRoadNames[int(road)] << " (it showed \""
                        << after << "\"), then " << (menu ? "the menu's 撤消" : "Ctrl+Z");
                    if (TcxCustomTextEdit* open = Editor()) {
                        QTest::keyClick(Field(open), Qt::Key_Escape);
                        Turn();
                    }
                    shown.clear();
                }
}

// What comes right behind the key that opens the editor, in the same moment.
enum class Then { Keys, Word, CtrlV, ShiftInsert, MiddleButton, MenuPaste };
const char* const kThenNames[] = {"the rest as keys", "the rest as an input method's word", "Ctrl+V of the rest",
                                  "Shift+Insert of the rest", "the middle button with the rest",
                                  "the menu's 粘贴 of the rest"};

class FilterValueFastBurstTest : public FilterValueOpenedByEveryRoadTest {
protected:
    // The first character typed to the builder, the rest by `then`, each at its own turn to the
    // widget with the focus then: at once (every event queued before any runs) or slowly (five idle
    // turns between them). Enter ends the editor once all ran; what the value holds.
    std::string Burst(const Kind& kind, const char* text, Then then, bool slow)
    {
        TcxConditionViewInfo* c = FocusValue(kind);
        if (!c)
            return "(no condition)";
        const QString all = QString::fromUtf8(text);
        const QString rest = all.mid(1);
        std::vector<std::function<void()>> steps;
        const auto key = [](QChar ch) {
            return [ch] {
                if (QWidget* w = FocusedWidget())
                    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
            };
        };
        steps.push_back(key(all.at(0)));
        switch (then) {
        case Then::Keys:
            for (QChar ch : rest)
                steps.push_back(key(ch));
            break;
        case Then::Word:
            steps.push_back([rest] {
                if (QWidget* w = FocusedWidget()) {
                    QInputMethodEvent compose(QStringLiteral("x"), {});
                    QCoreApplication::sendEvent(w, &compose);
                }
                if (QWidget* w = FocusedWidget()) {
                    QInputMethodEvent commit;
                    commit.setCommitString(rest);
                    QCoreApplication::sendEvent(w, &commit);
                }
            });
            break;
        case Then::CtrlV:
        case Then::ShiftInsert:
            steps.push_back([then] {
                if (QWidget* w = FocusedWidget()) {
                    const Qt::Key k = then == Then::CtrlV ? Qt::Key_V : Qt::Key_Insert;
                    const Qt::KeyboardModifiers m = then == Then::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier;
                    QTest::sendKeyEvent(QTest::Press, w, k, then == Then::CtrlV ? QStringLiteral("\x16") : QString(), m);
                    QTest::sendKeyEvent(QTest::Release, w, k, QString(), m);
                }
            });
            break;
        case Then::MiddleButton:
            steps.push_back([this, c] {
                if (QWidget* w = FocusedWidget())
                    QTest::mouseClick(w, Qt::MiddleButton, Qt::NoModifier, Aim(w, c));
            });
            break;
        case Then::MenuPaste:
            steps.push_back([this, c] {
                if (QWidget* w = FocusedWidget())
                    if (!TextInputTest::ChooseInMenuAt(w, Aim(w, c), "粘贴(&P)"))
                        menuMissing = true;
            });
            break;
        }
        Clipboard()->SetAsText(rest.toStdString());
        int left = int(steps.size());
        if (slow) {
            for (auto& step : steps) {
                step();
                --left;
                for (int i = 0; i < 5; ++i)
                    Turn();
            }
        } else {
            for (auto& step : steps)
                QMetaObject::invokeMethod(qApp, [step, &left] { --left; step(); }, Qt::QueuedConnection);
            EXPECT_TRUE(SpinUntil([&] { return left == 0; })) << "the burst was not given";
        }
        for (int i = 0; i < 5; ++i)
            Turn();
        const std::string field = FieldText(Editor());
        return "field \"" + field + "\", then " + EndAndLook(c, End::Enter);
    }
};

// Every kind, the key that opens the editor followed at once by the rest of the text by each road:
// the editor's field and the value are what the same events leave given slowly.
TEST_F(FilterValueFastBurstTest, TheRestBehindTheKeyThatOpensTheEditorLeavesWhatItLeavesGivenSlowly)
{
    for (const Kind& kind : Kinds())
        for (const char* text : {kind.texts.front(), kind.texts.back()})
        for (Then then : {Then::Keys, Then::Word, Then::CtrlV, Then::ShiftInsert, Then::MiddleButton, Then::MenuPaste}) {
            if (kind.number && then == Then::Keys && !PlainNumber(text))
                continue;
            const std::string slow = Burst(kind, text, then, true);
            EXPECT_EQ(Burst(kind, text, then, false), slow)
                << kind.name << " value, \"" << text << "\": its first key then " << kThenNames[int(then)]
                << ": at once (left), slowly (right)";
        }
}

} // namespace filter_value_opened_by_every_road

namespace filter_value_opened_by_every_road {

// The builder in its own dialog, shown modally over the grid with its OK and Cancel buttons: a value
// opened by its text's road and ended by Enter keeps what the same text pasted gives, the dialog
// stays; one Ctrl+Z after the road gives back the value's text; OK filters the grid by it.
class FilterDialogValueRoadsTest : public FilterDialogTest {
protected:
    void SetUp() override
    {
        FilterDialogTest::SetUp();
        cxDateEditUnit::Initialize();
        auto* row = host->Add<TcxEditorRow>();
        row->Properties()->SetCaption("Installed");
        row->Properties()->DataBinding()->SetValueType("DateTime");
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>());
    }
    void TearDown() override
    {
        FilterDialogTest::TearDown();
        cxDateEditUnit::Finalize();
    }
    static void Give(const QString& text, Road road)
    {
        switch (road) {
        case Road::Keys:
            for (QChar ch : text)
                kindtest::KeyToFocus(Qt::Key(ch.toUpper().unicode()), Qt::NoModifier, QString(ch));
            break;
        case Road::Word:
            for (const QString& preedit : {QStringLiteral("x"), QString()}) {
                QWidget* w = FocusOrFail();
                if (!w)
                    return;
                QInputMethodEvent ev(preedit, {});
                if (preedit.isEmpty())
                    ev.setCommitString(text);
                QCoreApplication::sendEvent(w, &ev);
                Turn();
            }
            break;
        default:
            Clipboard()->SetAsText(text.toStdString());
            kindtest::KeyToFocus(Qt::Key_V, Qt::ControlModifier);
            break;
        }
    }
};

TEST_F(FilterDialogValueRoadsTest, AValueOpenedByItsTextsRoadInTheDialogKeepsWhatThePasteGives)
{
    const struct {
        int item;
        Variant initial;
        const char* text;
    } cases[] = {{0, Variant(std::string("原")), "电表读数"},
                 {1, Variant(5), "1234"},
                 {2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "0100-01-01"},
                 {2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "1000-01-01"},
                 {2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "9999-12-31"},
                 {2, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "24年3月5日"}};
    std::string filtered;
    Run([&](TfmFilterControlDialog* d) {
        auto* fc = dynamic_cast<TcxFilterControl*>(d->FilterControl);
        ASSERT_NE(fc, nullptr);
        const auto seen = [&](TcxConditionViewInfo* c) {
            std::string out = fc->ValueEditor() ? "(editor open) " : "";
            out += TextInputTest::ValueShown(c->Values()->Items(0)->Value) + " \"" + c->Values()->Items(0)->ValueText + "\"";
            return out + (d->ModalResult() == mrNone ? "" : ", the dialog ended");
        };
        for (const auto& one : cases) {
            std::string pasted;
            for (Road road : {Road::CtrlV, Road::Keys, Road::Word}) {
                TcxConditionViewInfo* c = FocusConditionValue(fc, one.item, one.initial);
                ASSERT_NE(c, nullptr);
                Give(QString::fromUtf8(one.text), road);
                kindtest::KeyToFocus(Qt::Key_Return);
                const std::string now = seen(c);
                if (road == Road::CtrlV)
                    pasted = now;
                else
                    EXPECT_EQ(now, pasted) << "in the dialog, \"" << one.text << "\" by " << kRoadNames[int(road)];
                if (TcxCustomEdit* e = fc->ValueEditor())
                    QTest::keyClick(Field(e), Qt::Key_Escape);
                shown.clear();
                // The same road, then one Ctrl+Z.
                c = FocusConditionValue(fc, one.item, one.initial);
                const std::string before = c->Values()->Items(0)->ValueText;
                Give(QString::fromUtf8(one.text), road);
                auto* e = dynamic_cast<TcxCustomTextEdit*>(fc->ValueEditor());
                ASSERT_NE(e, nullptr) << "\"" << one.text << "\" by " << kRoadNames[int(road)] << ": no editor";
                kindtest::KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(e->Text(), before) << "in the dialog, \"" << one.text << "\" by " << kRoadNames[int(road)]
                                             << ", then Ctrl+Z";
                QTest::keyClick(Field(e), Qt::Key_Escape);
                Turn();
                EXPECT_EQ(d->ModalResult(), mrNone) << "Esc in the value editor ended the dialog";
            }
        }
        // The last text by keys, Enter, then OK: the grid is filtered by it.
        TcxConditionViewInfo* c = FocusConditionValue(fc, 1, Variant(5));
        ASSERT_NE(c, nullptr);
        Give(QStringLiteral("1234"), Road::Keys);
        kindtest::KeyToFocus(Qt::Key_Return);
        Press(d->btOk);
    });
    filtered = host->DataController()->Filter()->GetFilterText();
    EXPECT_NE(filtered.find("1234"), std::string::npos) << filtered;
}

} // namespace filter_value_opened_by_every_road
