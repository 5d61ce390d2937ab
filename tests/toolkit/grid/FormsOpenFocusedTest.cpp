// Every form of the toolkit that opens as a window of its own takes the keys as it opens: the
// control it names active, else its first control in tab order, has the focus, so that typing
// and an input-method commit reach it without a click first. The forms are found in the sources,
// so a form added later has to join the checks here.
#include "FilterBuilderTestSupport.h"
#include "tests/common/SourceClasses.h"

#include "toolkit/editors/cxButtons.h"
#include "toolkit/grid/cxVGridCustomizing.h"

#include <QInputMethodEvent>
#include <QWindow>

#include <gtest/gtest.h>
#include "tests/common/TestPaths.h"

namespace {

using namespace fbtest;

class FormsOpenFocusedTest : public FilterDialogTest {
protected:
    void SetUp() override
    {
        FilterDialogTest::SetUp();
        host->SetBounds(0, 0, 300, 200);
        host->SetParent(form);
        host->HandleNeeded();
        ASSERT_TRUE(Activate(form));
    }
    // Opens the customization form and waits until the window system shows it.
    TcxVerticalGridCustomizing* OpenCustomizing()
    {
        TcxVerticalGridCustomizing* c = host->Customizing();
        c->SetVisible(true);
        EXPECT_NE(c->Form(), nullptr);
        if (!c->Form())
            return c;
        QWidget* w = c->Form()->Peer();
        EXPECT_TRUE(SpinUntil([&] { return w->windowHandle() && w->windowHandle()->isExposed() && c->Form()->Active(); }));
        return c;
    }
    static void KeyToFocused(Qt::Key key)
    {
        QWidget* w = FocusedWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key);
        vcl::DrainPostedMessages();
    }
};

// The drop-downs are windows too, but they never take the activation: their editor keeps the
// focus while they are open.
TEST_F(FormsOpenFocusedTest, EveryWindowOfTheToolkitIsChecked)
{
    const std::filesystem::path toolkit = std::filesystem::path(testpaths::TestsDir()) / ".." / "toolkit";
    EXPECT_EQ(sourceclasses::DerivedFrom(toolkit, {"TForm", "TCustomForm"}, {"TcxPopupWindow"}),
              (std::set<std::string>{"TcxVerticalGridCustomizationForm", "TfmCreateCategory", "TfmFilterControlDialog"}));
}

// The filter builder's dialog: the builder takes the keys (Insert adds a condition).
TEST_F(FormsOpenFocusedTest, TheFilterDialogOpensOnTheBuilder)
{
    bool focused = false;
    int rows = 0;
    EXPECT_FALSE(Run([&](TfmFilterControlDialog* d) {
        focused = d->FilterControl->Focused();
        KeyToFocused(Qt::Key_Insert);
        rows = d->FilterControl->RowCount();
        d->SetModalResult(mrCancel);
    }));
    EXPECT_TRUE(focused);
    EXPECT_EQ(rows, 2);
}

// The customization form opens on its list of hidden rows: Down selects the first.
TEST_F(FormsOpenFocusedTest, TheCustomizationFormOpensOnItsRowList)
{
    host->Rows()->GetRow(1)->SetVisible(false);
    TcxVerticalGridCustomizing* c = OpenCustomizing();
    ASSERT_NE(c->Form(), nullptr);
    ASSERT_EQ(c->RowList()->ItemCount(), 1);
    EXPECT_TRUE(c->RowList()->Focused());
    KeyToFocused(Qt::Key_Down);
    EXPECT_EQ(c->RowList()->ItemIndex(), 0);
    c->SetVisible(false);
}

// The new-category dialog, opened modally by the customization form's New button: its caption
// field takes a Chinese caption committed by the input method, and Enter makes the category.
TEST_F(FormsOpenFocusedTest, TheNewCategoryDialogTakesACommittedCaptionAtOnce)
{
    TcxVerticalGridCustomizing* c = OpenCustomizing();
    ASSERT_NE(c->Form(), nullptr);
    c->MakeCategorySheetVisible();
    vcl::DrainPostedMessages();
    bool focused = false;
    RunModal<TfmCreateCategory>(
        [&] {
            QTest::mouseClick(c->NewButton()->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            vcl::DrainPostedMessages();
            return true;
        },
        [&](TfmCreateCategory* dialog) {
            focused = dialog->edCaption->IsFocused();
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf8("电表分类"));
            QCoreApplication::sendEvent(FocusedWidget(), &commit);
            vcl::DrainPostedMessages();
            KeyToFocused(Qt::Key_Return);
        });
    EXPECT_TRUE(focused);
    ASSERT_EQ(c->CategoryList()->ItemCount(), 1);
    EXPECT_EQ(dynamic_cast<TcxCategoryRow*>(c->CategoryList()->RowAt(0))->Properties()->GetCaption(), "电表分类");
    c->SetVisible(false);
}

} // namespace
