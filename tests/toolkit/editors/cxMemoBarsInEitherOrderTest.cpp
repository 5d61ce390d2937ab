// A memo's bars follow ScrollBars and WordWrap whatever the order they are set in: on a memo not
// shown yet (set before its window), and on the BLOB editor's popup memo (MemoScrollBars and
// MemoWordWrap, set before the popup first opens). What is shown where a bar lies is what the bar
// paints: no blank strip.
#include "tests/toolkit/editors/DropDownTestSupport.h"
#include "tests/toolkit/editors/TextInputTestSupport.h"

#include "toolkit/editors/cxBlobEdit.h"
#include "toolkit/editors/cxImage.h"

using namespace cx;

namespace memo_bars_in_either_order {

// Runs one table of setting orders through two hosts: a memo configured before it is placed on the
// form, and the memo a BLOB editor opens in its popup. Each test applies a row's two properties in
// the row's order, loads the same forty wide lines, waits for the bars and hands the memo to a
// shared check. That check compares bar visibility with the row, then compares pixels, so a bar
// that is present but painted over fails too.
std::string Lines()
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    return lines;
}

struct Order {
    const char* name;
    bool wrapFirst;
    TScrollStyle bars;
    bool wrap;
    bool vertical, horizontal;   // the bars shown
};
// The expected bars follow the scroll style alone: the last row turns wrapping on and still
// expects the horizontal bar.
const Order kOrders[] = {
    {"ScrollBars both, then WordWrap off", false, ssBoth, false, true, true},
    {"WordWrap off, then ScrollBars both", true, ssBoth, false, true, true},
    {"ScrollBars vertical, then WordWrap off", false, ssVertical, false, true, false},
    {"ScrollBars horizontal, then WordWrap off", false, ssHorizontal, false, false, true},
    {"WordWrap off, then ScrollBars horizontal", true, ssHorizontal, false, false, true},
    {"ScrollBars both, then WordWrap on", false, ssBoth, true, true, true},
};

// The bars of `memo` as the order asks, each drawn where it lies in `window`.
void ExpectBarsDrawn(TcxCustomMemo* memo, QWidget* window, const Order& o, const std::string& where)
{
    const std::string name = std::string(o.name) + ", " + where;
    // A missing bar counts as hidden, so a row expecting none passes whether the bar is null or
    // invisible.
    EXPECT_EQ(memo->VScrollBar() && memo->VScrollBar()->Visible(), o.vertical) << name;
    EXPECT_EQ(memo->HScrollBar() && memo->HScrollBar()->Visible(), o.horizontal) << name;
    for (TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
        if (!bar || !bar->Visible())
            continue;
        const QImage drawn = bar->Peer()->grab().toImage();
        const QPoint at = bar->Peer()->mapTo(window, QPoint(0, 0));
        // The bar grabbed alone lacks whatever overlaps it, while the same rectangle grabbed from
        // the window includes it; any difference means something else paints there. The window
        // must be an ancestor of the bar for mapTo to work.
        const QImage shown = window->grab(QRect(at, bar->Peer()->size())).toImage();
        // Both images are brought to one pixel format so that only their pixels decide.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
            << name << (bar == memo->VScrollBar() ? ", the vertical bar" : ", the horizontal bar");
    }
}

class MemoBarsInEitherOrderTest : public TextInputTest {};

TEST_F(MemoBarsInEitherOrderTest, AMemoSetBeforeItsWindowShowsItsBarsWhateverTheOrder)
{
    int top = 10;
    Place(new TcxTextEdit(form), 200);   // the form shown first
    for (const Order& o : kOrders) {
        auto* memo = new TcxMemo(form);
        // Only one of the two wrap branches runs per row: with wrapFirst true, wrapping is set
        // here and the bars after it.
        if (o.wrapFirst)
            memo->Properties()->SetWordWrap(o.wrap);
        memo->Properties()->SetScrollBars(o.bars);
        if (!o.wrapFirst)
            memo->Properties()->SetWordWrap(o.wrap);
        memo->SetEditValue(Variant(Lines()));
        Place(memo, top, 120);
        vcl::DrainPostedMessages();
        // The result is ignored on purpose: if the wait runs out, the check below fails with the
        // row's name.
        SpinUntil([&] { return (!o.vertical || (memo->VScrollBar() && memo->VScrollBar()->Visible())) &&
                               (!o.horizontal || (memo->HScrollBar() && memo->HScrollBar()->Visible())); });
        ExpectBarsDrawn(memo, form->Peer(), o, "a memo set before its window");
        memo->Free();
    }
}

class BlobMemoBarsTest : public DropDownKindTest<TcxBlobEdit> {
protected:
    BlobMemoBarsTest()
        : DropDownKindTest({cxDropDownEditUnit::Initialize, cxMemoUnit::Initialize, cxImageUnit::Initialize,
                            cxBlobEditUnit::Initialize})
    {
    }
    // Null while there is no popup control or it is of another type, which the wait and the
    // assertion below rely on.
    TcxPopupMemo* Memo() { return dynamic_cast<TcxPopupMemo*>(edit->PopupControl()); }
};

TEST_F(BlobMemoBarsTest, ThePopupMemoShowsItsBarsWhateverTheOrder)
{
    for (const Order& o : kOrders) {
        // A fresh editor for each row, so its popup has not been opened before the properties are
        // set.
        edit->Free();
        edit = Place(new TcxBlobEdit(form), 10);
        edit->Properties()->SetBlobEditKind(bekMemo);
        if (o.wrapFirst)
            edit->Properties()->SetMemoWordWrap(o.wrap);
        edit->Properties()->SetMemoScrollBars(o.bars);
        if (!o.wrapFirst)
            edit->Properties()->SetMemoWordWrap(o.wrap);
        edit->SetEditValue(Variant(Lines()));
        Focus(edit);
        Key(edit, Qt::Key_F4);
        SpinUntil([&] { return edit->DroppedDown() && Memo() && Memo()->IsEditFocused(); });
        ASSERT_TRUE(Memo()) << o.name;
        vcl::DrainPostedMessages();
        // The popup's own window is passed, since the bars lie inside it and not in the form.
        ExpectBarsDrawn(Memo(), edit->PopupWindow()->Peer(), o, "the BLOB editor's popup memo");
        Key(Memo(), Qt::Key_Escape);
        // The popup must be closed before the next pass frees the editor.
        SpinUntil([&] { return !edit->DroppedDown(); });
    }
}

} // namespace memo_bars_in_either_order
