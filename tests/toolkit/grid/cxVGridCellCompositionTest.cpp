// A word composed in a vertical grid's cell ends in that cell when the focus leaves it during the
// composition: an input method that commits when asked, or later, puts the word into the cell's
// value, and nothing into the field the user went to.
#include "tests/toolkit/grid/VGridCellFieldTestSupport.h"
#include "tests/common/Waits.h"

#include "platform/vcl/Alive.h"

#include <QApplication>
#include <QPointer>

#include <utility>

using namespace cx;
using namespace vgtest;

namespace {

class VGridCellCompositionTest : public VGridCellFieldTest {};

TEST_F(VGridCellCompositionTest, AWordComposedInACellEndsInThatCellWhenTheFocusLeaves)
{
    struct Row {
        const char* name;
        TcxCustomEditPropertiesClass properties;
        const char* valueType;
        const char* word;
        const char* stored;   // the row's value as text afterwards
    };
    const Row rows[] = {
        {"text", TcxCustomEditPropertiesClass::Of<TcxTextEditProperties>(), "String", "电表", "电表"},
        {"currency", TcxCustomEditPropertiesClass::Of<TcxCurrencyEditProperties>(), "Float", "1,234.5", "1234.5"},
        {"date", TcxCustomEditPropertiesClass::Of<TcxDateEditProperties>(), "DateTime", "2024年3月5日", "2024-03-05"},
    };
    for (const Row& r : rows)
        for (auto answer : {TestInputMethod::Commits, TestInputMethod::DropsLater}) {
            const std::string name = std::string(r.name) + (answer == TestInputMethod::Commits ? ", committed when asked"
                                                                                              : ", committed later");
            auto* row = AddEditor(r.name, r.valueType);
            row->Properties()->SetEditPropertiesClass(r.properties);
            ASSERT_NO_FATAL_FAILURE(FocusCell(row));
            {
                TestInputMethod im(answer);
                im.Compose("x");
                ASSERT_TRUE(grid->GetIsEditing()) << name << ": the composition opened no editor";
                im.Compose(QString::fromUtf8(r.word));
                // The cell's field, which the input method's late commit is addressed to.
                auto* cell = dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor());
                ASSERT_NE(cell, nullptr) << name;
                QPointer<QWidget> field = static_cast<TCustomEdit*>(cell->InnerEdit()->GetControl())->Box()->Widget();
                other->InnerEdit()->GetControl()->SetFocus();
                vcl::DrainPostedMessages();
                if (answer == TestInputMethod::DropsLater) {
                    SCOPED_TRACE(name);
                    ASSERT_NO_FATAL_FAILURE(im.CommitLate(field, QString::fromUtf8(r.word)));
                }
                vcl::DrainPostedMessages();
            }
            EXPECT_EQ(VarToStr(other->EditValue()), "") << name;
            EXPECT_EQ(static_cast<TCustomEdit*>(other->InnerEdit()->GetControl())->Text(), "") << name;
            const Variant v = row->Properties()->GetValue();
            std::string stored = VarToStr(v);
            if (VarType(v) == varDate)
                stored = rtl::FormatDateTime("yyyy-mm-dd", v.ToDate());
            EXPECT_EQ(stored, r.stored) << name;
            if (grid->GetIsEditing())
                grid->CancelEdit();
            grid->ClearRows();
            other->SetEditValue(Variant(std::string()));
        }
}

// The late word goes into its cell by the road an accepted edit takes, and stops where that road
// stops: a handler of the value's change that frees the row leaves no notice of an edit of the
// row that went.
TEST_F(VGridCellCompositionTest, ARowFreedByTheChangeItsLateWordMadeIsToldNoEdit)
{
    auto* row = AddEditor("text", "String");
    AddEditor("kept", "String");
    ASSERT_NO_FATAL_FAILURE(FocusCell(row));
    int editedGone = 0;
    grid->OnItemEdited = [&editedGone](TObject*, TcxCustomInplaceEditContainer* item) {
        if (!vcl::Alive(item->Membership()))
            ++editedGone;
    };
    {
        TestInputMethod im(TestInputMethod::DropsLater);
        im.Compose("x");
        ASSERT_TRUE(grid->GetIsEditing()) << "the composition opened no editor";
        im.Compose(QString::fromUtf8("电表"));
        auto* cell = dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor());
        ASSERT_NE(cell, nullptr);
        QPointer<QWidget> field = static_cast<TCustomEdit*>(cell->InnerEdit()->GetControl())->Box()->Widget();
        other->InnerEdit()->GetControl()->SetFocus();
        vcl::DrainPostedMessages();
        ASSERT_TRUE(field) << "the cell's field went with the focus";
        const vcl::Alive rowAlive(row);
        grid->DataController()->OnRecordChanged = [&row](TcxCustomDataController*, int, int) {
            if (TcxEditorRow* r = std::exchange(row, nullptr))
                r->Free();
        };
        im.CommitLate(field, QString::fromUtf8("电表"));
        EXPECT_EQ(row, nullptr) << "the late word changed no record";
        EXPECT_TRUE(SpinUntil([&] { return !rowAlive; })) << "the row never went";
    }
    grid->DataController()->OnRecordChanged = nullptr;
    EXPECT_EQ(editedGone, 0) << "the host was told of an edit of a row that went";
    EXPECT_EQ(VarToStr(other->EditValue()), "");
}

} // namespace
