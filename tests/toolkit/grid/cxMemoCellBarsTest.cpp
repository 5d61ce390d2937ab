// A memo cell's open editor shows the bars its row's ScrollBars and WordWrap ask for, whatever the
// order they were set in, before the editor opened or while it is open: what is shown where a bar
// lies is what the bar paints, no blank strip.
#include "tests/common/TestPictures.h"
#include "tests/toolkit/grid/OneCellGrid.h"

#include "toolkit/editors/cxMemo.h"

#include <QImage>

#include <string>

namespace memo_cell_bars {

using namespace vgtest;
using namespace kindtest;

// Opens a memo cell's editor with F2 for each row of a table of orders, sets WordWrap and
// ScrollBars before or after it opens, and checks the bars that result. The helper text is long
// both ways, so there is something to scroll down and, unwrapped, across. Each bar's own picture
// is then compared with the same rectangle of the whole window.
std::string Lines()
{
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "第 " + std::to_string(i) + " 行 " + std::string(60, 'w') + "\r\n";
    return lines;
}

class MemoCellBarsTest : public OneCellGridTest {};

TEST_F(MemoCellBarsTest, AnOpenMemoCellShowsItsBarsWhateverTheOrder)
{
    struct Order {
        const char* name;
        bool wrapFirst, whileOpen;
        TScrollStyle bars;
        bool vertical, horizontal;   // the bars shown
    };
    const Order orders[] = {
        {"ScrollBars both, then WordWrap off", false, false, ssBoth, true, true},
        {"WordWrap off, then ScrollBars both", true, false, ssBoth, true, true},
        {"ScrollBars vertical, then WordWrap off", false, false, ssVertical, true, false},
        {"ScrollBars both, then WordWrap off, the editor open", false, true, ssBoth, true, true},
        {"WordWrap off, then ScrollBars both, the editor open", true, true, ssBoth, true, true},
    };
    for (const Order& o : orders) {
        TcxEditorRow* row = MakeRow<TcxMemoProperties>(Variant(Lines()), 160);
        auto* p = PropertiesOf<TcxMemoProperties>(row);
        // WordWrap ends up off in every case; wrapFirst only decides whether that happens before
        // or after ScrollBars is set.
        const auto set = [&] {
            if (o.wrapFirst)
                p->SetWordWrap(false);
            p->SetScrollBars(o.bars);
            if (!o.wrapFirst)
                p->SetWordWrap(false);
            Turn();
        };
        if (!o.whileOpen)
            set();
        KeyToFocus(Qt::Key_F2);
        auto* memo = host->GetIsEditing() ? dynamic_cast<TcxCustomMemo*>(host->GetInplaceEditor()) : nullptr;
        if (!memo) {
            ADD_FAILURE() << o.name << ": F2 opened no memo";
            continue;
        }
        if (o.whileOpen) {
            set();
            // The editor is fetched again because the properties changed and Turn() ran while it
            // was open, so the earlier pointer may no longer be the host's editor.
            memo = host->GetIsEditing() ? dynamic_cast<TcxCustomMemo*>(host->GetInplaceEditor()) : nullptr;
            if (!memo) {
                ADD_FAILURE() << o.name << ": the memo closed";
                continue;
            }
        }
        // Waits only for bars that should appear. For ssVertical the horizontal one is not waited
        // for, and its absence is checked below.
        SpinUntil([&] { return (!o.vertical || (memo->VScrollBar() && memo->VScrollBar()->Visible())) &&
                               (!o.horizontal || (memo->HScrollBar() && memo->HScrollBar()->Visible())); });
        EXPECT_EQ(memo->VScrollBar() && memo->VScrollBar()->Visible(), o.vertical) << o.name;
        EXPECT_EQ(memo->HScrollBar() && memo->HScrollBar()->Visible(), o.horizontal) << o.name;
        QWidget* window = form->Peer();
        for (TcxControlScrollBar* bar : {memo->VScrollBar(), memo->HScrollBar()}) {
            if (!bar || !bar->Visible())
                continue;
            // A blank strip or anything covering the bar makes the two pictures differ. Both
            // become RGB32 so that a difference in format or alpha does not count.
            const QImage drawn = bar->Peer()->grab().toImage();
            const QPoint at = bar->Peer()->mapTo(window, QPoint(0, 0));
            const QImage shown = window->grab(QRect(at, bar->Peer()->size())).toImage();
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32))
                << o.name << (bar == memo->VScrollBar() ? ", the vertical bar" : ", the horizontal bar");
        }
        // The index needs o to be a reference into orders; the third case gives memo-cell-2.png.
        SaveTestPicture(window->grab().toImage(), ("memo-cell-" + std::to_string(&o - orders) + ".png").c_str());
        host->CancelEdit();
    }
}

} // namespace memo_cell_bars
