#pragma once
// The timing tests measure what happens within a span of time, so they, and only they, run the
// event loop for a given time.
#include "console/QtApp.h"

#include <chrono>

inline void SpinFor(std::chrono::milliseconds time)
{
    testwait::SpinAtMost([] { return false; }, time);
}
