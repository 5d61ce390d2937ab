#pragma once
// What the delay-dialog tests need around the dialog: one application object, a fake rows view
// that records what the dialog did to its rows, and the dialog on its grid, open and driven by
// keys as the operator drives it.
#include "console/DelayRowsView.h"
#include "console/FDlgDelayTime.h"
#include "console/ToolkitUnitsEnvironment.h"
#include "QtApp.h"
#include "platform/gdi/Text.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/Waits.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "toolkit/grid/cxVGrid.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace delay_test {

inline void EnsureApplication()
{
    EnsureQtApp();
}

class FakeDelayRows : public TDelayRowsView {
public:
    FakeDelayRows() { Visible.fill(true); }
    ~FakeDelayRows() override
    {
        if (Host && !Host->parent())
            delete Host.data();
    }
    QWidget* Widget() override { return Host.data(); }
    void SetCaption(int row, const std::string& caption) override { Captions.at(row) = caption; }
    void SetVisible(int row, bool visible) override { Visible.at(row) = visible; }
    int GetValue(int row) const override { return Values.at(row); }
    void SetValue(int row, int value) override { Values.at(row) = value; }

    std::string Caption(int row) const { return Captions.at(row); }
    bool IsRowVisible(int row) const { return Visible.at(row); }

    std::array<std::string, RowCount> Captions;
    std::array<bool, RowCount> Visible;
    std::array<int, RowCount> Values{};

private:
    QPointer<QWidget> Host = new QWidget;
};

// The delay dialog on the toolkit's grid, on the fake font: open and active, its grid focused on
// the first row; keys go to the focus and what they queued runs before the next step.
class DelayGridTest : public ::testing::Test, public VclFixture {
public: // case tables reach the fixture through a reference
    void SetUp() override
    {
        gdi::SetFontEngine(gdi::MakeFakeFontEngine());
        ASSERT_NO_FATAL_FAILURE(NewDialog());
    }
    void TearDown() override
    {
        dialog.reset();
        Settle();
        gdi::SetFontEngine(nullptr);
    }
    // A fresh dialog in place of the last one, open.
    void NewDialog()
    {
        dialog = std::make_unique<TDlgDelay>();
        view = static_cast<TGridDelayRowsView*>(dialog->Rows.get());
        grid = view->Grid();
        Open();
    }
    void Open()
    {
        dialog->show();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(SpinUntil([this] { return view->Host()->Form()->Active() && grid->Focused(); }));
        ASSERT_EQ(grid->GetFocusedRow(), view->Row(0));
    }
    static void Spin() { Settle(); }
    static void Keys(const QString& text)
    {
        testkeys::Keys(text);
        Spin();
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        testkeys::Key(key, mods);
        Spin();
    }
    std::unique_ptr<TDlgDelay> dialog;
    TGridDelayRowsView* view = nullptr;
    cx::TcxVerticalGrid* grid = nullptr;
};

// The delay dialog a modal answer found standing, activated, with its grid holding the focus as
// the operator finds it (a failure when the focus never came); none (and a failure) when another
// box stands.
inline TDlgDelay* DelayDialogWithItsGridFocused(QWidget* box)
{
    auto* dialog = qobject_cast<TDlgDelay*>(box);
    EXPECT_NE(dialog, nullptr) << "another box stands";
    if (!dialog)
        return nullptr;
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    auto& rows = static_cast<TGridDelayRowsView&>(*dialog->Rows);
    SpinUntil([&rows] { return rows.Grid()->Focused(); });
    return dialog;
}

}  // namespace delay_test
