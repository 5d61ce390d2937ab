#pragma once
// What an UndoScope of a step on no object a handler can free watches: the state of the run or of
// a module (a nesting count, a flag of the input translator), an object the scope's code was lent
// or made for itself (a canvas, a reader), or one no handler reaches (a collection's own state).
// Its life is the run's, so the step is undone whenever the scope ends:
//     ++s.turns;
//     const vcl::UndoScope turned(vcl::Unwatched(), [&s] { --s.turns; });
#include "platform/vcl/Alive.h"

namespace vcl {

inline Alive Unwatched()
{
    static const LifeToken run;   // never expires
    return Alive(run);
}

} // namespace vcl
