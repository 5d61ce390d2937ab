// The grid control: construction, class checks, options and their clamps, the header width rule,
// loading a form, renaming, and the console's use of 50 rows built in code.
#include "VGridTestSupport.h"

#include "platform/rtl/Streams.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include <QTest>

using namespace vgtest;

namespace {

// A row of a form as the reading of the form gives it to the grid: its defined properties, each
// an integer, read by name from the stream, then the grid made its parent.
TcxCustomRow* RowReadFromAForm(TcxVerticalGrid* grid, TcxCustomRow* row, std::initializer_list<std::pair<const char*, int>> properties)
{
    // The stream holds bare integers without their names, so the writing and the reading must walk
    // the same list in the same order: the third integer written is handed to the third name.
    TMemoryStream stream;
    {
        // The inner block ends the writer before the stream is rewound, so what it still holds in
        // its buffer has reached the stream when the reader starts.
        TWriter writer(&stream, 64);
        for (const auto& property : properties)
            writer.WriteInteger(property.second);
    }
    stream.SetPosition(0);
    TReader reader(&stream, 64);
    for (const auto& property : properties)
        row->ReadDefinedProperty(property.first, &reader);
    // The row joins the grid with its ID, ParentID and Index already read, which is what the
    // nesting is built from at the end of the load.
    row->SetParentComponent(grid);
    return row;
}

// The end of a form's reading: the grid's own version read back, then Loaded.
void GridReadFromAForm(TcxVerticalGrid* grid)
{
    TMemoryStream stream;
    {
        TWriter writer(&stream, 16);
        grid->WriteVersion(&writer);
    }
    stream.SetPosition(0);
    TReader reader(&stream, 16);
    grid->ReadVersion(&reader);
    // Loaded has to come after the last row: a ParentID may name a row read later, so parents can
    // be looked up once the whole set is there.
    grid->Loaded();
}

} // namespace

// Pins the values a grid has straight from its constructor. Later tests lean on several of them,
// such as the minimum value width of 40 and the minimum header width of 24.
TEST_F(VGridTest, NewGridDefaults)
{
    auto* plain = new TcxVerticalGrid(form);
    EXPECT_EQ(plain->Width(), 150);
    EXPECT_EQ(plain->Height(), 200);
    // Even without rows the grid has one record, and the focused index is 0 rather than -1.
    EXPECT_EQ(plain->GetRecordCount(), 1);
    EXPECT_EQ(plain->DataController()->GetFocusedRowIndex(), 0);
    EXPECT_FALSE(plain->HasRows());
    EXPECT_EQ(plain->LayoutStyle(), ulsSingleRecordView);
    EXPECT_TRUE(dynamic_cast<TcxInspectorViewInfo*>(plain->ViewInfo()));
    EXPECT_TRUE(dynamic_cast<TcxvgSingleRecordScrollStrategy*>(plain->Scroller()->Strategy()));
    TcxvgOptionsView* o = plain->OptionsView();
    EXPECT_EQ(o->RowHeaderWidth(), 100);
    EXPECT_EQ(o->ValueWidth(), 100);
    EXPECT_EQ(o->RowHeaderMinWidth(), 24);
    EXPECT_EQ(o->ValueMinWidth(), 40);
    EXPECT_EQ(o->GridLines(), vglBoth);
    EXPECT_EQ(o->PaintStyle(), psdotNet);
    EXPECT_EQ(o->GridLineColor(), clBtnFace);
    EXPECT_FALSE(plain->OptionsBehavior()->AlwaysShowEditor());
    EXPECT_TRUE(plain->OptionsBehavior()->CellHints());
    EXPECT_TRUE(plain->OptionsData()->Editing() && plain->OptionsData()->CancelOnExit);
    EXPECT_TRUE(plain->CategoryFont()->GetStyle() & FontStyle(fsBold));
    // The root's ID of -1 is what a top-level row stores as its ParentID, as the form-loading test
    // below does.
    EXPECT_EQ(plain->Root()->RowID(), -1);
}

// An option that was not assigned follows the paint style, and an assigned one wins over it.
// RestoreDefaults drops the assignments but keeps the style: the values that come back are
// psDelphi's clBtnShadow and true, not the clBtnFace and false of a new grid.
TEST_F(VGridTest, PaintStyleDecidesUnassignedValues)
{
    TcxvgOptionsView* o = grid->OptionsView();
    o->SetPaintStyle(psDelphi);
    EXPECT_TRUE(grid->OptionsBehavior()->AlwaysShowEditor());
    EXPECT_EQ(o->GridLineColor(), clBtnShadow);
    o->SetGridLineColor(clRed);
    EXPECT_EQ(o->GridLineColor(), clRed);
    // False is also what psdotNet gives, so it is the psDelphi style set above that makes this an
    // assignment against the default.
    grid->OptionsBehavior()->SetAlwaysShowEditor(false);
    EXPECT_FALSE(grid->OptionsBehavior()->AlwaysShowEditor());
    grid->RestoreDefaults();
    EXPECT_TRUE(grid->OptionsBehavior()->AlwaysShowEditor());
    EXPECT_EQ(o->GridLineColor(), clBtnShadow);
}

// Values out of range are moved to the nearest allowed one instead of being refused.
TEST_F(VGridTest, OptionClamps)
{
    TcxvgOptionsView* o = grid->OptionsView();
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<int()> get;
        int expected;
    };
    // The cases share one grid and build on each other, so their order matters. The minimum goes
    // back to 40 so that a width of 30 becomes 40, and raising the minimum to 60 then lifts that
    // stored 40 to 60. RowHeaderWidth 10 becomes 24 while the header minimum still has its
    // default, before the next case takes that minimum to 0.
    const Case cases[] = {
        {"ValueMinWidth 10", [&] { o->SetValueMinWidth(10); }, [&] { return o->ValueMinWidth(); }, 20},
        {"ValueMinWidth back to 40", [&] { o->SetValueMinWidth(40); }, [&] { return o->ValueMinWidth(); }, 40},
        {"ValueWidth 30", [&] { o->SetValueWidth(30); }, [&] { return o->ValueWidth(); }, 40},
        {"ValueMinWidth 60 re-applies ValueWidth", [&] { o->SetValueMinWidth(60); }, [&] { return o->ValueWidth(); }, 60},
        {"RowHeaderWidth 10", [&] { o->SetRowHeaderWidth(10); }, [&] { return o->RowHeaderWidth(); }, 24},
        {"RowHeaderMinWidth -3", [&] { o->SetRowHeaderMinWidth(-3); }, [&] { return o->RowHeaderMinWidth(); }, 0},
        {"RowHeight -7", [&] { o->SetRowHeight(-7); }, [&] { return o->RowHeight(); }, -1},
        {"BandsInterval -2", [&] { o->SetBandsInterval(-2); }, [&] { return o->BandsInterval(); }, 0},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(c.get(), c.expected) << c.what;
    }
}

TEST_F(VGridTest, RowClassCheckUsesTheOverridableText)
{
    // The error text is looked up when the error is raised, so a replacement set at run time shows
    // in the message.
    cxSetResourceString(&cxSvgInvalidRowClass, "Row kind refused");
    try {
        grid->Add(TcxCustomRowClass::Of<TcxCustomEditorRow>());
        // A non-fatal failure, so the test still goes on to put the resource text back.
        ADD_FAILURE() << "no error";
    } catch (const EcxVerticalGridError& e) {
        EXPECT_EQ(e.Message, "Row kind refused");
    }
    // An empty class reference gets the same kind of error as a class that may not be added.
    EXPECT_THROW(grid->Add(TcxCustomRowClass()), EcxVerticalGridError);
    // Sets the text again, so that the replacement does not reach tests that run later in the same
    // process.
    cxSetResourceString(&cxSvgInvalidRowClass, "Can't create row");
    EXPECT_FALSE(grid->HasRows());
    EXPECT_EQ(form->ComponentCount(), 1);   // nothing created
    EXPECT_NO_THROW(grid->Add<TcxCategoryRow>());
    EXPECT_NO_THROW(grid->Add<TcxMultiEditorRow>());
}

TEST_F(VGridTest, NavigationOverVisibleRows)
{
    // The tree is category a with child a1, then b beside a at the top level. b stays hidden to
    // the end, so a1 is the one row that can follow a.
    auto* a = grid->Add<TcxCategoryRow>();
    auto* a1 = grid->AddChild<TcxEditorRow>(a);
    auto* b = AddEditor("Second");
    a->SetVisible(false);
    b->SetVisible(false);
    // Only top-level rows count, even when a hidden row has visible children.
    EXPECT_EQ(grid->FirstVisibleRow(), nullptr);
    // a1 is not hidden itself; its hidden parent is enough to make it count as not visible.
    EXPECT_FALSE(grid->IsRowVisible(a1));
    a->SetVisible(true);
    a->Collapse(false);
    // With a collapsed its child is skipped, and b is hidden, so nothing follows a.
    EXPECT_EQ(grid->NextVisibleRow(a), nullptr);
    a->Expand(false);
    EXPECT_EQ(grid->NextVisibleRow(a), a1);
    EXPECT_EQ(grid->LastVisibleRow(), a1);
    // A null row means starting from the end, which gives the last visible row.
    EXPECT_EQ(grid->PrevVisibleRow(nullptr), a1);
    // The search by caption ignores case and also finds a hidden row; the search by name below
    // ignores case too.
    EXPECT_EQ(grid->RowByCaption("second"), b);
    a1->SetName("EditorA1");
    EXPECT_EQ(grid->RowByName("editora1"), a1);
    grid->FullCollapse();
    EXPECT_FALSE(a->Expanded());
    grid->FullExpand();
    EXPECT_TRUE(a->Expanded());
}

TEST_F(VGridTest, LoadingAFormRebuildsTheNesting)
{
    // A form read flat: rows hang under the root in reading order with their stream values.
    struct Stored {
        int id, parentID, index;
    };
    // Row 11 names parent 12 before 12 has been read, and 12 comes after 10 although its index is
    // lower. Neither the parent nor the place can therefore be settled while the rows are being
    // read.
    const Stored stored[] = {{10, -1, 1}, {11, 12, 0}, {12, -1, 0}, {13, 12, 1}, {14, 11, 0}};
    // Loading is switched on before the first row is made, and Loaded in GridReadFromAForm ends
    // the load.
    grid->SetLoading(true);
    std::vector<TcxCustomRow*> rows;
    for (const Stored& s : stored)
        rows.push_back(RowReadFromAForm(grid, new TcxEditorRow(form),
                                        {{"ID", s.id}, {"ParentID", s.parentID}, {"Index", s.index}, {"Version", 1}}));
    GridReadFromAForm(grid);
    // 12 first, then 10; under 12: 11 (with 14 under it), then 13.
    TcxVerticalGridRows* list = grid->Rows();
    ASSERT_EQ(list->GetCount(), 5);
    // Positions in reading order: rows[2] is ID 12, rows[1] is 11, rows[4] is 14, rows[3] is 13
    // and rows[0] is 10. The list runs depth first, so 14 comes directly after its parent 11 and
    // before 13.
    const int order[] = {2, 1, 4, 3, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->GetRow(i), rows[order[i]]) << i;
    EXPECT_EQ(rows[4]->GetParent(), rows[1]);
    // Levels count from 0 at the top: 12 is at 0, 11 at 1 and 14 at 2.
    EXPECT_EQ(rows[4]->GetLevel(), 2);
    EXPECT_FALSE(grid->OptionsBehavior()->AlwaysShowEditor());
}

namespace {
// The grid's stream values written and read back into another grid, as a form replays them.
std::vector<std::string> ReplayGridValues(TcxCustomVerticalGrid* source, TcxCustomVerticalGrid* target)
{
    // Returns the names in the order they were written, so that a caller can check what was stored
    // as well as what came back.
    TMemoryStream stream;
    {
        TWriter writer(&stream, 64);
        source->WriteStreamValues(&writer);
    }
    stream.SetPosition(0);
    TReader reader(&stream, 64);
    std::vector<std::string> names;
    target->SetLoading(true);
    // The stream alternates a name and its value. The loop takes the name and ReadStreamValue must
    // take exactly the value, or the next ReadString would start in the wrong place.
    while (!reader.EndOfStream()) {
        names.push_back(reader.ReadString());
        target->ReadStreamValue(names.back(), &reader);
    }
    target->Loaded();
    return names;
}
} // namespace

TEST_F(VGridTest, GridValuesStreamOnlyWhatDiffersAndReadBack)
{
    auto* plain = new TcxVerticalGrid(form);
    // An untouched grid stores nothing but its version.
    EXPECT_EQ(ReplayGridValues(plain, new TcxVerticalGrid(form)), std::vector<std::string>{"Version"});

    TcxvgOptionsView* v = grid->OptionsView();
    TcxvgOptionsBehavior* b = grid->OptionsBehavior();
    v->SetPaintStyle(psDelphi);
    v->SetGridLineColor(clRed);
    v->SetGridLines(vglHorizontal);
    v->SetScrollBars(ssVertical);
    // The minimum has to drop to 20 first; with the default of 40 still in force, the width of 30
    // below would be raised to 40 before it was ever written.
    v->SetValueMinWidth(20);
    v->SetValueWidth(30);   // below the default minimum: must survive the read
    v->SetRowHeight(22);
    v->SetShowHeaders(false);
    b->SetAlwaysShowEditor(false);   // assigned against the 3D style's default
    b->SetGoToNextCellOnTab(true);
    b->SetCellHints(false);   // on by default: stored when off
    b->RowSizing = true;
    auto* copy = new TcxVerticalGrid(form);
    const std::vector<std::string> names = ReplayGridValues(grid, copy);
    EXPECT_EQ(names.back(), "Version");
    EXPECT_EQ(std::count(names.begin(), names.end(), "OptionsView.CellAutoHeight"), 0);   // default: not written
    TcxvgOptionsView* cv = copy->OptionsView();
    TcxvgOptionsBehavior* cb = copy->OptionsBehavior();
    EXPECT_EQ(cv->PaintStyle(), psDelphi);
    // The mark of being assigned must come back along with the colour, or the copy would treat
    // clRed as a value that its paint style may replace.
    EXPECT_TRUE(cv->IsGridLineColorAssigned());
    EXPECT_EQ(cv->GridLineColor(), clRed);
    EXPECT_EQ(cv->GridLines(), vglHorizontal);
    EXPECT_EQ(cv->ScrollBars(), ssVertical);
    EXPECT_EQ(cv->ValueMinWidth(), 20);
    EXPECT_EQ(cv->ValueWidth(), 30);
    EXPECT_EQ(cv->RowHeight(), 22);
    EXPECT_FALSE(cv->ShowHeaders());
    EXPECT_TRUE(cb->IsAlwaysShowEditorAssigned());
    EXPECT_FALSE(cb->AlwaysShowEditor());
    EXPECT_TRUE(cb->GoToNextCellOnTab());
    EXPECT_FALSE(cb->CellHints());
    EXPECT_TRUE(cb->RowSizing);

    // A name the grid does not know and a value outside an enumeration are read errors.
    TMemoryStream bad;
    {
        // PaintStyle gets a string that names none of its values.
        TWriter writer(&bad, 64);
        writer.WriteString("psNoSuchStyle");
        writer.WriteInteger(1);
    }
    bad.SetPosition(0);
    TReader reader(&bad, 64);
    EXPECT_THROW(copy->ReadStreamValue("OptionsView.PaintStyle", &reader), EReadError);
    // The failed read leaves the option at the value it had.
    EXPECT_EQ(cv->PaintStyle(), psDelphi);
    EXPECT_THROW(copy->ReadStreamValue("OptionsView.NoSuchOption", &reader), EReadError);
}

// Two rows that name each other as parent must not form a loop. Row 1 goes under row 2; putting
// row 2 under row 1 would then close the circle, so row 2 stays at the top level.
TEST_F(VGridTest, LoadingACycleLeavesTheRowInPlace)
{
    grid->SetLoading(true);
    std::vector<TcxCustomRow*> rows;
    // 1 says its parent is 2, 2 says its parent is 1.
    for (auto [id, parent] : {std::pair{1, 2}, std::pair{2, 1}})
        rows.push_back(RowReadFromAForm(grid, new TcxCategoryRow(form), {{"ID", id}, {"ParentID", parent}, {"Index", 0}}));
    GridReadFromAForm(grid);
    EXPECT_EQ(rows[0]->GetParent(), rows[1]);
    // A top-level row reports a null parent, not the grid's root.
    EXPECT_EQ(rows[1]->GetParent(), nullptr);
    // Neither row has dropped out of the list, as both would if they hung under each other and not
    // under the root.
    EXPECT_EQ(grid->Rows()->GetCount(), 2);
}

// A row follows the grid's new name when its own name begins with the old one: Grid1Row3 becomes
// Grid2Row3. MyGrid1Row has the old name in the middle and is left alone.
TEST_F(VGridTest, RenamingTheGridRenamesItsRows)
{
    grid->SetName("Grid1");
    TcxEditorRow* r3 = AddEditor();
    r3->SetName("Grid1Row3");
    TcxEditorRow* other = AddEditor();
    other->SetName("OtherRow");
    TcxEditorRow* inside = AddEditor();
    inside->SetName("MyGrid1Row");
    grid->SetName("Grid2");
    EXPECT_EQ(r3->Name(), "Grid2Row3");
    EXPECT_EQ(other->Name(), "OtherRow");
    EXPECT_EQ(inside->Name(), "MyGrid1Row");
}

TEST_F(VGridTest, ConsoleRowsBuiltBeforeTheGridShows)
{
    std::vector<TcxEditorRow*> rows = BuildDelayRows();
    // The five operations before there is a window.
    rows[7]->GetProperties()->SetCaption("第8字节");
    rows[8]->SetVisible(false);
    EXPECT_EQ(rows[7]->GetProperties()->GetCaption(), "第8字节");
    EXPECT_FALSE(rows[8]->Visible());
    // The row list counts hidden rows too, while the layout's visible count below is 50 - 1 = 49.
    EXPECT_EQ(grid->Rows()->GetCount(), 50);
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), 114);

    Show(181, 300);
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), 114);
    EXPECT_EQ(grid->ViewInfo()->GetVisibleRowCount(), 49);
    EXPECT_EQ(grid->ViewInfo()->ViewHeaderWidth, 114);

    // At 150 x 200, a width asked for after the first layout keeps room for the values.
    grid->SetBounds(0, 0, 150, 200);
    grid->OptionsView()->SetRowHeaderWidth(114);
    // The band is read after the width was set. Of the band, 40 is kept for the values, the
    // default ValueMinWidth, and the header gets the rest: a band of 148 would cut the 114 asked
    // for to 108.
    int band = grid->ViewInfo()->ViewBandWidth;
    EXPECT_EQ(grid->OptionsView()->RowHeaderWidth(), band - 40);
}

TEST_F(VGridTest, DefaultStyleValuesComeFromThePaintStyleHelper)
{
    // An unusual font colour shows which default takes its text colour from the grid's font: in
    // the table below that is index 1 alone.
    grid->Font()->SetColor(clMaroon);
    struct Case {
        int index;
        TFont* font;
        TColor color, textColor;
    };
    const Case cases[] = {
        {0, grid->Font(), clWindow, clWindowText},           // content
        {1, grid->Font(), clWindow, clMaroon},               // background: the header colour
        {4, grid->CategoryFont(), clBtnFace, clGrayText},    // category
        {5, grid->Font(), clWindow, clWindowText},           // header
        {6, grid->Font(), clDefault, clDefault},             // incremental search
    };
    for (const Case& c : cases) {
        TcxViewParams params;
        // No case expects clNone, so a call that left the colour untouched would fail the check.
        params.Color = clNone;
        grid->GetDefaultViewParams(c.index, nullptr, params);
        EXPECT_EQ(params.Font, c.font) << c.index;
        EXPECT_EQ(params.Color, c.color) << c.index;
        EXPECT_EQ(params.TextColor, c.textColor) << c.index;
        EXPECT_EQ(params.Bitmap, nullptr);
    }
}

// Both events receive the row's properties, although the grid is called with the edit container.
// OnEditing decides through its reference argument whether the edit may start.
TEST_F(VGridTest, EditingEventsNameTheRowProperties)
{
    TcxEditorRow* row = AddEditor("A", "Integer");
    std::vector<TcxCustomEditorRowProperties*> seen;
    // The handler captures this by reference, so changing it between the calls changes the answer
    // without a new handler.
    bool allow = false;
    grid->OnEditing = [&](TObject*, TcxCustomEditorRowProperties* properties, bool& a) {
        seen.push_back(properties);
        a = allow;
    };
    grid->OnEdited = [&](TObject*, TcxCustomEditorRowProperties* properties) { seen.push_back(properties); };
    TcxCellEdit* item = row->GetEditContainer(0);
    EXPECT_FALSE(grid->DoEditing(item));
    allow = true;
    EXPECT_TRUE(grid->DoEditing(item));
    grid->DoEdited(item);
    // Three entries: the refused DoEditing, the allowed one and DoEdited. A refusal still raises
    // the event.
    EXPECT_EQ(seen, (std::vector<TcxCustomEditorRowProperties*>(3, row->GetProperties())));
}

TEST_F(VGridTest, RowsOutliveTheirGridAndItsLayout)
{
    TcxEditorRow* row = AddEditor("A", "Integer");
    auto* cat = grid->Add<TcxCategoryRow>();
    Show(200, 150);
    // The layout must already hold the row, or freeing the grid would not test that the row lets
    // go of it.
    ASSERT_TRUE(grid->ViewInfo()->GetRowViewInfo(row));
    grid->Free();
    // The pointer dangles after Free, so it is cleared before anything else can use it.
    grid = nullptr;
    // The form's rows are detached and keep nothing of the freed layout.
    EXPECT_EQ(row->VerticalGrid(), nullptr);
    // Without a grid there is no record to read from, and the value comes back as null instead of
    // failing.
    EXPECT_TRUE(row->GetProperties()->GetValue().IsNull());
    // The rows outlived the grid, so they are freed here, which must work with no grid left to
    // tell.
    row->Free();
    cat->Free();
}

// Enter with GoToNextCellOnEnter moves to the next row and opens its editor at once.
TEST_F(VGridTest, EnterMovesOnAndOpensTheNextEditor)
{
    TcxEditorRow* a = AddEditor("A", "Integer");
    TcxEditorRow* b = AddEditor("B", "Integer");
    Show(220, 120);
    form->Show();
    grid->SetFocus();
    // Lets the messages posted by showing the form and moving the focus run out before the key is
    // sent.
    vcl::DrainPostedMessages();
    grid->SetFocusedRow(a);
    grid->OptionsBehavior()->SetGoToNextCellOnEnter(true);
    QTest::keyClick(grid->Peer(), Qt::Key_Return);
    // The checks below read the state after the messages that the key posted have been handled.
    vcl::DrainPostedMessages();
    EXPECT_EQ(grid->GetFocusedRow(), b);
    ASSERT_TRUE(grid->GetIsEditing());
    // An open editor is not enough; it has to belong to row b, the one the focus moved to.
    EXPECT_EQ(grid->EditingController()->EditingItem(), b->GetEditContainer(0));
}
