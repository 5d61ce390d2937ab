#pragma once
// What a loop inside a piece of work frees as it goes (FreeDeferral.h): a modal form's loop runs
// inside the event that opened it, so nothing freed in its turns would be destroyed before that
// event ends, and a long session would pile up every temporary it made. The code that opened the
// loop was suspended before the loop began, so it holds nothing made since: an object that was
// made after the loop began, and freed in one of its turns, is destroyed at the loop's next turn.
// What existed before (the form itself, the controls the opener holds) still waits for the
// event's end. Kinds a program keeps no hold of (a drawing's view data) note their making.
#include <cstdint>

namespace rtl {

class TObject;

// The object was made now (on the event thread; elsewhere nothing is noted).
void NoteMade(const TObject* object);
// A mark of what has been made so far, taken as a loop begins.
std::uint64_t MadeMark();
// Between two turns of a loop begun at `mark`: destroys what waits that was made since.
void FinishMadeSince(std::uint64_t mark);
// A turn of the program's own pump (ProcessMessages) called where no event loop runs and no
// dispatch is under way: a host that never runs the loop and pumps between its own calls. That
// turn is its loop's: what waits is destroyed, as the loop's turn would.
void FinishAtTheProgramsOwnTurn();

} // namespace rtl
