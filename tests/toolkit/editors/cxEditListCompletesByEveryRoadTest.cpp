// An edit list (a combo whose text may be any, the MRU editor) completes the text typed key by key
// to the item it starts ("电表" -> "电表读数"). A text given at once by the roads beside the user's
// keys, input method and pastes (whose table over every host is the list texts' one in the grid's
// tests) completes the same: a text dropped from another field, the program's SelText with or
// without the focus and before the editor is shown, its PasteFromClipboard before it is shown. One
// Ctrl+Z after a drop, or the program's SelText on the user's behalf in the focused field, gives
// the text back.
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "tests/toolkit/editors/EditListKinds.h"
#include "tests/toolkit/editors/EditorUnitsTestSupport.h"

#include "toolkit/editors/cxCheckBox.h"
#include "toolkit/editors/cxDropDownEdit.h"
#include "toolkit/editors/cxImage.h"
#include "toolkit/editors/cxImageComboBox.h"
#include "toolkit/editors/cxMRUEdit.h"
#include "toolkit/editors/cxRadioGroup.h"

#include <functional>
#include <string>
#include <vector>

using namespace cx;

namespace {

using editlists::EditListKinds;
using editlists::kItems;
using editlists::ListKind;

enum Road {
    Typed,
    Dropped,
    SelTextFocused,
    SelTextUnfocused,
    SelTextBeforeShown,
    PasteBeforeShown
};
constexpr Road kRoads[] = {Typed, Dropped, SelTextFocused, SelTextUnfocused, SelTextBeforeShown, PasteBeforeShown};
const char* NameOf(Road road)
{
    const char* names[] = {"keys",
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
        more.Initialize();
        source = editlists::NewDragSource(form);
    }
    void TearDown() override
    {
        TextInputTest::TearDown();
        more.Finalize();
    }
    // Drags the text out of another field over a point of a control and releases it there; the
    // cursor the drag showed over it.
    TCursor DropOn(QWidget* target, QPoint at, const std::string& text)
    {
        return editlists::DragOnto(source, target, at, text);
    }
    // Drags the text out of another field and releases it over the start of the editor's field.
    void Drop(TcxCustomTextEdit* e, const std::string& text)
    {
        (void)DropOn(Field(e), QPoint(1, Field(e)->height() / 2), text);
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
    const EditorUnits more{cxMRUEditUnit::Initialize, cxCheckBoxUnit::Initialize, cxImageUnit::Initialize,
                           cxRadioGroupUnit::Initialize, cxImageComboBoxUnit::Initialize};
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

// A list whose text must be an item's paints its text itself: a text dropped on it takes the item
// the text names or starts, as its paste does; one that starts none changes nothing.
TEST_F(EditListCompletesByEveryRoadTest, ATextDroppedOnAFixedListTakesTheItemItsPasteTakes)
{
    const auto fixedCombo = [this] {
        auto* e = new TcxComboBox(form);
        e->Properties()->SetItems(kItems);
        e->Properties()->SetDropDownListStyle(lsFixedList);
        return Place(e, 10);
    };
    for (const char* text : {"电表", "a相", "电表读数", "无此项"}) {
        TcxComboBox* e = fixedCombo();
        e->SetEditValue(Variant(std::string("旧值")));
        Focus(e);
        Paste(e, QString::fromUtf8(text));
        Focus(other);
        const std::string pasted = ValueShown(e->EditValue());
        e->Free();
        for (const bool focused : {true, false}) {
            e = fixedCombo();
            e->SetEditValue(Variant(std::string("旧值")));
            Focus(focused ? static_cast<TcxCustomTextEdit*>(e) : other);
            const TCursor over = DropOn(e->Peer(), QPoint(e->Width() / 3, e->Height() / 2), text);
            Focus(e);
            Focus(other);
            EXPECT_EQ(ValueShown(e->EditValue()), pasted) << "\"" << text << "\" dropped, focused " << focused;
            EXPECT_EQ(over, crDrag) << "\"" << text << "\" dragged over the fixed list";
            e->Free();
        }
    }
}

// An editor that holds no text (a check box, an image, a radio group) refuses a text dragged over
// it: the drag shows it cannot drop there, and a release there changes nothing.
TEST_F(EditListCompletesByEveryRoadTest, AnEditorThatHoldsNoTextRefusesATextDrop)
{
    auto* box = new TcxCheckBox(form);
    box->SetEditValue(Variant(false));
    auto* image = new TcxImage(form);
    auto* group = new TcxRadioGroup(form);
    group->Properties()->AddItem("甲", 1);
    group->Properties()->AddItem("乙", 2);
    group->SetEditValue(Variant(1));
    int top = 10;
    for (TcxCustomEdit* e : std::initializer_list<TcxCustomEdit*>{box, image, group}) {
        e->SetParent(form);
        e->SetBounds(10, top, 150, 50);
        top += 60;
    }
    EXPECT_TRUE(Activate(form));
    for (TcxCustomEdit* e : std::initializer_list<TcxCustomEdit*>{box, image, group}) {
        const std::string before = ValueShown(e->EditValue());
        const TCursor over = DropOn(e->Peer(), QPoint(e->Width() / 2, e->Height() / 2), "电表读数");
        EXPECT_EQ(over, crNoDrop) << e->ClassName() << ": the drag over it";
        EXPECT_EQ(ValueShown(e->EditValue()), before) << e->ClassName() << " after the drop";
    }
    EXPECT_TRUE(image->Picture()->IsEmpty());
}

} // namespace
