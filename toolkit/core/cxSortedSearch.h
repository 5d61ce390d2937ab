#pragma once
// The halving search of a sorted run of positions, which the sorted lists of the toolkit share:
// compare(i) tells how the item at position i stands to the one sought (below 0 before it, 0
// equal, above 0 after it).
namespace cx {

// True and the position of an equal item when [first, last] holds one, else false and the
// position the sought item would take.
template <class Compare>
bool HalvingSearch(int first, int last, Compare&& compare, int& index)
{
    int lo = first, hi = last;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(mid);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    index = lo;
    return false;
}

} // namespace cx
