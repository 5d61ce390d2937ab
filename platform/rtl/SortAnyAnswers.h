#pragma once
// A sort for the compares the program hands in (a list's compare, a string list's, a collection's
// handler), which may answer no order.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace rtl {

// Sorts [first, last) stably by `less`, and stays inside the range whatever `less` answers: a
// compare of the program's whose answers are no order (a value that changes while the list is
// sorted) leaves the items in some order, each once. The standard sorts assume an order and, when
// there is none, step past the ends of the range. A merge from the bottom up: every step is
// bounded by the runs it merges.
template <class It, class Less>
void StableSortAnyAnswers(It first, It last, Less less)
{
    using T = typename std::iterator_traits<It>::value_type;
    const std::ptrdiff_t n = last - first;
    if (n < 2)
        return;
    std::vector<T> runs(first, last), merged(static_cast<std::size_t>(n));
    for (std::ptrdiff_t width = 1; width < n; width *= 2) {
        for (std::ptrdiff_t lo = 0; lo < n; lo += 2 * width) {
            const std::ptrdiff_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            std::ptrdiff_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                merged[k++] = less(runs[j], runs[i]) ? runs[j++] : runs[i++];
            while (i < mid)
                merged[k++] = runs[i++];
            while (j < hi)
                merged[k++] = runs[j++];
        }
        runs.swap(merged);
    }
    std::copy(runs.begin(), runs.end(), first);
}

} // namespace rtl
