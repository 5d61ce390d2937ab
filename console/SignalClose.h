#pragma once
// The program ended from outside: the session's end and `kill` (SIGTERM), Ctrl+C in the terminal
// that started it (SIGINT), that terminal closed (SIGHUP). Each closes the main window as its
// close button does, so that everything its close writes (the settings, the composer's list) is
// written, instead of the process ending where it stands.
class QWidget;

// Catches the three signals from now on and closes `window` on the event loop when one comes:
// a modal dialog or message box that stands is closed first (its loop ends, as Esc would end
// it), then the window. A signal while a close is under way closes what stands again (a box at
// close that says what could not be kept). The window must outlive the event loop.
void CloseOnSignals(QWidget& window);
