// The delay dialog on the toolkit's vertical grid, driven as the operator drives it: real Qt key
// clicks and mouse clicks on the offscreen dialog, a fixed system, the fake font and a recording
// message notifier.
#include "DelayDialogRows.h"
#include "console/FDlgDelayTime.h"
#include "console/MessageBox.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/Text.h"
#include "tests/common/TestPictures.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "toolkit/core/cxGraphics.h"
#include "toolkit/editors/cxEdit.h"
#include "toolkit/editors/cxTextEdit.h"
#include "toolkit/grid/cxVGrid.h"
#include "toolkit/grid/cxVGridHeaders.h"
#include "toolkit/grid/cxVGridViewInfo.h"
#include "tests/common/BoxOverAHeldButton.h"
#include "tests/common/ModalAnswer.h"
#include "tests/common/FocusKeys.h"
#include "tests/common/RoadSample.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/MessageQueue.h"
#include "toolkit/controls/cxContainer.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace cx;

class DelayGrid : public delay_test::DelayGridTest {
protected:
    class BoxWhileASpinButtonIsHeld;
    // A left click in the middle of a row's value.
    void ClickValue(int row)
    {
        const TRect r = ValueCell(row);
        QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        Spin();
    }
    TRect ValueCell(int row) const
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(view->Row(row));
        return info ? info->ValuesInfo(0)->Bounds : TRect{};
    }
    TcxCustomTextEdit* Editor() const
    {
        return grid->GetIsEditing() ? dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor()) : nullptr;
    }
    std::string EditText() const { return Editor() ? Editor()->Text() : std::string("<closed>"); }
    // The editor stands on the value's content: the cell less its one-pixel content offset.
    bool EditorOnRow(int row) const
    {
        TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(view->Row(row));
        const TRect place = info ? info->ValuesInfo(0)->EditRect() : TRect{};
        const TRect cell = ValueCell(row);
        TcxCustomTextEdit* e = Editor();
        return e && grid->GetFocusedRow() == view->Row(row) && e->Visible() && place == cxRectInflate(cell, -1, -1) &&
               e->BoundsRect() == place;
    }
};

TEST_F(DelayGrid, ValuesReadBackAndOnlyRealChangesLayOutTheRows)
{
    dialog->CheckBox1->click();
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {25, 4999}, {49, 5000}};
    for (auto [row, value] : cases)
        view->SetValue(row, value);
    dialog->CheckBox1->click();  // the byte rows hide again
    for (auto [row, value] : cases)
        EXPECT_EQ(view->GetValue(row), value) << row;

    int layouts = 0;
    grid->OnLayoutChanged = [&layouts](TObject*) { ++layouts; };
    grid->Update();
    layouts = 0;
    view->SetCaption(0, "响应延迟");
    grid->Update();
    EXPECT_EQ(layouts, 0);
    view->SetVisible(2, true);
    grid->Update();
    EXPECT_EQ(layouts, 1);
    grid->OnLayoutChanged = nullptr;
}

TEST_F(DelayGrid, ValueCellsShowTheirNumbers)
{
    // Dark pixels inside row 1's value cell, its focus frame aside.
    auto inked = [this] {
        grid->Update();
        const TRect r = ValueCell(1);
        int n = 0;
        for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x)
                if ((grid->Surface().Pixel(x, y) & 0xFFFFFF) < 0x404040)
                    ++n;
        return n;
    };
    view->SetValue(1, 1);
    const int one = inked();
    view->SetValue(1, 5000);
    const int four = inked();
    EXPECT_GT(one, 0);
    EXPECT_GT(four, one);
}

// The value the grid draws and the value its opened editor draws are one picture: the same crisp
// glyphs (no anti-aliased grey) in the same place, with the real fonts.
TEST_F(DelayGrid, TheOpenedEditorDrawsTheValueWhereAndAsTheCellDid)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    view->SetValue(1, 1250);
    grid->LayoutChanged();
    const TRect cell = ValueCell(1);
    struct Glyphs {
        std::vector<std::pair<int, int>> ink;   // dark pixels, the text colour
        int grey = 0;                           // pixels between text and background
    };
    // Away from the cell's edges, where the focus frame is.
    auto glyphs = [&](const QRect& within) {
        Spin();
        const QImage shot = grid->Peer()->grab(QRect(cell.Left, cell.Top, cell.Width(), cell.Height())).toImage();
        Glyphs g;
        for (int y = within.top(); y <= within.bottom(); ++y)
            for (int x = within.left(); x <= within.right(); ++x) {
                const int v = qGray(shot.pixel(x, y));
                if (v < 0x60)
                    g.ink.emplace_back(x, y);
                else if (v < 0xE0)
                    ++g.grey;
            }
        return g;
    };
    const Glyphs before = glyphs(QRect(2, 2, cell.Width() - 4, cell.Height() - 4));
    ASSERT_FALSE(before.ink.empty());
    EXPECT_EQ(before.grey, 0);
    QRect box(before.ink.front().first, before.ink.front().second, 1, 1);
    for (auto [x, y] : before.ink)
        box |= QRect(x, y, 1, 1);
    ClickValue(1);
    ASSERT_TRUE(EditorOnRow(1));
    Key(Qt::Key_End);   // the opened editor selects its text; End leaves the caret after it
    // The caret stands right of the text: the glyphs' own box is compared.
    const Glyphs after = glyphs(box);
    EXPECT_EQ(after.ink, before.ink);
    EXPECT_EQ(after.grey, 0);
}

// In the detailed view the scroll bar narrows the values: a value typed into a row's editor is
// shown whole, its glyphs where the cell draws the same value.
TEST_F(DelayGrid, AValueTypedInTheDetailedViewIsShownAsTheCellShowsIt)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    dialog->CheckBox1->click();
    Spin();
    ASSERT_TRUE(grid->VScrollBarVisible());
    view->SetValue(3, 321);
    grid->LayoutChanged();
    const TRect cell = ValueCell(3);
    ASSERT_GT(cell.Width(), 0);
    // The dark pixels of the cell, away from its edges where the focus frame is.
    auto ink = [&](const char* picture) {
        Spin();
        const QImage shot = grid->Peer()->grab(QRect(cell.Left, cell.Top, cell.Width(), cell.Height())).toImage();
        std::vector<std::pair<int, int>> dark;
        for (int y = 2; y < cell.Height() - 2; ++y)
            for (int x = 2; x < cell.Width() - 2; ++x)
                if (qGray(shot.pixel(x, y)) < 0x60)
                    dark.emplace_back(x, y);
        SaveTestPicture(shot.scaled(shot.width() * 4, shot.height() * 4), picture);
        return dark;
    };
    const std::vector<std::pair<int, int>> shown = ink("delay_detailed_321_cell.png");
    ASSERT_FALSE(shown.empty());
    int right = 0;
    for (auto [x, y] : shown)
        right = std::max(right, x);
    view->SetValue(3, 0);
    ClickValue(3);
    Keys("321");
    ASSERT_EQ(EditText(), "321");
    // The caret stands right of the text: only the glyphs' columns are compared.
    std::vector<std::pair<int, int>> typed = ink("delay_detailed_321_typed.png");
    std::erase_if(typed, [right](const std::pair<int, int>& p) { return p.first > right; });
    EXPECT_EQ(typed, shown);
    Key(Qt::Key_Escape);
    ClickValue(3);
    Keys("4321");
    EXPECT_EQ(EditText(), "4321");
    ink("delay_detailed_4321_typed.png");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(3), 4321);
    // The captions beside the values are whole too, the widest ("第48字节后延迟", "其他字节间延迟")
    // included, at the top and at the end of the rows.
    for (int row : {0, DelayCount - 1}) {
        grid->SetFocusedRow(view->Row(row));
        Spin();
        int captions = 0;
        for (int i = 0; i < DelayCount; ++i) {
            TcxCustomRowViewInfo* info = grid->ViewInfo()->GetRowViewInfo(view->Row(i));
            if (!info || info->HeaderInfo()->CaptionCount() != 1)
                continue;
            const TcxRowCaptionInfo* caption = info->HeaderInfo()->Captions(0);
            ++captions;
            EXPECT_LE(cxTextExtent(caption->ViewParams.Font ? caption->ViewParams.Font : grid->Font(), caption->Caption).cx, caption->CaptionTextRect.Width()) << caption->Caption;
        }
        EXPECT_GT(captions, 10) << row;
    }
    SaveTestPicture(dialog->grab().toImage(), "delay_detailed_end.png");
}

TEST_F(DelayGrid, TypingOpensTheEditorOnTheValueAndEnterStoresIt)
{
    view->SetValue(0, 3);
    Keys("7");
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->IsEditFocused());
    EXPECT_TRUE(EditorOnRow(0));
    EXPECT_EQ(ValueCell(0).Left - grid->ViewInfo()->ClientRect().Left, 116);
    Keys("50");
    EXPECT_EQ(EditText(), "750");
    EXPECT_EQ(view->GetValue(0), 3);  // the record, not the text being typed
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(0), 750);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    // Enter without an editor is the dialog's: "确认".
    Key(Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Delays[0], 750);
}

TEST_F(DelayGrid, WhatEnterMakesOfTheTypedText)
{
    struct Case {
        QString typed;
        int stored;
    };
    // A delay below zero is held to 0, typed as pasted; an exponent's letters are keys of a number
    // and "20eE" reads as none, so the row keeps its delay. Digits past any number's range are
    // clamped like 9999.
    const Case cases[] = {{"750", 750}, {"9999", 5000}, {"-5", 0}, {"20eE", 42},
                          {"99999999999999999999", 5000}};
    for (const Case& c : cases) {
        view->SetValue(0, 42);
        Keys(c.typed);
        Key(Qt::Key_Return);
        EXPECT_EQ(view->GetValue(0), c.stored) << c.typed.toStdString();
        EXPECT_EQ(Editor(), nullptr) << c.typed.toStdString();
    }
    // Cleared: nothing typed stores 0.
    view->SetValue(0, 42);
    Keys("1");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(EditText(), "");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(0), 0);
    EXPECT_TRUE(shown.empty());
}

// Ctrl+V (or Shift+Insert) on a row with no editor open pastes into the row, as typing would;
// pasted text that is no number is refused, a number past the bounds is clamped.
TEST_F(DelayGrid, APasteWithoutAnOpenEditorGoesIntoTheRow)
{
    struct Case {
        QString clip;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int stored;
    };
    const Case cases[] = {{"750", Qt::Key_V, Qt::ControlModifier, 750},
                          {"1234", Qt::Key_Insert, Qt::ShiftModifier, 1234},
                          {"99999999999999999999", Qt::Key_V, Qt::ControlModifier, 5000},
                          {"abc", Qt::Key_V, Qt::ControlModifier, 42}};
    for (const Case& c : cases) {
        view->SetValue(0, 42);
        ASSERT_EQ(Editor(), nullptr);
        QApplication::clipboard()->setText(c.clip);
        Key(c.key, c.mods);
        Key(Qt::Key_Return);
        EXPECT_EQ(view->GetValue(0), c.stored) << c.clip.toStdString();
        if (Editor())
            Key(Qt::Key_Escape);
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(DelayGrid, EscapeFirstCancelsTheEditThenTheDialog)
{
    view->SetValue(0, 42);
    Keys("123");
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->GetValue(0), 42);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(dialog->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

// A value changed in the open editor by each of the operator's roads (spin keys, the wheel over
// the editor, a paste, an input method's word in ASCII or full-width digits, a Backspace): the
// first Esc drops the change and closes the editor with the dialog still open; the Esc after the
// last closes the dialog.
TEST_F(DelayGrid, EscapeAfterAChangeByEveryRoadFirstCancelsTheEditThenTheDialog)
{
    const auto commit = [](const QString& word) {
        QInputMethodEvent e;
        e.setCommitString(word);
        QApplication::sendEvent(QApplication::focusWidget(), &e);
        Spin();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> roads{
        {"Up", [] { Key(Qt::Key_Up); }},
        {"Down", [] { Key(Qt::Key_Down); }},
        {"PageUp", [] { Key(Qt::Key_PageUp); }},
        {"PageDown", [] { Key(Qt::Key_PageDown); }},
        {"the wheel over the editor",
         [this] {
             QWidget* w = Editor()->InnerEdit()->GetControl()->Peer();
             const QPoint at(w->width() / 2, w->height() / 2);
             QWheelEvent wheel(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w, &wheel);
             Spin();
         }},
        {"Ctrl+V", [] { Key(Qt::Key_V, Qt::ControlModifier); }},
        {"a committed word", [&] { commit(QStringLiteral("77")); }},
        {"a committed full-width word", [&] { commit(QString::fromUtf8("７７")); }},
        {"Backspace", [] { Key(Qt::Key_End); Key(Qt::Key_Backspace); }},
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("77"));
    for (const auto& [name, change] : roads) {
        SCOPED_TRACE(name);
        view->SetValue(0, 42);
        grid->SetFocus();
        Spin();
        Fixed().ticks += 1000;   // a click of its own, not the second half of a double click
        ClickValue(0);
        ASSERT_NE(Editor(), nullptr);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        change();
        ASSERT_NE(Editor(), nullptr);
        EXPECT_NE(EditText(), "42") << "the road changed nothing";
        Key(Qt::Key_Escape);
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(view->GetValue(0), 42);
        ASSERT_TRUE(dialog->isVisible()) << "the first Esc closed the dialog";
    }
    Key(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(view->GetValue(0), 42);
    QGuiApplication::clipboard()->clear();
}

// An editor opened but not changed: one Esc closes it and the dialog, keeping the value.
TEST_F(DelayGrid, EscapeInAnUnchangedEditorClosesTheDialog)
{
    view->SetValue(0, 42);
    Key(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->GetValue(0), 42);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DelayGrid, AClickOnAValueEditsItAndAClickElsewhereStoresIt)
{
    ClickValue(1);
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    ASSERT_TRUE(EditorOnRow(1));
    Key(Qt::Key_End);
    Keys("20");
    ClickValue(0);
    EXPECT_EQ(view->GetValue(1), 20);
    EXPECT_TRUE(EditorOnRow(0));
}

TEST_F(DelayGrid, SpinKeysStepWithinTheBounds)
{
    view->SetValue(0, 4999);
    ClickValue(0);
    ASSERT_NE(Editor(), nullptr);
    const std::pair<Qt::Key, std::string> steps[] = {
        {Qt::Key_Up, "5000"}, {Qt::Key_Up, "5000"}, {Qt::Key_Down, "4999"}, {Qt::Key_PageUp, "5000"}};
    for (auto [key, text] : steps) {
        Key(key);
        EXPECT_EQ(EditText(), text);
    }
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(0), 5000);

    view->SetValue(1, 0);
    ClickValue(1);
    Key(Qt::Key_Down);
    EXPECT_EQ(EditText(), "0");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(1), 0);
}

TEST_F(DelayGrid, TheDetailedRowsScrollAndTheOpenEditorFollows)
{
    EXPECT_EQ(grid->ViewInfo()->ViewHeaderWidth, 114);
    dialog->CheckBox1->click();
    Spin();
    EXPECT_EQ(dialog->size(), QSize(181, 400));
    EXPECT_TRUE(grid->VScrollBarVisible());
    EXPECT_EQ(grid->GetTopVisibleRowIndex(), 0);
    EXPECT_EQ(grid->ViewInfo()->ViewHeaderWidth, 114);

    // Page Down in the grid moves the focus a page on, the rows following it.
    const int page = grid->Scroller()->GetVisibleRowCount();
    ASSERT_GT(page, 1);
    Key(Qt::Key_PageDown);
    const int top = grid->GetTopVisibleRowIndex();
    EXPECT_GT(top, 0);
    TcxCustomRow* focused = grid->GetFocusedRow();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused, view->Row(page));
    EXPECT_NE(grid->ViewInfo()->GetRowViewInfo(focused), nullptr);  // the focus stays in view

    // An editor open on the focused row stays the same object while scrolled out of sight.
    Keys("2");
    TcxCustomTextEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    const int focusedIndex = focused->Index();
    grid->SetTopVisibleRowIndex(focusedIndex + 5 < 50 ? focusedIndex + 5 : 0);
    Spin();
    EXPECT_EQ(Editor(), editor);
    EXPECT_TRUE(editor->IsEditFocused());
    EXPECT_EQ(editor->Left(), 30000);
    grid->SetTopVisibleRowIndex(top);
    SpinUntil([&] { return editor->Left() != 30000; });
    EXPECT_EQ(Editor(), editor);
    EXPECT_NE(editor->Left(), 30000);
    EXPECT_EQ(editor->Left(), ValueCell(focusedIndex).Left + 1);   // inside the value's content offset

    dialog->CheckBox1->click();
    EXPECT_EQ(grid->ViewInfo()->ViewHeaderWidth, 114);
}

// In the detailed view, a row's caption clicked, every wheel notch over the rows leaves the grid's
// scroll bar shown whole: what the window shows of it is what the bar paints afresh.
TEST_F(DelayGrid, TheScrollBarIsShownWholeAfterEveryWheelNotch)
{
    dialog->CheckBox1->click();
    Spin();
    ASSERT_TRUE(grid->VScrollBarVisible());
    TcxCustomRowViewInfo* caption = grid->ViewInfo()->GetRowViewInfo(view->Row(2));
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(grid->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(20, caption->RowRect.Top + 4));
    Spin();
    ASSERT_EQ(grid->GetFocusedRow(), view->Row(2));
    ASSERT_EQ(Editor(), nullptr);
    TWinControl* bar = grid->VScrollBar();
    // The window's pixels where the bar is, as the window system was given them.
    auto shown = [&] {
        const QRect r(bar->Peer()->mapTo(dialog.get(), QPoint(0, 0)), bar->Peer()->size());
        return dialog->screen()->grabWindow(dialog->winId()).toImage().copy(r).convertToFormat(QImage::Format_RGB32);
    };
    const QPoint over(40, grid->Height() / 2);
    for (int notch = 1; notch <= 4; ++notch) {
        SCOPED_TRACE(notch);
        const int top = grid->GetTopVisibleRowIndex();
        QWheelEvent wheel(QPointF(over), QPointF(grid->Peer()->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->Peer(), &wheel);
        Spin();
        EXPECT_GT(grid->GetTopVisibleRowIndex(), top);
        const QImage afterNotch = shown();
        SaveTestPicture(afterNotch.scaled(afterNotch.width() * 3, afterNotch.height() * 3),
                        ("delay_bar_after_notch_" + std::to_string(notch) + ".png").c_str());
        bar->Invalidate();
        bar->Update();
        Spin();
        EXPECT_TRUE(afterNotch == shown());
    }
}

TEST_F(DelayGrid, ConfirmTakesTheOpenEditAndTabLeavesForTheCheckBox)
{
    Keys("150");
    ASSERT_NE(Editor(), nullptr);
    dialog->Button1->click();
    EXPECT_EQ(dialog->Delays[0], 150);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    Open();
    Key(Qt::Key_Tab);   // to the second row, then past the last shown row out of the grid
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->CheckBox1);
    EXPECT_FALSE(grid->Focused());
}

// A handler of the grid may free it as the operator moves through the rows; the dialog stays usable: confirming
// by a click on the button or by Enter reads no freed row (every value 0), and the view's calls
// do nothing after.
TEST_F(DelayGrid, AGridFreedByItsHandlerLeavesTheDialogConfirmable)
{
    const std::vector<std::pair<const char*, std::function<void(TDlgDelay&)>>> roads = {
        {"click on OK", [](TDlgDelay& d) { QTest::mouseClick(d.Button1, Qt::LeftButton); }},
        // The grid that had the focus went with it: Enter goes where the window system sends a
        // key then, which must be the dialog.
        {"Enter",
         [](TDlgDelay& d) {
             QWidget* to = testkeys::Target();
             ASSERT_TRUE(to && (to == &d || d.isAncestorOf(to))) << "Enter would go to " << testkeys::Describe(to);
             QTest::keyClick(to, Qt::Key_Return);
         }},
    };
    for (const auto& [name, confirm] : roads) {
        SCOPED_TRACE(name);
        if (!grid) {   // a fresh dialog for the next road
            ASSERT_NO_FATAL_FAILURE(NewDialog());
        }
        bool freed = false;
        grid->OnItemChanged = [this, &freed](TObject*, TcxCustomRow*, int) {
            freed = true;
            grid->Free();
        };
        dialog->Delays.fill(-1);
        Key(Qt::Key_Down);
        ASSERT_TRUE(freed);
        grid = nullptr;
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog.get());
        Spin();
        confirm(*dialog);
        Spin();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->Delays[0], 0);
        view->SetValue(0, 5);
        view->SetVisible(2, true);
        view->SetCaption(1, "x");
        EXPECT_EQ(view->GetValue(0), 0);
        EXPECT_EQ(view->Caption(1), "");
        EXPECT_TRUE(view->PostEdit());
        EXPECT_EQ(view->Grid(), nullptr);
    }
}

// Tab with the editor open moves to the next row as it does without one, storing the typed value;
// past the last shown row it leaves for the check box, and Shift+Tab comes back to the grid,
// which takes keys again.
TEST_F(DelayGrid, TabWithTheEditorOpenStoresTheValueAndMovesOn)
{
    Keys("42");
    ASSERT_NE(Editor(), nullptr);
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    EXPECT_EQ(view->GetValue(0), 42);
    EXPECT_EQ(Editor(), nullptr);
    Keys("8");
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dialog->CheckBox1);
    EXPECT_EQ(view->GetValue(1), 8);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);   // back to the first row
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(0));
    Keys("7");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(0), 7);
    EXPECT_TRUE(shown.empty());
}

// Moving off a row whose editor holds typed text posts that text and moves on, with any of the row
// keys, also where the typed text equals the text it replaced; a value only stepped with the spin
// keys (or opened again untouched) keeps them for more steps, and text typed after a step moves
// on again.
TEST_F(DelayGrid, TypedTextIsPostedByTheKeyThatLeavesTheRow)
{
    struct Case {
        const char* name;
        std::function<void()> play;
        int row0, row1, focused;
    };
    const Case cases[] = {
        {"300, Down, 20", [] { Keys("300"); Key(Qt::Key_Down); Keys("20"); Key(Qt::Key_Return); }, 300, 20, 1},
        {"300, Tab, 20", [] { Keys("300"); Key(Qt::Key_Tab); Keys("20"); Key(Qt::Key_Return); }, 300, 20, 1},
        {"300, Page Down, 20", [] { Keys("300"); Key(Qt::Key_PageDown); Keys("20"); Key(Qt::Key_Return); }, 300, 20, 1},
        {"Down, 20, Up, 300",
         [] {
             Key(Qt::Key_Down);
             Keys("20");
             Key(Qt::Key_Up);
             Keys("300");
             Key(Qt::Key_Return);
         },
         300, 20, 0},
        {"a click, Up, Up, Down: steps", [this] {
             ClickValue(0);
             Key(Qt::Key_Up);
             Key(Qt::Key_Up);
             Key(Qt::Key_Down);
             Key(Qt::Key_Return);
         },
         1, 0, 0},
        {"a click, Up, then 5 over the stepped value, Down: moves", [this] {
             ClickValue(0);
             Key(Qt::Key_Up);
             Keys("5");
             Key(Qt::Key_Down);
         },
         5, 0, 1},
        // The typed text equals the value it replaced: typed all the same, so Down moves on.
        {"a click on 5, 5, Down: moves", [this] {
             view->SetValue(0, 5);
             ClickValue(0);
             Keys("5");
             Key(Qt::Key_Down);
         },
         5, 0, 1},
        // An editor opened again on the same text opens untyped: Down steps there.
        {"a click on 5, 5, a click away and back, Down: steps", [this] {
             view->SetValue(0, 5);
             view->SetValue(1, 5);
             ClickValue(0);
             Keys("5");
             ClickValue(1);
             ClickValue(0);
             Key(Qt::Key_Down);
             Key(Qt::Key_Return);
         },
         4, 5, 0},
        {"a click on 0, 0, Down, 0, Up: moves both ways", [this] {
             ClickValue(0);
             Keys("0");
             Key(Qt::Key_Down);
             Keys("0");
             Key(Qt::Key_Up);
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SetValue(0, 0);
        view->SetValue(1, 0);
        grid->SetFocusedRow(view->Row(0));
        c.play();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_EQ(view->GetValue(0), c.row0);
        EXPECT_EQ(view->GetValue(1), c.row1);
        EXPECT_EQ(grid->GetFocusedRow(), view->Row(c.focused));
    }
    EXPECT_TRUE(shown.empty());
}


// Back in the compact view from a byte row, the focus moves to a row the operator sees: typed
// digits land there instead of vanishing into the hidden row. An editor still open on the byte
// row stores its value first.
TEST_F(DelayGrid, TheCompactViewMovesTheFocusOffAHiddenByteRow)
{
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Space);
    ASSERT_TRUE(dialog->Detailed);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(grid->GetFocusedRow(), view->Row(1));
    for (int i = 0; i < 19; ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(grid->GetFocusedRow(), view->Row(20));
    Keys("33");
    // The check box clicked while the byte row's editor is open.
    QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);
    Spin();
    ASSERT_FALSE(dialog->Detailed);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    Keys("5");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(1), 5);
    EXPECT_EQ(view->GetValue(20), 33);

    dialog->CheckBox1->click();
    grid->SetFocusedRow(view->Row(30));
    Keys("44");
    ASSERT_TRUE(EditorOnRow(30));
    dialog->CheckBox1->click();
    EXPECT_EQ(view->GetValue(30), 44);
    EXPECT_EQ(grid->GetFocusedRow(), view->Row(1));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(shown.empty());
}


// A digit typed after the rows were scrolled away from the focused row (the scroll bar's arrow)
// brings the row back and opens its editor with the digit.
TEST_F(DelayGrid, TypingOnAFocusedRowScrolledAwayBringsItBack)
{
    dialog->CheckBox1->click();
    Spin();
    const int w = grid->Width(), h = grid->Height();
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(grid->Peer(), Qt::LeftButton, {}, QPoint(w - 8, h - 8));
        Spin();
    }
    ASSERT_GT(grid->GetTopVisibleRowIndex(), 0);
    ASSERT_EQ(grid->GetFocusedRow(), view->Row(0));
    Keys("3");
    EXPECT_EQ(grid->GetTopVisibleRowIndex(), 0);
    EXPECT_TRUE(EditorOnRow(0));
    EXPECT_EQ(EditText(), "3");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->GetValue(0), 3);
}

// A value given to a row with no editor open, by typed keys, Ctrl+V, Shift+Insert or an input
// method's word (ASCII or full-width digits, with or without a preedit first), with the row in
// view and with the rows scrolled away from it: each road opens the row's editor, shown, and Enter
// stores the same value there.
class DelayClosedRowRoads : public DelayGrid {
protected:
    enum Road { Typed, CtrlV, ShiftInsert, Commit, PreeditThenCommit };
    static void Give(Road road, const QString& text)
    {
        switch (road) {
        case Typed: Keys(text); return;
        case CtrlV: QApplication::clipboard()->setText(text); Key(Qt::Key_V, Qt::ControlModifier); return;
        case ShiftInsert: QApplication::clipboard()->setText(text); Key(Qt::Key_Insert, Qt::ShiftModifier); return;
        case Commit:
        case PreeditThenCommit: {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr) << "nothing focused";
            if (road == PreeditThenCommit) {
                QInputMethodEvent compose(QStringLiteral("q"), {});
                QCoreApplication::sendEvent(w, &compose);
                Spin();
                w = QApplication::focusWidget();
                ASSERT_NE(w, nullptr) << "nothing focused after the preedit";
            }
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(w, &commit);
            Spin();
            return;
        }
        }
    }
    // The detailed view with its rows scrolled by clicks on the bar's lower arrow until the first
    // row, focused, is out of view.
    void ScrollAway()
    {
        if (!dialog->CheckBox1->isChecked()) {
            dialog->CheckBox1->click();
            Spin();
        }
        grid->FocusRow(view->Row(0), 0);
        const int w = grid->Width(), h = grid->Height();
        for (int i = 0; i < 5; ++i) {
            QTest::mouseClick(grid->Peer(), Qt::LeftButton, {}, QPoint(w - 8, h - 8));
            Spin();
        }
        ASSERT_GT(grid->GetTopVisibleRowIndex(), 0) << "the rows did not scroll";
    }
    void Play(Road road, const char* name, const QString& text, bool away)
    {
        SCOPED_TRACE(testing::Message() << name << (away ? ", the row scrolled away" : ""));
        view->SetValue(0, 42);
        grid->FocusRow(view->Row(0), 0);
        if (away) {
            ASSERT_NO_FATAL_FAILURE(ScrollAway());
        }
        ASSERT_EQ(Editor(), nullptr);
        ASSERT_NO_FATAL_FAILURE(Give(road, text));
        ASSERT_NE(Editor(), nullptr) << "no editor opened";
        EXPECT_TRUE(EditorOnRow(0));
        Key(Qt::Key_Return);
        EXPECT_EQ(view->GetValue(0), 750);
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 0);
    }
};

TEST_F(DelayClosedRowRoads, AValueGivenToAClosedRowByEveryRoadIsStoredAlike)
{
    const std::tuple<Road, const char*, QString> roads[] = {
        {Typed, "typed 750", QStringLiteral("750")},
        {CtrlV, "750 by Ctrl+V", QStringLiteral("750")},
        {ShiftInsert, "750 by Shift+Insert", QStringLiteral("750")},
        {Commit, "750 committed", QStringLiteral("750")},
        {Commit, "full-width 750 committed", QString::fromUtf8("７５０")},
        {PreeditThenCommit, "750 committed after a preedit", QStringLiteral("750")},
    };
    for (bool away : {false, true})
        for (const auto& [road, name, text] : roads)
            Play(road, name, text, away);
    EXPECT_TRUE(shown.empty());
}

// The rows hear the focus leave for the dialog's own fields and come back by clicks, as the
// operator moves between them (the grid sits on a form of its own inside the Qt dialog), and
// text typed into a row is posted when a click takes the focus to the check box.
TEST_F(DelayGrid, ClicksBetweenTheRowsAndTheCheckBoxesEnterLeaveAndPost)
{
    int enters = 0, exits = 0, posted = 0;
    grid->OnEnter = [&](TObject*) { ++enters; };
    grid->OnExit = [&](TObject*) { ++exits; };
    view->Row(0)->GetProperties()->EditProperties()->OnEditValueChanged = [&](TObject*) { ++posted; };
    QTest::mouseClick(dialog->CheckBox2, Qt::LeftButton);
    Spin();
    EXPECT_EQ(QApplication::focusWidget(), dialog->CheckBox2);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 0);

    ClickValue(0);
    EXPECT_EQ(enters, 1);
    ASSERT_TRUE(EditorOnRow(0));
    Keys("12");
    QTest::mouseClick(dialog->CheckBox2, Qt::LeftButton);
    Spin();
    EXPECT_EQ(QApplication::focusWidget(), dialog->CheckBox2);
    EXPECT_GE(exits, 2);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(view->GetValue(0), 12);
    EXPECT_TRUE(shown.empty());
}

// The main window's side through the real modal dialog: the stored delays shown in the rows, a
// value typed and confirmed with its editor still open.
TEST(DelayGridModal, StoredDelaysShownAndATypedValueConfirmed)
{
    VclFixture fixture;
    gdi::SetFontEngine(gdi::MakeFakeFontEngine());
    TDelaySettings settings;
    settings.Delays[0] = 100;
    settings.Delays[1] = 20;
    bool played = false;
    testmodal::TModalAnswer answer("the delay dialog");
    answer.WhenShown().Then([&played](QWidget* box) {
        TDlgDelay* dialog = delay_test::DelayDialogWithItsGridFocused(box);
        if (!dialog)
            return;
        auto& rows = static_cast<TGridDelayRowsView&>(*dialog->Rows);
        if (!rows.Grid()->Focused())
            return;
        played = rows.GetValue(0) == 100 && rows.GetValue(1) == 20 && rows.GetValue(2) == 0;
        testkeys::Keys(QStringLiteral("150"));
        Settle();
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(CheckDelayClick(true, settings, nullptr));
    EXPECT_TRUE(played);
    EXPECT_EQ(settings.Delays[0], 150);
    EXPECT_EQ(settings.Delays[1], 20);
    EXPECT_FALSE(settings.PerByteDelays);
    EXPECT_TRUE(settings.DelayOn);
    gdi::SetFontEngine(nullptr);
}

// The roads of the test below: a byte row's value in the detailed view, given into the row's open
// editor by one of an operator's roads and confirmed, then read from the dialog opened again.
class DetailedValueRoads {
public:
    enum Road { ByKeys, ByOneCommit, ByCommitEach, ByCtrlV, ByShiftInsert, ByMenuPaste };
    static constexpr int kRow = 3;
    // The value the row holds before the text is given.
    static constexpr int kBefore = 42;

    // `text` given by `road` (the empty text deleted by its key) and confirmed: the main window
    // keeps `kept`, and the row shows it when the dialog is opened again.
    static void Play(const QString& text, Road road, int kept)
    {
        TDelaySettings settings;
        settings.Delays[kRow] = kBefore;
        const bool checked = Run(settings, [&](TDlgDelay* dialog, TGridDelayRowsView& rows) {
            OpenTheRowsEditor(dialog, rows);
            if (::testing::Test::HasFatalFailure())
                return;
            // The opened editor holds its value selected: the text given replaces it, and the
            // empty text is the value deleted.
            if (text.isEmpty())
                testkeys::Key(Qt::Key_Delete);
            else
                Give(road, text);
        });
        EXPECT_EQ(settings.Delays[kRow], kept);
        EXPECT_EQ(checked, kept != 0);   // all delays 0 turn them off
        EXPECT_TRUE(settings.PerByteDelays);
        ExpectShownOnReopening(settings, kept);
    }

private:
    // The dialog shown modally by the main window's check box; `play` on it, then "确认". Whether
    // the box stays checked (some delay is not 0).
    static bool Run(TDelaySettings& settings, const std::function<void(TDlgDelay*, TGridDelayRowsView&)>& play)
    {
        testmodal::TModalAnswer answer("the delay dialog");
        answer.WhenShown().Then([&play](QWidget* box) {
            TDlgDelay* dialog = delay_test::DelayDialogWithItsGridFocused(box);
            if (!dialog)
                return;
            auto& rows = static_cast<TGridDelayRowsView&>(*dialog->Rows);
            if (rows.Grid()->Focused())
                play(dialog, rows);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        return CheckDelayClick(true, settings, nullptr);
    }
    // The detailed view switched on and the row's value cell clicked: its editor opens.
    static void OpenTheRowsEditor(TDlgDelay* dialog, TGridDelayRowsView& rows)
    {
        QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);
        Settle();
        ASSERT_TRUE(rows.Grid()->VScrollBarVisible()) << "not the detailed view";
        TcxCustomRowViewInfo* info = rows.Grid()->ViewInfo()->GetRowViewInfo(rows.Row(kRow));
        ASSERT_NE(info, nullptr);
        const TRect cell = info->ValuesInfo(0)->Bounds;
        QTest::mouseClick(rows.Grid()->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
        Settle();
        ASSERT_TRUE(rows.Grid()->GetIsEditing());
        ASSERT_EQ(rows.Grid()->GetFocusedRow(), rows.Row(kRow));
    }
    static void Give(Road road, const QString& text)
    {
        QWidget* field = testkeys::Focus();
        ASSERT_NE(field, nullptr);
        switch (road) {
        case ByKeys:
            // A key each, with its character: full-width digits have no key code of their own.
            for (const QChar ch : text)
                testkeys::Send(QTest::Click, Qt::Key_unknown, QString(ch));
            break;
        case ByOneCommit:
            Commit(field, QStringLiteral("x"), {});
            Commit(field, {}, text);
            break;
        case ByCommitEach:
            for (const QChar c : text) {
                Commit(field, QStringLiteral("x"), {});
                Commit(field, {}, QString(c));
            }
            break;
        case ByCtrlV:
            QApplication::clipboard()->setText(text);
            testkeys::Key(Qt::Key_V, Qt::ControlModifier);
            break;
        case ByShiftInsert:
            QApplication::clipboard()->setText(text);
            testkeys::Key(Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case ByMenuPaste:
            PasteByTheMenu(field, text);
            break;
        }
        Settle();
    }
    static void Commit(QWidget* field, const QString& preedit, const QString& committed)
    {
        QInputMethodEvent e(preedit, {});
        e.setCommitString(committed);
        QApplication::sendEvent(field, &e);
    }
    // The field menu's 粘贴, chosen from the menu a right click on the field opens.
    static void PasteByTheMenu(QWidget* field, const QString& text)
    {
        QApplication::clipboard()->setText(text);
        bool chosen = false;
        const TMenuPresenter old = SetMenuPresenter([&chosen](TPopupMenu* menu, TPoint) -> TMenuItem* {
            for (int i = 0; i < menu->Items()->Count(); ++i)
                if (menu->Items()->Items(i)->Caption == "粘贴(&P)" && menu->Items()->Items(i)->Enabled) {
                    chosen = true;
                    return menu->Items()->Items(i);
                }
            return nullptr;
        });
        QTest::mouseClick(field, Qt::RightButton, Qt::NoModifier, QPoint(4, field->height() / 2));
        Settle();
        SetMenuPresenter(old);
        EXPECT_TRUE(chosen || text.isEmpty()) << "no 粘贴 to choose";
    }
    // Opened again (compact, as always): the row holds the kept value, and shows it once the
    // detailed view is switched on.
    static void ExpectShownOnReopening(TDelaySettings& settings, int kept)
    {
        (void)Run(settings, [kept](TDlgDelay* dialog, TGridDelayRowsView& rows) {
            EXPECT_EQ(rows.GetValue(kRow), kept);
            QTest::mouseClick(dialog->CheckBox1, Qt::LeftButton);
            Settle();
            TcxCustomRowViewInfo* info = rows.Grid()->ViewInfo()->GetRowViewInfo(rows.Row(kRow));
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(rtl::VarToStr(info->ValuesInfo(0)->GetDisplayValue()), std::to_string(kept));
        });
    }
};

// A byte row's value in the detailed view, given by each road an operator has into the open
// editor (keys, an input method's commit whole or a character at a time, Ctrl+V, Shift+Insert,
// the field menu's 粘贴) and confirmed by a click on "确认": the value the main window keeps, and
// the value the row shows when the dialog is opened again, are the same whatever the road.
// Digits past the bounds are clamped, full-width digits stand for ASCII ones, what is no number
// is refused and leaves the value stored before, and a value deleted is 0.
TEST(DelayGridModal, ADetailedValueGivenByEveryRoadIsKeptAndShownOnReopening)
{
    using Roads = DetailedValueRoads;
    VclFixture fixture;
    gdi::SetFontEngine(gdi::MakeFakeFontEngine());
    const std::pair<Roads::Road, const char*> roads[] = {
        {Roads::ByKeys, "keys"},   {Roads::ByOneCommit, "one commit"},     {Roads::ByCommitEach, "a commit each"},
        {Roads::ByCtrlV, "Ctrl+V"}, {Roads::ByShiftInsert, "Shift+Insert"}, {Roads::ByMenuPaste, "the menu's 粘贴"}};
    const struct {
        QString text;
        int kept;
    } cases[] = {{"4321", 4321}, {"7", 7},   {"12345", 5000}, {"5000", 5000}, {"４３２１", 4321},
                 {"abc", Roads::kBefore}, {"", 0}};
    for (const auto& c : cases)
        for (const auto& [road, roadName] : roads) {
            if (c.text.isEmpty() && road != Roads::ByKeys)
                continue;   // the value deleted: one road
            if (!c.text.isEmpty() && !testsample::InRoadSample(road, int(std::size(roads)), int(&c - cases)))
                continue;
            SCOPED_TRACE("\"" + c.text.toStdString() + "\" by " + roadName);
            Roads::Play(c.text, road, c.kept);
        }
    gdi::SetFontEngine(nullptr);
}

// A program that ends with the toolkit's units still started (it never calls the shut-downs)
// exits cleanly: no unit's end runs from a static destructor over class records already gone.
TEST(ToolkitUnitsAtExit, AProgramThatLeavesThemStartedEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureVclApp();
            gdi::SetFontEngine(gdi::MakeFakeFontEngine());
            {
                TDlgDelay dialog;
                dialog.show();
                Settle();
                testkeys::Keys(QStringLiteral("12"));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The bar is shown whole too when keys scroll the rows: Page Down, Down past the shown rows,
// Page Up.
TEST_F(DelayGrid, TheScrollBarIsShownWholeWhenKeysScrollTheRows)
{
    dialog->CheckBox1->click();
    Spin();
    ASSERT_TRUE(grid->VScrollBarVisible());
    TWinControl* bar = grid->VScrollBar();
    auto shown = [&] {
        const QRect r(bar->Peer()->mapTo(dialog.get(), QPoint(0, 0)), bar->Peer()->size());
        return dialog->screen()->grabWindow(dialog->winId()).toImage().copy(r).convertToFormat(QImage::Format_RGB32);
    };
    auto scrolled = [&](const char* road, const std::function<void()>& step) {
        SCOPED_TRACE(road);
        const int top = grid->GetTopVisibleRowIndex();
        step();
        EXPECT_NE(grid->GetTopVisibleRowIndex(), top);
        const QImage after = shown();
        bar->Invalidate();
        bar->Update();
        Spin();
        EXPECT_TRUE(after == shown());
    };
    scrolled("Page Down", [] { Key(Qt::Key_PageDown); });
    const int page = grid->Scroller()->GetVisibleRowCount();
    scrolled("Down past the shown rows", [&] {
        for (int i = 0; i < page; ++i)
            Key(Qt::Key_Down);
    });
    scrolled("Page Up", [] { Key(Qt::Key_PageUp); });
}

// The operator types into a value and the activation leaves the dialog and comes back by the
// roads the console meets: its message box over the dialog closed by Enter, Esc or a click on its
// button (the window system gives the activation back to the box's owner), another program, the
// main window, the window system activating the dialog again while it is active. After each the
// dialog's grid holds the activation and the focus, the editor keeps the text, and typed keys
// reach it.
TEST_F(DelayGrid, TheOpenEditorTakesTheKeysAgainAfterTheActivationWentAndCameBack)
{
    QWidget mainWindow;
    mainWindow.setGeometry(600, 100, 200, 100);
    mainWindow.show();
    QWindow otherProgram;
    otherProgram.setGeometry(700, 500, 50, 50);
    otherProgram.show();
    const auto box = [this](const std::function<void(QMessageBox&)>& close) {
        return [this, close] {
            // Closed once it stands active (a window manager activates it a moment after it shows).
            const testmodal::TModalAnswer answer("the box over the dialog", [close](QWidget* w) {
                auto* b = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(b, nullptr) << "another box stands";
                close(*b);
            });
            ShowMessageBox(dialog.get(), TMessageKind::Error, "串口打开失败");
            if (!QApplication::activeWindow())
                dialog->windowHandle()->requestActivate();
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"a box closed by Enter", box([](QMessageBox&) { testkeys::Key(Qt::Key_Return); })},
        {"a box closed by Esc", box([](QMessageBox&) { testkeys::Key(Qt::Key_Escape); })},
        {"a box closed by a click", box([](QMessageBox& b) { QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton); })},
        {"a click on the main window under the box",
         box([&mainWindow](QMessageBox& b) {
             QApplication::setActiveWindow(&mainWindow);
             Settle();
             b.activateWindow();
             QApplication::setActiveWindow(&b);
             testkeys::Key(Qt::Key_Return);
         })},
        {"another program",
         [&otherProgram, this] {
             otherProgram.requestActivate();
             Spin();
             ApplicationStateFromWindowSystem(false);
             Spin();
             ApplicationStateFromWindowSystem(true);
             dialog->windowHandle()->requestActivate();
         }},
        {"the main window",
         [&mainWindow, this] {
             QApplication::setActiveWindow(&mainWindow);
             Spin();
             QApplication::setActiveWindow(dialog.get());
         }},
        {"the dialog activated again", [this] { QApplication::setActiveWindow(dialog.get()); }},
    };
    Keys("7");
    for (const auto& [road, take] : roads) {
        ASSERT_NE(Editor(), nullptr) << road;
        Editor()->SetText("7");
        Editor()->SetSelStart(1);
        take();
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), dialog.get()) << road;
        EXPECT_TRUE(view->Host()->Form()->Active()) << road;
        EXPECT_EQ(Screen->ActiveForm(), view->Host()->Form()) << road;
        ASSERT_NE(Editor(), nullptr) << road;
        EXPECT_TRUE(Editor()->IsEditFocused()) << road;
        Keys("5");
        EXPECT_EQ(EditText(), "75") << road;
    }
}

// In the detailed view the scroll bar narrows the values; the spin buttons give way so that the
// longest value the rows allow stands whole while it is edited, whatever brought it into the
// editor: typed, pasted, stepped by a key, by the wheel or by a spin button clicked at its pixels.
// The first digit is where the cell draws it: its glyph, in the columns the cell gives it, is the
// glyph of that digit drawn alone.
TEST_F(DelayGrid, EveryAllowedValueStandsWholeWhileItIsEdited)
{
    gdi::SetFontEngine(gdi::MakeQtFontEngine());
    dialog->CheckBox1->click();
    Spin();
    ASSERT_TRUE(grid->VScrollBarVisible());
    constexpr int row = 3;
    grid->SetFocusedRow(view->Row(row));
    const TRect cell = ValueCell(row);
    ASSERT_GT(cell.Width(), 0);
    // The dark pixels of the value, away from the cell's edges where the focus frame is.
    auto ink = [&](int fromX, int toX) {
        Spin();
        const QImage shot = grid->Peer()->grab(QRect(cell.Left, cell.Top, cell.Width(), cell.Height())).toImage();
        std::vector<std::pair<int, int>> dark;
        for (int y = 2; y < cell.Height() - 2; ++y)
            for (int x = std::max(2, fromX); x < std::min(cell.Width() - 2, toX); ++x)
                if (qGray(shot.pixel(x, y)) < 0x60)
                    dark.emplace_back(x, y);
        return dark;
    };
    const TcxCustomEditViewInfo* info = nullptr;
    auto leading = [&](const std::string& text) {
        // The first digit alone, as the cell draws it, and the columns it takes.
        if (Editor())
            grid->CancelEdit();
        view->SetValue(row, text[0] - '0');
        grid->LayoutChanged();
        std::vector<std::pair<int, int>> glyph = ink(0, cell.Width());
        int right = 0;
        for (auto [x, y] : glyph)
            right = std::max(right, x);
        return std::make_pair(glyph, right);
    };
    auto openOn = [&](int value) {
        if (Editor())
            grid->CancelEdit();
        view->SetValue(row, value);
        Fixed().ticks += 1000;   // a click of its own, not the second half of a double click
        ClickValue(row);
        info = Editor() ? Editor()->EditViewInfo() : nullptr;
    };
    auto stepUpByButton = [&] {
        const TRect up = info->ButtonsInfo[1]->Bounds;
        QTest::mouseClick(Editor()->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2));
    };
    auto stepUpByWheel = [&] {
        QWidget* field = Editor()->InnerEdit()->GetControl()->Peer();
        const QPoint at(field->width() / 2, field->height() / 2);
        QWheelEvent wheel(QPointF(at), QPointF(field->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &wheel);
    };
    struct Road {
        const char* name;
        std::function<void(const std::string&)> bring;
        bool stepped;
    };
    const Road roads[] = {
        {"typed", [&](const std::string& t) { openOn(0); Keys(QString::fromStdString(t)); }, false},
        {"pasted", [&](const std::string& t) {
             openOn(0);
             QApplication::clipboard()->setText(QString::fromStdString(t));
             Key(Qt::Key_V, Qt::ControlModifier);
         }, false},
        {"Up", [&](const std::string& t) { openOn(std::stoi(t) - 1); Key(Qt::Key_Up); }, true},
        {"wheel", [&](const std::string& t) { openOn(std::stoi(t) - 1); stepUpByWheel(); }, true},
        {"spin button", [&](const std::string& t) { openOn(std::stoi(t) - 1); stepUpByButton(); }, true},
    };
    for (const std::string text : {"0", "9", "1500", "4321", "9999", "5000"}) {
        const auto [glyph, right] = leading(text);
        ASSERT_FALSE(glyph.empty()) << text;
        for (const Road& road : roads) {
            if (road.stepped && (text == "0" || text == "9999"))
                continue;   // no step gives 0 from below, nor a value past the bound
            SCOPED_TRACE(text + " " + road.name);
            road.bring(text);
            ASSERT_NE(info, nullptr);
            ASSERT_EQ(EditText(), text);
            EXPECT_EQ(ink(0, right + 1), glyph);
            SaveTestPicture(grid->Peer()->grab(QRect(cell.Left, cell.Top, cell.Width(), cell.Height())).toImage().scaled(cell.Width() * 4, cell.Height() * 4),
                            ("delay_edited_" + text + "_" + road.name + ".png").c_str());
        }
    }
}

// The operator holds the mouse on a row's spin button; the program's handler of the changed value
// looks at the queue (is a typed key waiting?), and a timer of the program that comes due in that
// look-ahead opens a box. The box is the loop that stands now: the button let go of over it and
// the Enter typed into it are its, and the held step ends with the box. After it the row's editor
// takes the keys again; or, where the program frees the grid once the box is answered (still
// inside the step, the look-ahead and the press), the dialog stays whole and confirmable.
class DelayGrid::BoxWhileASpinButtonIsHeld {
public:
    BoxWhileASpinButtonIsHeld(DelayGrid& test, bool freeTheGrid) : t_(test), freeTheGrid_(freeTheGrid) {}
    BoxWhileASpinButtonIsHeld(const BoxWhileASpinButtonIsHeld&) = delete;
    BoxWhileASpinButtonIsHeld& operator=(const BoxWhileASpinButtonIsHeld&) = delete;
    ~BoxWhileASpinButtonIsHeld()
    {
        if (t_.grid)
            t_.grid->OnEditChanged = nullptr;
    }

    void OpenTheEditorOnARow()
    {
        if (t_.Editor())
            t_.grid->CancelEdit();
        t_.view->SetValue(kRow, 5);
        t_.grid->LayoutChanged();
        t_.Fixed().ticks += 1000;   // a click of its own
        t_.ClickValue(kRow);
        ASSERT_NE(t_.Editor(), nullptr) << "no editor on the row";
        ASSERT_EQ(t_.EditText(), "5");
    }
    void ArmTheHandlerAndTheTimer()
    {
        // A held step changes the editor's text, not yet the row's value: the grid's change notice
        // is the one that comes with each step.
        t_.grid->OnEditChanged = [this](TObject*, TcxCustomInplaceEditContainer*) {
            ++changes_;
            if (t_.grid && t_.grid->HandleAllocated())
                IsMessageInQueue(t_.grid->Handle(), WM_CHAR);
        };
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!vcl::LookingAhead() || boxOpened_)
                return;
            timer_.stop();
            vcl::GuardQtEntry(nullptr, [this] { OpenTheBox(); });
        });
        timer_.start(0);
    }
    void HoldTheUpButton()
    {
        const TRect up = t_.Editor()->EditViewInfo()->ButtonsInfo[1]->Bounds;
        QTest::mousePress(t_.Editor()->Peer(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2));
        const bool over = SpinUntil([this] { return boxOpened_ && !inTheBox_; });
        timer_.stop();
        if (!over && (QGuiApplication::mouseButtons() & Qt::LeftButton) && t_.Editor())
            QTest::mouseRelease(t_.Editor()->Peer(), Qt::LeftButton);   // for the roads after this one
        ASSERT_TRUE(over) << "the box " << (boxOpened_ ? "never closed" : "never opened") << " after " << changes_
                          << " steps of the held button";
        t_.Spin();
    }
    void ExpectTheBoxTookTheInput()
    {
        EXPECT_GT(changes_, 0) << "the held button never stepped the value";
        EXPECT_EQ(boxResult_, mrOk) << "the Enter typed into the box did not answer it";
        EXPECT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton) << "the held button was never let go";
        EXPECT_EQ(GetCapture(), nullptr) << "the mouse is held after the box";
    }
    // The window system hands the activation back to the window the box stood over (a real one
    // does: run on X with a window manager); the offscreen platform has no window manager, so
    // there the test stands in for it.
    void ExpectTheDialogActiveAgain()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            t_.dialog->activateWindow();
            QApplication::setActiveWindow(t_.dialog.get());
        }
        ASSERT_TRUE(SpinUntil([this] { return QApplication::activeWindow() == t_.dialog.get(); }))
            << "the dialog was not active again after the box";
    }
    void ExpectTheStepEndedAndTheEditorTakesKeys()
    {
        ASSERT_NE(t_.Editor(), nullptr) << "the row's editor went with the box";
        const TcxCustomEditViewInfo* info = t_.Editor()->EditViewInfo();
        EXPECT_EQ(info->PressedButton, -1) << "a spin button stands pressed after the box";
        for (int i = 0; i < info->ButtonCount(); ++i)
            EXPECT_NE(info->ButtonsInfo[std::size_t(i)]->Data.State, ebsPressed) << "button " << i;
        EXPECT_TRUE(t_.Editor()->IsEditFocused());
        const int before = std::stoi(t_.EditText());
        t_.Key(Qt::Key_Up);
        EXPECT_EQ(t_.EditText(), std::to_string(before + 1)) << "Up did not reach the row's editor";
    }
    void ExpectTheDialogConfirmable()
    {
        // A click where the grid stood, then Enter: the dialog's default button answers it.
        QWidget* host = t_.view->Host()->Form()->Peer();
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(host->width() / 2, host->height() / 2));
        t_.Spin();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "a click on the empty host left no widget focused";
        QTest::keyClick(focus, Qt::Key_Return);
        t_.Spin();
        EXPECT_EQ(t_.dialog->result(), QDialog::Accepted) << "Enter did not confirm the dialog";
        EXPECT_EQ(t_.view->Grid(), nullptr);
    }

private:
    void OpenTheBox()
    {
        boxOpened_ = inTheBox_ = true;
        boxResult_ = testmodal::WarningAnsweredOverAHeldButton("the box opened while the spin button was held");
        inTheBox_ = false;
        if (freeTheGrid_) {
            t_.grid->Free();
            t_.grid = nullptr;
        }
    }

    static constexpr int kRow = 1;
    DelayGrid& t_;
    const bool freeTheGrid_;
    QTimer timer_;
    int changes_ = 0;
    bool boxOpened_ = false;
    bool inTheBox_ = false;
    int boxResult_ = mrNone;
};

TEST_F(DelayGrid, ABoxOpenedWhileASpinButtonIsHeldTakesTheUsersInputAndEndsTheStep)
{
    for (const bool freeTheGrid : {false, true}) {
        SCOPED_TRACE(freeTheGrid ? "the grid freed after the box" : "the grid kept");
        if (!grid) {
            ASSERT_NO_FATAL_FAILURE(NewDialog());
        }
        BoxWhileASpinButtonIsHeld run(*this, freeTheGrid);
        ASSERT_NO_FATAL_FAILURE(run.OpenTheEditorOnARow());
        run.ArmTheHandlerAndTheTimer();
        ASSERT_NO_FATAL_FAILURE(run.HoldTheUpButton());
        run.ExpectTheBoxTookTheInput();
        ASSERT_NO_FATAL_FAILURE(run.ExpectTheDialogActiveAgain());
        if (freeTheGrid)
            run.ExpectTheDialogConfirmable();
        else
            run.ExpectTheStepEndedAndTheEditorTakesKeys();
    }
}

namespace delaygridlooks {

using namespace cx;

// The paints Qt gives the grid's window and the windows inside it (the value's editor).
struct PaintsWithin : QObject {
    explicit PaintsWithin(QWidget* root) : root_(root) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintsWithin() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() &&
            (o == root_ || root_->isAncestorOf(static_cast<QWidget*>(o))))
            ++count;
        return false;
    }
    QPointer<QWidget> root_;
    int count = 0;
};

class DelayGridLooks : public delay_test::DelayGridTest {};

// The operator types into a value, the key opening the editor (which looks into the queue for
// the characters typed ahead) and the next keys going into it: after each key the grid and its
// editor are drawn again, and its value shows what was typed.
TEST_F(DelayGridLooks, TypingIntoAValueDrawsTheGridAndItsEditorAfterEveryKey)
{
    PaintsWithin paints(grid->Peer());
    for (const QString& key : {QString("5"), QString("7"), QString("0")}) {
        SCOPED_TRACE(key.toStdString());
        const int before = paints.count;
        Keys(key);
        EXPECT_TRUE(SpinUntil([&] { return paints.count > before; })) << "nothing drawn after the key";
    }
    ASSERT_TRUE(grid->GetIsEditing());
    auto* editor = dynamic_cast<TcxCustomTextEdit*>(grid->GetInplaceEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Text(), "570");
}

} // namespace delaygridlooks
