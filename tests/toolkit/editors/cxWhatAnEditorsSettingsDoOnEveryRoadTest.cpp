// What an editor's own settings do to a text, whatever road brings it: a length limit, a letter
// case, read-only, a password field, a field without a cursor; a memo that wants no returns given
// lines; a spin stepped (bounded, circular, not editable) while a pasted text waits in its field; a
// link opened by its start key while a pasted text waits, and one of upper case; expression masks,
// their separators and back-references, and a button editor's mask; a date editor's answer to a
// text that is no date or out of its bounds; a currency editor's decimals, bounds and nullness; a
// BLOB's popup memo; a combo's list or a date's calendar open when the text comes; a picture
// editor's keys beside its menu. Every road a user has (keys, an input method's commits, Ctrl+V,
// Shift+Insert, the middle button, the field menu's 粘贴, a text dropped) and the program's SelText
// give the same text; the menu's 撤消 and Ctrl+Z take it back.
#include "tests/toolkit/editors/PictureEditorTest.h"
#include "tests/common/KeptMenuPresenter.h"
#include "tests/toolkit/editors/PictureKeyRoads.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/editors/EditorKindTestSupport.h"

#include "platform/vcl/Clipbrd.h"
#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxButtonEdit.h"
#include "toolkit/editors/cxCurrencyEdit.h"
#include "toolkit/editors/cxDateEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMaskEdit.h"
#include "toolkit/editors/cxHyperLinkEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxMemo.h"
#include "toolkit/editors/cxSpinEdit.h"

#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace settings_on_every_road {

class EditorSettingsOnEveryRoadTest : public TextInputTest {
protected:
    void SetUp() override
    {
        TextInputTest::SetUp();
        source = new TEdit(form);
        source->SetParent(form);
        source->SetBounds(200, 200, 140, 24);
        source->DragMode = dmAutomatic;
    }
    // The user's roads, then a text dragged out of another field and dropped at the field's start,
    // then the program's SelText.
    enum Road { ByDrop = 100, BySelText };
    static std::vector<int> Roads(bool withProgram = true)
    {
        std::vector<int> roads(std::begin(kEveryRoad), std::end(kEveryRoad));
        roads.push_back(ByDrop);
        if (withProgram)
            roads.push_back(BySelText);
        return roads;
    }
    static std::string Named(int road)
    {
        if (road == ByDrop)
            return "a drop";
        if (road == BySelText)
            return "the program's SelText";
        return RoadName(TextRoad(road));
    }
    void GiveBy(TcxCustomTextEdit* e, const QString& text, int road)
    {
        if (road == ByDrop) {
            source->SetText(text.toStdString());
            source->SelectAll();
            const QPoint at(1, Field(e)->height() / 2);
            QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(Field(e), at - QPoint(1, 0));
            QTest::mouseMove(Field(e), at);
            QTest::mouseRelease(Field(e), Qt::LeftButton, {}, at);
            vcl::DrainPostedMessages();
        } else if (road == BySelText) {
            e->SetSelText(text.toStdString());
            vcl::DrainPostedMessages();
        } else {
            Give(e, text, TextRoad(road));
        }
    }
    // An editor of the kind, empty or holding `initial`, focused, its text all selected.
    TcxCustomTextEdit* Fresh(const std::function<TcxCustomTextEdit*(TComponent*)>& make, const std::string& initial,
                             int height = 24)
    {
        TcxCustomTextEdit* e = make(form);
        Place(e, 10, height);
        e->SetEditValue(Variant(initial));
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        return e;
    }
    // What the field shows once the text came by the road, the value stored on leaving it.
    struct Seen {
        std::string shown, stored;
    };
    Seen GivenAndLeft(const std::function<TcxCustomTextEdit*(TComponent*)>& make, const std::string& initial,
                      const std::string& given, int road, int height = 24)
    {
        TcxCustomTextEdit* e = Fresh(make, initial, height);
        GiveBy(e, QString::fromStdString(given), road);
        Seen seen;
        seen.shown = FieldText(e);
        Focus(other);
        seen.stored = ValueShown(e->EditValue());
        shown.clear();
        e->Free();
        return seen;
    }
    struct Kind {
        const char* name;
        std::function<TcxCustomTextEdit*(TComponent*)> make;
    };
    static std::vector<Kind> TextKinds(const std::function<void(TcxCustomTextEditProperties*)>& set)
    {
        return {
            {"text editor",
             [set](TComponent* o) -> TcxCustomTextEdit* {
                 auto* e = new TcxTextEdit(o);
                 set(e->Properties());
                 return e;
             }},
            {"button editor",
             [set](TComponent* o) -> TcxCustomTextEdit* {
                 auto* e = new TcxButtonEdit(o);
                 set(e->Properties());
                 return e;
             }},
            {"hyperlink editor",
             [set](TComponent* o) -> TcxCustomTextEdit* {
                 auto* e = new TcxHyperLinkEdit(o);
                 e->Properties()->SetUsePrefix(upNever);
                 set(e->Properties());
                 return e;
             }},
            {"memo",
             [set](TComponent* o) -> TcxCustomTextEdit* {
                 auto* e = new TcxMemo(o);
                 set(e->Properties());
                 return e;
             }},
        };
    }
    TEdit* source = nullptr;
};

// A limit of five characters: whatever road brings eight, the field keeps the first five, as the
// paste of the whole text keeps them, and one Ctrl+Z gives back the text before.
TEST_F(EditorSettingsOnEveryRoadTest, ALengthLimitKeepsTheSameFirstCharactersByEveryRoad)
{
    const auto limit = [](TcxCustomTextEditProperties* p) { p->SetMaxLength(5); };
    for (const Kind& kind : TextKinds(limit))
        for (int road : Roads()) {
            const Seen seen = GivenAndLeft(kind.make, "", "电表读数1234", road);
            EXPECT_EQ(seen.shown, "电表读数1") << kind.name << " by " << Named(road);
            EXPECT_EQ(seen.stored, "\"电表读数1\"") << kind.name << " by " << Named(road);
        }
    for (const Kind& kind : TextKinds(limit))
        for (TextRoad road : kEveryRoad)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                TcxCustomTextEdit* e = Fresh(kind.make, "旧值");
                Give(e, QStringLiteral("电表读数1234"), road);
                UndoBy(e, undo);
                EXPECT_EQ(FieldText(e), "旧值") << kind.name << " by " << RoadName(road) << ", then " << UndoName(undo);
                shown.clear();
                e->Free();
            }
}

// A field of upper case letters shows and stores a text in upper case by every road; one of lower
// case, in lower case. Ideographs pass as they are.
TEST_F(EditorSettingsOnEveryRoadTest, ALetterCaseIsTheCaseOfTheTextByEveryRoad)
{
    const struct {
        TEditCharCase charCase;
        const char* given;
        const char* seen;
    } cases[] = {{ecUpperCase, "abc电表Xy", "ABC电表XY"}, {ecLowerCase, "ABC电表xY", "abc电表xy"}};
    for (const auto& c : cases) {
        const auto set = [&c](TcxCustomTextEditProperties* p) { p->SetCharCase(c.charCase); };
        for (const Kind& kind : TextKinds(set))
            for (int road : Roads()) {
                const Seen seen = GivenAndLeft(kind.make, "", c.given, road);
                EXPECT_EQ(seen.shown, c.seen) << kind.name << " " << c.given << " by " << Named(road);
                EXPECT_EQ(seen.stored, std::string("\"") + c.seen + "\"") << kind.name << " " << c.given << " by "
                                                                         << Named(road);
            }
        for (const Kind& kind : TextKinds(set))
            for (TextRoad road : {ByOneCommit, ByPaste, ByMenuPaste})
                for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                    TcxCustomTextEdit* e = Fresh(kind.make, c.charCase == ecUpperCase ? "OLD" : "old");
                    Give(e, QString::fromUtf8(c.given), road);
                    UndoBy(e, undo);
                    EXPECT_EQ(FieldText(e), c.charCase == ecUpperCase ? "OLD" : "old")
                        << kind.name << " by " << RoadName(road) << ", then " << UndoName(undo);
                    shown.clear();
                    e->Free();
                }
    }
}

// A read-only field keeps its text whatever a user gives it, by any road.
TEST_F(EditorSettingsOnEveryRoadTest, AReadOnlyFieldTakesNoTextByAnyRoad)
{
    const auto readOnly = [](TcxCustomTextEditProperties* p) { p->SetReadOnly(true); };
    for (const Kind& kind : TextKinds(readOnly))
        for (int road : Roads(false)) {
            if (road == ByMenuPaste) {
                // The menu offers no 粘贴 to choose.
                TcxCustomTextEdit* e = Fresh(kind.make, "旧值");
                Clipboard()->SetAsText("新值");
                EXPECT_FALSE(ChooseInFieldMenu(e, "粘贴(&P)")) << kind.name;
                EXPECT_EQ(FieldText(e), "旧值") << kind.name << " by " << Named(road);
                e->Free();
                continue;
            }
            const Seen seen = GivenAndLeft(kind.make, "旧值", "新值", road);
            EXPECT_EQ(seen.shown, "旧值") << kind.name << " by " << Named(road);
            EXPECT_EQ(seen.stored, "\"旧值\"") << kind.name << " by " << Named(road);
        }
}

// A password field takes a text alike by every road, and gives it away by none: neither Ctrl+C,
// Ctrl+Insert nor Ctrl+X put the hidden text on the clipboard.
TEST_F(EditorSettingsOnEveryRoadTest, APasswordFieldTakesTextsAlikeAndGivesThemAwayByNoRoad)
{
    const std::vector<std::pair<const char*, std::function<void(TcxCustomTextEditProperties*)>>> settings = {
        {"echo mode password", [](TcxCustomTextEditProperties* p) { p->SetEchoMode(eemPassword); }},
        {"echo mode password with its own character",
         [](TcxCustomTextEditProperties* p) {
             p->SetEchoMode(eemPassword);
             p->SetPasswordChar(u'#');
         }},
    };
    for (const auto& [setting, set] : settings)
        for (const Kind& kind : TextKinds(set)) {
            if (kind.name == std::string("memo"))
                continue;   // a memo has no password form
            for (int road : Roads()) {
                const Seen seen = GivenAndLeft(kind.make, "", "密码ab12", road);
                EXPECT_EQ(seen.stored, "\"密码ab12\"") << kind.name << ", " << setting << ", by " << Named(road);
            }
            const std::pair<const char*, std::pair<Qt::Key, Qt::KeyboardModifiers>> copies[] = {
                {"Ctrl+C", {Qt::Key_C, Qt::ControlModifier}},
                {"Ctrl+Insert", {Qt::Key_Insert, Qt::ControlModifier}},
                {"Ctrl+X", {Qt::Key_X, Qt::ControlModifier}},
            };
            for (const auto& [copyName, key] : copies) {
                TcxCustomTextEdit* e = Fresh(kind.make, "secret");
                Clipboard()->SetAsText("clip");
                Key(e, key.first, key.second, key.first == Qt::Key_Insert ? QString() : QString(QChar(key.first).toLower()));
                EXPECT_EQ(Clipboard()->AsText(), "clip") << kind.name << ", " << setting << ", " << copyName;
                EXPECT_EQ(FieldText(e), "secret") << kind.name << ", " << setting << ", " << copyName;
                shown.clear();
                e->Free();
            }
        }
}

// A memo that wants no returns still takes the lines a text brings whole; Enter alone adds none.
TEST_F(EditorSettingsOnEveryRoadTest, AMemoThatWantsNoReturnsTakesTheLinesOfAWholeText)
{
    const auto make = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxMemo(o);
        e->Properties()->SetWantReturns(false);
        return e;
    };
    const std::string reference = GivenAndLeft(make, "", "第一行\r\n第二行", ByPaste, 80).stored;
    EXPECT_EQ(reference, "\"第一行\r\n第二行\"");
    for (int road : {int(ByOneCommit), int(ByShiftInsert), int(ByMiddleButton), int(ByMenuPaste), int(BySelText)})
        EXPECT_EQ(GivenAndLeft(make, "", "第一行\r\n第二行", road, 80).stored, reference) << Named(road);
    TcxCustomTextEdit* e = Fresh(make, "一", 80);
    Key(e, Qt::Key_End);
    Key(e, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(FieldText(e), "一");
    e->Free();
}

// A spin stepped (Up, PageUp, the wheel, its up button) while a pasted text waits in its field
// steps from the value that text gives, the value Tab would store.
TEST_F(EditorSettingsOnEveryRoadTest, ASpinSteppedOverAPastedTextStepsFromTheValueItGives)
{
    const auto make = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxSpinEdit(o);
        e->Properties()->SetIncrement(1);
        e->Properties()->SetLargeIncrement(10);
        return e;
    };
    const auto wheel = [](TcxCustomTextEdit* e) {
        QWidget* w = static_cast<TcxSpinEdit*>(e)->InnerTextEditControl()->Peer();
        QWheelEvent ev(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &ev);
        vcl::DrainPostedMessages();
    };
    const std::pair<const char*, std::pair<std::function<void(TcxCustomTextEdit*)>, double>> steps[] = {
        {"Up", {[](TcxCustomTextEdit* e) { Key(e, Qt::Key_Up); }, 1}},
        {"PageUp", {[](TcxCustomTextEdit* e) { Key(e, Qt::Key_PageUp); }, 10}},
        {"a notch of the wheel", {wheel, 1}},
    };
    for (const char* given : {"１２", "35", "－５", "1,234"}) {
        const Seen reference = GivenAndLeft([&](TComponent* o) { return make(o); }, "7", given, ByPaste);
        for (TextRoad road : {ByPaste, ByOneCommit, ByMenuPaste})
            for (const auto& [stepName, step] : steps) {
                TcxCustomTextEdit* e = Fresh(make, "7");
                e->SetEditValue(Variant(7));
                Focus(e);
                Key(e, Qt::Key_A, Qt::ControlModifier);
                Give(e, QString::fromStdString(given), road);
                step.first(e);
                Focus(other);
                const double expected = std::stod(reference.stored == "(null)" ? "0" : reference.stored) + step.second;
                EXPECT_EQ(ValueShown(e->EditValue()), ValueShown(Variant(expected)))
                    << given << " by " << RoadName(road) << ", then " << stepName << " (its paste alone stores "
                    << reference.stored << ")";
                shown.clear();
                e->Free();
            }
    }
}

// A spin with bounds (circular or not), stepped up after a text was given whole, gives the same
// value by every whole road: the value the paste and the same step give.
TEST_F(EditorSettingsOnEveryRoadTest, ABoundedSpinSteppedAfterAWholeTextGivesOneValueByEveryRoad)
{
    const auto answer = [this](bool circular, const char* given, int road) {
        auto* e = new TcxSpinEdit(form);
        e->Properties()->SetMinValue(0);
        e->Properties()->SetMaxValue(100);
        e->Properties()->SetCircular(circular);
        e->SetValue(Variant(7));
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        shown.clear();
        GiveBy(e, QString::fromUtf8(given), road);
        Key(e, Qt::Key_Up);
        const std::string text = FieldText(e);
        Key(e, Qt::Key_Tab);
        SpinUntil([&] { return !e->InnerEdit()->GetControl()->Focused() || !shown.empty(); });
        std::string seen = "shows " + text + ", stores " + ValueShown(e->EditValue()) + ", told " + std::to_string(shown.size());
        shown.clear();
        e->Free();
        return seen;
    };
    for (bool circular : {false, true})
        for (const char* given : {"99", "１００", "150", "－５", "1,000"}) {
            const std::string reference = answer(circular, given, ByPaste);
            for (int road : {int(ByOneCommit), int(ByShiftInsert), int(ByMenuPaste), int(BySelText)})
                EXPECT_EQ(answer(circular, given, road), reference)
                    << (circular ? "circular, \"" : "\"") << given << "\" by " << Named(road) << ", then Up";
        }
}

// A spin that cannot be edited takes no text by any road a user has; its keys still step it.
TEST_F(EditorSettingsOnEveryRoadTest, ASpinThatCannotBeEditedTakesNoTextByAnyRoad)
{
    const auto make = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxSpinEdit(o);
        e->Properties()->SetCanEdit(false);
        return e;
    };
    for (int road : Roads(false)) {
        TcxCustomTextEdit* e = Fresh(make, "");
        static_cast<TcxSpinEdit*>(e)->SetValue(Variant(7));
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        Clipboard()->SetAsText("35");
        if (road == ByMenuPaste)
            ChooseInFieldMenu(e, "粘贴(&P)");
        else
            GiveBy(e, QStringLiteral("35"), road);
        const std::string text = FieldText(e);
        Key(e, Qt::Key_Up);
        Key(e, Qt::Key_Tab);
        EXPECT_EQ(text, "7") << "by " << Named(road);
        EXPECT_EQ(ValueShown(e->EditValue()), "8") << "by " << Named(road) << ", then Up";
        shown.clear();
        e->Free();
    }
}

// The start key opens the text the field shows, prefix added, when a pasted or committed text
// waits in the field unstored.
TEST_F(EditorSettingsOnEveryRoadTest, TheStartKeyOpensTheTextAPasteOrCommitLeftInTheField)
{
    std::vector<std::string> opened;
    const TcxHyperLinkOpener previous = SetHyperLinkOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const struct {
        TcxHyperLinkEditUsePrefix use;
        const char* opens;
    } cases[] = {{upAlways, "http://www.example.com"}, {upOnlyOnExecute, "http://www.example.com"}};
    for (const auto& c : cases)
        for (int road : Roads()) {
            if (road == ByDrop)
                continue;
            opened.clear();
            TcxCustomTextEdit* e = Fresh(
                [&c](TComponent* o) -> TcxCustomTextEdit* {
                    auto* h = new TcxHyperLinkEdit(o);
                    h->Properties()->SetUsePrefix(c.use);
                    return h;
                },
                "");
            GiveBy(e, QStringLiteral(" www.example.com "), road);
            Key(e, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << "prefix use " << int(c.use) << ", by " << Named(road);
            shown.clear();
            e->Free();
        }
    SetHyperLinkOpener(previous);
}

// A field whose settings make it no place to type (the cursor hidden; only buttons shown) takes
// no text by any road a user has.
TEST_F(EditorSettingsOnEveryRoadTest, AFieldWithoutACursorTakesNoTextByAnyRoad)
{
    const std::pair<const char*, std::function<TcxCustomTextEdit*(TComponent*)>> kinds[] = {
        {"text editor hiding its cursor",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxTextEdit(o);
             e->Properties()->SetHideCursor(true);
             return e;
         }},
        {"button editor hiding its cursor",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxButtonEdit(o);
             e->Properties()->SetViewStyle(vsHideCursor);
             return e;
         }},
        {"button editor of buttons only",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxButtonEdit(o);
             e->Properties()->SetViewStyle(vsButtonsOnly);
             return e;
         }},
    };
    for (const auto& [name, make] : kinds)
        for (int road : Roads(false)) {
            TcxCustomTextEdit* e = Fresh(make, "旧值");
            Clipboard()->SetAsText("新值");
            if (road == ByMenuPaste) {
                ChooseInFieldMenu(e, "粘贴(&P)");
            } else {
                GiveBy(e, QStringLiteral("新值"), road);
            }
            Focus(other);
            EXPECT_EQ(VarToStr(e->EditValue()), "旧值") << name << " by " << Named(road);
            shown.clear();
            e->Free();
        }
}

// An amount the currency editor's settings do not take as it is (more decimals than it keeps,
// beyond its bounds) gets the same answer by every whole road: the value Ctrl+V gives, with as
// many words to the user.
TEST_F(EditorSettingsOnEveryRoadTest, ACurrencyEditorsSettingsAnswerAnAmountAlikeByEveryWholeRoad)
{
    const std::pair<const char*, std::function<void(TcxCurrencyEditProperties*)>> settings[] = {
        {"2 decimals", [](TcxCurrencyEditProperties* p) { p->SetDecimalPlaces(2); }},
        {"0 decimals", [](TcxCurrencyEditProperties* p) { p->SetDecimalPlaces(0); }},
        {"up to 1000", [](TcxCurrencyEditProperties* p) { p->SetMaxValue(1000); }},
        {"from 0", [](TcxCurrencyEditProperties* p) { p->SetMinValue(0); p->SetMaxValue(1e9); }},
        {"thousands shown", [](TcxCurrencyEditProperties* p) { p->SetUseThousandSeparator(true); }},
        {"not nullable", [](TcxCurrencyEditProperties* p) { p->SetNullable(false); }},
    };
    const auto answer = [this](const std::function<void(TcxCurrencyEditProperties*)>& set, const char* given, int road) {
        auto* e = new TcxCurrencyEdit(form);
        set(e->Properties());
        e->SetValue(7);
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        shown.clear();
        GiveBy(e, QString::fromUtf8(given), road);
        Key(e, Qt::Key_Tab);
        SpinUntil([&] { return !e->InnerEdit()->GetControl()->Focused() || !shown.empty(); });
        std::string seen = ValueShown(e->EditValue()) + ", told " + std::to_string(shown.size());
        shown.clear();
        e->Free();
        return seen;
    };
    for (const auto& [name, set] : settings)
        for (const char* given : {"1,234.567", "１，２３４。５６７", "－1,234.5", "0.005", "12,345", "－", " "}) {
            const std::string reference = answer(set, given, ByPaste);
            for (int road : {int(ByOneCommit), int(ByShiftInsert), int(ByMiddleButton), int(ByMenuPaste), int(BySelText)}) {
                // One character committed is what its key gives (a sign alone typed is told on leaving).
                if (road == ByOneCommit && QString::fromUtf8(given).size() == 1) {
                    EXPECT_EQ(answer(set, given, road), answer(set, given, ByKeys)) << name << ", \"" << given << "\"";
                    continue;
                }
                EXPECT_EQ(answer(set, given, road), reference)
                    << name << ", \"" << given << "\" by " << Named(road) << " (Ctrl+V: " << reference << ")";
            }
        }
}

// An expression mask takes a text it matches whole alike by every road, and shows it as given;
// a text it cannot match is refused alike (the pieces' roads keep the part it matched as it came).
TEST_F(EditorSettingsOnEveryRoadTest, AnExpressionTakesATextItMatchesAlikeByEveryRoad)
{
    const struct {
        const char* mask;
        const char* given;
    } cases[] = {
        {"\\d{1,3}(,\\d{3})*(\\.\\d\\d)?", "1,234.50"},
        {"[0-9A-F]{2}(' '[0-9A-F]{2})*", "68 AA 16"},   // a blank in an expression counts only quoted
        {"\\d+(\\s\\d+)*", "12 34"},
        {"(电表|集中器)\\d+", "集中器12"},
        {"\\d+(\\.\\d+)?", "3.1415"},
        {"(ab|a)c", "ac"},
        {"a?b+", "bbb"},
        {"[^,]+", "a 电 b"},
        {"\\d\\d?-\\d\\d?", "7-12"},
    };
    for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
        for (const auto& c : cases) {
            const auto make = [&](TComponent* o) -> TcxCustomTextEdit* {
                auto* e = new TcxMaskEdit(o);
                e->Properties()->SetMaskKind(kind);
                e->Properties()->SetEditMask(c.mask);
                return e;
            };
            for (int road : Roads()) {
                const Seen seen = GivenAndLeft(make, "", c.given, road);
                EXPECT_EQ(seen.shown, c.given) << "mask " << c.mask << " (kind " << int(kind) << ") by " << Named(road);
                EXPECT_EQ(seen.stored, std::string("\"") + c.given + "\"")
                    << "mask " << c.mask << " (kind " << int(kind) << ") by " << Named(road);
            }
        }
}

// A date editor's answer to a text that is no date (DateOnError: keep the error, today, empty) and
// to a date beyond its bounds, by each whole road: the value stored when Tab leaves it, and the
// words the user was told.
class DateAnswersTest : public EditorSettingsOnEveryRoadTest {
protected:
    struct Setting {
        const char* name;
        std::function<void(TcxDateEditProperties*)> set;
    };
    static std::vector<Setting> Settings()
    {
        return {
            {"keeping the error", [](TcxDateEditProperties* p) { p->SetDateOnError(deNoChange); }},
            {"today on error", [](TcxDateEditProperties* p) { p->SetDateOnError(deToday); }},
            {"empty on error", [](TcxDateEditProperties* p) { p->SetDateOnError(deNull); }},
            {"up to 2030-12-31", [](TcxDateEditProperties* p) { p->SetMaxDate(rtl::EncodeDate(2030, 12, 31)); }},
            {"from 1900-01-01", [](TcxDateEditProperties* p) { p->SetMinDate(rtl::EncodeDate(1900, 1, 1)); }},
        };
    }
    static std::vector<const char*> Texts()
    {
        return {"电表", "2024-02-30", "24/13/5", "9999-12-31", "0099-12-31", "２０２４年２月３０日"};
    }
    std::string Answer(TcxInputKind input, const Setting& setting, const char* given, int road)
    {
        auto* e = new TcxDateEdit(form);
        e->Properties()->SetInputKind(input);
        setting.set(e->Properties());
        e->SetEditValue(Variant::FromDate(rtl::EncodeDate(2023, 1, 1)));
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        shown.clear();
        GiveBy(e, QString::fromStdString(given), road);
        // Left as a user leaves it: an error is told, not thrown at the program.
        Key(e, Qt::Key_Tab);
        SpinUntil([&] { return !e->InnerEdit()->GetControl()->Focused() || !shown.empty(); });
        std::string seen = ValueShown(e->EditValue()) + ", told " + std::to_string(shown.size());
        if (!shown.empty())
            seen += " (" + shown[0] + ")";
        shown.clear();
        e->Free();
        return seen;
    }
    void Expect(std::initializer_list<TcxInputKind> inputs, std::initializer_list<int> roads)
    {
        for (TcxInputKind input : inputs)
            for (const Setting& setting : Settings())
                for (const char* given : Texts()) {
                    const std::string reference = Answer(input, setting, given, ByPaste);
                    for (int road : roads)
                        EXPECT_EQ(Answer(input, setting, given, road), reference)
                            << "input kind " << int(input) << ", " << setting.name << ", \"" << given << "\" by "
                            << Named(road) << " (Ctrl+V: " << reference << ")";
                }
    }
};

TEST_F(DateAnswersTest, ADateEditorsAnswerToABadTextIsTheSameByEveryWholeRoad)
{
    Expect({ikMask, ikRegExpr}, {ByOneCommit, ByShiftInsert, ByMiddleButton, ByMenuPaste, BySelText});
    Expect({ikStandard}, {ByShiftInsert, ByMiddleButton, ByMenuPaste, BySelText});
}

// Expected: the plain date editor answers an input method's commit of a text that is no date
// ("2024-02-30", "24/13/5", "２０２４年２月３０日") as it answers its paste: refused whole, the
// date kept, nothing said. Seen: the commit is taken into the field, so leaving it tells "Invalid
// Date." (DateOnError deNoChange, or with bounds), or silently stores today (deToday) or empties the
// date (deNull).
TEST_F(DateAnswersTest, ThePlainDateEditorAnswersACommitOfABadTextAsItsPaste)
{
    Expect({ikStandard}, {ByOneCommit});
}

// Expected: a text that is no date given whole to the expression date editor ("2024-13-05",
// "24/13/5", "24年13月5日", "2024/12/32") is refused whole, the date before kept, as the date
// mask refuses it (telling "Invalid Date."). Seen: by every whole road the field keeps the
// characters its expression takes and drops the others, so a month 13 becomes January
// (2024-01-05) and a day 32 the 3rd (2024-12-03), stored silently.
TEST_F(DateAnswersTest, TheExpressionDateEditorRefusesWholeATextThatIsNoDate)
{
    const Setting keep = Settings()[0];
    for (const char* given : {"2024-13-05", "24/13/5", "24年13月5日", "2024/12/32"})
        for (int road : {int(ByPaste), int(ByOneCommit), int(ByMenuPaste), int(BySelText)}) {
            const std::string seen = Answer(ikRegExpr, keep, given, road);
            EXPECT_EQ(seen.substr(0, seen.find(',')), ValueShown(Variant::FromDate(rtl::EncodeDate(2023, 1, 1))))
                << "\"" << given << "\" by " << Named(road) << ": " << seen;
        }
}

// An expression that names the locale's separators ("/" the date's, ":" the time's) or refers
// back to a group reads a text alike by every road: what its paste gives.
TEST_F(EditorSettingsOnEveryRoadTest, AnExpressionsSeparatorsAndBackReferencesReadAlikeByEveryRoad)
{
    const struct {
        const char* mask;
        std::vector<const char*> texts;
    } cases[] = {
        {"\\d\\d/\\d\\d", {"12-34", "12/34", "12.34", "１２－３４"}},
        {"\\d\\d:\\d\\d", {"12:34", "12：34", "12.34"}},
        {"(\\d)\\1", {"11", "12", "１１"}},
        {"(a|b)+\\1", {"abb", "aba", "ab"}},
    };
    for (TcxEditMaskKind kind : {emkRegExpr, emkRegExprEx})
        for (const auto& c : cases)
            for (const char* given : c.texts) {
                const auto make = [&](TComponent* o) -> TcxCustomTextEdit* {
                    auto* e = new TcxMaskEdit(o);
                    e->Properties()->SetMaskKind(kind);
                    e->Properties()->SetEditMask(c.mask);
                    return e;
                };
                // Left by Tab, as a user leaves it: a text the expression cannot end is told.
                const auto answer = [&](int road) {
                    TcxCustomTextEdit* e = Fresh(make, "");
                    shown.clear();
                    GiveBy(e, QString::fromUtf8(given), road);
                    const std::string text = FieldText(e);
                    Key(e, Qt::Key_Tab);
                    SpinUntil([&] { return !e->InnerEdit()->GetControl()->Focused() || !shown.empty(); });
                    const std::string seen =
                        "shows " + text + ", told " + std::to_string(shown.size()) + ", stores " + ValueShown(e->EditValue());
                    shown.clear();
                    e->Free();
                    return seen;
                };
                const std::string reference = answer(ByPaste);
                for (int road : Roads())
                    if (road != ByPaste) {
                        EXPECT_EQ(answer(road), reference)
                            << "mask " << c.mask << " (kind " << int(kind) << "), \"" << given << "\" by " << Named(road);
                    }
            }
}

// A button editor is a mask editor with buttons: its mask takes a text alike by every road, as the
// mask editor's own does.
TEST_F(EditorSettingsOnEveryRoadTest, AButtonEditorsMaskTakesATextAlikeByEveryRoad)
{
    const struct {
        TcxEditMaskKind kind;
        const char* mask;
        const char* given;
    } cases[] = {
        {emkStandard, "000-0000;1;_", "123-4567"},
        {emkStandard, "000-0000;1;_", "1234567"},
        {emkStandard, ">LL00;1;_", "ab12"},
        {emkRegExprEx, "[0-9A-F]{12}", "0000000000AA"},
        {emkRegExpr, "\\d+(\\.\\d\\d)?", "１２３．４５"},
    };
    for (const auto& c : cases) {
        const auto answer = [&](bool buttons, int road) {
            TcxCustomTextEdit* e = nullptr;
            if (buttons) {
                auto* b = new TcxButtonEdit(form);
                b->Properties()->SetMaskKind(c.kind);
                b->Properties()->SetEditMask(c.mask);
                e = b;
            } else {
                auto* m = new TcxMaskEdit(form);
                m->Properties()->SetMaskKind(c.kind);
                m->Properties()->SetEditMask(c.mask);
                e = m;
            }
            Place(e, 10);
            Focus(e);
            Key(e, Qt::Key_A, Qt::ControlModifier);
            shown.clear();
            GiveBy(e, QString::fromUtf8(c.given), road);
            const std::string text = FieldText(e);
            Key(e, Qt::Key_Tab);
            SpinUntil([&] { return !e->InnerEdit()->GetControl()->Focused() || !shown.empty(); });
            const std::string seen = "shows " + text + ", told " + std::to_string(shown.size()) + ", stores " +
                                     ValueShown(e->EditValue());
            shown.clear();
            e->Free();
            return seen;
        };
        for (int road : Roads())
            EXPECT_EQ(answer(true, road), answer(false, road))
                << "mask " << c.mask << ", \"" << c.given << "\" by " << Named(road) << ": the button editor beside the mask editor";
        const std::string reference = answer(true, ByPaste);
        for (int road : {int(ByOneCommit), int(ByShiftInsert), int(ByMiddleButton), int(ByMenuPaste), int(BySelText)})
            EXPECT_EQ(answer(true, road), reference) << "mask " << c.mask << ", \"" << c.given << "\" by " << Named(road);
    }
}

// The BLOB editor's popup memo takes its limit and its letter case from the editor's settings, so
// a text given in it by any road is stored as the paste of it is.
TEST_F(EditorSettingsOnEveryRoadTest, TheBlobsPopupMemoKeepsItsLimitAndCaseByEveryRoad)
{
    cxBlobEditUnit::Initialize();
    cxImageUnit::Initialize();
    auto* blob = Place(new TcxBlobEdit(form), 10);
    blob->Properties()->SetBlobEditKind(bekMemo);
    blob->Properties()->SetMemoMaxLength(6);
    blob->Properties()->SetMemoCharCase(ecUpperCase);
    for (int road : Roads()) {
        if (road == ByDrop)
            continue;   // the popup stands over the field the text would come from
        blob->SetEditValue(Variant(std::string()));
        Focus(other);
        Focus(blob);
        Key(blob, Qt::Key_F4);
        const auto memo = [&] { return dynamic_cast<TcxPopupMemo*>(blob->PopupControl()); };
        ASSERT_TRUE(SpinUntil([&] { return blob->DroppedDown() && memo() && memo()->IsEditFocused(); }))
            << Named(road) << ": the popup memo has not the focus";
        GiveBy(memo(), QStringLiteral("abc电表xyz"), road);
        const std::string shown_ = FieldText(memo());
        Key(memo(), Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(SpinUntil([&] { return !blob->DroppedDown(); })) << Named(road);
        EXPECT_EQ(shown_, "ABC电表X") << Named(road);
        EXPECT_EQ(VarToStr(blob->EditValue()), "ABC电表X") << Named(road);
    }
    blob->Free();
    cxImageUnit::Finalize();
    cxBlobEditUnit::Finalize();
}

} // namespace settings_on_every_road

namespace settings_on_every_road {

// A picture editor's keys do what its menu's items do: a key whose item the menu greys does nothing.
class PictureKeysBesideItsMenuTest : public PictureEditorTest {
protected:
    void SetUp() override
    {
        PictureEditorTest::SetUp();
        if (HasFatalFailure())
            return;
    }
    testsupport::KeptMenuPresenter keptMenu;
    // A 12 x 8 picture of the class the editor reads, the clipboard holding something else.
    void Ready(bool icon, bool pictureOnClipboard = false)
    {
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetPixelFormat(pf24bit);
        bmp->SetSize(12, 8);
        bmp->Canvas()->Brush()->SetColor(clRed);
        bmp->Canvas()->FillRect({0, 0, 12, 8});
        image->Properties()->SetGraphicClass(icon ? TGraphicClass::Of<TIcon>() : TGraphicClass::Of<TBitmap>());
        if (icon) {
            TIcon ico;
            ico.SetImages(bmp.get(), nullptr);
            image->Picture()->Assign(&ico);
        } else {
            image->Picture()->Assign(bmp.get());
        }
        image->SetModified(false);
        picturekeys::ClipboardHolds(pictureOnClipboard);
    }
    // The menu's item with the tag, chosen as a user would (a greyed one cannot be).
    bool Choose(int tag) { return TextInputTest::ChooseTaggedInMenuAt(image->Peer(), QPoint(30, 30), tag); }
    void Key(Qt::Key key, Qt::KeyboardModifiers m)
    {
        image->SetFocus();
        QTest::keyClick(image->Peer(), key, m);
        vcl::DrainPostedMessages();
    }
    struct Seen {
        bool pictureKept;
        bool clipboardKept;
        bool operator==(const Seen& o) const { return pictureKept == o.pictureKept && clipboardKept == o.clipboardKept; }
    };
    Seen Now() const
    {
        return {!image->Picture()->IsEmpty() && image->Picture()->GetWidth() == 12, Clipboard()->AsText() == "clip"};
    }
};

// Expected: with an icon the menu greys Cut and Copy, and Ctrl+X, Shift+Delete, Ctrl+C and
// Ctrl+Insert leave the icon and the clipboard as they were. Seen: the keys cut and copy it
// (the icon put on the clipboard as a bitmap, which the icon editor can never paste back). The
// pastes, and every key on a bitmap, agree with the menu.
TEST_F(PictureKeysBesideItsMenuTest, AKeyDoesWhatItsMenuItemDoesForAnIconToo)
{
    const struct {
        const char* name;
        int item;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } roads[] = {
        {"Ctrl+X", pmiCut, Qt::Key_X, Qt::ControlModifier},
        {"Shift+Delete", pmiCut, Qt::Key_Delete, Qt::ShiftModifier},
        {"Ctrl+C", pmiCopy, Qt::Key_C, Qt::ControlModifier},
        {"Ctrl+Insert", pmiCopy, Qt::Key_Insert, Qt::ControlModifier},
        {"Ctrl+V", pmiPaste, Qt::Key_V, Qt::ControlModifier},
        {"Shift+Insert", pmiPaste, Qt::Key_Insert, Qt::ShiftModifier},
    };
    for (bool icon : {false, true})
        for (const auto& r : roads) {
            const std::string row = std::string(icon ? "an icon" : "a bitmap") + ", " + r.name;
            const bool paste = r.item == pmiPaste;
            Ready(icon, paste);
            Choose(r.item);
            const Seen byMenu = Now();
            Ready(icon, paste);
            Key(r.key, r.mods);
            const Seen byKey = Now();
            EXPECT_TRUE(byKey == byMenu) << row << ": by the menu the picture " << (byMenu.pictureKept ? "stays" : "goes")
                                         << " and the clipboard " << (byMenu.clipboardKept ? "stays" : "changes")
                                         << "; by the key the picture " << (byKey.pictureKept ? "stays" : "goes")
                                         << " and the clipboard " << (byKey.clipboardKept ? "stays" : "changes");
        }
}

} // namespace settings_on_every_road

namespace settings_on_every_road {

// A text given while the editor's popup is open: the combo's list leaves the keys to its field,
// so every road completes the text from the list as typing does (a drop goes in where it lands);
// the date editor's calendar holds the keys, and the pointer's roads (the middle button, the
// field menu's 粘贴, a drop) close it and store the date given.
TEST_F(EditorSettingsOnEveryRoadTest, ATextGivenWhileThePopupIsOpenIsWhatItGivesClosed)
{
    const auto open = [this](TcxCustomDropDownEdit* e) {
        Place(e, 10);
        Focus(e);
        Key(e, Qt::Key_A, Qt::ControlModifier);
        Key(e, Qt::Key_F4);
        return SpinUntil([&] { return e->DroppedDown(); });
    };
    const auto leave = [this](TcxCustomDropDownEdit* e) {
        if (QWidget* w = QApplication::focusWidget()) {
            QTest::keyClick(w, Qt::Key_Return);
            vcl::DrainPostedMessages();
        }
        SpinUntil([&] { return !e->DroppedDown(); });
        Key(e, Qt::Key_Tab);
        const std::string value = ValueShown(e->EditValue());
        shown.clear();
        e->Free();
        return value;
    };
    for (int road : Roads()) {
        if (road == ByDrop)
            continue;
        auto* combo = new TcxComboBox(form);
        combo->Properties()->SetItems({"电表A", "电表B", "集中器"});
        combo->SetEditValue(Variant(std::string("电表A")));
        ASSERT_TRUE(open(combo)) << Named(road);
        ASSERT_EQ(QApplication::focusWidget(), Field(combo)) << Named(road);
        GiveBy(combo, QStringLiteral("集中"), road);
        EXPECT_EQ(leave(combo), "\"集中器\"") << "combo by " << Named(road);
    }
    for (int road : {int(ByMiddleButton), int(ByMenuPaste), int(ByDrop)}) {
        auto* date = new TcxDateEdit(form);
        date->SetEditValue(Variant::FromDate(rtl::EncodeDate(2023, 1, 1)));
        ASSERT_TRUE(open(date)) << Named(road);
        GiveBy(date, QStringLiteral("2024-03-05"), road);
        EXPECT_FALSE(date->DroppedDown()) << "date by " << Named(road);
        EXPECT_EQ(leave(date), ValueShown(Variant::FromDate(rtl::EncodeDate(2024, 3, 5)))) << "date by " << Named(road);
    }
}

} // namespace settings_on_every_road


namespace settings_on_every_road {

// Expected: a link field of upper case letters stores the address with one prefix (in the field's
// case, "HTTP://WWW.EXAMPLE.COM"), keeps one prefix after the user edits it again, and its start
// key opens it. Seen: the prefix it added itself, upper-cased, no longer counts as its prefix:
// an edit stores "HTTP://HTTP://WWW.EXAMPLE.COMX", and the start key offers the opener
// "http://HTTP://WWW.EXAMPLE.COM", which it refuses, so the link never opens.
TEST_F(EditorSettingsOnEveryRoadTest, ALinkFieldOfUpperCaseKeepsOnePrefixAndOpens)
{
    std::vector<std::string> opened;
    const TcxHyperLinkOpener previous = SetHyperLinkOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (int road : {int(ByKeys), int(ByPaste), int(ByOneCommit)}) {
        auto* e = new TcxHyperLinkEdit(form);
        e->Properties()->SetCharCase(ecUpperCase);
        Place(e, 10);
        Focus(e);
        GiveBy(e, QStringLiteral("www.Example.com"), road);
        Key(e, Qt::Key_Tab);
        EXPECT_EQ(VarToStr(e->EditValue()), "HTTP://WWW.EXAMPLE.COM") << Named(road);
        Focus(e);
        opened.clear();
        Key(e, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(opened.size(), 1u) << Named(road) << ": the start key opened nothing";
        if (!opened.empty()) {
            EXPECT_EQ(opened[0].find("://"), opened[0].rfind("://")) << Named(road) << ": opens " << opened[0];
        }
        Key(e, Qt::Key_End);
        Type(e, "x");
        Key(e, Qt::Key_Tab);
        EXPECT_EQ(VarToStr(e->EditValue()), "HTTP://WWW.EXAMPLE.COMX") << Named(road) << ", edited again";
        shown.clear();
        e->Free();
    }
    SetHyperLinkOpener(previous);
}

} // namespace settings_on_every_road


namespace settings_on_every_road {

// The sibling cases of the upper-case link: a lower-case field given an address in capitals, and
// fields of either case given an address with its own scheme in the other case: one prefix is
// stored, kept through a second edit, and the start key opens the address once.
TEST_F(EditorSettingsOnEveryRoadTest, ALinkFieldOfEitherCaseKeepsOnePrefixForEveryScheme)
{
    std::vector<std::string> opened;
    const TcxHyperLinkOpener previous = SetHyperLinkOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const struct {
        TEditCharCase charCase;
        const char* given;
        const char* stored;
    } cases[] = {{ecLowerCase, "WWW.EXAMPLE.COM", "http://www.example.com"},
                 {ecLowerCase, "HTTP://WWW.EXAMPLE.COM", "http://www.example.com"},
                 {ecLowerCase, "FTP://Files.Example.com", "ftp://files.example.com"},
                 {ecUpperCase, "ftp://files.example.com", "FTP://FILES.EXAMPLE.COM"},
                 {ecUpperCase, "Https://Example.com", "HTTPS://EXAMPLE.COM"}};
    for (const auto& c : cases) {
        for (int road : {int(ByKeys), int(ByPaste), int(ByOneCommit)}) {
            const std::string name = std::string(c.given) + " by " + Named(road);
            auto* e = new TcxHyperLinkEdit(form);
            e->Properties()->SetCharCase(c.charCase);
            Place(e, 10);
            Focus(e);
            GiveBy(e, QString::fromUtf8(c.given), road);
            Key(e, Qt::Key_Tab);
            EXPECT_EQ(VarToStr(e->EditValue()), c.stored) << name;
            Focus(e);
            opened.clear();
            Key(e, Qt::Key_Return, Qt::ControlModifier);
            EXPECT_EQ(opened.size(), 1u) << name << ": the start key opened nothing";
            if (!opened.empty()) {
                EXPECT_EQ(opened[0].find("://"), opened[0].rfind("://")) << name << ": opens " << opened[0];
            }
            Key(e, Qt::Key_End);
            Type(e, "x");
            Key(e, Qt::Key_Tab);
            EXPECT_EQ(VarToStr(e->EditValue()), std::string(c.stored) + (c.charCase == ecUpperCase ? "X" : "x"))
                << name << ", edited again";
            shown.clear();
            e->Free();
        }
    }
    SetHyperLinkOpener(previous);
}

} // namespace settings_on_every_road
