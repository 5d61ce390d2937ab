// The program taking away the row or the record under the open editor (a handler of its own
// button or timer, outside the grid's events): the row freed, the grid's rows cleared, and in a
// grid of many records the record deleted or filtered out by the data controller. No editor stays
// open over what the grid no longer shows, and what was typed is stored in the record it was
// typed in or nowhere, never in another record; the keys typed after reach no editor out of sight.
#include "tests/toolkit/grid/MultiRecordGridTestSupport.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/data/cxFilter.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vgrid_program_takes_the_row {

using namespace vgtest;

class ProgramTakesTheRowTest : public MultiRecordGridTest {
protected:
    ProgramTakesTheRowTest() : MultiRecordGridTest({cxTextEditUnit::Initialize}) {}

public:
    // The grid of the layout with the rows "a", "b" and "c" (b refuses "999"), three records in
    // a grid of many, laid out on the active form.
    TcxCustomVerticalGrid* Build(bool manyRecords)
    {
        rows.clear();
        TcxCustomVerticalGrid* g = nullptr;
        if (manyRecords) {
            NewMultiRecordGrid(60);
            vgrid->SetLayoutStyle(lsMultiRecordView);
            g = vgrid;
        } else {
            g = grid;
        }
        for (const char* caption : {"a", "b", "c"}) {
            auto* row = g->Add<TcxEditorRow>();
            row->Properties()->SetCaption(caption);
            row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
            row->Properties()->EditProperties()->OnValidate = [](TObject*, Variant& value, std::string& text, bool& error) {
                if (VarToStr(value) == "999") {
                    error = true;
                    text = "refused";
                }
            };
            rows.push_back(row);
        }
        const auto captionOf = [this](TcxEditorRow* row) {
            return std::string(1, char('a' + (std::find(rows.begin(), rows.end(), row) - rows.begin())));
        };
        if (manyRecords) {
            vgrid->DataController()->SetRecordCount(3);
            for (int r = 0; r < 3; ++r)
                for (TcxEditorRow* row : rows)
                    SetText(row, r, captionOf(row) + std::to_string(r));
        } else {
            for (TcxEditorRow* row : rows)
                row->Properties()->SetValue(Variant(captionOf(row) + "0"));
        }
        g->SetBounds(0, 0, 300, 200);
        g->SetParent(form);
        g->HandleNeeded();
        EXPECT_TRUE(Activate(form));
        g->LayoutChanged();
        g->SetFocus();
        vcl::DrainPostedMessages();
        return g;
    }
    std::vector<TcxEditorRow*> rows;
    using MultiRecordGridTest::shown;
    using MultiRecordGridTest::vgrid;
};

struct Road {
    const char* name;
    bool manyOnly;
    std::function<void(ProgramTakesTheRowTest&, TcxCustomVerticalGrid*)> take;
};

// The records' values of the rows still in the grid, record by record ("a0 b0 c0 a1 ..."); the
// one record's values in a grid of one.
std::string RecordValues(ProgramTakesTheRowTest& t, TcxCustomVerticalGrid* g)
{
    std::string all;
    const int records = t.vgrid ? t.vgrid->DataController()->GetRecordCount() : 1;
    for (int r = 0; r < records; ++r)
        for (int i = 0; i < g->Rows()->GetCount(); ++i)
            if (auto* row = dynamic_cast<TcxEditorRow*>(g->Rows()->GetRow(i)))
                all += (all.empty() ? "" : " ") +
                       VarToStr(t.vgrid ? t.vgrid->DataController()->GetValue(r, row->Properties()->EditContainer()->DataItemIndex())
                                        : row->Properties()->GetValue());
    return all;
}

// Plays each road over "999" (refused) or "5" (accepted) typed in row b of the second record
// (of the one record), then types "7" and Enter as a user goes on. `expect` checks what stands.
void Play(ProgramTakesTheRowTest& t, const std::vector<Road>& roads,
          const std::function<void(const Road&, bool many, bool refused, bool gaveUp, TcxCustomVerticalGrid*)>& expect)
{
    for (bool many : {false, true})
        for (const Road& road : roads)
            for (bool refused : {false, true}) {
                if (road.manyOnly && !many)
                    continue;
                SCOPED_TRACE(testing::Message() << (many ? "many records, " : "one record, ") << road.name
                                                << (refused ? ", refused" : ", accepted"));
                TcxCustomVerticalGrid* g = t.Build(many);
                if (many)
                    t.vgrid->DataController()->ChangeFocusedRowIndex(1);
                g->SetFocusedRow(t.rows[1]);
                g->SetFocus();
                vcl::DrainPostedMessages();
                QTest::keyClick(g->Peer(), Qt::Key_F2);
                vcl::DrainPostedMessages();
                ASSERT_TRUE(g->GetIsEditing());
                testkeys::Keys(QString::fromLatin1(refused ? "999" : "5"));
                vcl::DrainPostedMessages();
                t.shown.clear();
                // Called as the program's own handler is: what it raises goes to the
                // application's handler.
                bool gaveUp = false;
                try {
                    road.take(t, g);
                } catch (...) {
                    gaveUp = true;
                    vcl::HandleCurrentException(g);
                }
                vcl::DrainPostedMessages();
                expect(road, many, refused, gaveUp, g);
                if (g->GetIsEditing())
                    g->CancelEdit();
                if (many) {
                    t.vgrid->Free();
                    t.vgrid = nullptr;
                } else {
                    g->ClearRows();
                }
                vcl::DrainPostedMessages();
            }
}

// The roads that hold: the row freed, the rows cleared, the record filtered out. A refusal told
// once keeps what was to go (the rows, the filter off) with the editor open on its record, shown;
// otherwise the edit ends, an accepted value in its own record, and the keys typed after open no
// editor out of sight and change no other record.
TEST_F(ProgramTakesTheRowTest, TheRowOrRecordOfTheOpenEditorTakenLeavesNoEditorOutOfSight)
{
    const std::vector<Road> roads{
        {"the row freed", false, [](auto& t, TcxCustomVerticalGrid*) { t.rows[1]->Free(); }},
        {"the rows cleared", false, [](auto&, TcxCustomVerticalGrid* g) { g->ClearRows(); }},
        {"the record filtered out", true,
         [](auto& t, TcxCustomVerticalGrid*) {
             t.vgrid->DataController()->Filter()->AddItem(nullptr, t.rows[0]->Properties()->EditContainer(), foNotEqual,
                                                          Variant(std::string("a1")), "a1");
             t.vgrid->DataController()->Filter()->SetActive(true);
         }},
    };
    Play(*this, roads, [this](const Road& road, bool many, bool refused, bool gaveUp, TcxCustomVerticalGrid* g) {
        const std::string name = road.name;
        // Freed, the row goes whatever its editor held: the edit ends with it, nothing is told.
        if (refused && name != "the row freed") {
            EXPECT_TRUE(gaveUp);
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            ASSERT_TRUE(g->GetIsEditing()) << "the typed text went";
            EXPECT_EQ(g->GetFocusedRow(), rows[1]);
            EXPECT_EQ(VarToStr(g->GetInplaceEditor()->GetEditingValue()), "999");
            EXPECT_TRUE(g->GetInplaceEditor()->Visible());
            if (many) {
                EXPECT_EQ(vgrid->DataController()->GetFocusedRecordIndex(), 1);
                EXPECT_GE(vgrid->DataController()->GetRowIndexByRecordIndex(1, false), 0) << "the record went from under the editor";
                EXPECT_EQ(RecordValues(*this, g), "a0 b0 c0 a1 b1 c1 a2 b2 c2");
            } else {
                EXPECT_EQ(RecordValues(*this, g), "a0 b0 c0");
            }
            return;
        }
        EXPECT_FALSE(gaveUp);
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(g->GetIsEditing()) << "an editor stays open over what the grid no longer shows";
        const std::string before = RecordValues(*this, g);
        if (name == "the record filtered out") {
            EXPECT_EQ(before, "a0 b0 c0 a1 5 c1 a2 b2 c2") << "the typed value not in its own record";
        }
        testkeys::Keys(QStringLiteral("7"));
        testkeys::Key(Qt::Key_Return);
        vcl::DrainPostedMessages();
        if (name == "the record filtered out") {
            // The keys go to the record that took the focus, shown.
            EXPECT_EQ(RecordValues(*this, g), "a0 7 c0 a1 5 c1 a2 b2 c2");
        } else {
            EXPECT_EQ(RecordValues(*this, g), before) << "keys typed out of sight stored";
        }
    });
}

// The program deleting the record under the open editor of a grid of many records (DeleteRecord)
// goes as the user's move off it: the edit ends before the record goes, an accepted value stored
// in the going record and no other (not in the record that takes its place); a refused one is
// told once and keeps the record, the editor open on it.
TEST_F(ProgramTakesTheRowTest, TheRecordOfTheOpenEditorDeletedGoesAsAMoveOffIt)
{
    const std::vector<Road> roads{
        {"the record deleted", true, [](auto& t, TcxCustomVerticalGrid*) { t.vgrid->DataController()->DeleteRecord(1); }},
    };
    Play(*this, roads, [this](const Road&, bool, bool refused, bool gaveUp, TcxCustomVerticalGrid* g) {
        EXPECT_EQ(gaveUp, refused);
        if (refused) {
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            EXPECT_EQ(RecordValues(*this, g), "a0 b0 c0 a1 b1 c1 a2 b2 c2") << "the record went over a refused value";
            ASSERT_TRUE(g->GetIsEditing());
            EXPECT_EQ(vgrid->DataController()->GetFocusedRecordIndex(), 1);
            return;
        }
        EXPECT_FALSE(g->GetIsEditing());
        EXPECT_EQ(RecordValues(*this, g), "a0 b0 c0 a2 b2 c2") << "the typed value stored in another record";
    });
}

// The program's other calls that take the record of the open editor away or hide it, and the
// user's Ctrl+Delete in the editor: each goes as the user's move off the record, as DeleteRecord and the filter criteria do (an incremental
// search keeps the record being edited in sight instead). An accepted value is stored in its own
// record and no editor stays open; a refused one is told once, the record stays with the editor
// open on it, shown.
TEST_F(ProgramTakesTheRowTest, TheProgramsOtherCallsTakingTheEditorsRecordGoAsAMoveOffIt)
{
    bool hideSecond = false;
    const auto hide = [&hideSecond](TcxCustomDataController*, int record, bool& accept) {
        if (hideSecond && record == 1)
            accept = false;
    };
    const std::vector<Road> roads{
        {"DeleteFocused", true, [](auto& t, TcxCustomVerticalGrid*) { t.vgrid->DataController()->DeleteFocused(); }},
        {"Delete by Ctrl+Delete in the editor", true,
         [](auto& t, TcxCustomVerticalGrid*) {
             t.vgrid->OptionsData()->DeletingConfirmation = false;
             testkeys::Key(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"DeleteSelection", true,
         [](auto& t, TcxCustomVerticalGrid*) {
             t.vgrid->DataController()->ChangeRowSelection(1, true);
             t.vgrid->DataController()->DeleteSelection();
         }},
        {"SetRecordCount", true, [](auto& t, TcxCustomVerticalGrid*) { t.vgrid->DataController()->SetRecordCount(1); }},
        {"an incremental filter", true,
         [](auto& t, TcxCustomVerticalGrid*) {
             (void)t.vgrid->DataController()->SetIncrementalFilter(t.rows[0]->Properties()->EditContainer()->DataItemIndex(), "a2");
         }},
        {"a filter handler set", true,
         [&](auto& t, TcxCustomVerticalGrid*) {
             hideSecond = true;
             t.vgrid->DataController()->SetOnFilterRecord(hide);
         }},
        {"the filter handler's condition changed, then Refresh", true,
         [&](auto& t, TcxCustomVerticalGrid*) {
             t.vgrid->DataController()->SetOnFilterRecord(hide);
             hideSecond = true;
             t.vgrid->DataController()->Refresh();
         }},
    };
    Play(*this, roads, [&](const Road& road, bool, bool refused, bool gaveUp, TcxCustomVerticalGrid* g) {
        const std::string name = road.name;
        const bool deleted = name.rfind("Delete", 0) == 0, cut = name == "SetRecordCount";
        if (name == "an incremental filter") {
            // The search the user types keeps the record being edited: nothing goes from under
            // the editor, which stays open on its record, shown, with the typed text.
            EXPECT_FALSE(gaveUp);
            EXPECT_TRUE(shown.empty());
            ASSERT_TRUE(g->GetIsEditing());
            EXPECT_EQ(VarToStr(g->GetInplaceEditor()->GetEditingValue()), refused ? "999" : "5");
            EXPECT_GE(vgrid->DataController()->GetRowIndexByRecordIndex(1, false), 0) << "the edited record hidden under its editor";
            EXPECT_EQ(vgrid->DataController()->GetRowIndexByRecordIndex(0, false), -1) << "the search hid nothing";
        } else if (refused) {
            // A key's refusal goes to the application's handler inside the key's event.
            EXPECT_EQ(gaveUp, name.find("Ctrl+Delete") == std::string::npos);
            EXPECT_EQ(shown, std::vector<std::string>{"refused."});
            EXPECT_TRUE(g->GetIsEditing());
            EXPECT_EQ(vgrid->DataController()->GetFocusedRecordIndex(), 1);
            EXPECT_GE(vgrid->DataController()->GetRowIndexByRecordIndex(1, false), 0) << "the record went from under the editor";
        } else {
            EXPECT_FALSE(gaveUp);
            EXPECT_TRUE(shown.empty());
            EXPECT_FALSE(g->GetIsEditing()) << "an editor stays open over a record the grid no longer shows";
            EXPECT_EQ(RecordValues(*this, g), deleted ? "a0 b0 c0 a2 b2 c2" : cut ? "a0 b0 c0" : "a0 b0 c0 a1 5 c1 a2 b2 c2");
        }
        if (g->GetIsEditing())
            g->CancelEdit();
        hideSecond = false;
        try {
            vgrid->DataController()->SetOnFilterRecord({});
            vgrid->DataController()->ResetIncrementalFilter();
        } catch (...) {
            ADD_FAILURE() << "the clean-up raised";
        }
    });
}


// An editor opened and left unchanged (F2 alone), its record hidden by the program: a filter
// handler refreshed or the filter criteria take the record with its editor, an incremental search
// keeps the record being edited. Either way no editor stays open over a record the grid does not
// show, and the keys typed after are stored in a record shown.
TEST_F(ProgramTakesTheRowTest, AnUnchangedEditorsRecordHiddenByTheProgramLeavesNoEditorOutOfSight)
{
    bool hideSecond = false;
    const auto hide = [&hideSecond](TcxCustomDataController*, int record, bool& accept) {
        if (hideSecond && record == 1)
            accept = false;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> roads{
        {"an incremental search",
         [this] {
             (void)vgrid->DataController()->SetIncrementalFilter(rows[0]->Properties()->EditContainer()->DataItemIndex(), "a2");
         }},
        {"a filter handler's condition changed, then Refresh",
         [&] {
             vgrid->DataController()->SetOnFilterRecord(hide);
             hideSecond = true;
             vgrid->DataController()->Refresh();
         }},
        {"the filter criteria", [this] {
             vgrid->DataController()->Filter()->AddItem(nullptr, rows[0]->Properties()->EditContainer(), foNotEqual,
                                                        Variant(std::string("a1")), "a1");
             vgrid->DataController()->Filter()->SetActive(true);
         }},
    };
    for (const auto& [name, take] : roads) {
        SCOPED_TRACE(name);
        TcxCustomVerticalGrid* g = Build(true);
        vgrid->DataController()->ChangeFocusedRowIndex(1);
        g->SetFocusedRow(rows[1]);
        g->SetFocus();
        vcl::DrainPostedMessages();
        QTest::keyClick(g->Peer(), Qt::Key_F2);
        vcl::DrainPostedMessages();
        ASSERT_TRUE(g->GetIsEditing());
        take();
        vcl::DrainPostedMessages();
        const int focused = vgrid->DataController()->GetFocusedRecordIndex();
        if (g->GetIsEditing()) {
            EXPECT_GE(vgrid->DataController()->GetRowIndexByRecordIndex(focused, false), 0)
                << "an editor stays open on record " << focused << ", which the grid no longer shows";
        }
        testkeys::Keys(QStringLiteral("7"));
        testkeys::Key(Qt::Key_Return);
        vcl::DrainPostedMessages();
        const int item = rows[1]->Properties()->EditContainer()->DataItemIndex();
        int typedInto = -1;
        for (int r = 0; r < vgrid->DataController()->GetRecordCount(); ++r)
            if (VarToStr(vgrid->DataController()->GetValue(r, item)) == "7")
                typedInto = r;
        ASSERT_GE(typedInto, 0) << "the typed keys went nowhere";
        EXPECT_GE(vgrid->DataController()->GetRowIndexByRecordIndex(typedInto, false), 0)
            << "keys typed stored in record " << typedInto << ", which the grid does not show";
        if (g->GetIsEditing())
            g->CancelEdit();
        hideSecond = false;
        vgrid->Free();
        vgrid = nullptr;
        vcl::DrainPostedMessages();
    }
}

} // namespace vgrid_program_takes_the_row
