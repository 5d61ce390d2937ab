// An edit list (a combo whose text may be any, the MRU editor, a text editor with lookup items)
// completes what is typed to the item it starts. A text given at once (an input method's commit of
// a word, Ctrl+V, Shift+Insert, the field menu's 粘贴) gives what typing it gives in every place of
// the field, not only into an empty one: where typing completes nothing (the caret before other
// text, a length limit) the text given at once completes nothing either, and the item the list
// stands on after it (the next Down key, the dropped list's Enter) is the one typing leaves.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "tests/toolkit/editors/EditListKinds.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace edit_list_beside_typing {

using editlists::kItems;
using editlists::ListKind;

// The edit lists, their lists not dropping as the text is typed, and a text editor with lookup
// items.
std::vector<ListKind> EditListKinds()
{
    std::vector<ListKind> kinds = editlists::EditListKinds(false);
    kinds.push_back({"text editor with lookup items", [](TComponent* o) -> TcxCustomTextEdit* {
                         auto* e = new TcxTextEdit(o);
                         e->Properties()->SetLookupItems(kItems);
                         e->Properties()->SetIncrementalSearch(true);
                         return e;
                     }});
    return kinds;
}

// The roads of a text of several characters given in the focused field (a one-character commit is
// a key, and the middle button pastes where it is pressed, not at the caret).
constexpr TextInputTest::TextRoad kWholeRoads[] = {TextInputTest::ByKeys, TextInputTest::ByOneCommit,
                                                   TextInputTest::ByCommitWords, TextInputTest::ByPaste,
                                                   TextInputTest::ByShiftInsert, TextInputTest::ByMenuPaste};

class EditListGivenTextBesideTypingTest : public TextInputTest {
protected:
    void SetUp() override
    {
        TextInputTest::SetUp();
        more.Initialize();
    }
    void TearDown() override
    {
        TextInputTest::TearDown();
        more.Finalize();
    }
    struct Seen {
        std::string field, stored;
    };
    // The editor holding `initial`, focused, made ready by `prepare` (the caret put, the list
    // dropped); the text given by the road, then `after` (a key); the field then, and the value
    // stored once the focus left.
    Seen Try(const ListKind& kind, const char* initial, const std::function<void(TcxCustomTextEdit*)>& prepare,
             const char* text, TextRoad road, const std::function<void(TcxCustomTextEdit*)>& after)
    {
        TcxCustomTextEdit* e = kind.make(form);
        Place(e, 10);
        e->SetEditValue(Variant(std::string(initial)));
        Focus(e);
        if (prepare)
            prepare(e);
        Give(e, QString::fromUtf8(text), road);
        if (after)
            after(e);
        Seen seen;
        seen.field = FieldText(e);
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        Focus(other);
        seen.stored = ValueShown(e->EditValue());
        e->Free();
        return seen;
    }
    // Drags the text out of another field over a point of a control and releases it there; the
    // cursor the drag showed over it.
    TCursor DropOn(QWidget* target, QPoint at, const std::string& text)
    {
        if (!source)
            source = editlists::NewDragSource(form);
        return editlists::DragOnto(source, target, at, text);
    }
    TEdit* source = nullptr;
    const EditorUnits more{cxMRUEditUnit::Initialize, cxBlobEditUnit::Initialize};
};

// A text given where typing it completes nothing: before other text (typing completes only at the
// end of the text). The value stored is the typed one by every road.
TEST_F(EditListGivenTextBesideTypingTest, BeforeOtherTextNoRoadCompletes)
{
    const auto home = [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Home); };
    const struct {
        const char* situation;
        const char* initial;
        const char* text;
    } cases[] = {
        {"before \"读\"", "读", "电表"},
        {"before \"相电\"", "相电", "A"},
        {"before \"读数\"", "读数", "电表"},
    };
    for (const ListKind& kind : EditListKinds())
        for (const auto& c : cases) {
            const Seen typed = Try(kind, c.initial, home, c.text, ByKeys, nullptr);
            for (TextRoad road : kEveryRoad) {
                if (road == ByKeys)
                    continue;
                const Seen seen = Try(kind, c.initial, home, c.text, road, nullptr);
                EXPECT_EQ(seen.stored, typed.stored)
                    << kind.name << ": \"" << c.text << "\" " << c.situation << " by " << RoadName(road) << " (field \""
                    << seen.field << "\", typed \"" << typed.field << "\")";
            }
        }
}

// A list whose text has a length limit: the text stored is within it, and the same by every road.
TEST_F(EditListGivenTextBesideTypingTest, AtALengthLimitEveryRoadGivesOneTextWithinIt)
{
    const auto limit = [](TcxCustomTextEdit* e) {
        e->ActiveProperties()->SetMaxLength(3);
        Key(e, Qt::Key_End);
    };
    for (const ListKind& kind : EditListKinds()) {
        const Seen typed = Try(kind, "", limit, "电表", ByKeys, nullptr);
        EXPECT_LE(rtl::Utf8ToUtf16(typed.stored).size(), 5u) << kind.name << ": typed \"电表\" stored " << typed.stored;
        for (TextRoad road : kWholeRoads) {
            if (road == ByKeys)
                continue;
            const Seen seen = Try(kind, "", limit, "电表", road, nullptr);
            EXPECT_EQ(seen.stored, typed.stored) << kind.name << ": \"电表\" at most three characters by " << RoadName(road)
                                                 << " (field \"" << seen.field << "\", typed \"" << typed.field << "\")";
        }
    }
}

// After a text completed to an item, the list stands on that item, as after typing it: the next
// Down key goes to the item after it, the dropped list's Enter takes it, Esc does what it does
// after typing it.
TEST_F(EditListGivenTextBesideTypingTest, TheListStandsOnTheCompletedItemByEveryRoad)
{
    const auto down = [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Down); };
    const auto dropList = [](TcxCustomTextEdit* e) {
        if (auto* d = dynamic_cast<TcxCustomDropDownEdit*>(e))
            d->SetDroppedDown(true);
    };
    const auto enter = [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Return); };
    const auto escape = [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Escape); };
    const struct {
        const char* situation;
        std::function<void(TcxCustomTextEdit*)> prepare;
        std::function<void(TcxCustomTextEdit*)> after;
    } cases[] = {
        {"then Down", nullptr, down},
        {"then Esc", nullptr, escape},
        {"given into the dropped list, then Enter", dropList, enter},
    };
    for (const ListKind& kind : EditListKinds())
        for (const auto& c : cases)
            for (const char* text : {"电表", "a相"}) {
                const Seen typed = Try(kind, "", c.prepare, text, ByKeys, c.after);
                for (TextRoad road : kWholeRoads) {
                    if (road == ByKeys)
                        continue;
                    const Seen seen = Try(kind, "", c.prepare, text, road, c.after);
                    EXPECT_EQ(seen.stored, typed.stored)
                        << kind.name << ": \"" << text << "\" by " << RoadName(road) << ", " << c.situation
                        << " (field \"" << seen.field << "\", typed \"" << typed.field << "\")";
                }
            }
}

// Backspace after a completed text steps the search back as it does after typing the text
// (typing "电表" then Backspace leaves "电表读数", "表读数" selected), by every road of the text.
TEST_F(EditListGivenTextBesideTypingTest, BackspaceAfterACompletedTextDoesWhatItDoesAfterTyping)
{
    const auto backspace = [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Backspace); };
    const auto loneCtrl = [](TcxCustomTextEdit* e) {
        QTest::sendKeyEvent(QTest::Press, Field(e), Qt::Key_Control, QString(), Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, Field(e), Qt::Key_Control, QString(), Qt::NoModifier);
        vcl::DrainPostedMessages();
        Key(e, Qt::Key_Backspace);
    };
    for (const ListKind& kind : EditListKinds())
        for (const char* text : {"电表", "a相"}) {
            const Seen typed = Try(kind, "", nullptr, text, ByKeys, backspace);
            const Seen ctrl = Try(kind, "", nullptr, text, ByKeys, loneCtrl);
            EXPECT_EQ(ctrl.stored, typed.stored) << kind.name << ": \"" << text << "\" typed, a lone Ctrl, then Backspace";
            for (TextRoad road : kWholeRoads) {
                if (road == ByKeys)
                    continue;
                const Seen seen = Try(kind, "", nullptr, text, road, backspace);
                EXPECT_EQ(seen.stored, typed.stored)
                    << kind.name << ": \"" << text << "\" by " << RoadName(road) << ", then Backspace (field \""
                    << seen.field << "\", typed \"" << typed.field << "\")";
            }
        }
}

// The program's calls on the user's behalf give a text as a paste of it does, to every edit list:
// its SelText with the focus elsewhere or before the editor is shown, its PasteFromClipboard
// before it is shown.
TEST_F(EditListGivenTextBesideTypingTest, TheProgramsTextCompletesAsTypingDoesInEveryEditList)
{
    enum ProgramRoad { SelTextUnfocused, SelTextBeforeShown, PasteBeforeShown };
    const char* roadNames[] = {"SelText without the focus", "SelText before shown", "PasteFromClipboard before shown"};
    for (const ListKind& kind : EditListKinds())
        for (const char* text : {"电表", "a相"}) {
            const Seen typed = Try(kind, "", nullptr, text, ByKeys, nullptr);
            for (ProgramRoad road : {SelTextUnfocused, SelTextBeforeShown, PasteBeforeShown}) {
                TcxCustomTextEdit* e = kind.make(form);
                if (road == SelTextBeforeShown)
                    e->SetSelText(text);
                if (road == PasteBeforeShown) {
                    Clipboard()->SetAsText(text);
                    e->PasteFromClipboard();
                }
                Place(e, 10);
                if (road == SelTextUnfocused) {
                    Focus(other);
                    e->SetSelText(text);
                }
                vcl::DrainPostedMessages();
                Focus(e);
                Focus(other);
                EXPECT_EQ(ValueShown(e->EditValue()), typed.stored) << kind.name << ": \"" << text << "\" by the program's "
                                                                    << roadNames[road];
                e->Free();
            }
        }
}

// A drop in the middle of the text goes where it falls, as a paste at that caret: it completes
// what typing there completes (nothing, before other text).
TEST_F(EditListGivenTextBesideTypingTest, ATextDroppedBeforeOtherTextCompletesWhatTypingThereDoes)
{
    for (const ListKind& kind : EditListKinds()) {
        const Seen typed = Try(kind, "读", [](TcxCustomTextEdit* e) { Key(e, Qt::Key_Home); }, "电表", ByKeys, nullptr);
        TcxCustomTextEdit* e = kind.make(form);
        Place(e, 10);
        e->SetEditValue(Variant(std::string("读")));
        Focus(e);
        (void)DropOn(Field(e), CharPoint(e, 0), "电表");
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        const std::string field = FieldText(e);
        Focus(other);
        EXPECT_EQ(ValueShown(e->EditValue()), typed.stored)
            << kind.name << ": \"电表\" dropped before \"读\" (field \"" << field << "\", typed \"" << typed.field << "\")";
        e->Free();
    }
}

// An editor whose text the user cannot edit (a read-only text editor or list, the BLOB editor whose
// text only names its contents, without the focus or read-only with it) refuses a text dragged
// over it: the drag shows it cannot drop there, and a release there changes nothing.
TEST_F(EditListGivenTextBesideTypingTest, AnEditorWhoseTextCannotBeEditedRefusesATextDrop)
{
    auto* readOnlyText = new TcxTextEdit(form);
    readOnlyText->Properties()->SetReadOnly(true);
    readOnlyText->SetEditValue(Variant(std::string("旧值")));
    auto* readOnlyList = new TcxComboBox(form);
    readOnlyList->Properties()->SetItems(kItems);
    readOnlyList->Properties()->SetDropDownListStyle(lsFixedList);
    readOnlyList->Properties()->SetReadOnly(true);
    readOnlyList->SetEditValue(Variant(std::string("旧值")));
    auto* blob = new TcxBlobEdit(form);
    blob->SetEditValue(Variant(std::string("旧值")));
    auto* readOnlyBlob = new TcxBlobEdit(form);
    readOnlyBlob->Properties()->SetBlobEditKind(bekMemo);
    readOnlyBlob->Properties()->SetReadOnly(true);
    readOnlyBlob->SetEditValue(Variant(std::string("旧值")));
    const std::vector<TcxCustomTextEdit*> all = {readOnlyText, readOnlyList, blob, readOnlyBlob};
    int top = 10;
    for (TcxCustomTextEdit* e : all) {
        e->SetParent(form);
        e->SetBounds(10, top, 150, 24);
        top += 40;
    }
    EXPECT_TRUE(Activate(form));
    for (TcxCustomTextEdit* e : all)
        for (const bool onField : {true, false}) {
            if (e == readOnlyBlob)
                Focus(e);
            const std::string before = ValueShown(e->EditValue());
            QWidget* target = onField ? Field(e) : e->Peer();
            const QPoint at = onField ? CharPoint(e, 0) : QPoint(e->Width() / 3, e->Height() / 2);
            const TCursor over = DropOn(target, at, "电表读数");
            Focus(other);
            EXPECT_EQ(over, crNoDrop) << e->ClassName() << ": the drag over " << (onField ? "its field" : "it");
            EXPECT_EQ(ValueShown(e->EditValue()), before) << e->ClassName() << " after the drop on "
                                                           << (onField ? "its field" : "it");
        }
}

} // namespace edit_list_beside_typing

namespace edit_list_beside_typing {

// An editor whose list opens as the user types (ImmediateDropDown: a date editor so set, a combo box)
// opens it alike for every road by which the user puts a text into it while it has the focus: a
// typed character, an input method's word, a paste by every road, a drop. The program's SelText
// on the user's behalf opens nothing.
TEST_F(EditListGivenTextBesideTypingTest, AUsersTextOpensAnImmediateListByEveryRoadAndTheProgramsOpensNone)
{
    enum Road { Keys, Word, CtrlV, ShiftInsert, Middle, MenuPaste, Drop, ProgramSelText };
    const char* names[] = {"a typed character", "an input method's word", "Ctrl+V", "Shift+Insert",
                           "the middle button", "the menu's 粘贴", "a drop", "the program's SelText"};
    struct Kind {
        const char* name;
        std::function<TcxCustomDropDownEdit*()> make;
        const char* text;
    };
    const Kind kinds[] = {
        {"date editor",
         [&]() -> TcxCustomDropDownEdit* {
             auto* e = new TcxDateEdit(form);
             e->Properties()->SetImmediateDropDown(true);
             e->SetEditValue(Variant::FromDate(rtl::EncodeDate(2023, 1, 1)));
             return e;
         },
         "2024-03-05"},
        {"combo box",
         [&]() -> TcxCustomDropDownEdit* {
             auto* e = new TcxComboBox(form);
             e->Properties()->SetItems(kItems);
             e->Properties()->SetImmediateDropDown(true);
             return e;
         },
         "电表读数"},
    };
    for (const Kind& kind : kinds)
        for (Road road : {Keys, Word, CtrlV, ShiftInsert, Middle, MenuPaste, Drop, ProgramSelText}) {
            const std::string name = std::string(kind.name) + " given \"" + kind.text + "\" by " + names[road];
            TcxCustomDropDownEdit* e = kind.make();
            Place(e, 10);
            Focus(e);
            e->SelectAll();
            const QString text = QString::fromUtf8(kind.text);
            switch (road) {
            case Keys: Give(e, text.left(1), ByKeys); break;
            case Word: Give(e, text, ByOneCommit); break;
            case CtrlV: Give(e, text, ByPaste); break;
            case ShiftInsert: Give(e, text, ByShiftInsert); break;
            case Middle: Give(e, text, ByMiddleButton); break;
            case MenuPaste: Give(e, text, ByMenuPaste); break;
            case Drop: (void)DropOn(Field(e), CharPoint(e, 0), kind.text); break;
            case ProgramSelText: e->SetSelText(kind.text); break;
            }
            if (road == ProgramSelText) {
                vcl::DrainPostedMessages();
                EXPECT_FALSE(e->DroppedDown()) << name << ": opened";
            } else {
                SpinUntil([&] { return e->DroppedDown(); });
                EXPECT_TRUE(e->DroppedDown()) << name << ": stayed closed (field \"" << FieldText(e) << "\")";
            }
            if (e->DroppedDown())
                e->SetDroppedDown(false);
            e->Free();
            vcl::DrainPostedMessages();
        }
}

} // namespace edit_list_beside_typing
