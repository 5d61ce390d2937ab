#pragma once
// The turns of the program's loops, and the level of the innermost loop running now.
//
// A look-ahead (PeekMessage letting Qt deliver what it holds) collects the input that arrives for
// the loop that reads ahead: the input waits in the queue and is handled after the look, in
// order. A loop that starts while the look-ahead runs (a box a timer's handler opens, a popup's
// loop, a Qt dialog, a plain QEventLoop) is a loop of its own: the user's input is for it, and it
// handles that input at once, while what the look-ahead queued before it waits, in its order, for
// the loop that read ahead. Which loop is the innermost one is told by the loop level: every turn
// of a loop of ours goes through RunLoopTurn, and every loop of Qt's own (`exec`) counts as Qt
// counts it.
#include <QEventLoop>

namespace vcl {

// One turn of a loop: Qt delivers what it holds (waiting for it first with WaitForMoreEvents),
// one level deeper than the code that turns it.
void RunLoopTurn(QEventLoop::ProcessEventsFlags flags);
// A turn, then the posted messages drained (ProcessMessages). Taken inside a look, the turn is a
// loop of its own: it drains what the program posted inside the turn, so it runs what the look
// held back (a timer's tick), and leaves the input the look took for the loop that looked.
void RunLoopTurnAndDrain(QEventLoop::ProcessEventsFlags flags);

// The level of the innermost loop running now: the turns of ours running, nested, and Qt's own
// loops running (QThread::loopLevel).
int LoopLevel();

// How many loops run now, nested, each a loop of its own: a call of RunLoopTurn or
// RunLoopTurnAndDrain (ProcessMessages, HandleMessage) from its turn to the end of its drain, a
// box's modal loop (OwnLoop), a loop of Qt's own (a dialog's exec). A message taken while a loop
// begun inside another runs is that inner loop's, even where both count the same LoopLevel (the
// drain after a turn runs at the level of the code that called it, as a box's drain after its
// turn does): a loop that looks at what it takes (a mouse loop's filter) compares this count
// with the one its own turn runs at.
int LoopsOfTheirOwn();

// A loop of our own begins (a box's modal loop): while it runs, its turns are not turns of the
// loop that ran the work that opened it, though the first begins at that loop's level. Input a
// look in that work took stays for the loop that looked; when this loop ends, a drain is asked
// for, so that the loop that looked handles it as soon as it goes on.
class OwnLoop {
public:
    OwnLoop();
    ~OwnLoop();
    OwnLoop(const OwnLoop&) = delete;
    OwnLoop& operator=(const OwnLoop&) = delete;
};

} // namespace vcl
