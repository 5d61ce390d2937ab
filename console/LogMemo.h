#pragma once
// A log pane of the main window: a read-only text view that collects its lines and shows them
// at a human rate (the first lines after a quiet spell on the next turn of the event loop, then
// at most every FlushInterval while traffic flows, never just before a reply is due), and that
// holds at most `Cap` lines. Lines pushed out by the cap are first appended to an overflow file
// (GBK, CR LF), so the pane and the file together keep every line.
// Every pane's scheduled flushes share one timer: the panes with new lines show them together, one
// wake-up of the event loop and one repaint of the window instead of one of each per pane.
// A flush repaints only what it changed: the lines still shown move with the pixels they already
// have (the window's stored image is scrolled) and only the strip of the new lines is painted; a
// pane at its cap keeps its scroll bar's range, so the bar is not repainted either.
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The causes the panes' overflow files met, told once each: panes that fail for one cause (a
// working folder that takes no file) make one report; a cause is told again only after every
// pane it stopped has written once more.
class TOverflowTroubles {
public:
    // Notes that `pane` failed for `cause`; true when the cause is news.
    bool Failed(const void* pane, const std::string& cause);
    void Recovered(const void* pane) { failing_.erase(pane); }

private:
    std::map<const void*, std::string> failing_;
};

class TLogMemo : public QPlainTextEdit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int DefaultCap = 20000;
    // While lines keep coming the pane shows them this often, so a busy line costs a few
    // layouts and paints a second instead of one per frame.
    static constexpr std::chrono::milliseconds FlushInterval{250};
    // What a flush with its repaint may take: one that would end closer than this to a moment
    // the line needs the event loop waits until that moment has passed.
    static constexpr std::chrono::milliseconds FlushRoom{20};

    explicit TLogMemo(QWidget* parent = nullptr);
    ~TLogMemo() override;

    // Queues a line (UTF-8, no line end); it is shown on the next turn of the event loop, or
    // with the next lines at most FlushInterval after the last flush.
    void Add(const std::string& line);
    // Shows the queued lines now, moving the oldest lines to the overflow file when the cap is
    // passed. A file that cannot be written keeps them in the pane (and reports it once).
    void Flush();
    // Lines the cap pushed out that still wait in the pane for their file, and why.
    struct TWaiting {
        int Count = 0;
        std::string Cause;
        bool News = false;  // the pane had not told this failure (it had none, or wrote since)
    };
    // Writes the lines the cap pushed out that still wait in the pane (their file could not be
    // written), as an overflow does, for the close: a pane's last chance. Returns what still
    // waits when they could not be written (returned, not reported; the pane counts it told).
    std::optional<TWaiting> WriteWaiting();
    // How many of the pane's lines wait for their file: those past the cap.
    int Waiting() const { return std::max(LineCount() - cap_, 0); }
    // Drops every line, shown and queued (the operator's "clear"; nothing is written).
    void ClearLines();
    // Every line the pane holds, shown and queued, oldest first.
    std::vector<std::string> Lines() const;
    int LineCount() const { return shown_ + static_cast<int>(pending_.size()); }

    // At most this many lines (at least 1). A lower cap takes effect at the next flush.
    void SetCap(int cap);
    int Cap() const { return cap_; }

    // The file the lines leaving the pane go to: asked once, when the first lines leave.
    std::function<std::string()> OverflowPath;
    // Called with the error's cause (ELogSaveError::Cause) when the overflow file cannot be
    // written, once until a write succeeds again; OnOverflowWritten then tells that it did.
    std::function<void(const std::string& cause)> OnOverflowError;
    std::function<void()> OnOverflowWritten;
    // The next moment the line needs the event loop (a reply due), if any: scheduled flushes
    // keep clear of it.
    std::function<std::optional<Clock::time_point>()> NextDeadline;
    // The path in use, empty before the first overflow.
    const std::string& OverflowFile() const { return overflowFile_; }
    // The next lines that leave go to a newly asked file (after a save took over the old one).
    void StartNewOverflowFile()
    {
        overflowFile_.clear();
        overflowWritten_ = false;
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where the shown lines are on the screen: each line by its number since the pane began
    // (lines dropped from the top included), with its top and bottom in the viewport.
    struct ShownLine {
        long long id;
        int top, bottom;
    };
    struct View {
        bool visible = false;
        int hOffset = 0;
        std::vector<ShownLine> lines;
    };
    View ShownView();
    void RepaintChanged(const View& before, int scrolledByView);

    class TFlushBatch;
    static TFlushBatch& Batch();
    void ScheduleFlush();
    void LeaveBatch();   // out of the shared batch, if in it
    bool MoveToFile(int count);
    void DropOldest(int count);

    std::vector<std::string> pending_;
    int shown_ = 0;
    long long dropped_ = 0;  // shown lines dropped from the top since the pane began
    int cap_ = DefaultCap;
    bool flushQueued_ = false;  // in the shared batch
    Clock::time_point lastFlush_;
    bool reportedError_ = false;
    std::string lastCause_;  // why the last write of the overflow file failed
    bool sizeStale_ = false;  // lines came while hidden: the scroll bars are sized on show
    bool atEnd_ = true;  // the view is at the last line: new lines keep it there
    std::string overflowFile_;
    bool overflowWritten_ = false;  // the pane has written into overflowFile_: it is the pane's own
};
