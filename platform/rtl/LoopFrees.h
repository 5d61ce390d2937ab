#pragma once
// What a loop inside a piece of work frees as it goes (FreeDeferral.h): a modal form's loop runs
// inside the event that opened it, so nothing freed in its turns would be destroyed before that
// event ends, and a long session would pile up every control, form, timer and temporary its turns
// made and dropped. The code that opened the loop, and every frame below it, was suspended before
// the loop began, so it holds nothing made since: an object made after the loop began and freed
// in one of its turns is destroyed at the loop's next turn. What existed before (the form itself,
// the controls the opener holds) still waits for the event's end, and so does what the teardown
// of a newer object frees of it. Every component notes its making (TComponent's constructor), and
// so do the other kinds made and dropped in turns (a drawing's view data, an editor's settings).
#include <cstdint>

namespace rtl {

class TObject;

// The object was made now (on the event thread; elsewhere nothing is noted, and an object made
// on another thread and freed on the event thread waits for the event's end).
void NoteMade(const TObject* object);
// A mark of what has been made so far, taken as a loop begins.
std::uint64_t MadeMark();
// Between two turns of a loop begun at `mark`: destroys what waits that was made since.
void FinishMadeSince(std::uint64_t mark);
// A turn of the program's own pump (ProcessMessages) called where no event loop runs and no
// dispatch is under way: a host that never runs the loop and pumps between its own calls. That
// turn is its loop's: what waits is destroyed, as the loop's turn would. Called on a thread the
// host started, outside any dispatch, it is that thread's turn: what its handlers freed goes.
void FinishAtTheProgramsOwnTurn();

} // namespace rtl
