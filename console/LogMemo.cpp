#include "console/LogMemo.h"

#include "console/LogSaver.h"
#include "console/PaintGuard.h"

#include <QAbstractTextDocumentLayout>
#include <QRegion>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include <malloc.h>

namespace {

// A scroll bar that repaints only when what it shows changes: the position and size of its
// slider, whether it stands at either end (the arrows are drawn disabled there) and whether the
// slider is held. A pane at its cap moves its range by a line now and then as lines of other
// heights come and go, which most often leaves every pixel of the bar as it was.
class TLogScrollBar : public QScrollBar {
public:
    TLogScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderOrientationChange || !shownLook_ || !(CurrentLook() == *shownLook_))
            QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        shownLook_ = CurrentLook();
    }

private:
    struct Look {
        QRect slider;
        bool atMinimum, atMaximum, held;
        bool operator==(const Look&) const = default;
    };
    // (While the range changes the value may stand past it for a moment.)
    Look CurrentLook() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() <= minimum(), value() >= maximum(), isSliderDown()};
    }

    std::optional<Look> shownLook_;  // as last painted
};

}  // namespace

// The panes waiting for a scheduled flush and the one timer that runs them, at the earliest
// moment one of them is due: a pane whose lines come while others wait shows them with theirs.
class TLogMemo::TFlushBatch : public QObject {
public:
    TFlushBatch()
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &TFlushBatch::Run);
    }
    void Join(TLogMemo* memo, Clock::time_point due)
    {
        queued_.push_back(memo);
        if (timer_.isActive() && due_ <= due)
            return;
        due_ = due;
        const auto wait = due - Clock::now();
        timer_.start(wait > Clock::duration::zero() ? int(std::chrono::ceil<std::chrono::milliseconds>(wait).count()) : 0);
    }
    void Leave(TLogMemo* memo)
    {
        queued_.erase(std::remove(queued_.begin(), queued_.end(), memo), queued_.end());
        if (queued_.empty())
            timer_.stop();
    }

private:
    void Run()
    {
        // A flush that would end just before a moment a pane's line needs the event loop waits
        // until that moment has passed.
        std::optional<std::chrono::milliseconds> holdOff;
        for (TLogMemo* memo : queued_) {
            if (!memo->NextDeadline)
                continue;
            if (const auto wait = HoldOff(memo->NextDeadline(), FlushRoom, Clock::now()))
                holdOff = std::max(holdOff.value_or(*wait), *wait);
        }
        if (holdOff) {
            timer_.start(int(holdOff->count()));
            return;
        }
        // (Each flush leaves the batch; one may add lines to another pane, which joins anew.)
        const std::vector<TLogMemo*> due = std::move(queued_);
        queued_.clear();
        for (TLogMemo* memo : due)
            memo->Flush();
    }

    std::vector<TLogMemo*> queued_;
    QTimer timer_;
    Clock::time_point due_;
};

TLogMemo::TFlushBatch& TLogMemo::Batch()
{
    // Lives as long as the process: panes may outlive any one owner.
    static TFlushBatch* batch = new TFlushBatch;
    return *batch;
}

TLogMemo::~TLogMemo() { LeaveBatch(); }

void TLogMemo::LeaveBatch()
{
    if (flushQueued_)
        Batch().Leave(this);
    flushQueued_ = false;
}

TLogMemo::TLogMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBar(new TLogScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TLogScrollBar(Qt::Horizontal, this));
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A log is never edited: an undo history would only keep a copy of every line.
    setUndoRedoEnabled(false);
    // A log follows its new lines unless the operator has scrolled up. The view's own check
    // fails once a line wider than the pane brings the horizontal scroll bar (the pane grows
    // shorter after the check), so the log keeps its own "at the end" state.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { atEnd_ = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (atEnd_)
            bar->setValue(maximum);
    });
}

void TLogMemo::Add(const std::string& line)
{
    pending_.push_back(line);
    ScheduleFlush();
}

void TLogMemo::ScheduleFlush()
{
    if (flushQueued_)
        return;
    flushQueued_ = true;
    Batch().Join(this, lastFlush_ + FlushInterval);
}

void TLogMemo::SetCap(int cap)
{
    cap_ = std::max(cap, 1);
}

void TLogMemo::Flush()
{
    LeaveBatch();
    lastFlush_ = Clock::now();
    // Lines pushed out by the cap are written to the file first; while it cannot be written the
    // pane keeps them, past the cap.
    const int total = LineCount();
    const bool drop = total > cap_ && MoveToFile(total - cap_);
    if (!drop && pending_.empty())
        return;
    const View before = ShownView();
    // The view scrolls its pixels itself when its first line changes; what it moved is counted
    // so that the rest of the move is left to RepaintChanged.
    int scrolled = 0;
    const auto counting =
        connect(this, &QPlainTextEdit::updateRequest, this, [&scrolled](const QRect&, int dy) { scrolled += dy; });
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    {
        // Each change of the document would have the layout ask for a repaint of the whole
        // viewport (and, through its size, of the scroll bars twice): it stays quiet during the
        // edit, and the view then repaints what changed and sizes its bars once.
        const QSignalBlocker quiet(layout);
        if (drop)
            DropOldest(total - cap_);
        if (!pending_.empty()) {
            // The lines go in through a cursor of our own in one edit: the view's append would
            // lay out (shape) the last lines to place its cursor and size its scroll bars, work
            // wasted on a pane that is not shown.
            QString text;
            for (std::size_t i = 0; i < pending_.size(); ++i) {
                // (A document whose only line is empty counts as empty: that line is kept.)
                if (i > 0 || shown_ > 0)
                    text += QLatin1Char('\n');
                text += QString::fromStdString(pending_[i]);
            }
            pending_.clear();
            QTextCursor end(document());
            end.beginEditBlock();
            end.setPosition(document()->characterCount() - 1);
            end.insertText(text);
            end.endEditBlock();
            shown_ = document()->blockCount();
        }
    }
    // A hidden pane sizes its scroll bars when it is shown (laying out its last lines then).
    sizeStale_ = !isVisible();
    if (!sizeStale_)
        emit layout->documentSizeChanged(layout->documentSize());
    disconnect(counting);
    RepaintChanged(before, scrolled);
    if (drop) {
        // The dropped lines leave holes all over the heap: now and then give the free pages
        // back, so that panes at their cap keep the process at a steady size. (A trim walks the
        // whole heap, a few milliseconds: not on every flush.)
        static auto lastTrim = Clock::now();
        const auto now = Clock::now();
        if (now - lastTrim >= std::chrono::seconds(10)) {
            lastTrim = now;
            ::malloc_trim(0);
        }
    }
}

// The lines the viewport shows, placed as the view paints them; none while it is not shown.
TLogMemo::View TLogMemo::ShownView()
{
    View view;
    QWidget* port = viewport();
    if (!port->isVisible() || !port->updatesEnabled())
        return view;
    view.visible = true;
    view.hOffset = horizontalScrollBar()->value();
    QPointF offset = contentOffset();
    const qreal height = port->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && offset.y() <= height; block = block.next()) {
        const QRectF r = blockBoundingRect(block).translated(offset);
        offset.ry() += r.height();
        if (r.bottom() < 0)
            continue;
        // Pixels can only be reused whole: a line at a fraction of a pixel is painted afresh.
        if (r.top() != std::floor(r.top()) || r.bottom() != std::floor(r.bottom()))
            return {true, -1, {}};
        view.lines.push_back({dropped_ + block.blockNumber(), int(r.top()), int(r.bottom())});
    }
    return view;
}

// Brings the viewport from `before` to what it must show now with the least painting: the lines
// it still shows keep their pixels, moved by the change of their place (less what the view has
// already scrolled itself), and everything else, mostly the strip of the new lines, is painted.
void TLogMemo::RepaintChanged(const View& before, int scrolledByView)
{
    const View after = ShownView();
    if (!after.visible)
        return;
    QWidget* port = viewport();
    if (!before.visible || before.hOffset < 0 || after.hOffset < 0 || before.hOffset != after.hOffset) {
        port->update();
        return;
    }
    std::optional<int> shift;
    QRegion kept;
    std::size_t j = 0;
    for (const ShownLine& line : after.lines) {
        while (j < before.lines.size() && before.lines[j].id < line.id)
            ++j;
        if (j == before.lines.size() || before.lines[j].id != line.id)
            continue;
        const ShownLine& old = before.lines[j];
        // A line whose height changed (the document's last or first line gains or loses the
        // margin) is painted again.
        if (old.bottom - old.top != line.bottom - line.top)
            continue;
        const int dy = line.top - old.top;
        if (!shift)
            shift = dy;
        if (dy != *shift) {
            port->update();
            return;
        }
        kept += QRect(0, line.top, port->width(), line.bottom - line.top);
    }
    // (A scroll moves the viewport's pending repaints with its pixels.)
    if (shift && *shift != scrolledByView)
        port->scroll(0, *shift - scrolledByView);
    const QRegion stale = QRegion(port->rect()) - kept;
    if (!stale.isEmpty())
        port->update(stale);
}

bool TOverflowTroubles::Failed(const void* pane, const std::string& cause)
{
    bool known = false;
    for (const auto& [other, was] : failing_)
        known = known || (other != pane && was == cause);
    failing_[pane] = cause;
    return !known;
}

// Appends the `count` oldest lines, shown and queued, to the overflow file; false when it cannot
// be written.
bool TLogMemo::MoveToFile(int count)
{
    const int fromShown = std::min(count, shown_);
    const int fromPending = count - fromShown;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < fromShown; ++i, block = block.next())
        lines.push_back(block.text().toStdString());
    lines.insert(lines.end(), pending_.begin(), pending_.begin() + fromPending);

    // The name is asked until the pane has written there: one chosen where nothing could be seen
    // (the folder away) is no name of the pane's, and the next try looks past what stands there by then.
    if ((overflowFile_.empty() || !overflowWritten_) && OverflowPath)
        overflowFile_ = OverflowPath();
    if (!overflowFile_.empty()) {
        try {
            AppendLogLines(overflowFile_, lines);
            overflowWritten_ = true;
            if (std::exchange(reportedError_, false) && OnOverflowWritten)
                OnOverflowWritten();
        } catch (const ELogSaveError& e) {
            // Reported before the call: the message may stand in an event loop of its own,
            // where this pane flushes again.
            const bool report = !reportedError_;
            reportedError_ = true;
            lastCause_ = e.Cause();
            if (report && OnOverflowError)
                OnOverflowError(e.Cause());
            return false;  // kept in the pane until the file can be written
        }
    }
    return true;
}

// Removes the `count` oldest lines, shown and queued. The shown ones go in one edit whose cursor
// never lays them out: the document's own cap (and a cursor moved block by block) would shape
// every dropped line before removing it, the most of a busy pane's work.
void TLogMemo::DropOldest(int count)
{
    const int fromShown = std::min(count, shown_);
    const int fromPending = count - fromShown;
    if (fromShown > 0 && fromShown >= document()->blockCount()) {
        clear();
        shown_ = 0;
    } else if (fromShown > 0) {
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(document()->findBlockByNumber(fromShown).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
        shown_ = document()->blockCount();
    }
    dropped_ += fromShown;
    pending_.erase(pending_.begin(), pending_.begin() + fromPending);
}

std::optional<TLogMemo::TWaiting> TLogMemo::WriteWaiting()
{
    if (LineCount() <= cap_)
        return std::nullopt;
    bool news = false;
    auto tell = std::exchange(OnOverflowError, [&news](const std::string&) { news = true; });
    // Told like every other failure of the file: once until a write succeeds (the run's box
    // already said the lines wait in the pane); the caller tells this one, news or not.
    Flush();
    OnOverflowError = std::move(tell);
    if (Waiting() == 0)
        return std::nullopt;
    return TWaiting{Waiting(), lastCause_, news};
}

void TLogMemo::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (sizeStale_) {
        sizeStale_ = false;
        QAbstractTextDocumentLayout* layout = document()->documentLayout();
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

void TLogMemo::ClearLines()
{
    LeaveBatch();
    pending_.clear();
    clear();
    dropped_ += shown_;
    shown_ = 0;
}

std::vector<std::string> TLogMemo::Lines() const
{
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(LineCount()));
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < shown_ && block.isValid(); ++i, block = block.next())
        lines.push_back(block.text().toStdString());
    lines.insert(lines.end(), pending_.begin(), pending_.end());
    return lines;
}
