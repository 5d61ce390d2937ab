#pragma once
// The road tables (every text by every road into every kind of field, and undo after each) find
// faults of the text's logic, which the Release tree shows as well as the sanitized one, and they
// are among the longest tests under the sanitizers. The Release stage plays them whole; the
// sanitized stage of scripts/test sets ROAD_SAMPLE=<n>, and a table then plays every n-th of its
// cases, counted from an offset the table takes from the kind or the field, so that every kind,
// every field and every road are still met, and the kinds meet different cases. Unset or 1:
// every case (ROAD_SAMPLE=1 runs a sanitized table whole).
#include <cstdlib>

namespace testsample {

inline int RoadSample()
{
    const char* v = std::getenv("ROAD_SAMPLE");
    return v && std::atoi(v) > 1 ? std::atoi(v) : 1;
}

// Whether the `index`-th of a table's `count` cases is in the sample: every n-th, from a first
// case that `offset` chooses among the first n (among all of them where there are fewer), so that
// a table of any size plays at least one.
inline bool InRoadSample(int index, int count, int offset)
{
    const int n = RoadSample();
    const int first = offset % (count < n ? count : n);
    return index % n == first;
}

} // namespace testsample
