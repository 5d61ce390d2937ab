// A grid on a form whose menu holds short cuts: Esc (取消), Enter (确定), Ctrl+S (保存) and F5
// (刷新), beside a Cancel button. The focused grid claims Esc only while it has something Esc ends
// there (a record holding changes or just inserted, an incremental search); every other key, and
// Esc with nothing to end, is the menu's, whatever state the grid is in.
#include "GridBesideFormHearers.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/toolkit/controls/ControlsTestSupport.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {
namespace vgrid_menu_shortcuts {

using namespace vgtest;

void Turn()
{
    QCoreApplication::processEvents();
    vcl::DrainPostedMessages();
}

// A key to the widget with the focus, as a user types it.
void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {})
{
    Turn();
    QWidget* w = FocusedWidget();
    ASSERT_NE(w, nullptr) << "no widget has the focus";
    QString t = text;
    if (t.isEmpty() && QTest::keyToAscii(key) && !(m & Qt::ControlModifier))
        t = QString(QChar(QTest::keyToAscii(key)));
    QTest::sendKeyEvent(QTest::Click, w, key, t, m);
    Turn();
}

void Type(const char* text)
{
    for (const char* p = text; *p; ++p)
        Key(Qt::Key(QChar(*p).toUpper().unicode()), Qt::NoModifier, QString(QChar(*p)));
}

struct EscsOverARecord;

class GridBesideMenuTest : public GridBesideFormHearersTest {
protected:
    void SetUp() override
    {
        GridBesideFormHearersTest::SetUp();
        form->SetBounds(100, 100, 520, 320);
        MakeHearers({{"取消", ShortCut(VK_ESCAPE, TShiftState{})},
                     {"确定", ShortCut(VK_RETURN, TShiftState{})},
                     {"保存", ShortCut('S', TShiftState{ssCtrl})},
                     {"刷新", ShortCut(VK_F5, TShiftState{})}},
                    420);
        Hearers(true, true);
    }

    void PlayEscsOverARecordToCancel(const EscsOverARecord& c);
};

// What leaves the focused multi-record grid with a record to cancel: a value typed and its editor
// closed by a move or by Enter (the record holds the change, not posted), a record inserted by
// Insert or by the program. The first Esc is the grid's: the record goes back, the menu and the
// Cancel button hear nothing; the next Esc, with nothing left to cancel, runs the menu's 取消.
// (Enter here stores the typed value: the menu holds no Enter.)
TEST_F(GridBesideMenuTest, AFocusedGridWithARecordToCancelTakesTheFirstEscTheMenuTheNext)
{
    items["确定"]->ShortCut = scNone;
    struct Road {
        const char* name;
        std::function<void()> make;
        int records;   // while the record is open
    };
    const Road roads[] = {
        {"typed, then Down", [] { Type("x"); Key(Qt::Key_Down); }, 3},
        {"typed, then Enter", [] { Type("x"); Key(Qt::Key_Return); }, 3},
        {"Insert", [] { Key(Qt::Key_Insert); }, 4},
        {"the program's Append", [this] { vgrid->DataController()->Append(); }, 4},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView));
        road.make();
        ASSERT_FALSE(vgrid->GetIsEditing());
        ASSERT_TRUE(vgrid->Focused());
        ASSERT_TRUE(State().Contains(dceModified) || State().Contains(dceInsert));
        ASSERT_EQ(vgrid->GetRecordCount(), road.records);
        TakeHeard();
        Key(Qt::Key_Escape);
        EXPECT_TRUE(State().Empty());
        EXPECT_EQ(vgrid->GetRecordCount(), 3);
        EXPECT_EQ(Text(rows[0], 0), "n0");
        EXPECT_EQ(TakeHeard(), Heard{}) << "the first Esc";
        Key(Qt::Key_Escape);
        EXPECT_EQ(TakeHeard(), (Heard{{"取消", 1}})) << "the second Esc";
    }
}

// An editor open on a record that holds a change from another row (typed in Name, then Down to
// Serial), on a form with the menu, the Cancel button or both: each Esc ends one thing, innermost
// first: a changed editor (its value back), then the record (the change from the other row back,
// whether the editor that stood was changed or not); neither the menu nor the Cancel button hears
// those Escs, and the Esc after both is theirs (the menu's where it holds Esc).
struct EscsOverARecord {
    const char* name;
    std::function<void()> open;
    int grids;   // the Escs the grid takes before the form's
};

void GridBesideMenuTest::PlayEscsOverARecordToCancel(const EscsOverARecord& c)
{
    const std::tuple<const char*, bool, bool> forms[] = {
        {"the menu and the Cancel button", true, true},
        {"the Cancel button alone", false, true},
        {"the menu alone", true, false},
    };
    for (const auto& [where, withMenu, withCancel] : forms) {
        SCOPED_TRACE(testing::Message() << where << ", " << c.name);
        Hearers(withMenu, withCancel);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView));
        Type("x");
        Key(Qt::Key_Down);
        ASSERT_EQ(vgrid->GetFocusedRow(), rows[1]);
        ASSERT_TRUE(State().Contains(dceModified));
        c.open();
        ASSERT_TRUE(vgrid->GetIsEditing());
        TakeHeard();
        for (int i = 0; i < c.grids; ++i) {
            Key(Qt::Key_Escape);
            EXPECT_EQ(TakeHeard(), Heard{}) << "Esc " << i + 1;
        }
        EXPECT_FALSE(vgrid->GetIsEditing());
        EXPECT_TRUE(State().Empty()) << "the record is not cancelled";
        EXPECT_EQ(Text(rows[0], 0), "n0");
        EXPECT_EQ(Text(rows[1], 0), "");
        Key(Qt::Key_Escape);
        EXPECT_EQ(TakeHeard(), (Heard{{withMenu ? "取消" : "Cancel", 1}})) << "the Esc after";
    }
}

TEST_F(GridBesideMenuTest, EscsOnAChangedEditorOverARecordToCancelEndItThenTheRecordThenReachTheForm)
{
    const EscsOverARecord cases[] = {
        {"an editor opened by F2 and changed", [] { Key(Qt::Key_F2); Type("z"); }, 2},
        {"an editor opened by a typed key", [] { Type("z"); }, 2},
    };
    for (const EscsOverARecord& c : cases)
        PlayEscsOverARecordToCancel(c);
}

// The same with the editor opened by F2 and left unchanged: the grid claims Esc for its record,
// so the first Esc is the grid's and ends the innermost thing, the editor (the record stays in its
// editing state); the second cancels the record (Name back to "n0"); neither the menu nor the
// Cancel button hears them, and the third is the form's. (The first Esc went past the grid: with
// a Cancel button Cancel was clicked and the change kept.)
TEST_F(GridBesideMenuTest, EscOnAnUnchangedEditorOverARecordToCancelCancelsTheRecordBeforeTheForm)
{
    PlayEscsOverARecordToCancel({"an editor opened by F2, unchanged", [] { Key(Qt::Key_F2); }, 2});
}

// The same road in every kind the grid edits in place (whatever inside the editor holds the
// focus: its field, a radio button, the box), the unchanged editor opened by F2 on a third row of
// the kind, on a form with a Cancel button: the first Esc closes the editor, the second cancels
// the record; Cancel is not clicked.
TEST_F(GridBesideMenuTest, EscOnAnUnchangedEditorOfEveryKindOverARecordToCancelCancelsTheRecord)
{
    for (const kindtest::Kind& k : kindtest::InplaceKinds()) {
        if (k.dropsAtOnce)
            continue;   // its popup takes the first Esc
        SCOPED_TRACE(k.name);
        Hearers(false, true);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsMultiRecordView, &k));
        Type("x");
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        ASSERT_EQ(vgrid->GetFocusedRow(), rows[2]);
        ASSERT_TRUE(State().Contains(dceModified));
        Key(Qt::Key_F2);
        ASSERT_TRUE(vgrid->GetIsEditing());
        TakeHeard();
        Key(Qt::Key_Escape);
        EXPECT_FALSE(vgrid->GetIsEditing());
        EXPECT_EQ(TakeHeard(), Heard{}) << "the first Esc";
        EXPECT_TRUE(State().Contains(dceModified)) << "the first Esc is the editor's";
        Key(Qt::Key_Escape);
        EXPECT_EQ(TakeHeard(), Heard{}) << "the second Esc";
        EXPECT_TRUE(State().Empty()) << "the record is not cancelled";
        EXPECT_EQ(Text(rows[0], 0), "n0");
        if (!State().Empty())
            vgrid->DataController()->Cancel();
    }
}

// Keys nobody claims stay the menu's while the grid holds a record to cancel, an open editor or
// nothing at all: Ctrl+S and F5 run their items once and leave the record and the editor as they
// were; Enter on a grid with no editor open runs 确定.
TEST_F(GridBesideMenuTest, KeysNoControlClaimsRunTheMenuInEveryStateOfTheGrid)
{
    struct State_ {
        const char* name;
        TcxvgLayoutStyle style;
        std::function<void()> make;
        bool editing;
    };
    const State_ states[] = {
        {"one record, nothing open", lsSingleRecordView, [] {}, false},
        {"records side by side, nothing open", lsMultiRecordView, [] {}, false},
        {"records side by side, a record to cancel", lsMultiRecordView, [] { Type("x"); Key(Qt::Key_Down); }, false},
        {"records side by side, a record inserted", lsMultiRecordView, [] { Key(Qt::Key_Insert); }, false},
        {"one record, an editor changed", lsSingleRecordView, [] { Type("x"); }, true},
        {"records side by side, an editor changed", lsMultiRecordView, [] { Type("x"); }, true},
    };
    for (const State_& s : states)
        for (const auto& [key, mods, item] :
             {std::tuple{Qt::Key_S, Qt::KeyboardModifiers(Qt::ControlModifier), "保存"},
              std::tuple{Qt::Key_F5, Qt::KeyboardModifiers(Qt::NoModifier), "刷新"},
              std::tuple{Qt::Key_Return, Qt::KeyboardModifiers(Qt::NoModifier), "确定"}}) {
            if (key == Qt::Key_Return && s.editing)
                continue;   // Enter in an open editor is the editor's (it stores the value)
            SCOPED_TRACE(testing::Message() << s.name << ", " << item);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(s.style));
            s.make();
            ASSERT_EQ(vgrid->GetIsEditing(), s.editing);
            const TcxDataControllerEditState before = State();
            const int records = vgrid->GetRecordCount();
            TakeHeard();
            Key(key, mods);
            EXPECT_EQ(TakeHeard(), (Heard{{item, 1}}));
            EXPECT_EQ(vgrid->GetIsEditing(), s.editing);
            EXPECT_TRUE(State() == before);
            EXPECT_EQ(vgrid->GetRecordCount(), records);
        }
}

// An incremental search running in the focused grid ends by Esc (the grid's search keys): after
// "n2" typed with the search on, the first Esc ends the search and neither the menu nor the
// Cancel button hears of it; the next is theirs, in both layouts. (The first Esc ran the menu's
// 取消 or clicked Cancel, and the search went on.)
TEST_F(GridBesideMenuTest, AnIncrementalSearchTakesTheFirstEscBeforeTheMenuAndTheCancelButton)
{
    for (bool withMenu : {true, false}) {
        for (TcxvgLayoutStyle style : {lsSingleRecordView, lsMultiRecordView}) {
            SCOPED_TRACE(testing::Message() << (withMenu ? "with the menu" : "the Cancel button alone") << ", layout "
                                            << style);
            form->SetPopupMenu(withMenu ? menu : nullptr);
            ASSERT_NO_FATAL_FAILURE(ShowGrid(style));
            vgrid->OptionsBehavior()->SetIncSearch(true);
            vgrid->OptionsBehavior()->SetIncSearchItem(rows[0]);
            Type("n2");
            ASSERT_TRUE(vgrid->Controller()->IsIncSearching());
            ASSERT_EQ(Focused(), 2);
            TakeHeard();
            Key(Qt::Key_Escape);
            EXPECT_FALSE(vgrid->Controller()->IsIncSearching());
            EXPECT_EQ(TakeHeard(), Heard{}) << "the first Esc";
            Key(Qt::Key_Escape);
            EXPECT_EQ(TakeHeard(), (Heard{{withMenu ? "取消" : "Cancel", 1}})) << "the second Esc";
        }
    }
}

// A record inserted into the grid of one record at a time (Insert, the program's Append) and
// left untouched: Esc outside an editor cancels it there as side by side (the grid's Esc is the
// data controller's Cancel), and neither the menu nor the Cancel button hears the first Esc.
TEST_F(GridBesideMenuTest, EscDropsARecordInsertedIntoTheGridOfOneRecord)
{
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"Insert", [] { Key(Qt::Key_Insert); }},
        {"the program's Append", [this] { vgrid->DataController()->Append(); }},
    };
    for (const auto& [name, make] : roads) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(ShowGrid(lsSingleRecordView));
        make();
        ASSERT_EQ(vgrid->GetRecordCount(), 4);
        ASSERT_TRUE(State().Contains(dceInsert));
        TakeHeard();
        Key(Qt::Key_Escape);
        EXPECT_EQ(vgrid->GetRecordCount(), 3);
        EXPECT_TRUE(State().Empty());
        EXPECT_EQ(TakeHeard(), Heard{});
    }
}

} // namespace vgrid_menu_shortcuts
} // namespace
