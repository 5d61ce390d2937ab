// The sort keys of one update pass of the row-view engine.
//
// Comparing two records field by field reads each record's own block (one cache miss per
// comparison, through virtual calls). When every sorting field compares natively by a plain key
// (integers, dates, floats, strings of the unbound storage; numbers of a native data source) the
// engine reads each record's keys once into contiguous arrays and sorts and groups on those. The
// order is the engine's own total order, keys first and the record index on ties, so the result is
// the one a record-by-record sort gives.
#pragma once

#include <cstdint>
#include <vector>

namespace cx {

class TcxCustomDataController;
class TcxSortingFieldList;
class TcxValueType;

class TcxDataSortKeys {
public:
    // Reads the keys of the records for the fields of the list. False (nothing kept) when some
    // field does not compare by a plain key: the caller then compares records one by one.
    bool Build(TcxCustomDataController* controller, const TcxSortingFieldList* fields, const std::vector<int>& records);
    void Clear();
    bool Built() const { return built_; }

    // Sorts the records (the ones the keys were built for).
    void Sort(std::vector<int>& records) const;
    // The records in their sorted order taken from a previous order of the same records: the
    // records still in order keep it, the few that moved (an edited one) or are new are placed by
    // binary search. False when too many moved for that to pay; the records are then unchanged.
    bool SortFrom(std::vector<int>& records, const std::vector<int>& previous) const;
    // The comparison of the engine over all fields, ties by record index.
    int CompareRecords(int a, int b) const;
    // Whether two records have equal values on one field (a grouping level).
    bool SameValue(int a, int b, int level) const;

private:
    enum class Kind : std::uint8_t { Plain, String, Other };
    struct Column {
        Kind kind = Kind::Plain;
        bool descending = false;
        std::uint8_t nullRank = 0;
        bool narrow = false;   // the codes fit in 32 bits
        const TcxValueType* type = nullptr;
        // By record index: the order-preserving code of the value, its null rank and, for keys
        // whose code decides only part of the order, the value itself.
        std::vector<std::uint64_t> code;
        std::vector<std::uint8_t> rank;
        std::vector<const void*> value;
        // Of strings: the length, or 9 for one longer than its code (or missing): compared in full.
        std::vector<std::uint8_t> length;
        int Compare(int a, int b) const;
        // Two values of equal codes.
        int CompareTail(int a, int b) const;
        int CompareFull(int a, int b) const;
    };
    std::vector<Column> columns_;
    // By record index: whether the record is in the view. The keys are read and the sort fed in
    // record index order: the records' blocks come one after the other, and a stable sort of the
    // keys leaves equal keys by record index.
    std::vector<std::uint8_t> inView_;
    int viewCount_ = 0;
    // Scratch of the sort, kept from pass to pass so that a sort neither clears nor faults in
    // fresh pages.
    struct Keyed {
        std::uint64_t key;
        std::uint64_t record;
    };
    mutable std::vector<std::uint64_t> packed_, packedSwap_;
    mutable std::vector<Keyed> keyed_, keyedSwap_;
    bool built_ = false;
};

} // namespace cx
