#include "console/LogMemo.h"

#include "console/LogSaver.h"
#include "console/PaintGuard.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <chrono>

#include <malloc.h>

TLogMemo::TLogMemo(QWidget* parent) : QPlainTextEdit(parent)
{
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
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, &TLogMemo::ScheduledFlush);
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
    const auto wait = lastFlush_ + FlushInterval - Clock::now();
    flushTimer_.start(wait > Clock::duration::zero() ? std::chrono::ceil<std::chrono::milliseconds>(wait).count() : 0);
}

void TLogMemo::ScheduledFlush()
{
    if (NextDeadline) {
        if (const auto wait = HoldOff(NextDeadline(), FlushRoom, Clock::now())) {
            flushTimer_.start(*wait);
            return;
        }
    }
    Flush();
}

void TLogMemo::SetCap(int cap)
{
    cap_ = std::max(cap, 1);
}

void TLogMemo::Flush()
{
    flushQueued_ = false;
    flushTimer_.stop();
    lastFlush_ = Clock::now();
    // Lines pushed out by the cap are written to the file first; while it cannot be written the
    // pane keeps them, past the cap.
    const int total = LineCount();
    const bool drop = total > cap_ && MoveToFile(total - cap_);
    if (drop)
        DropOldest(total - cap_);
    if (!pending_.empty()) {
        QString text;
        // A document whose only line is empty counts as empty: the append would fill that line.
        if (shown_ > 0 && document()->isEmpty())
            text += QLatin1Char('\n');
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\n');
            text += QString::fromStdString(pending_[i]);
        }
        pending_.clear();
        appendPlainText(text);
        shown_ = document()->blockCount();
    }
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

    if (overflowFile_.empty() && OverflowPath)
        overflowFile_ = OverflowPath();
    if (!overflowFile_.empty()) {
        try {
            AppendLogLines(overflowFile_, lines);
            reportedError_ = false;
        } catch (const ELogSaveError& e) {
            if (!reportedError_ && OnOverflowError)
                OnOverflowError(e.what());
            reportedError_ = true;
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
    pending_.erase(pending_.begin(), pending_.begin() + fromPending);
}

void TLogMemo::ClearLines()
{
    flushQueued_ = false;
    flushTimer_.stop();
    pending_.clear();
    clear();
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
