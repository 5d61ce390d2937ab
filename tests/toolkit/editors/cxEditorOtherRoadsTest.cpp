// A text reaches an editor's value the same way by the roads beside the usual ones: a text dropped
// from another field, a word an input method commits after the focus left the field (whole or word
// by word), and the program's own calls of the clipboard and selection commands, with the editor
// focused or not. What is stored is what a Ctrl+V of the same text into the focused, emptied editor
// stores; what was given while the editor had the focus is one step Ctrl+Z and the menu's 撤消 take
// back.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/editors/EditorKindMakers.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/TestPictures.h"

#include "platform/vcl/ExtCtrls.h"
#include "toolkit/core/cxClasses.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxEditConsts.h"


using namespace cx;

namespace {

class EditorOtherRoadsTest : public TextInputTest {
protected:
    void SetUp() override
    {
        TextInputTest::SetUp();
        source = new TEdit(form);
        source->SetParent(form);
        source->SetBounds(200, 200, 140, 24);
        source->DragMode = dmAutomatic;
    }
    // Drags the text out of another field and releases it over the start of the editor's field.
    void Drop(TcxCustomTextEdit* e, const char* text)
    {
        source->SetText(text);
        source->SelectAll();
        const QPoint at(1, Field(e)->height() / 2);
        QTest::mousePress(source->Box()->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(Field(e), at - QPoint(1, 0));
        QTest::mouseMove(Field(e), at);
        QTest::mouseRelease(Field(e), Qt::LeftButton, {}, at);
        vcl::DrainPostedMessages();
    }
    // What the field shows now and the value stored on leaving it for the other field; then, the
    // user visiting the field afterwards, what it shows then and the value stored on leaving again.
    struct Visited {
        std::string shownThen, stored, visited, afterVisit;
    };
    Visited LeaveAndVisit(TcxCustomTextEdit* e)
    {
        Visited v;
        v.shownThen = FieldText(e);
        Focus(other);
        v.stored = TextInputTest::ValueShown(e->EditValue());
        Focus(e);
        v.visited = FieldText(e);
        Focus(other);
        v.afterVisit = TextInputTest::ValueShown(e->EditValue());
        return v;
    }
public:
    // An editor kind on a dialog, changed by the user; a road that ends the dialog's modal run.
    struct DialogKind {
        const char* name;
        std::function<TcxCustomTextEdit*(TComponent*)> make;
        Variant initial;
        std::function<void(TcxCustomTextEdit*)> give;
    };
    struct DialogRoad {
        const char* name;
        TModalResult result;
        std::function<void(TForm*, TButton* ok)> end;
    };
    static std::vector<DialogKind> DialogKinds();
    static DialogRoad TabThenEsc();
    static std::vector<DialogRoad> DialogRoads();

protected:
    std::string RunDialogEndedBy(const DialogKind& kind, const DialogRoad& road, bool refused);
    TEdit* source = nullptr;
};

enum class Other {
    Reference,          // Ctrl+V into the focused editor
    PasteAtAClick,      // Ctrl+V at the caret a click at the field's start puts
    Drop,               // dragged out of another field and released over the editor's field
    LateCommit,         // an input method's word, after the focus went to another field
    LateCommitWords,    // the same, a word of two characters at a time
    ProgramPaste,       // the program's PasteFromClipboard, the editor not focused
    ProgramPasteFocused,// the same, the editor focused
};

const char* NameOf(Other road)
{
    const char* names[] = {"Ctrl+V",
                           "Ctrl+V after a click at the start",
                           "a drop",
                           "a commit after the focus left",
                           "commits of words after the focus left",
                           "the program's PasteFromClipboard (not focused)",
                           "the program's PasteFromClipboard (focused)"};
    return names[int(road)];
}

struct OtherKind {
    const char* name;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
    std::vector<const char*> texts;
};

std::vector<OtherKind> OtherKinds()
{
    return {
        {"text", [](TComponent* o) { return new TcxTextEdit(o); }, {"电表读数", "Meter 12", "电表\r\n读数", "电表\t读数"}},
        {"memo", [](TComponent* o) { return new TcxMemo(o); }, {"电表读数", "电表\r\n读数", "电表\n读数"}},
        {"button", [](TComponent* o) { return new TcxButtonEdit(o); }, {"电表读数", "电表\r读数"}},
        {"hyperlink", [](TComponent* o) { return new TcxHyperLinkEdit(o); }, {"www.电表.cn", "电表读数"}},
        {"currency", [](TComponent* o) { return new TcxCurrencyEdit(o); }, {"1,234.50", "1，234。50", "12,345", "－42", "1,234.50\r\n元"}},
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
        // The start of an item's name is the item it starts, as typing it completes it.
        {"combo of a fixed list",
         [](TComponent* o) {
             auto* e = new TcxComboBox(o);
             e->Properties()->SetItems({"旧值", "电表读数", "A相电压"});
             e->Properties()->SetDropDownListStyle(lsFixedList);
             return e;
         },
         {"电表", "a相", "电表读数"}},
    };
}

// The kind of the list named so.
const OtherKind& Named(const std::vector<OtherKind>& kinds, const char* name)
{
    return *std::find_if(kinds.begin(), kinds.end(), [&](const OtherKind& k) { return k.name == std::string(name); });
}

// A text given to an empty editor by the roads beside Ctrl+V: the value stored once the focus is
// elsewhere is the one Ctrl+V stores.
TEST_F(EditorOtherRoadsTest, ATextGivenByAnyRoadIsTheValueCtrlVGives)
{
    for (const OtherKind& kind : OtherKinds())
        for (const char* text : kind.texts) {
            const QString t = QString::fromUtf8(text);
            std::string reference, pastedAtTheStart;
            for (Other road : {Other::Reference, Other::PasteAtAClick, Other::Drop, Other::LateCommit,
                               Other::LateCommitWords, Other::ProgramPaste, Other::ProgramPasteFocused}) {
                // Words of a text of lines are texts of their own, each judged as the same words
                // pasted one after another are (the sibling texts' table).
                if (road == Other::LateCommitWords && (t.contains(u'\r') || t.contains(u'\n')))
                    continue;
                // A fixed list paints its text itself: a drag finds no field of text to drop into.
                if (road == Other::Drop && kind.name == std::string("combo of a fixed list"))
                    continue;
                TcxCustomTextEdit* e = Place(kind.make(form), 10, kind.name == std::string("memo") ? 80 : 24);
                Focus(e);
                e->SelectAll();
                switch (road) {
                case Other::Reference: Paste(e, t); break;
                case Other::Drop:
                    // Dropped over the start of the field (the focus elsewhere): what Ctrl+V with the
                    // caret put there by a click gives.
                    Focus(other);
                    Drop(e, text);
                    break;
                case Other::PasteAtAClick:
                    Click(e, QPoint(1, Field(e)->height() / 2));
                    Paste(e, t);
                    break;
                case Other::LateCommit:
                    Focus(other);
                    Ime(e, "", t);
                    break;
                case Other::LateCommitWords:
                    Focus(other);
                    for (int i = 0; i < t.size(); i += 2)
                        Ime(e, "", t.mid(i, 2));
                    break;
                case Other::ProgramPaste:
                    Focus(other);
                    Clipboard()->SetAsText(text);
                    e->PasteFromClipboard();
                    break;
                case Other::ProgramPasteFocused:
                    Clipboard()->SetAsText(text);
                    e->PasteFromClipboard();
                    break;
                }
                vcl::DrainPostedMessages();
                const std::string shownThen = FieldText(e);
                std::string stored;
                try {
                    Focus(other);
                    vcl::DrainPostedMessages();
                    stored = TextInputTest::ValueShown(e->EditValue());
                } catch (const Exception& x) {
                    stored = "(refused: " + x.Message + ")";
                }
                if (road == Other::Reference)
                    reference = stored;
                else if (road == Other::PasteAtAClick)
                    pastedAtTheStart = stored;
                else if (road == Other::Drop)
                    EXPECT_EQ(stored, pastedAtTheStart) << kind.name << " \"" << text << "\" by " << NameOf(road)
                                                        << " (the field showed \"" << shownThen << "\")";
                else
                    EXPECT_EQ(stored, reference) << kind.name << " \"" << text << "\" by " << NameOf(road)
                                                 << " (the field showed \"" << shownThen << "\")";
                e->Free();
                other->SetEditValue(Variant(std::string()));
                shown.clear();
            }
        }
}

// The program writes a text into an editor without the focus, by its SelText or its
// PasteFromClipboard (a toolbar's or a main menu's 粘贴 acting on an editor that is not the
// focused one): the text the field then shows is the editor's value, the one Ctrl+V of the same text
// into the focused editor stores.
TEST_F(EditorOtherRoadsTest, AProgramsTextGivenToAnEditorWithoutTheFocusIsItsValue)
{
    struct Row {
        const char* kind;
        const char* text;
    };
    const Row rows[] = {
        {"text", "电表读数"},   {"currency", "1234.5"}, {"float spin", "12.5"},   {"integer spin", "42"},
        {"mask [0-9]{4}", "2025"}, {"date", "2024-3-5"},  {"date mask", "2024-03-05"}, {"date mask", "2024年3月5日"},
    };
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows) {
        const OtherKind& kind = Named(kinds, row.kind);
        std::string reference, startUp;
        for (int road = 0; road < 6; ++road) {
            const char* roadName[] = {"Ctrl+V (focused)", "the program's SelText", "the program's PasteFromClipboard",
                                      "a 粘贴 button of the form clicked (its OnClick pastes into the editor)",
                                      "the program's SelText at start-up (the editor not yet on a form)",
                                      "the program's PasteFromClipboard at start-up"};
            TcxCustomTextEdit* e = nullptr;
            if (road >= 4) {
                e = kind.make(form);
                if (road == 4)
                    e->SetSelText(row.text);
                else {
                    Clipboard()->SetAsText(row.text);
                    e->PasteFromClipboard();
                }
                Place(e, 10);
                vcl::DrainPostedMessages();
            } else {
                e = Place(kind.make(form), 10);
                Focus(e);
                e->SelectAll();
            }
            if (road == 0)
                Paste(e, QString::fromUtf8(row.text));
            else if (road < 4) {
                Focus(other);
                e->SelectAll();
                if (road == 1)
                    e->SetSelText(row.text);
                else if (road == 2) {
                    Clipboard()->SetAsText(row.text);
                    e->PasteFromClipboard();
                } else {
                    auto* button = new TButton(form);
                    button->SetParent(form);
                    button->SetBounds(220, 10, 60, 24);
                    button->SetCaption("粘贴");
                    button->OnClick = [e](TObject*) { e->PasteFromClipboard(); };
                    Clipboard()->SetAsText(row.text);
                    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
                    vcl::DrainPostedMessages();
                    button->Free();
                }
                vcl::DrainPostedMessages();
            }
            const auto [shownThen, stored, visited, afterVisit] = LeaveAndVisit(e);
            // At start-up nothing can be selected: a spin editor's "0" stays after the text given
            // at its caret (SelText at the caret, as documented), and the program's paste there is
            // that SelText.
            const bool spin = std::string(row.kind).find("spin") != std::string::npos;
            if (road == 4)
                startUp = stored;
            const std::string& expected = road == 5 ? startUp : reference;
            if (road != 0 && !(road == 4 && spin)) {
                EXPECT_EQ(afterVisit, expected) << row.kind << " by " << roadName[road] << ", visited (showing \""
                                                << visited << "\") and left";
            }
            if (road == 0) {
                reference = stored;
            } else if (!(road == 4 && spin)) {
                EXPECT_EQ(stored, expected) << row.kind << " \"" << row.text << "\" by " << roadName[road]
                                            << " (the field shows \"" << shownThen << "\")";
            }
            e->Free();
        }
    }
}

// The kinds of OtherKinds and a few more that already hold a text the program's SelectAll selects,
// made where the way it is replaced could differ (typed by a mask, read as a date or a time, a
// combo's list, a memo's lines).
std::vector<OtherKind> KindsWithAText()
{
    std::vector<OtherKind> kinds = OtherKinds();
    const auto holding = [](std::function<TcxCustomTextEdit*(TComponent*)> make, Variant value) {
        return [make, value](TComponent* o) {
            TcxCustomTextEdit* e = make(o);
            e->SetEditValue(value);
            return e;
        };
    };
    const auto dateMask = [](TComponent* o) -> TcxCustomTextEdit* {
        auto* e = new TcxDateEdit(o);
        e->Properties()->SetInputKind(ikMask);
        return e;
    };
    kinds.push_back({"time", [](TComponent* o) { return new TcxTimeEdit(o); }, {}});
    kinds.push_back({"time holding 06:00:00", holding([](TComponent* o) { return new TcxTimeEdit(o); },
                                                      Variant::FromDate(rtl::EncodeTime(6, 0, 0, 0))), {}});
    kinds.push_back({"memo holding two lines", holding([](TComponent* o) { return new TcxMemo(o); },
                                                       Variant(std::string("旧\r\n值"))), {}});
    kinds.push_back({"mask [0-9]{4} holding 1999", holding(editorkinds::FourDigitMask, Variant(std::string("1999"))), {}});
    kinds.push_back({"date mask holding 2023-1-1", holding(dateMask, Variant::FromDate(rtl::EncodeDate(2023, 1, 1))), {}});
    kinds.push_back({"combo holding 旧值", holding(editorkinds::ComboOfTheOldValue, Variant(std::string("旧值"))), {}});
    return kinds;
}

// The program's SelText and PasteFromClipboard outside any event of the user's: at start-up, on an
// editor not yet on a form, and from a timer's tick while the user is in another field. The value
// is the one Ctrl+V of the same text into the focused editor stores, before and after the user
// visits the field.
TEST_F(EditorOtherRoadsTest, AProgramsTextGivenAtStartUpOrFromATimerIsItsValue)
{
    const std::pair<const char*, const char*> rows[] = {
        {"text", "电表读数"},         {"memo", "电表读数"},  {"currency", "1，234。50"},
        {"float spin", "1,234.5"}, {"integer spin", "12,345"}, {"date", "2024年3月5日"},
        {"time", "12:30:00"},        {"time holding 06:00:00", "12:30:00"},
        {"memo holding two lines", "电表读数"}, {"mask [0-9]{4} holding 1999", "2025"},
        {"date mask holding 2023-1-1", "2024年3月5日"}, {"combo holding 旧值", "电表读数"},
    };
    enum When { Reference, BeforeOnAForm, FromATimer };
    const char* whenNames[] = {"Ctrl+V", "before it is on a form", "from a timer"};
    const std::vector<OtherKind> kinds = KindsWithAText();
    for (const auto& r : rows) {
        const char* const kindName = r.first;
        const char* const text = r.second;
        const OtherKind& kind = Named(kinds, kindName);
        const int height = kind.name == std::string("memo") ? 80 : 24;
        std::string reference;
        for (When when : {Reference, BeforeOnAForm, FromATimer})
            for (bool byPaste : {false, true}) {
                if (when == Reference && byPaste)
                    continue;
                const std::string row = std::string(kindName) + " \"" + text + "\" by the program's " +
                                        (byPaste ? "PasteFromClipboard " : "SelText ") + whenNames[when];
                const auto give = [&, byPaste = byPaste](TcxCustomTextEdit* e) {
                    e->SelectAll();
                    if (byPaste) {
                        Clipboard()->SetAsText(text);
                        e->PasteFromClipboard();
                    } else {
                        e->SetSelText(text);
                    }
                };
                TcxCustomTextEdit* e = nullptr;
                if (when == Reference) {
                    e = Place(kind.make(form), 10, height);
                    Focus(e);
                    e->SelectAll();
                    Paste(e, QString::fromUtf8(text));
                } else if (when == BeforeOnAForm) {
                    e = kind.make(form);
                    give(e);
                    Place(e, 10, height);
                } else {
                    e = Place(kind.make(form), 10, height);
                    Focus(other);
                    auto* timer = new TTimer(form);
                    bool ticked = false;
                    timer->SetOnTimer([&, timer](TObject*) {
                        timer->SetEnabled(false);
                        give(e);
                        ticked = true;
                    });
                    timer->SetInterval(1);
                    timer->SetEnabled(true);
                    EXPECT_TRUE(SpinUntil([&] { return ticked; })) << row;
                    timer->Free();
                }
                vcl::DrainPostedMessages();
                const auto [shownThen, stored, visited, afterVisit] = LeaveAndVisit(e);
                if (when == Reference) {
                    reference = stored;
                } else {
                    EXPECT_EQ(stored, reference) << row << " (the field shows \"" << shownThen << "\")";
                    EXPECT_EQ(afterVisit, reference) << row << ", visited (showing \"" << visited << "\") and left";
                }
                e->Free();
                shown.clear();
            }
    }
}

// A text dropped into the field, or a word an input method sent to it after the focus left, is a
// step of its own: back in the field, one Ctrl+Z or one 撤消 gives the text before it.
TEST_F(EditorOtherRoadsTest, ADropOrALateWordIsOneStepToUndoBackInTheField)
{
    struct Row {
        const char* kind;
        const char* given;
    };
    const Row rows[] = {{"text", "值"}, {"memo", "值"}, {"currency", "1,234.50"}, {"mask [0-9]{4}", "２０２５"}, {"date", "2024年3月5日"}};
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows)
        for (int road = 0; road < 2; ++road)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const OtherKind& kind = Named(kinds, row.kind);
                TcxCustomTextEdit* e = Place(kind.make(form), 10, kind.name == std::string("memo") ? 80 : 24);
                Focus(e);
                const std::string kindName = row.kind;
                Type(e, kindName.rfind("date", 0) == 0 ? "2023-1-1" : (kindName.rfind("mask", 0) == 0 ? "1999" : "77"));
                Focus(other);
                e->SelectAll();
                const std::string before = FieldText(e);
                const std::string valueBefore = TextInputTest::ValueShown(e->EditValue());
                if (road == 0) {
                    Drop(e, row.given);
                } else {
                    Ime(e, "", QString::fromUtf8(row.given));
                }
                const std::string after = FieldText(e);
                const std::string valueAfter = TextInputTest::ValueShown(e->EditValue());
                Focus(e);
                const std::string name = kindName + " \"" + row.given + "\" by " +
                                         (road == 0 ? "a drop" : "a commit after the focus left") + ", then " +
                                         UndoName(undo) + " (before \"" + before + "\", after \"" + after +
                                         "\", its value then " + valueAfter + ")";
                EXPECT_NE(after, before) << name;
                UndoBy(e, undo);
                const std::string undone = FieldText(e);
                std::string stored;
                try {
                    Focus(other);
                    stored = TextInputTest::ValueShown(e->EditValue());
                } catch (const Exception& x) {
                    stored = "(refused: " + x.Message + ")";
                    Key(e, Qt::Key_Escape);
                }
                EXPECT_EQ(stored, valueBefore) << name << ", undone to \"" << undone << "\"";
                e->Free();
            }
}

// A text dropped or pasted by the middle button over an editor that holds a value and has not the
// focus goes in where a click there and Ctrl+V would put it: into the text the user edits, not
// into the formatted text shown while the focus is elsewhere (a currency's symbol, a date's form).
TEST_F(EditorOtherRoadsTest, ATextGivenToAnEditorWithoutTheFocusGoesIntoTheTextTheUserEdits)
{
    struct Row {
        const char* kind;
        Variant value;
        const char* given;
    };
    const Row rows[] = {
        {"currency", Variant(77.0), "1"},       {"float spin", Variant(77.0), "1"},
        {"date mask", Variant::FromDate(rtl::EncodeDate(2023, 1, 1)), "1"},
        {"text", Variant(std::string("77")), "1"},
    };
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows) {
        const OtherKind& kind = Named(kinds, row.kind);
        std::string reference;
        for (int road = 0; road < 3; ++road) {
            const char* roadName[] = {"a click and Ctrl+V", "a drop", "the middle button"};
            TcxCustomTextEdit* e = Place(kind.make(form), 10);
            e->SetEditValue(row.value);
            Focus(other);
            const std::string shownBefore = FieldText(e);
            const QPoint at(1, Field(e)->height() / 2);   // before the first character
            if (road == 0) {
                Click(e, at);
                Paste(e, QString::fromUtf8(row.given));
            } else if (road == 1) {
                Drop(e, row.given);
            } else {
                Clipboard()->SetAsText(row.given);
                QTest::mouseClick(Field(e), Qt::MiddleButton, Qt::NoModifier, at);
                vcl::DrainPostedMessages();
            }
            const std::string shownThen = FieldText(e);
            if (row.kind == std::string("currency"))
                SaveTestPicture(e->Peer()->grab().toImage().scaled(600, 72),
                                (std::string("currency-given-") + std::to_string(road) + ".png").c_str());
            std::string stored;
            try {
                Focus(other);
                stored = TextInputTest::ValueShown(e->EditValue());
            } catch (const Exception& x) {
                stored = "(refused: " + x.Message + ")";
                Key(e, Qt::Key_Escape);
            }
            if (road == 0)
                reference = stored;
            else
                EXPECT_EQ(stored, reference) << row.kind << " \"" << row.given << "\" by " << roadName[road]
                                             << " (shown before \"" << shownBefore << "\", then \"" << shownThen << "\")";
            e->Free();
        }
    }
}

// A number beyond the editor's bounds gives one value by every road, as Ctrl+V's whole text does:
// held to the bounds or refused as leaving does, never read as another number. Typed, or committed
// a character at a time, its sign is a key as its digits are, also where the bounds keep the value
// from going below zero (a "-5" is held to 0 there, never read as 5).
TEST_F(EditorOtherRoadsTest, ANumberBeyondTheBoundsGivesOneValueByEveryRoad)
{
    struct Row {
        const char* kind;
        const char* given;
        const char* stored;   // by Ctrl+V, the whole text judged once
    };
    const char* outOfBounds = "(refused: Value out of bounds)";
    const Row rows[] = {{"integer spin", "150", "100"}, {"integer spin", "-5", "0"}, {"float spin", "150.5", "100"},
                        {"currency", "150", outOfBounds}, {"currency", "-5", outOfBounds}};
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows) {
        const OtherKind& kind = Named(kinds, row.kind);
        std::string reference;
        // Ctrl+V first: the reference the others are held to.
        for (TextRoad road : {ByPaste, ByKeys, ByOneCommit, ByCommitEach, ByCommitWords, ByShiftInsert, ByMiddleButton,
                              ByMenuPaste}) {
            TcxCustomTextEdit* e = Place(kind.make(form), 10);
            if (auto* spin = dynamic_cast<TcxSpinEdit*>(e)) {
                spin->Properties()->SetMinValue(0);
                spin->Properties()->SetMaxValue(100);
                spin->SetValue(Variant(7));
            } else if (auto* amount = dynamic_cast<TcxCurrencyEdit*>(e)) {
                amount->Properties()->SetMinValue(0.0);
                amount->Properties()->SetMaxValue(100.0);
                amount->SetValue(7);
            }
            Focus(e);
            e->SelectAll();
            Give(e, QString::fromUtf8(row.given), road);
            const std::string shownThen = FieldText(e);
            std::string stored;
            try {
                Focus(other);
                stored = TextInputTest::ValueShown(e->EditValue());
            } catch (const Exception& x) {
                stored = "(refused: " + x.Message + ")";
                Key(e, Qt::Key_Escape);
            }
            const std::string name = std::string(row.kind) + " \"" + row.given + "\" by " + RoadName(road) + " (shown \"" +
                                     shownThen + "\")";
            if (road == ByPaste) {
                reference = stored;
                EXPECT_EQ(stored, row.stored) << name;
            } else {
                EXPECT_EQ(stored, reference) << name;
            }
            e->Free();
            shown.clear();
        }
    }
}

// Ctrl+Z or 撤消 after typing gives back a text the field showed before, never one it never showed.
TEST_F(EditorOtherRoadsTest, UndoAfterTypingGivesBackATextTheFieldShowed)
{
    struct Row {
        const char* kind;
        const char* typed;
    };
    const Row rows[] = {{"date", "2024-3"}, {"date", "2024-"}, {"date", "24/3/5"}, {"date mask", "2024-3"},
                        {"date mask", "2024."}, {"currency", "12.5"}, {"mask [0-9]{4}", "20"}};
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows)
        for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
            const OtherKind& kind = Named(kinds, row.kind);
            TcxCustomTextEdit* e = Place(kind.make(form), 10);
            Focus(e);
            e->SelectAll();
            std::vector<std::string> seen{FieldText(e)};
            for (QChar c : QString::fromUtf8(row.typed)) {
                Type(e, QString(c));
                seen.push_back(FieldText(e));
            }
            UndoBy(e, undo);
            const std::string undone = FieldText(e);
            std::string trail;
            for (const std::string& t : seen)
                trail += "\"" + t + "\" ";
            EXPECT_NE(std::find(seen.begin(), seen.end(), undone), seen.end())
                << row.kind << " \"" << row.typed << "\" then " << UndoName(undo) << ": \"" << undone
                << "\", never shown (shown: " << trail << ")";
            Key(e, Qt::Key_Escape);
            e->Free();
        }
}

// What the user gave or took away while the editor had the focus is one step to undo, by Ctrl+Z and
// by the menu's 撤消 alike, in every kind: the text before it comes back. So is what the program
// does for the user on the focused editor (a toolbar's 粘贴, 剪切 or 删除 calling its commands).
TEST_F(EditorOtherRoadsTest, EveryTextGivenAtOnceIsOneStepForCtrlZAndTheMenusUndo)
{
    enum Act { UsersPaste, ShiftDelete, MenuCut, ProgramPaste, ProgramSelText, ProgramCut, ProgramClear };
    const auto actName = [](Act act, TextRoad road) -> std::string {
        const char* names[] = {"", "Shift+Delete", "the menu's 剪切", "the program's PasteFromClipboard",
                               "the program's SelText", "the program's CutToClipboard", "the program's ClearSelection"};
        return act == UsersPaste ? RoadName(road) : names[act];
    };
    std::vector<std::pair<Act, TextRoad>> acts;
    for (TextRoad road : kPasteRoads)
        acts.emplace_back(UsersPaste, road);
    for (Act act : {ShiftDelete, MenuCut, ProgramPaste, ProgramSelText, ProgramCut, ProgramClear})
        acts.emplace_back(act, ByPaste);
    struct Row {
        const char* kind;
        const char* given;
    };
    const Row rows[] = {
        {"text", "值"}, {"memo", "值"}, {"currency", "1,234.50"}, {"float spin", "1,234.5"},
        {"integer spin", "12,345"}, {"mask [0-9]{4}", "２０２５"}, {"date", "2024年3月5日"}, {"date mask", "2024-3-5"},
    };
    const std::vector<OtherKind> kinds = OtherKinds();
    for (const Row& row : rows)
        for (const auto& [act, road] : acts)
            for (UndoRoad undo : {ByCtrlZ, ByMenuUndo}) {
                const OtherKind& kind = Named(kinds, row.kind);
                TcxCustomTextEdit* e = Place(kind.make(form), 10, kind.name == std::string("memo") ? 80 : 24);
                Focus(e);
                Type(e, std::string(row.kind).rfind("date", 0) == 0 ? "2023-1-1" : (std::string(row.kind).rfind("mask", 0) == 0 ? "1999" : "77"));
                e->SelectAll();
                const std::string before = FieldText(e);
                switch (act) {
                case UsersPaste: Give(e, QString::fromUtf8(row.given), road); break;
                case ShiftDelete: Key(e, Qt::Key_Delete, Qt::ShiftModifier); break;
                case MenuCut: EXPECT_TRUE(ChooseInFieldMenu(e, "剪切(&T)")); break;
                case ProgramPaste:
                    Clipboard()->SetAsText(row.given);
                    e->PasteFromClipboard();
                    break;
                case ProgramSelText: e->SetSelText(row.given); break;
                case ProgramCut: e->CutToClipboard(); break;
                case ProgramClear: e->ClearSelection(); break;
                }
                vcl::DrainPostedMessages();
                const std::string after = FieldText(e);
                const std::string name = std::string(row.kind) + " \"" + row.given + "\" by " + actName(act, road) +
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
    for (const char* text : {"1-2", "--", "1e"}) {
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

// An editor in a dialog run modally with a Default and a Cancel button: what the user gave it and
// confirmed by Enter (the Default button) is what the program reads from it once ShowModal returns
// mrOk, as leaving the editor would have stored it (a number held to the bounds, an amount read
// whole, a date read from its Chinese form); a calendar dropped down takes Enter for its day and the
// dialog goes on until the next Enter.
TEST_F(EditorOtherRoadsTest, WhatTheDefaultButtonConfirmsIsWhatTheProgramReadsAfterTheDialog)
{
    struct Row {
        const char* name;
        std::function<TcxCustomTextEdit*(TComponent*)> make;
        Variant initial;
        std::function<void(TcxCustomTextEdit*)> give;
        Variant expected;
    };
    const TDateTime day = rtl::EncodeDate(2023, 1, 1);
    const Row rows[] = {
        {"integer spin 0..5000, 7000 typed",
         [](TComponent* o) {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetMinValue(0);
             e->Properties()->SetMaxValue(5000);
             return e;
         },
         Variant(7), [](TcxCustomTextEdit* e) { Type(e, "7000"); }, Variant(5000)},
        {"float spin, 1,234.5 pasted",
         [](TComponent* o) {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetValueType(vtFloat);
             return e;
         },
         Variant(7.0), [](TcxCustomTextEdit* e) { Paste(e, QStringLiteral("1,234.5")); }, Variant(1234.5)},
        {"currency, 1，234。50 committed", [](TComponent* o) { return new TcxCurrencyEdit(o); }, Variant(7.0),
         [](TcxCustomTextEdit* e) { Commit(e, QString::fromUtf8("1，234。50")); }, Variant(1234.5)},
        {"date, 24年3月5日 typed", [](TComponent* o) { return new TcxDateEdit(o); }, Variant::FromDate(day),
         [](TcxCustomTextEdit* e) { Type(e, QString::fromUtf8("24年3月5日")); },
         Variant::FromDate(rtl::EncodeDate(2024, 3, 5))},
        {"date, the next day chosen in its calendar by Enter", [](TComponent* o) { return new TcxDateEdit(o); },
         Variant::FromDate(day),
         [](TcxCustomTextEdit* e) {
             auto* d = static_cast<TcxDateEdit*>(e);
             Key(e, Qt::Key_F4);
             ASSERT_TRUE(SpinUntil([&] { return d->DroppedDown() && d->Calendar() && d->Calendar()->Showing(); }));
             QTest::keyClick(d->Calendar()->Peer(), Qt::Key_Right);
             vcl::DrainPostedMessages();
             QTest::keyClick(d->Calendar()->Peer(), Qt::Key_Return);
             vcl::DrainPostedMessages();
             ASSERT_TRUE(SpinUntil([&] { return !d->DroppedDown(); }));
             EXPECT_EQ(GetParentForm(d)->ModalResult(), mrNone) << "the calendar's Enter ended the dialog";
         },
         Variant::FromDate(day + 1)},
        {"text, 电表 typed", [](TComponent* o) { return new TcxTextEdit(o); }, Variant(std::string("原值")),
         [](TcxCustomTextEdit* e) { Type(e, QString::fromUtf8("电表")); }, Variant(std::string("电表"))},
    };
    for (const Row& row : rows) {
        TForm* dialog = NewOkCancelDialog().form;
        TcxCustomTextEdit* e = row.make(dialog);
        e->SetParent(dialog);
        e->SetBounds(10, 10, 200, 24);
        e->SetEditValue(row.initial);
        dialog->SetActiveControl(e);
        testmodal::TModalAnswer answer(std::string("the dialog of the ") + row.name, [&] {
            Focus(e);
            e->SelectAll();
            row.give(e);
            ASSERT_TRUE(testkeys::Key(Qt::Key_Return));
        });
        EXPECT_EQ(dialog->ShowModal(), mrOk) << row.name;
        EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()), TextInputTest::ValueShown(row.expected)) << row.name;
        EXPECT_EQ(shown, std::vector<std::string>{}) << row.name;
        shown.clear();
        dialog->Free();
        vcl::DrainPostedMessages();
    }
}

// The kinds of the dialog tests below, each with the change the user makes.
std::vector<EditorOtherRoadsTest::DialogKind> EditorOtherRoadsTest::DialogKinds()
{
    const auto typed = [](const char* text) {
        return [text](TcxCustomTextEdit* e) { Type(e, QString::fromUtf8(text)); };
    };
    const auto pasted = [](const char* text) {
        return [text](TcxCustomTextEdit* e) { Paste(e, QString::fromUtf8(text)); };
    };
    return {
        {"text", [](TComponent* o) { return new TcxTextEdit(o); }, Variant(std::string("原值")), typed("电表")},
        {"memo", [](TComponent* o) { return new TcxMemo(o); }, Variant(std::string("原值")), typed("电表")},
        {"button", [](TComponent* o) { return new TcxButtonEdit(o); }, Variant(std::string("原值")), pasted("电表")},
        {"integer spin 0..5000",
         [](TComponent* o) {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetMinValue(0);
             e->Properties()->SetMaxValue(5000);
             return e;
         },
         Variant(7), typed("7000")},
        {"float spin",
         [](TComponent* o) {
             auto* e = new TcxSpinEdit(o);
             e->Properties()->SetValueType(vtFloat);
             return e;
         },
         Variant(7.0), pasted("1,234.5")},
        {"currency", [](TComponent* o) { return new TcxCurrencyEdit(o); }, Variant(7.0),
         [](TcxCustomTextEdit* e) { Commit(e, QString::fromUtf8("1，234。50")); }},
        {"date", [](TComponent* o) { return new TcxDateEdit(o); }, Variant::FromDate(rtl::EncodeDate(2023, 1, 1)),
         typed("24年3月5日")},
        {"time", [](TComponent* o) { return new TcxTimeEdit(o); }, Variant::FromDate(rtl::EncodeTime(6, 0, 0, 0)),
         pasted("12:30:00")},
    };
}

// The reference road: Tab to OK stores what leaving the editor stores, then Esc cancels.
EditorOtherRoadsTest::DialogRoad EditorOtherRoadsTest::TabThenEsc()
{
    return {"Tab to OK, then Esc", mrCancel, [](TForm* d, TButton*) {
                ASSERT_TRUE(testkeys::Key(Qt::Key_Tab));
                ASSERT_TRUE(testkeys::Key(Qt::Key_Escape));
                EXPECT_EQ(d->ModalResult(), mrCancel);
            }};
}

// The roads that end the dialog: the first is Enter, the third a click on OK.
std::vector<EditorOtherRoadsTest::DialogRoad> EditorOtherRoadsTest::DialogRoads()
{
    return {
        {"Enter (the Default button)", mrOk, [](TForm*, TButton*) { ASSERT_TRUE(testkeys::Key(Qt::Key_Return)); }},
        {"Alt+O (OK's accelerator)", mrOk,
         [](TForm*, TButton*) { ASSERT_TRUE(testkeys::Key(Qt::Key_O, Qt::AltModifier)); }},
        {"a click on OK", mrOk,
         [](TForm*, TButton* ok) {
             QTest::mouseClick(ok->Peer(), Qt::LeftButton, {}, QPoint(ok->Width() / 2, ok->Height() / 2));
         }},
        {"the program's ModalResult mrYes", mrYes, [](TForm* d, TButton*) { d->SetModalResult(mrYes); }},
        {"Esc (the Cancel button)", mrCancel,
         [](TForm* d, TButton*) {
             // A changed editor may take the first Esc to put its text back.
             for (int i = 0; i < 2 && d->ModalResult() == mrNone; ++i)
                 ASSERT_TRUE(testkeys::Key(Qt::Key_Escape));
         }},
        {"the program's Close", mrCancel, [](TForm* d, TButton*) { d->Close(); }},
    };
}

// Runs the dialog with the kind's editor changed by the user and ended by the road: the value the
// program reads afterwards.
std::string EditorOtherRoadsTest::RunDialogEndedBy(const DialogKind& kind, const DialogRoad& road, bool refused)
{
    const OkCancelDialog made = NewOkCancelDialog();
    TForm* dialog = made.form;
    TButton* ok = made.ok;
    ok->SetCaption("确定(&O)");
    TcxCustomTextEdit* e = kind.make(dialog);
    e->SetParent(dialog);
    e->SetBounds(10, 10, 200, kind.name == std::string("memo") ? 80 : 24);
    e->SetEditValue(kind.initial);
    if (refused)
        e->ActiveProperties()->OnValidate = [](TObject*, Variant&, std::string& text, bool& error) {
            error = true;
            text = "主机拒绝";
        };
    dialog->SetActiveControl(e);
    const std::string name = std::string(kind.name) + " by " + road.name + (refused ? ", refused" : "");
    testmodal::TModalAnswer answer("the dialog of the " + name, [&] {
        Focus(e);
        e->SelectAll();
        kind.give(e);
        road.end(dialog, ok);
    });
    EXPECT_EQ(dialog->ShowModal(), road.result) << name;
    const std::string value = TextInputTest::ValueShown(e->EditValue());
    EXPECT_EQ(shown, std::vector<std::string>{}) << name;
    shown.clear();
    dialog->Free();
    vcl::DrainPostedMessages();
    return value;
}

// A dialog run modally with an OK (Default, "确定(&O)") and a Cancel button, the editor focused and
// changed by the user: every road that ends the run with a result that confirms it leaves the
// program reading what leaving the editor by Tab stores, and every road that cancels it leaves the
// value as it was. A text the host's OnValidate refuses leaves the value as it was too, without a
// word once the dialog has gone.
TEST_F(EditorOtherRoadsTest, EveryRoadThatEndsADialogGivesTheProgramWhatTabWouldStore)
{
    const std::vector<DialogRoad> roads = DialogRoads();
    for (const DialogKind& kind : DialogKinds()) {
        const std::string stored = RunDialogEndedBy(kind, TabThenEsc(), false);
        EXPECT_NE(stored, TextInputTest::ValueShown(kind.initial)) << kind.name << ": Tab stored nothing";
        for (const DialogRoad& road : roads) {
            // Enter is a line of the memo's text, not the dialog's.
            if (kind.name == std::string("memo") && road.name == roads[0].name)
                continue;
            const bool confirms = road.result != mrCancel;
            EXPECT_EQ(RunDialogEndedBy(kind, road, false), confirms ? stored : TextInputTest::ValueShown(kind.initial))
                << kind.name << " by " << road.name;
            // A refusal's box would take the focus from OK a click gives it: the roads that leave
            // the focus where it is.
            if (confirms && road.name != roads[2].name) {
                EXPECT_EQ(RunDialogEndedBy(kind, road, true), TextInputTest::ValueShown(kind.initial)) << kind.name << " by " << road.name << ", refused";
            }
        }
    }
}

// The host's OnValidate that raises is the host's failure, by whatever road the text came: the
// program's own call gets it back, a key's end of the edit hands it to the application's handler,
// once, with its own message; no editor turns it into an error of its own (a wrong date, an
// invalid value) or drops it.
TEST_F(EditorOtherRoadsTest, AValidationHandlerThatRaisesIsHeardAsItselfByEveryRoad)
{
    std::vector<OtherKind> kinds = OtherKinds();
    kinds.push_back({"time", [](TComponent* o) { return new TcxTimeEdit(o); }, {}});
    auto kindNamed = [&](const std::string& name) {
        for (const OtherKind& k : kinds)
            if (k.name == name)
                return k;
        return OtherKind{};
    };
    struct Road {
        const char* name;
        std::function<void(TcxCustomTextEdit*, const char*)> give;
    };
    const std::vector<Road> roads = {
        {"the program's SetSelText (not focused)", [&](TcxCustomTextEdit* e, const char* text) {
             Focus(other);
             e->SelectAll();
             e->SetSelText(text);
         }},
        {"the program's PasteFromClipboard (not focused)", [&](TcxCustomTextEdit* e, const char* text) {
             Focus(other);
             e->SelectAll();
             Clipboard()->SetAsText(text);
             e->PasteFromClipboard();
         }},
        {"the program's PasteFromClipboard (focused), then its ValidateEdit(true)",
         [](TcxCustomTextEdit* e, const char* text) {
             e->SelectAll();
             Clipboard()->SetAsText(text);
             e->PasteFromClipboard();
             e->ValidateEdit(true);
         }},
        {"Ctrl+V, then Enter", [](TcxCustomTextEdit* e, const char* text) {
             e->SelectAll();
             Paste(e, QString::fromUtf8(text));
             Key(e, Qt::Key_Return);
         }},
        {"Ctrl+V, then Tab", [](TcxCustomTextEdit* e, const char* text) {
             e->SelectAll();
             Paste(e, QString::fromUtf8(text));
             Key(e, Qt::Key_Tab);
         }},
    };
    const std::pair<const char*, const char*> cases[] = {
        {"date", "2024-3-5"},   {"date mask", "2024-3-5"},  {"mask [0-9]{4}", "2025"},
        {"integer spin", "42"}, {"float spin", "4.5"},      {"currency", "12.5"},
        {"time", "12:30:00"},
    };
    std::vector<std::string> told;
    Application->OnException = [&told](rtl::TObject*, rtl::Exception& x) { told.push_back("handler: " + x.Message); };
    for (const auto& [kindName, text] : cases)
        for (const Road& road : roads) {
            TcxCustomTextEdit* e = Place(kindNamed(kindName).make(form), 10);
            int fired = 0;
            e->ActiveProperties()->OnValidate = [&fired](TObject*, Variant&, std::string&, bool&) {
                ++fired;
                throw rtl::Exception("主机拒绝");
            };
            Focus(e);
            try {
                road.give(e, text);
                vcl::DrainPostedMessages();
            } catch (const Exception& x) {
                told.push_back("call: " + x.Message);
            }
            for (const std::string& s : shown)
                told.push_back("box: " + s);
            const std::string name = std::string(kindName) + " \"" + text + "\" by " + road.name;
            EXPECT_EQ(fired, 1) << name;
            ASSERT_EQ(told.size(), 1u) << name << ": " << testing::PrintToString(told);
            EXPECT_NE(told[0].find("主机拒绝"), std::string::npos) << name << ": " << told[0];
            told.clear();
            shown.clear();
            e->ActiveProperties()->OnValidate = nullptr;
            e->Free();
            vcl::DrainPostedMessages();
        }
    Application->OnException = nullptr;
}

} // namespace

namespace other_roads_dates {

// A text that is no date, given to a date editor of each input kind by an input method's commit
// (whole or word by word), goes as its paste does: in the plain editor refused at once, the text
// and the value kept, never left in the field to be refused on leaving (where the words would be
// the program's own, here Chinese, never an English one). A date the plain editor is given word
// by word is still written piece by piece and stored.
TEST_F(EditorOtherRoadsTest, ANonDateCommittedIsRefusedAsItsPasteIsInTheProgramsWords)
{
    cxSetResourceString(&cxSDateError, "日期无效");
    const vcl::UndoScope english(form, [] { cxSetResourceString(&cxSDateError, "Invalid Date"); });
    const Variant initial = Variant::FromDate(rtl::EncodeDate(2024, 3, 13));
    // A date editor of the input kind holding `initial`, focused, its whole text replaced by
    // `text` given by the road.
    const auto given = [&](TcxInputKind kind, const char* text, TextRoad road) {
        auto* e = Place(new TcxDateEdit(form), 10);
        e->Properties()->SetInputKind(kind);
        e->SetEditValue(initial);
        Focus(e);
        e->SelectAll();
        Give(e, QString::fromUtf8(text), road);
        return e;
    };
    for (TcxInputKind kind : {ikRegExpr, ikMask, ikStandard})
        // Words of two characters (a word of one is what a key of the input method types).
        for (const char* text : {"甲乙", "电表读数", "abcd"}) {
            std::string reference;
            for (TextRoad road : {ByPaste, ByOneCommit, ByCommitWords, ByShiftInsert, ByMenuPaste}) {
                auto* e = given(kind, text, road);
                const std::string field = FieldText(e);
                std::string raised;
                try {
                    Focus(other);
                } catch (const Exception& x) {
                    raised = x.Message;
                }
                const std::string seen = "field \"" + field + "\", raised \"" + raised + "\", value " +
                                         TextInputTest::ValueShown(e->EditValue());
                const std::string name = std::string(kind == ikMask ? "date mask" : kind == ikStandard ? "date standard" : "date") + " \"" + text + "\" by " + RoadName(road);
                if (road == ByPaste)
                    reference = seen;
                else {
                    EXPECT_EQ(seen, reference) << name;
                }
                EXPECT_EQ(raised.find("Invalid"), std::string::npos) << name << ": " << seen;
                Key(e, Qt::Key_Escape);
                shown.clear();
                e->Free();
            }
        }
    for (const char* text : {"2024年3月5日", "２０２４－０３－０５", "24/3/5"}) {
        auto* e = given(ikStandard, text, ByCommitWords);
        const std::string field = FieldText(e);
        Focus(other);
        EXPECT_EQ(TextInputTest::ValueShown(e->EditValue()),
                  TextInputTest::ValueShown(Variant::FromDate(rtl::EncodeDate(2024, 3, 5))))
            << "date standard \"" << text << "\" by " << RoadName(ByCommitWords) << " (field \"" << field << "\")";
        e->Free();
    }
}

} // namespace other_roads_dates
