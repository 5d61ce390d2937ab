// A virtual vertical grid in provider mode whose data source fails (the host's reads or writes
// raise: a file or a line that is gone) while the grid itself is freed, or while a row or the grid
// is freed with a cell's edit open and typed into, by every road the host's code takes (a click,
// outside any event, a timer, a worker's synchronized call, a turn of a modal dialog). Whatever the
// teardown reads or writes, each failure is told at most once, what was freed goes and the
// program goes on. The same for an in-memory grid whose OnFilterRecord raises while it is freed.
#include "tests/toolkit/lifetime/LifetimeTestSupport.h"

#include "platform/rtl/FreeDeferral.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/HostRoads.h"
#include "tests/common/ModalAnswer.h"
#include "tests/toolkit/data/DataSourceTestHelpers.h"
#include "toolkit/grid/cxVirtualVGrid.h"

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace failingsourceteardown {

using namespace lifetime;
using hostroads::HostRoad;

template <class Base>
class CountedEnd : public Base {
public:
    CountedEnd(TComponent* owner, int& destroyed) : Base(owner), destroyed_(destroyed) {}
    ~CountedEnd() override { ++destroyed_; }

private:
    int& destroyed_;
};

// The host's source: every read and write raises once armed.
class BrokenLineSource : public cxtest::TTestDataSource {
public:
    using cxtest::TTestDataSource::TTestDataSource;
    Variant GetValue(TcxDataRecordHandle h, TcxDataItemHandle item) override
    {
        Fail();
        return cxtest::TTestDataSource::GetValue(h, item);
    }
    std::string GetDisplayText(TcxDataRecordHandle h, TcxDataItemHandle item) override
    {
        Fail();
        return cxtest::TTestDataSource::GetDisplayText(h, item);
    }
    void SetValue(TcxDataRecordHandle h, TcxDataItemHandle item, const Variant& value) override
    {
        Fail();
        cxtest::TTestDataSource::SetValue(h, item, value);
    }
    bool Failing = false;
    int Raised = 0;

private:
    void Fail()
    {
        if (!Failing)
            return;
        ++Raised;
        throw rtl::Exception("无法读取数据");
    }
};

enum class Doomed { TheGrid, TheEditedRow, TheGridWhileEditing, TheFormWhileEditing };

const char* DoomedName(Doomed d)
{
    switch (d) {
    case Doomed::TheGrid: return "the grid freed ";
    case Doomed::TheEditedRow: return "the row being edited freed ";
    case Doomed::TheGridWhileEditing: return "the grid freed with a cell's edit open ";
    case Doomed::TheFormWhileEditing: return "the form freed with a cell's edit open ";
    }
    return "";
}

class FailingSourceTeardown : public LifetimeTest {
protected:
    // Focuses the row by a click on its value and opens its editor with F2 and typed text.
    void EditVirtualRow(TcxCustomVerticalGrid* grid, TcxCustomRow* row, const QString& typed)
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(row);
        ASSERT_NE(info, nullptr);
        const TRect r = info->ValuesInfo(0)->Bounds;
        Click(grid, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        if (!grid->GetIsEditing())
            KeyToFocus(Qt::Key_F2);
        ASSERT_TRUE(grid->GetIsEditing());
        TypeToFocus(typed);
    }
    // The call made by a click in a modal dialog the host shows, which then closes. What was made
    // before the dialog and freed in its turn waits for the dialog's end.
    void CallInAModalTurn(const std::function<void()>& call)
    {
        auto* dialog = new TForm(form);
        dialog->SetBounds(60, 300, 220, 120);
        auto* act = new TButton(dialog);
        act->SetParent(dialog);
        act->SetBounds(10, 10, 90, 30);
        bool made = false;
        act->OnClick = [&made, call](TObject*) {
            made = true;
            call();
        };
        {
            testmodal::TModalAnswer answer("the host's modal dialog");
            answer.WhenShown()
                .Then([act] { QTest::mouseClick(act->Peer(), Qt::LeftButton, {}, QPoint(5, 5)); })
                .Then([] {}, [&made] { return made; })
                .Then([dialog] { dialog->SetModalResult(mrOk); });
            dialog->ShowModal();
        }
        EXPECT_TRUE(made) << "the dialog's button took no click";
        dialog->Free();
    }
};

TEST_F(FailingSourceTeardown, WhatIsFreedGoesAndEachFailureIsToldOnceByEveryRoad)
{
    std::vector<std::pair<bool, HostRoad>> roads;
    for (const auto& [road, how] : hostroads::kHostRoads)
        roads.push_back({false, road});
    roads.push_back({true, HostRoad::InsideAnEvent});
    auto* host = new TPanel(form);
    host->SetParent(form);
    host->SetBounds(0, 300, 100, 40);
    for (Doomed doomed : {Doomed::TheGrid, Doomed::TheEditedRow, Doomed::TheGridWhileEditing, Doomed::TheFormWhileEditing})
        for (const auto& [modal, road] : roads) {
            SCOPED_TRACE(std::string(DoomedName(doomed)) + (modal ? "in a modal dialog's turn" : hostroads::HostRoadName(road)));
            int formGone = 0, gridGone = 0, told = 0, escaped = 0;
            auto* f = new CountedEnd<TForm>(nullptr, formGone);
            f->SetBounds(420, 60, 320, 240);
            f->Show();
            auto* grid = new CountedEnd<TcxVirtualVerticalGrid>(f, gridGone);
            grid->SetParent(f);
            grid->SetBounds(0, 0, 300, 200);
            std::vector<TcxEditorRow*> rows;
            for (const char* caption : {"表号", "读数", "时间"}) {
                auto* row = grid->Add<TcxEditorRow>();
                row->Properties()->SetCaption(caption);
                row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                rows.push_back(row);
            }
            BrokenLineSource source(3);
            for (int r = 0; r < 3; ++r)
                source.Rows.push_back({Variant(std::string("值") + std::to_string(r)), Variant(std::string("读") + std::to_string(r)),
                                       Variant(std::string("时") + std::to_string(r))});
            grid->DataController()->SetCustomDataSource(&source);
            grid->HandleNeeded();
            grid->LayoutChanged();
            Spin();
            if (doomed != Doomed::TheGrid) {
                ASSERT_TRUE(Activate(f));
                grid->SetFocus();
                Spin();
                EditVirtualRow(grid, rows[1], QStringLiteral("改"));
                ASSERT_TRUE(grid->GetIsEditing());
            }
            Application->OnException = [&told](TObject*, rtl::Exception&) { ++told; };
            const auto call = [&, f, grid, row = rows[1]] {
                source.Failing = true;
                try {
                    if (doomed == Doomed::TheEditedRow)
                        row->Free();
                    else if (doomed == Doomed::TheFormWhileEditing)
                        f->Free();
                    else
                        grid->Free();
                } catch (const rtl::Exception&) {
                    ++escaped;
                }
            };
            const auto went = [&] {
                return rtl::PendingFreeCount() == 0 &&
                       (doomed == Doomed::TheEditedRow ? grid->Rows()->GetCount() == 2 : gridGone == 1);
            };
            if (modal)
                CallInAModalTurn(call);
            else
                hostroads::CallByHostRoad(road, *host, call);
            EXPECT_TRUE(SpinUntil(went)) << "what was freed never went";
            source.Failing = false;
            Application->OnException = nullptr;
            EXPECT_EQ(told + escaped, source.Raised) << "each failure is told once";
            if (doomed == Doomed::TheEditedRow) {
                EXPECT_GT(source.Raised, 0) << "the records were not read again without the row";
                EXPECT_EQ(grid->Rows()->GetCount(), 2);
                EXPECT_EQ(gridGone, 0);
                // The grid goes on: the next row takes an edit.
                grid->SetFocus();
                Spin();
                EditVirtualRow(grid, rows[2], QStringLiteral("新"));
                EXPECT_TRUE(grid->GetIsEditing());
                grid->DataController()->SetCustomDataSource(nullptr);
            }
            if (doomed != Doomed::TheFormWhileEditing)
                f->Free();
            EXPECT_TRUE(SpinUntil([&] { return formGone == 1; })) << "the form never went";
            EXPECT_EQ(gridGone, 1);
            EXPECT_EQ(rtl::PendingFreeCount(), 0);
            if (HasFatalFailure())
                return;
        }
    host->Free();
    ExpectTheFormWorks();
}

// The user types into a cell of a grid whose source cannot write (its SetValue raises) and presses
// Enter: the failure is told once and what the user typed is kept; once the source writes again,
// the next Enter stores it.
TEST_F(FailingSourceTeardown, AWriteThatFailsKeepsWhatTheUserTyped)
{
    auto* grid = new TcxVirtualVerticalGrid(form);
    grid->SetParent(form);
    grid->SetBounds(0, 0, 300, 200);
    std::vector<TcxEditorRow*> rows;
    for (const char* caption : {"表号", "读数"}) {
        auto* row = grid->Add<TcxEditorRow>();
        row->Properties()->SetCaption(caption);
        row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
        rows.push_back(row);
    }
    class FailingWrite : public cxtest::TTestDataSource {
    public:
        using cxtest::TTestDataSource::TTestDataSource;
        void SetValue(TcxDataRecordHandle h, TcxDataItemHandle item, const Variant& value) override
        {
            if (Failing) {
                ++Raised;
                throw rtl::Exception("无法写入");
            }
            cxtest::TTestDataSource::SetValue(h, item, value);
        }
        bool Failing = true;
        int Raised = 0;
    } source(2);
    source.Rows.push_back({Variant(std::string("001")), Variant(std::string("10"))});
    grid->DataController()->SetCustomDataSource(&source);
    grid->HandleNeeded();
    grid->LayoutChanged();
    grid->SetFocus();
    Spin();
    int told = 0;
    Application->OnException = [&told](TObject*, rtl::Exception&) { ++told; };
    EditVirtualRow(grid, rows[1], QStringLiteral("25"));
    ASSERT_TRUE(grid->GetIsEditing());
    const std::string typed = VarToStr(grid->GetInplaceEditor()->GetEditingValue());
    KeyToFocus(Qt::Key_Return);
    EXPECT_EQ(source.Raised, 1);
    EXPECT_EQ(told, source.Raised) << "the failure was not told once";
    EXPECT_EQ(VarToStr(source.Rows[0][1]), "10");
    source.Failing = false;
    if (!grid->GetIsEditing())
        KeyToFocus(Qt::Key_F2);
    KeyToFocus(Qt::Key_Return);
    Application->OnException = nullptr;
    EXPECT_EQ(VarToStr(source.Rows[0][1]), typed) << "what the user typed was lost";
    grid->DataController()->SetCustomDataSource(nullptr);
    grid->Free();
    ExpectTheFormWorks();
}

// An in-memory grid whose OnFilterRecord raises, freed itself (not its form) by every road: the
// grid goes, each failure is told at most once and the form it stood on goes on.
TEST_F(FailingSourceTeardown, AGridWhoseFilterRaisesFreedItselfGoesByEveryRoad)
{
    auto* host = new TPanel(form);
    host->SetParent(form);
    host->SetBounds(0, 300, 100, 40);
    for (const bool editing : {false, true})
        for (const auto& [road, how] : hostroads::kHostRoads) {
            SCOPED_TRACE(std::string(editing ? "with a cell's edit open, " : "") + how);
            int gone = 0, told = 0, raised = 0, escaped = 0;
            bool armed = false;
            auto* grid = new CountedEnd<TcxVerticalGrid>(form, gone);
            grid->SetBounds(0, 0, 300, 200);
            grid->SetParent(form);
            for (const char* name : {"a", "b", "c"}) {
                auto* row = grid->Add<TcxEditorRow>();
                row->Properties()->SetCaption(name);
                row->Properties()->SetEditPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>());
                row->Properties()->SetValue(Variant(std::string(name)));
            }
            grid->HandleNeeded();
            grid->LayoutChanged();
            grid->DataController()->SetOnFilterRecord([&armed, &raised](TcxCustomDataController*, int, bool&) {
                if (!armed)
                    return;
                ++raised;
                throw rtl::Exception("无法筛选");
            });
            grid->DataController()->Refresh();
            grid->SetFocus();
            Spin();
            if (editing) {
                EditRow(grid, Row(grid, 1), QStringLiteral("改"));
                ASSERT_TRUE(grid->GetIsEditing());
            }
            Application->OnException = [&told](TObject*, rtl::Exception&) { ++told; };
            hostroads::CallByHostRoad(road, *host, [&, grid] {
                armed = true;
                try {
                    grid->Free();
                } catch (const rtl::Exception&) {
                    ++escaped;
                }
            });
            EXPECT_TRUE(SpinUntil([&] { return gone == 1 && rtl::PendingFreeCount() == 0; })) << "the grid never went";
            armed = false;
            Application->OnException = nullptr;
            EXPECT_EQ(told + escaped, raised) << "each failure is told once";
            if (HasFatalFailure())
                return;
        }
    host->Free();
    ExpectTheFormWorks();
}

} // namespace failingsourceteardown
