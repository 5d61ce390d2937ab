// An edit list (a combo whose text may be any, the filter builder's value list, the MRU editor)
// completes the text typed key by key to the item it starts ("电表" -> "电表读数"). A text given at
// once is the same text: every road that brings one (an input method's commit, Ctrl+V,
// Shift+Insert, the middle button, the field menu's 粘贴, a drop, the program's SelText with or
// without the focus and before the editor is shown, its PasteFromClipboard before it is shown)
// stores the value typing stores, and one Ctrl+Z after a road the user took gives the text back.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxMRUEdit.h"

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace {

const std::vector<std::string> kItems = {"旧值", "电表读数", "A相电压"};

struct ListKind {
    const char* name;
    std::function<TcxCustomTextEdit*(TComponent*)> make;
};

std::vector<ListKind> EditListKinds()
{
    return {
        {"edit combo",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxComboBox(o);
             e->Properties()->SetItems(kItems);
             return e;
         }},
        {"filter builder's value list",
         [](TComponent* o) -> TcxCustomTextEdit* {
             // The column's combo, whatever its list style, becomes an edit list in the filter.
             TcxComboBoxProperties column(nullptr);
             column.SetItems(kItems);
             column.SetDropDownListStyle(lsFixedList);
             auto* e = new TcxComboBox(o);
             TcxFilterComboBoxHelper helper;
             helper.InitializeProperties(e->Properties(), &column, true);
             return e;
         }},
        {"MRU",
         [](TComponent* o) -> TcxCustomTextEdit* {
             auto* e = new TcxMRUEdit(o);
             e->Properties()->SetLookupItems(kItems);
             return e;
         }},
    };
}

enum Road {
    Typed,
    CommittedWord,
    CtrlV,
    ShiftInsert,
    MiddleButton,
    MenuPaste,
    Dropped,
    SelTextFocused,
    SelTextUnfocused,
    SelTextBeforeShown,
    PasteBeforeShown
};
constexpr Road kRoads[] = {Typed,   CommittedWord,  CtrlV,           ShiftInsert,        MiddleButton,    MenuPaste,
                           Dropped, SelTextFocused, SelTextUnfocused, SelTextBeforeShown, PasteBeforeShown};
const char* NameOf(Road road)
{
    const char* names[] = {"keys",
                           "an input method's word",
                           "Ctrl+V",
                           "Shift+Insert",
                           "the middle button",
                           "the menu's 粘贴",
                           "a drop",
                           "the program's SelText (focused)",
                           "the program's SelText (not focused)",
                           "the program's SelText before shown",
                           "the program's PasteFromClipboard before shown"};
    return names[road];
}
// The roads the user takes in the focused field, which Ctrl+Z takes back.
bool UsersRoad(Road road) { return road <= Dropped || road == SelTextFocused; }

class EditListCompletesByEveryRoadTest : public TextInputTest {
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
    void Drop(TcxCustomTextEdit* e, const std::string& text)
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
    // The text reaches the empty editor by the road; what the field shows then and what Ctrl+Z
    // gives back after it (for the user's roads), and the value stored once the focus left.
    struct Seen {
        std::string shown, undone, stored;
    };
    Seen Give(const ListKind& kind, const std::string& text, Road road)
    {
        Seen seen;
        TcxCustomTextEdit* e = kind.make(form);
        const QString t = QString::fromStdString(text);
        if (road == SelTextBeforeShown)
            e->SetSelText(text);
        if (road == PasteBeforeShown) {
            Clipboard()->SetAsText(text);
            e->PasteFromClipboard();
        }
        Place(e, 10);
        switch (road) {
        case Typed: Focus(e); TextInputTest::Give(e, t, ByKeys); break;
        case CommittedWord: Focus(e); Commit(e, t); break;
        case CtrlV: Focus(e); TextInputTest::Give(e, t, ByPaste); break;
        case ShiftInsert: Focus(e); TextInputTest::Give(e, t, ByShiftInsert); break;
        case MiddleButton: Focus(e); TextInputTest::Give(e, t, ByMiddleButton); break;
        case MenuPaste: Focus(e); TextInputTest::Give(e, t, ByMenuPaste); break;
        case Dropped: Focus(e); Drop(e, text); break;
        case SelTextFocused: Focus(e); e->SetSelText(text); break;
        case SelTextUnfocused: Focus(other); e->SetSelText(text); break;
        case SelTextBeforeShown:
        case PasteBeforeShown: break;
        }
        vcl::DrainPostedMessages();
        if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
            dropDown->SetDroppedDown(false);
        seen.shown = FieldText(e);
        Focus(e);
        Focus(other);
        seen.stored = ValueShown(e->EditValue());
        if (UsersRoad(road)) {
            e->Free();
            e = kind.make(form);
            Place(e, 10);
            Focus(e);
            switch (road) {
            case Typed: TextInputTest::Give(e, t, ByKeys); break;
            case CommittedWord: Commit(e, t); break;
            case CtrlV: TextInputTest::Give(e, t, ByPaste); break;
            case ShiftInsert: TextInputTest::Give(e, t, ByShiftInsert); break;
            case MiddleButton: TextInputTest::Give(e, t, ByMiddleButton); break;
            case MenuPaste: TextInputTest::Give(e, t, ByMenuPaste); break;
            case Dropped: Drop(e, text); break;
            default: e->SetSelText(text); break;
            }
            if (auto* dropDown = dynamic_cast<TcxCustomDropDownEdit*>(e); dropDown && dropDown->DroppedDown())
                dropDown->SetDroppedDown(false);
            Focus(e);
            Key(e, Qt::Key_Z, Qt::ControlModifier);
            seen.undone = FieldText(e);
        }
        shown.clear();
        e->Free();
        return seen;
    }
    TEdit* source = nullptr;
};

TEST_F(EditListCompletesByEveryRoadTest, EveryRoadCompletesTheTextAsTypingDoes)
{
    // "a相" keeps the letter case it was given, as typing it keeps it; a text that starts no item
    // stays as given.
    const struct {
        const char* text;
        const char* typed;
    } texts[] = {{"电表", "\"电表读数\""}, {"a相", "\"a相电压\""}, {"电表读数", "\"电表读数\""}, {"电表X", "\"电表X\""}};
    for (const ListKind& kind : EditListKinds())
        for (const auto& text : texts) {
            const Seen typed = Give(kind, text.text, Typed);
            EXPECT_EQ(typed.stored, text.typed) << kind.name << " typed \"" << text.text << "\"";
            for (Road road : kRoads) {
                const Seen seen = road == Typed ? typed : Give(kind, text.text, road);
                EXPECT_EQ(seen.stored, typed.stored) << kind.name << " given \"" << text.text << "\" by " << NameOf(road)
                                                     << " (the field showed \"" << seen.shown << "\")";
                if (UsersRoad(road)) {
                    EXPECT_EQ(seen.undone, "") << kind.name << " given \"" << text.text << "\" by " << NameOf(road)
                                               << ", then Ctrl+Z";
                }
            }
        }
}

} // namespace
