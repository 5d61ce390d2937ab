#pragma once
// Waiting for a log pane: its lines are shown on a later turn of the event loop (or with the next
// lines, at most a flush interval later), so a test waits until the pane shows every line it
// holds, whatever the machine's load makes of the interval.
#include "console/LogMemo.h"
#include "tests/common/Waits.h"

#include <string>

// Whether every line the pane holds is on it (none is queued).
inline bool ShowsEveryLine(const TLogMemo& pane)
{
    std::string all;
    for (const std::string& line : pane.Lines())
        all += (all.empty() ? "" : "\n") + line;
    return pane.toPlainText().toStdString() == all;
}

// Waits until the pane shows every line it holds, then lets its paints run.
inline bool WaitShown(const TLogMemo& pane, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    const bool shown = SpinUntil([&pane] { return ShowsEveryLine(pane); }, file, line);
    Settle();
    return shown;
}
