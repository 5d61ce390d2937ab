// Objects a host keeps in a vertical grid's Object row, under what a user does to the records:
// keys to the grid and its editor (Insert, Ctrl+Delete, Esc, Enter, arrows, typed text), the
// navigator's buttons clicked at their pixels, the records sorted and filtered, and the grid freed
// while a record is being edited. Every object the host put in is freed exactly once, when no
// record and no copy kept for Cancel holds it, and nothing the user types into the row becomes an
// object the grid frees (the walk OBJECT_ROW, tests/common/SeededWalk.h).
#include "MultiRecordGridTestSupport.h"

#include "common/SeededWalk.h"

#include "platform/vcl/Messages.h"
#include "toolkit/data/cxCustomData.h"
#include "toolkit/data/cxDataStorage.h"
#include "toolkit/editors/cxNavigator.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGridController.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include "tests/toolkit/data/CountedObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace vgtest;
using cxtest::TCensus;
using cxtest::TCounted;

void TypeKey(TWinControl* c, Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(c->Peer(), key, m);
    vcl::DrainPostedMessages();
}

class VGridObjectRowTest : public VGridTest {
public:   // the walk below drives the fixture's grid
    VGridObjectRowTest() : VGridTest({cxTextEditUnit::Initialize}) {}
    void TearDown() override
    {
        form->Free();
        form = nullptr;
        cxNavigatorUnit::Finalize();
        VGridTest::TearDown();
    }

    // A grid of records side by side with an Object row and a text row, a navigator linked to it.
    void Build(int records)
    {
        grid = new MultiRecordTestGrid(form);
        grid->Font()->SetHeight(-16);
        grid->OptionsView()->SetRowHeaderWidth(60);
        grid->OptionsView()->SetValueWidth(50);
        grid->SetLayoutStyle(lsMultiRecordView);
        grid->OptionsData()->DeletingConfirmation = false;
        objects = AddRow("Object");
        objects->Properties()->DataBinding()->SetValueTypeClass(TcxObjectValueType::Class());
        names = AddRow("Name");
        grid->DataController()->SetRecordCount(records);
        for (int r = 0; r < records; ++r)
            Put(r);
        grid->SetBounds(0, 0, 400, 200);
        grid->SetParent(form);
        nav = new TcxNavigator(form);
        nav->SetParent(form);
        nav->SetBounds(0, 210, 400, 25);
        nav->Buttons()->SetConfirmDelete(false);
        nav->SetControl(grid);
        grid->HandleNeeded();
        grid->LayoutChanged();
        Activate(form);
        grid->SetFocus();
        vcl::DrainPostedMessages();
    }
    TcxEditorRow* AddRow(const std::string& caption)
    {
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        return row;
    }
    int Item(TcxEditorRow* row) { return row->Properties()->EditContainer()->DataItemIndex(); }
    void Put(int record)
    {
        grid->DataController()->SetValue(record, Item(objects), Variant((new TCounted(census))->Address()));
    }
    void Click(int button)
    {
        nav->ViewInfo()->Calculate();
        TcxNavigatorButtonViewInfo* shown = nav->ViewInfo()->GetButtonViewInfoByButton(nav->Buttons()->Buttons(button));
        if (!shown)
            return;   // a button the navigator does not show
        const TRect r = shown->ButtonBounds;
        QTest::mouseClick(nav->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        vcl::DrainPostedMessages();
    }

    // The objects held now: the real records and the internal ones (the copy kept for Cancel,
    // the new-item row).
    std::vector<std::int64_t> Held()
    {
        std::vector<std::int64_t> held;
        TcxDataStorage* storage = grid->DataController()->DataStorage();
        TcxValueDef* def = grid->DataController()->Fields(Item(objects))->ValueDef();
        for (int r = -storage->InternalRecordCount(); r < storage->RecordCount(); ++r) {
            const Variant v = storage->GetValue(r, def);
            if (!v.IsNull() && !v.IsEmpty() && v.ToInt64() != 0)
                held.push_back(v.ToInt64());
        }
        return held;
    }
    // "" while every held object is alive and every live object held.
    std::string Broken()
    {
        const std::vector<std::int64_t> held = Held();
        for (std::int64_t a : held)
            if (!census.alive.count(a))
                return "a record holds a freed object";
        const std::set<std::int64_t> heldSet(held.begin(), held.end());
        for (const auto& [address, number] : census.alive)
            if (!heldSet.count(address))
                return "object #" + std::to_string(number) + " is alive but no record holds it";
        return {};
    }
    std::string FreedOnceEach()
    {
        for (size_t i = 0; i < census.freed.size(); ++i)
            if (census.freed[i] != 1)
                return "object #" + std::to_string(i) + " was freed " + std::to_string(census.freed[i]) + " times";
        return {};
    }

    // The objects in the order they were made, whatever the run's heap: the grid sorts an Object
    // row by the objects' references, and a seed replays the same steps.
    cxtest::TCountedRegion counted;
    TCensus census;
    MultiRecordTestGrid* grid = nullptr;
    TcxNavigator* nav = nullptr;
    TcxEditorRow* objects = nullptr;
    TcxEditorRow* names = nullptr;
};

// A user who types a number into the Object row (through F2 or straight into the cell, then
// Enter, or pastes one) has not given the grid an object: the record keeps the object it held,
// and deleting it frees that object and nothing at the typed address.
TEST_F(VGridObjectRowTest, ANumberTypedIntoTheObjectRowIsNoObject)
{
    Build(3);
    QApplication::clipboard()->setText("4096");
    const struct {
        const char* name;
        std::function<void()> type;
    } roads[] = {
        {"F2, typed, Enter", [&] {
             TypeKey(grid, Qt::Key_F2);
             if (QWidget* w = QApplication::focusWidget())
                 QTest::keyClicks(w, "4096");
         }},
        {"typed into the cell, Enter", [&] { testkeys::Keys("4096"); }},
        {"pasted, Enter", [&] { testkeys::Key(Qt::Key_V, Qt::ControlModifier); }},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(roads[r].name);
        const std::int64_t held = grid->DataController()->GetValue(r, Item(objects)).ToInt64();
        grid->SetFocusedRecordIndex(r);
        grid->GridController()->SetFocusedRowAndCell(objects, 0);
        roads[r].type();
        testkeys::Key(Qt::Key_Return);
        vcl::DrainPostedMessages();
        TypeKey(grid, Qt::Key_Down);
        EXPECT_EQ(grid->DataController()->GetValue(r, Item(objects)).ToInt64(), held);
        EXPECT_EQ(Broken(), "");
    }
    grid->DataController()->DeleteRecord(0);
    EXPECT_EQ(Broken(), "");
    grid->Free();
    grid = nullptr;
    EXPECT_EQ(FreedOnceEach(), "");
}

// One seeded walk of a user's actions; the host stores a new object into the edited record now and
// then, as a row editor that picks objects would.
class TObjectRowWalk {
public:
    TObjectRowWalk(VGridObjectRowTest& t, walk::Seed seed, walk::Log& log) : t_(t), random_(std::uint32_t(seed)), log_(log) {}

    bool Play(int steps)
    {
        for (step_ = 0; step_ < steps; ++step_) {
            const int op = Pick(16);
            Log(op);
            try {
                Do(op);
            } catch (const rtl::Exception& e) {
                log_.Note(std::string("  refused: ") + e.what());
            }
            const std::string broken = t_.Broken();
            if (!broken.empty())
                return Fail(broken);
        }
        // The grid goes with whatever is open.
        t_.grid->Free();
        t_.grid = nullptr;
        const std::string once = t_.FreedOnceEach();
        return once.empty() || Fail(once);
    }

    std::string Failure;

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        if (QWidget* w = QApplication::focusWidget())
            QTest::keyClick(w, key, m);
        vcl::DrainPostedMessages();
    }

    void Do(int op)
    {
        TcxCustomDataController* dc = t_.grid->DataController();
        switch (op) {
        case 0: KeyToFocus(Qt::Key_Insert); break;
        case 1: KeyToFocus(Qt::Key_Delete, Qt::ControlModifier); break;
        case 2: KeyToFocus(Qt::Key_Escape); break;
        case 3: KeyToFocus(Qt::Key_Return); break;
        case 4: KeyToFocus(Pick(2) ? Qt::Key_Left : Qt::Key_Right); break;
        case 5: KeyToFocus(Pick(2) ? Qt::Key_Up : Qt::Key_Down); break;
        case 6:   // a name typed into the record
            t_.grid->GridController()->SetFocusedRowAndCell(t_.names, 0);
            if (QWidget* w = QApplication::focusWidget())
                QTest::keyClicks(w, Pick(2) ? "ab" : "z");
            vcl::DrainPostedMessages();
            break;
        case 7:
        case 8: {   // the host's object editor stores a new object, or the one another record holds, or none
            if (!dc->IsEditing())
                dc->Edit();
            auto* fresh = Pick(3) ? new TCounted(t_.census) : nullptr;
            const std::vector<std::int64_t> held = t_.Held();
            Variant value = fresh ? Variant(fresh->Address())
                                  : held.empty() || Pick(3) == 0 ? Variant(Null) : Variant(held[size_t(Pick(int(held.size())))]);
            bool taken = false;
            try {
                taken = dc->SetEditValue(t_.Item(t_.objects), value, evsValue);
            } catch (...) {
                if (fresh && !Holds(fresh))
                    fresh->Free();
                throw;
            }
            if (fresh && !taken && !Holds(fresh))
                fresh->Free();
            break;
        }
        case 9:
        case 10:   // a navigator button: first .. last, insert, append, delete, edit, post, cancel, refresh
            t_.Click(Pick(13));
            break;
        case 11: {
            // Drawn one after the other: the arguments of a call are evaluated in no set order.
            const bool byObjects = Pick(2) != 0;
            const auto order = TcxDataSortOrder(Pick(3));
            dc->ChangeSorting(byObjects ? t_.Item(t_.objects) : t_.Item(t_.names), order);
            break;
        }
        case 12:
            dc->Filter()->Clear();
            if (Pick(2))
                dc->Filter()->AddItem(nullptr, t_.names->Properties()->EditContainer(), foNotEqual, Variant("z"), "z");
            dc->Filter()->SetActive(Pick(3) != 0);
            break;
        case 13:   // F2 on the Object row, then a number typed and Enter
            t_.grid->GridController()->SetFocusedRowAndCell(t_.objects, 0);
            KeyToFocus(Qt::Key_F2);
            if (QWidget* w = QApplication::focusWidget())
                QTest::keyClicks(w, "77");
            KeyToFocus(Qt::Key_Return);
            break;
        case 14:
            t_.grid->SetFocusedRecordIndex(Pick(std::max(1, t_.grid->GetRecordCount())));
            break;
        case 15:
            if (t_.grid->GetRecordCount() < 8)
                t_.Put(dc->AppendRecord());
            break;
        }
    }
    bool Holds(TCounted* o)
    {
        if (!t_.census.alive.count(o->Address()))
            return true;   // already freed by the grid: it was taken
        const std::vector<std::int64_t> held = t_.Held();
        return std::find(held.begin(), held.end(), o->Address()) != held.end();
    }

    void Log(int op)
    {
        std::ostringstream line;
        TcxCustomDataController* dc = t_.grid->DataController();
        line << "step " << step_ << ": op " << op << " (records " << t_.grid->GetRecordCount() << ", focused row "
             << dc->GetFocusedRowIndex() << ", editing " << dc->IsEditing() << ", editor " << t_.grid->GetIsEditing() << ")";
        log_.Step(line.str());
    }
    bool Fail(const std::string& what)
    {
        Failure = what;
        return false;
    }

    VGridObjectRowTest& t_;
    std::mt19937 random_;
    walk::Log& log_;
    int step_ = 0;
};

constexpr int kWalkSteps = 60;

const walk::Walk kObjectRow("OBJECT_ROW", "VGridObjectRowTest.EveryObjectIsFreedOnceWhateverTheUserDoesToTheRecords",
                            {.seedBits = 32});

TEST_F(VGridObjectRowTest, EveryObjectIsFreedOnceWhateverTheUserDoesToTheRecords)
{
    kObjectRow.Run(walk::Range(1, 12), [this](walk::Seed seed, walk::Log& log) {
        census = {};
        Build(1 + int(seed % 4));
        TObjectRowWalk w(*this, seed, log);
        const bool ok = w.Play(kWalkSteps);
        if (nav) {
            nav->Free();
            nav = nullptr;
        }
        return ok ? std::string() : w.Failure;
    });
}

} // namespace
