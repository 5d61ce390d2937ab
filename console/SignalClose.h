#pragma once
// The program ended from outside: the session's end and `kill` (SIGTERM), Ctrl+C in the terminal
// that started it (SIGINT), that terminal closed (SIGHUP); or its display ending (the X server of
// a session that ends, a virtual display whose terminal hung up). A signal closes the main window
// as its close button does, so that everything its close writes (the settings, the composer's
// list) is written, instead of the process ending where it stands. A display that ends takes the
// program with it (Qt ends the process when its connection breaks), often at the same moment as
// the signal: what the close would write is kept first, before anything that needs the display.
#include <functional>

class QWidget;

// Catches the three signals from now on and, when one comes, runs `keep` (the writing of what
// the close writes, which needs no display), then closes `window` on the event loop: a modal
// dialog or message box that stands is closed first (its loop ends, as Esc would end it), then
// the window. A signal while a close is under way closes what stands again (a box of a close the
// operator asked for; `keep` marks the rest of that close as one no box may hold). The window
// must outlive the event loop.
void CloseOnSignals(QWidget& window, std::function<void()> keep = {});

// While it stands, `keep` runs once when the display's connection breaks, before Qt ends the
// program: Qt tells of the broken connection in a warning first, and every message on the main
// thread asks whether the connection still stands. That warning reaches it whatever the user's
// logging rules say, and is still not shown where they silence it; no other warning the rules
// silence is made. Made after the window, so that it goes first.
class TKeepWhenTheDisplayEnds {
public:
    explicit TKeepWhenTheDisplayEnds(std::function<void()> keep);
    ~TKeepWhenTheDisplayEnds();
    TKeepWhenTheDisplayEnds(const TKeepWhenTheDisplayEnds&) = delete;
    TKeepWhenTheDisplayEnds& operator=(const TKeepWhenTheDisplayEnds&) = delete;
};

// Whether the application's connection to its X server has broken (false on other platforms).
bool DisplayConnectionBroken();
