// A word composed in a vertical grid's cell ends in that cell when the focus leaves it during the
// composition: an input method that commits when asked, or later, puts the word into the cell's
// value, and nothing into the field the user went to.
#include "tests/toolkit/editors/TextInputTestSupport.h"
#include "tests/toolkit/grid/VGridTestSupport.h"

#include "platform/rtl/Locale.h"
#include "toolkit/core/cxFormats.h"

#include <QApplication>
#include <QPointer>

using namespace cx;
using namespace vgtest;

namespace {

class VGridCellCompositionTest : public VGridTest {
protected:
    VGridCellCompositionTest()
        : VGridTest({cxTextEditUnit::Initialize, cxCurrencyEditUnit::Initialize, cxDropDownEditUnit::Initialize,
                     cxDateEditUnit::Initialize})
    {
    }
    void SetUp() override
    {
        previousLocale = rtl::SetLocaleService(std::make_unique<rtl::FixedLocaleService>(46000.75));
        cxFormatsUnit::Finalize();
        VGridTest::SetUp();
        form->SetBounds(100, 100, 420, 320);
        Show(400, 200);
        other = new TcxTextEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 260, 150, 24);
    }
    void TearDown() override
    {
        VGridTest::TearDown();
        cxFormatsUnit::Finalize();
        rtl::SetLocaleService(std::move(previousLocale));
    }
    // Chooses the item of the editor's field menu (opened by a right click) with this caption.
    static bool ChooseInMenu(TcxCustomTextEdit* e, const std::string& caption)
    {
        bool chosen = false;
        const TMenuPresenter old = SetMenuPresenter([&](TPopupMenu* menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < menu->Items()->Count(); ++i) {
                TMenuItem* item = menu->Items()->Items(i);
                if (item->Caption == caption && item->Enabled) {
                    chosen = true;
                    return item;
                }
            }
            return nullptr;
        });
        QWidget* w = static_cast<TCustomEdit*>(e->InnerEdit()->GetControl())->Box()->Widget();
        QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        vcl::DrainPostedMessages();
        SetMenuPresenter(old);
        return chosen;
    }
    std::unique_ptr<rtl::ILocaleService> previousLocale;
    TcxTextEdit* other = nullptr;
};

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
            grid->DataController()->SetRecordCount(1);
            grid->LayoutChanged();
            ASSERT_TRUE(Activate(form));
            grid->SetFocus();
            grid->SetFocusedRow(row);
            vcl::DrainPostedMessages();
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
                    ASSERT_TRUE(field) << name << ": the cell's field went with the focus";
                    QInputMethodEvent ev;
                    ev.setCommitString(QString::fromUtf8(r.word));
                    QCoreApplication::sendEvent(field, &ev);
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

} // namespace
