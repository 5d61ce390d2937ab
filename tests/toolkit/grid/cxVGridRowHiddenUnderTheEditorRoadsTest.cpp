// The row of the open editor hidden by every road, as a table: the program's Collapse, FullCollapse,
// Expanded and Visible of its category, the row's own Visible, and the user's click on the
// category's sign; the program's calls made outside any event, from a timer and from the form's
// key handler that sees the keys first; in a grid of one record, of bands and of records side by
// side; the editor a line of text or a memo, or with its list, calendar, calculator or note down.
// An accepted value is stored, nothing stays down, the focus goes to a row still shown and the
// keys typed next reach no hidden row; a refused one is told once and the row stays shown with the
// editor open on the typed value.
#include "tests/toolkit/grid/InplaceKindsTestSupport.h"

#include "tests/common/TestPictures.h"
#include "tests/common/Waits.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/grid/cxVGridViewInfo.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace vgrid_row_hidden_under_the_editor {

using namespace vgtest;
using namespace kindtest;

// A kind in the category: how its row is made there, and what the user does in its open editor.
struct HiddenKind {
    const char* name;
    std::function<void(TcxEditorRow*)> properties;
    Variant value;
    std::function<void()> change;
    // The value stored once the changed editor closes (an editor with its popup down tells its
    // value only as the popup closes).
    const char* changed;
};

template <class P>
std::function<void(TcxEditorRow*)> KindOf()
{
    return [](TcxEditorRow* row) { row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<P>()); };
}

std::vector<HiddenKind> HiddenKinds()
{
    const auto typedThenDown = [](const char* text, Qt::Key key) {
        return [text, key] {
            TypeToFocus(text);
            KeyToFocus(key);
        };
    };
    return {
        {"text", KindOf<TcxTextEditProperties>(), Variant(std::string("甲")), [] { TypeToFocus("5"); }, "5"},
        {"memo", KindOf<TcxMemoProperties>(), Variant(std::string("乙")), [] { TypeToFocus("56"); }, "56乙"},
        {"combo, its list down",
         [](TcxEditorRow* row) {
             KindOf<TcxComboBoxProperties>()(row);
             PropertiesOf<TcxComboBoxProperties>(row)->SetItems({"峰", "平", "谷"});
         },
         Variant(std::string("峰")), typedThenDown("5", Qt::Key_F4), "5"},
        {"date, its calendar down", KindOf<TcxDateEditProperties>(), Variant::FromDate(rtl::EncodeDate(2024, 3, 5)),
         typedThenDown("2024-3-6", Qt::Key_F4), "2024-3-6"},
        {"calc, its calculator down", KindOf<TcxCalcEditProperties>(), Variant(4.0), typedThenDown("7", Qt::Key_F4), "7"},
        {"blob, its note down", KindOf<TcxBlobEditProperties>(), Variant(std::string("note")), [] { TypeToFocus("5"); }, "5note"},
    };
}

enum class Context { Outside, Timer, KeyHandler };

const char* ContextName(Context c)
{
    switch (c) {
    case Context::Outside: return "outside any event";
    case Context::Timer: return "from a timer";
    case Context::KeyHandler: return "from the form's key handler";
    }
    return "";
}

class RowHiddenUnderTheEditorTest : public VGridTest {
protected:
    RowHiddenUnderTheEditorTest() : VGridTest({INPLACE_KIND_UNIT_LIST}) {}
    void SetUp() override
    {
        VGridTest::SetUp();
        grid->Free();
        grid = nullptr;
        form->SetBounds(100, 100, 520, 400);
        form->KeyPreview = true;
        form->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
            if (key == VK_F9 && onF9) {
                key = 0;
                ++f9Heard;
                onF9();
            }
        };
    }
    void TearDown() override
    {
        if (host && host->GetIsEditing())
            host->CancelEdit();
        VGridTest::TearDown();
    }
    // The category "Cat" holding the kind's row and a row "b", a row "c" after it; the kind's row
    // focused in the last record, its editor not open.
    void MakeHost(GridHost h, const HiddenKind& kind)
    {
        if (host) {
            if (host->GetIsEditing())
                host->CancelEdit();
            host->Free();
        }
        TcxCustomVerticalGrid* g = NewGridHost(form, h);
        host = g;
        cat = g->Add<TcxCategoryRow>();
        cat->Properties()->SetCaption("Cat");
        row = g->AddChild<TcxEditorRow>(cat);
        row->Properties()->SetCaption(kind.name);
        kind.properties(row);
        row->Properties()->EditProperties()->OnValidate = [this](TObject*, Variant&, std::string& text, bool& error) {
            if (refuse) {
                error = true;
                text = "refused";
            }
        };
        b = g->AddChild<TcxEditorRow>(cat);
        b->Properties()->SetCaption("b");
        b->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        c = g->Add<TcxEditorRow>();
        c->Properties()->SetCaption("c");
        c->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        TwoRecordsTheLastFocused(g);
        ASSERT_TRUE(ShowGridHost(form, g, h == GridHost::Bands ? 60 : 200));
        SetValue(row, kind.value);
        SetValue(c, Variant(std::string("old")));
        g->SetFocusedRow(row);
        g->SetFocus();
        Turn();
    }
    int Record() { return host->DataController()->GetFocusedRowIndex(); }
    std::string Text(TcxEditorRow* r) { return VarToStr(r->Properties()->EditContainer()->GetValue(Record())); }
    void SetValue(TcxEditorRow* r, const Variant& v) { r->Properties()->EditContainer()->SetValue(Record(), v); }
    // Windows of the program shown other than the form: a list, calendar or panel left down.
    int OtherWindowsShown()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->isVisible() && w != form->Peer();
        return n;
    }
    void ClickTheCategorysSign()
    {
        const TRect r = host->ViewInfo()->GetRowViewInfo(cat)->RowRect;
        ClickAt(host, TPoint{r.Left + host->ViewInfo()->RowIndentWidth() / 2, r.Top + r.Height() / 2});
    }
    // The program's hide called in the context: outside any event (what it raises to the
    // application's handler), on a timer's tick, or from the form's handler of F9; false when the
    // handler did not hear the key.
    bool HideIn(Context context, const std::function<void()>& hide)
    {
        switch (context) {
        case Context::Outside:
            try {
                hide();
            } catch (...) {
                vcl::HandleCurrentException(host);
            }
            return true;
        case Context::Timer: {
            bool ran = false;
            auto* timer = new TTimer(form);
            timer->SetInterval(1);
            timer->SetOnTimer([&](TObject*) {
                timer->SetEnabled(false);
                ran = true;
                hide();
            });
            EXPECT_TRUE(SpinUntil([&] { return ran; }));
            timer->Free();
            return true;
        }
        case Context::KeyHandler:
            f9Heard = 0;
            onF9 = hide;
            KeyToFocus(Qt::Key_F9);
            onF9 = nullptr;
            return f9Heard > 0;
        }
        return false;
    }
    TcxCustomVerticalGrid* host = nullptr;
    TcxCategoryRow* cat = nullptr;
    TcxEditorRow* row = nullptr;
    TcxEditorRow* b = nullptr;
    TcxEditorRow* c = nullptr;
    bool refuse = false;
    int f9Heard = 0;

public:
    // The roads of WhatHoldsTheOpenEditorTakenAwayLeavesNoEditorOutOfSight whose case name
    // `take` chooses.
    void Take(const std::function<bool(const std::string&)>& take);

protected:
    std::function<void()> onF9;
};

TEST_F(RowHiddenUnderTheEditorTest, EveryRoadHidingTheEditedRowGoesAsTheUsersCollapse)
{
    struct Road {
        const char* name;
        std::function<void()> hide;
        bool byTheUser;
        // Where the focus goes once the row is hidden: the category, else the row after it.
        bool toTheRowAfter;
    };
    const Road roads[] = {
        {"the category's Collapse", [this] { cat->Collapse(false); }, false, false},
        {"the grid's FullCollapse", [this] { host->FullCollapse(); }, false, false},
        {"the category's Expanded", [this] { cat->SetExpanded(false); }, false, false},
        {"the category's Visible", [this] { cat->SetVisible(false); }, false, true},
        {"the row's own Visible", [this] { row->SetVisible(false); }, false, false},
        {"the user's click on the category's sign", [this] { ClickTheCategorysSign(); }, true, false},
    };
    int pictures = 0;
    for (GridHost h : {GridHost::OneRecord, GridHost::Bands, GridHost::Records})
        for (const HiddenKind& kind : HiddenKinds())
            for (const Road& road : roads)
                for (Context context : {Context::Outside, Context::Timer, Context::KeyHandler})
                    for (bool refused : {false, true}) {
                        if (road.byTheUser && context != Context::Outside)
                            continue;
                        SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << kind.name << ", " << road.name
                                                        << ", " << ContextName(context) << (refused ? ", refused" : ", accepted"));
                        refuse = false;
                        MakeHost(h, kind);
                        ASSERT_TRUE(host->Focused());
                        KeyToFocus(Qt::Key_F2);
                        ASSERT_TRUE(host->GetIsEditing());
                        kind.change();
                        ASSERT_TRUE(host->GetIsEditing());
                        const std::string before = kind.changed;
                        const std::string old = Text(row);
                        const int record = Record();
                        refuse = refused;
                        shown.clear();
                        if (!HideIn(context, road.hide)) {
                            // The list or calendar down holds the keys in a window of its own: the
                            // form's handler does not hear them there.
                            host->CancelEdit();
                            continue;
                        }
                        Turn();
                        EXPECT_EQ(Record(), record);
                        const bool hidden = !host->IsRowVisible(row);
                        if (refused) {
                            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
                            EXPECT_FALSE(hidden) << "the row went from under the open editor";
                            EXPECT_TRUE(host->GetIsEditing()) << "the typed text went";
                            if (host->GetIsEditing()) {
                                EXPECT_EQ(VarToStr(host->GetInplaceEditor()->GetEditingValue()), before);
                                EXPECT_LT(host->GetInplaceEditor()->BoundsRect().Left, host->ClientWidth())
                                    << "the open editor stands out of sight";
                            }
                            EXPECT_EQ(host->GetFocusedRow(), row);
                            EXPECT_EQ(Text(row), old);
                            continue;
                        }
                        EXPECT_TRUE(shown.empty());
                        if (road.byTheUser && !hidden) {
                            // The click that closes a list down is the list's: the editor stays on its
                            // row, shown.
                            EXPECT_TRUE(host->GetIsEditing());
                            EXPECT_EQ(host->GetFocusedRow(), row);
                            continue;
                        }
                        EXPECT_TRUE(hidden);
                        EXPECT_FALSE(host->GetIsEditing()) << "an editor stays open over a row the grid does not show";
                        EXPECT_EQ(Text(row), before) << "the accepted value was not stored";
                        EXPECT_EQ(host->GetFocusedRow(), road.toTheRowAfter ? static_cast<TcxCustomRow*>(c) : cat);
                        EXPECT_TRUE(host->IsRowVisible(host->GetFocusedRow())) << "the focus went to a row not shown";
                        EXPECT_EQ(OtherWindowsShown(), 0) << "a list or panel stays down";
                        EXPECT_EQ(FocusedWidget(), host->Peer()) << "the keys do not go to the grid";
                        if (pictures++ < 400) {
                            host->Update();
                            SaveTestPicture(host->Peer()->grab().toImage(),
                                            QString::asprintf("hidden-%d-%s-%d-%d.png", int(h), kind.name, int(&road - roads),
                                                              int(context))
                                                .toUtf8()
                                                .constData());
                        }
                        TypeToFocus("7");
                        KeyToFocus(Qt::Key_Return);
                        if (host->GetIsEditing())
                            host->HideEdit();
                        EXPECT_EQ(Text(row), before) << "keys typed after went into the hidden row";
                        if (road.toTheRowAfter) {
                            EXPECT_EQ(Text(c), "7") << "the keys typed after did not reach the focused row";
                        }
                    }
}

} // namespace vgrid_row_hidden_under_the_editor

namespace vgrid_row_hidden_under_the_editor {

// A date typed, its calendar up or dropped, the value refused by the host's validation handler as
// the editor closes, by a road that hides the row and by one that only moves the focus. The
// handler sets the error without a text of its own: the refusal is told once and the editor stays
// open on the typed date, as a text, memo, list or calculator cell keeps what was typed; the field
// does not go back to the last valid date, and the editor does not read as unchanged.
TEST_F(RowHiddenUnderTheEditorTest, ARefusedDateKeepsTheTypedDateWhateverClosesItsCalendar)
{
    const HiddenKind date = HiddenKinds()[3];
    struct Road {
        const char* name;
        std::function<void()> close;
    };
    const Road roads[] = {
        {"the category's Collapse", [this] { cat->Collapse(false); }},
        {"a click on the row after the category",
         [this] {
             const TRect r = host->ViewInfo()->GetRowViewInfo(c)->RowRect;
             ClickAt(host, TPoint{r.Right - 10, r.Top + r.Height() / 2});
         }},
    };
    for (const Road& road : roads)
        for (bool down : {false, true}) {
            SCOPED_TRACE(testing::Message() << road.name << (down ? ", the calendar down" : ", the calendar up"));
            refuse = false;
            MakeHost(GridHost::OneRecord, date);
            KeyToFocus(Qt::Key_F2);
            TypeToFocus("2024-3-6");
            if (down)
                KeyToFocus(Qt::Key_F4);
            refuse = true;
            shown.clear();
            try {
                road.close();
            } catch (...) {
                vcl::HandleCurrentException(host);
            }
            Turn();
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            ASSERT_TRUE(host->GetIsEditing());
            EXPECT_EQ(host->GetFocusedRow(), row);
            EXPECT_EQ(VarToStr(host->GetInplaceEditor()->GetEditingValue()), "2024-3-6") << "the typed date went";
            auto* edit = dynamic_cast<TcxCustomTextEdit*>(host->GetInplaceEditor());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->Text(), "2024-3-6") << "the typed date went from the field";
        }
}

} // namespace vgrid_row_hidden_under_the_editor

namespace vgrid_row_hidden_under_the_editor {

// The host's handlers of the edit the hide ends: one that frees the grid (after the value is
// stored, or as the focus moves), one that hides the row again, one that takes the focus back to
// the row going, one that opens an editor again; the program's hide called outside any event and
// from a timer, in a grid of one record and of records side by side. Nothing is read after its
// release, and no editor stays open over a row the grid does not show, nor do keys reach it.
TEST_F(RowHiddenUnderTheEditorTest, TheEditsHandlersLeaveNoEditorOverTheHiddenRow)
{
    const HiddenKind text = HiddenKinds()[0];
    struct Handler {
        const char* name;
        std::function<void()> set;
    };
    const Handler handlers[] = {
        {"OnEdited frees the grid",
         [this] { host->OnEdited = [this](TObject*, TcxCustomEditorRowProperties*) { host->Free(); }; }},
        {"OnItemChanged frees the grid",
         [this] { host->OnItemChanged = [this](TObject*, TcxCustomRow*, int) { host->Free(); }; }},
        {"OnEdited collapses the category again",
         [this] { host->OnEdited = [this](TObject*, TcxCustomEditorRowProperties*) { cat->Collapse(false); }; }},
        {"OnEdited hides the row",
         [this] { host->OnEdited = [this](TObject*, TcxCustomEditorRowProperties*) { row->SetVisible(false); }; }},
        {"OnItemChanged focuses the row going",
         [this] {
             host->OnItemChanged = [this](TObject*, TcxCustomRow*, int) {
                 if (host->GetFocusedRow() != row)
                     host->SetFocusedRow(row);
             };
         }},
        {"OnItemChanged opens the editor",
         [this] { host->OnItemChanged = [this](TObject*, TcxCustomRow*, int) { host->ShowEdit(); }; }},
    };
    struct Road {
        const char* name;
        std::function<void()> hide;
    };
    const Road roads[] = {
        {"the category's Collapse", [this] { cat->Collapse(false); }},
        {"the grid's FullCollapse", [this] { host->FullCollapse(); }},
        {"the category's Visible", [this] { cat->SetVisible(false); }},
        {"the row's own Visible", [this] { row->SetVisible(false); }},
    };
    for (GridHost h : {GridHost::OneRecord, GridHost::Records})
        for (const Handler& handler : handlers)
            for (const Road& road : roads)
                for (bool timer : {false, true}) {
                    SCOPED_TRACE(testing::Message() << GridHostName(h) << ", " << handler.name << ", " << road.name
                                                    << (timer ? ", from a timer" : ", outside any event"));
                    refuse = false;
                    MakeHost(h, text);
                    KeyToFocus(Qt::Key_F2);
                    ASSERT_TRUE(host->GetIsEditing());
                    text.change();
                    handler.set();
                    const vcl::Alive alive(host);
                    shown.clear();
                    if (timer) {
                        bool ran = false;
                        auto* t = new TTimer(form);
                        t->SetInterval(1);
                        t->SetOnTimer([&](TObject*) {
                            t->SetEnabled(false);
                            ran = true;
                            road.hide();
                        });
                        EXPECT_TRUE(SpinUntil([&] { return ran; }));
                        t->Free();
                    } else {
                        try {
                            road.hide();
                        } catch (...) {
                            vcl::HandleCurrentException(form);
                        }
                    }
                    Turn();
                    if (!alive) {
                        host = nullptr;
                        continue;
                    }
                    host->OnEdited = nullptr;
                    host->OnItemChanged = nullptr;
                    EXPECT_TRUE(shown.empty());
                    if (host->GetIsEditing()) {
                        EXPECT_TRUE(host->IsRowVisible(host->GetFocusedRow())) << "an editor open over a row not shown";
                    }
                    if (host->GetFocusedRow() == row && !host->IsRowVisible(row)) {
                        // The focus on a row not shown: what is typed must not land there unseen.
                        TypeToFocus("7");
                        KeyToFocus(Qt::Key_Return);
                        EXPECT_EQ(Text(row), "5") << "keys typed after went into the hidden row";
                    }
                    EXPECT_EQ(Text(row), "5");
                }
}

} // namespace vgrid_row_hidden_under_the_editor

namespace vgrid_row_hidden_under_the_editor {

// The program taking away what holds the open editor by roads beside freeing the row itself: the
// category that holds the row freed, and in a grid of many records the record count cut below the
// edited record. No editor stays open over what the grid no longer shows, and the typed value goes
// to its own record or nowhere, never into another; the keys typed after reach no hidden editor.
void TakeWhatHoldsTheEditor(RowHiddenUnderTheEditorTest& t, const std::function<bool(const std::string&)>& take);

TEST_F(RowHiddenUnderTheEditorTest, WhatHoldsTheOpenEditorTakenAwayLeavesNoEditorOutOfSight)
{
    TakeWhatHoldsTheEditor(*this, [](const std::string& name) { return name.find("cut below the edited record, refused") == std::string::npos; });
}

// A grid of records side by side, "999" typed in the last record (refused by the row's
// validation), the program cutting the record count to one from a handler of its own; the user then
// types "7" and Enter. As for a row the program hides, the refusal is told once and the record kept
// with the editor open on it, shown; nothing typed goes into another record. A sibling of the
// record deleted under the open editor (TheRecordOfTheOpenEditorDeletedGoesAsAMoveOffIt).
TEST_F(RowHiddenUnderTheEditorTest, ARecordCountCutUnderARefusedValueLeavesNoEditorOutOfSight)
{
    TakeWhatHoldsTheEditor(*this, [](const std::string& name) { return name.find("cut below the edited record, refused") != std::string::npos; });
}

void TakeWhatHoldsTheEditor(RowHiddenUnderTheEditorTest& t, const std::function<bool(const std::string&)>& take)
{
    t.Take(take);
}

void RowHiddenUnderTheEditorTest::Take(const std::function<bool(const std::string&)>& take)
{
    const HiddenKind text = HiddenKinds()[0];
    struct Road {
        const char* name;
        bool manyOnly;
        std::function<void()> take;
    };
    const Road roads[] = {
        {"the category freed", false, [this] { cat->Free(); }},
        {"the record count cut below the edited record", true, [this] { host->DataController()->SetRecordCount(1); }},
    };
    for (GridHost h : {GridHost::OneRecord, GridHost::Records})
        for (const Road& road : roads)
            for (bool refused : {false, true}) {
                const std::string name = std::string(GridHostName(h)) + ", " + road.name + (refused ? ", refused" : ", accepted");
                if ((road.manyOnly && h != GridHost::Records) || !take(name))
                    continue;
                SCOPED_TRACE(name);
                refuse = false;
                MakeHost(h, text);
                const bool freesTheRow = std::string(road.name) == "the category freed";
                if (!freesTheRow)
                    row->Properties()->EditContainer()->SetValue(0, Variant(std::string("r0")));
                KeyToFocus(Qt::Key_F2);
                ASSERT_TRUE(host->GetIsEditing());
                TypeToFocus(refused ? "999" : "5");
                refuse = refused;
                shown.clear();
                try {
                    road.take();
                } catch (...) {
                    vcl::HandleCurrentException(host);
                }
                Turn();
                refuse = false;
                EXPECT_LE(shown.size(), 1u) << "told more than once";
                if (host->GetIsEditing()) {
                    TcxCustomRow* focused = host->GetFocusedRow();
                    ASSERT_NE(focused, nullptr) << "an editor open with no focused row";
                    EXPECT_TRUE(host->IsRowVisible(focused)) << "an editor open over a row not shown";
                    EXPECT_LT(host->GetInplaceEditor()->BoundsRect().Left, host->ClientWidth()) << "the open editor stands out of sight";
                }
                if (!freesTheRow) {
                    // Accepted, the focus goes to the record left, shown, where typing is the user's
                    // own; refused, nothing the user typed reaches it.
                    if (refused) {
                        TypeToFocus("7");
                        KeyToFocus(Qt::Key_Return);
                        EXPECT_EQ(VarToStr(row->Properties()->EditContainer()->GetValue(0)), "r0") << "typed values went into another record";
                    }
                    if (host->GetIsEditing())
                        host->CancelEdit();
                } else {
                    if (host->GetIsEditing())
                        host->CancelEdit();
                    cat = nullptr;
                    row = b = nullptr;
                }
            }
}

} // namespace vgrid_row_hidden_under_the_editor
