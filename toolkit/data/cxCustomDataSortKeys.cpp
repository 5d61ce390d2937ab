#include "toolkit/data/cxCustomDataSortKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "toolkit/data/cxCustomData.h"

namespace cx {

namespace {
constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

template <class T>
T LoadAs(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

std::uint64_t SignedCode(std::int64_t v) { return static_cast<std::uint64_t>(v) ^ kSignBit; }

// Doubles ordered as the float value types order them (0 and -0 equal); NaN has no place in that
// order and is left to the record-by-record comparison.
bool DoubleCode(double d, std::uint64_t& code)
{
    if (std::isnan(d))
        return false;
    if (d == 0)
        d = 0;
    std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    code = (bits & kSignBit) ? ~bits : bits | kSignBit;
    return true;
}

// The first eight bytes of a string, zero-padded, big-endian: they order strings as a byte-wise
// comparison does wherever they differ.
std::uint64_t PrefixCode(const std::string* s)
{
    if (!s)
        return 0;
    std::uint64_t code = 0;
    std::size_t n = std::min<std::size_t>(s->size(), 8);
    for (std::size_t i = 0; i < 8; ++i)
        code = (code << 8) | (i < n ? static_cast<unsigned char>((*s)[i]) : 0u);
    return code;
}

enum class TypeKey { None, Int16, Int32, UInt16, UInt8, Int64, Pointer, Double, String, Other };

// Only the value types whose comparison is known here; a value type of the application may
// compare its own way and goes record by record.
TypeKey KeyOf(TcxValueTypeClass type)
{
    if (type == TcxIntegerValueType::Class())
        return TypeKey::Int32;
    if (type == TcxStringValueType::Class())
        return TypeKey::String;
    if (type == TcxFloatValueType::Class() || type == TcxDateTimeValueType::Class())
        return TypeKey::Double;
    if (type == TcxSmallintValueType::Class())
        return TypeKey::Int16;
    if (type == TcxWordValueType::Class())
        return TypeKey::UInt16;
    if (type == TcxBooleanValueType::Class())
        return TypeKey::UInt8;
    if (type == TcxLargeIntValueType::Class() || type == TcxCurrencyValueType::Class())
        return TypeKey::Int64;
    if (type == TcxObjectValueType::Class())
        return TypeKey::Pointer;
    if (type == TcxWideStringValueType::Class() || type == TcxVariantValueType::Class() ||
        type == TcxFMTBcdValueType::Class() || type == TcxSQLTimeStampValueType::Class())
        return TypeKey::Other;
    return TypeKey::None;
}

int Sign(int c) { return (c > 0) - (c < 0); }
} // namespace

int TcxDataSortKeys::Column::CompareFull(int a, int b) const
{
    const void* pa = value[a];
    const void* pb = value[b];
    int c;
    if (kind == Kind::String) {
        auto* sa = static_cast<const std::string*>(pa);
        auto* sb = static_cast<const std::string*>(pb);
        c = sa && sb ? Sign(sa->compare(*sb)) : (sa != nullptr) - (sb != nullptr);
    } else {
        c = type->CompareValues(const_cast<void*>(pa), const_cast<void*>(pb));
    }
    return descending ? -c : c;
}

int TcxDataSortKeys::Column::Compare(int a, int b) const
{
    std::uint8_t ra = rank[a], rb = rank[b];
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == nullRank)
        return 0;
    std::uint64_t ca = code[a], cb = code[b];
    if (ca != cb)
        return ca < cb ? -1 : 1;
    return kind == Kind::Plain ? 0 : CompareTail(a, b);
}

int TcxDataSortKeys::Column::CompareTail(int a, int b) const
{
    if (kind == Kind::String && length[a] <= 8 && length[b] <= 8) {
        // Both strings lie whole in their equal codes: the shorter is a prefix of the longer.
        int c = (length[a] > length[b]) - (length[a] < length[b]);
        return descending ? -c : c;
    }
    return CompareFull(a, b);
}

void TcxDataSortKeys::Clear() { built_ = false; }

bool TcxDataSortKeys::Build(TcxCustomDataController* controller, const TcxSortingFieldList* fields, const std::vector<int>& records)
{
    Clear();
    TcxCustomDataProvider* provider = controller->Provider();
    // The edited record keeps its place by rules of its own.
    if (records.empty() || provider->IsEditing())
        return false;
    const bool providerMode = controller->IsProviderMode();
    int size = 0;
    for (int r : records) {
        if (r < 0)
            return false;   // internal records are not laid out like the others
        size = std::max(size, r + 1);
    }
    inView_.assign(size, 0);
    for (int r : records) {
        if (inView_[r])
            return false;   // a record listed twice is left to the record-by-record sort
        inView_[r] = 1;
    }
    viewCount_ = static_cast<int>(records.size());
    // The arrays are kept from pass to pass: only the entries of the records in the view are
    // written and read, so they are neither freed nor cleared in between.
    std::vector<Column>& columns = columns_;
    columns.resize(fields->Count());
    TcxDataStorage* storage = controller->DataStorage();
    for (int i = 0; i < fields->Count(); ++i) {
        const TcxDataSortInfo& info = fields->Items(i);
        TcxCustomDataField* field = info.Field;
        // A compare handler, or a comparison of converted values or texts, is asked record by record.
        if ((controller->OnCompare.Assigned() && !field->IsInternal()) || controller->IsConversionNeededForCompare(field))
            return false;
        TcxValueDef* def = field->ValueDef();
        TypeKey key = def ? KeyOf(def->ValueTypeClass()) : TypeKey::Int32;
        // A data source's value buffers need not outlive the next call: only copied keys are kept.
        if (key == TypeKey::None || (providerMode && (key == TypeKey::String || key == TypeKey::Other)))
            return false;
        Column& col = columns[i];
        col.descending = info.SortOrder == soDescending;
        col.nullRank = col.descending ? 1 : 0;
        col.kind = key == TypeKey::String ? Kind::String : key == TypeKey::Other ? Kind::Other : Kind::Plain;
        col.narrow = !def || key == TypeKey::Int32 || key == TypeKey::Int16 || key == TypeKey::UInt16 || key == TypeKey::UInt8;
        col.type = def ? def->ValueTypeClass() : nullptr;
        col.code.resize(size);
        col.rank.resize(size);
        if (col.kind != Kind::Plain)
            col.value.resize(size);
        if (col.kind == Kind::String)
            col.length.resize(size);
        for (int r = 0; r < size; ++r) {
            if (!inView_[r])
                continue;
            // The blocks lie apart on the heap: ask for the ones ahead early.
            if (!providerMode && r + 8 < size)
                __builtin_prefetch(storage->RecordBuffer(r + 8));
            void* p = nullptr;
            bool isNull = !def || (providerMode ? provider->GetCompareInfo(r, field, p) : storage->GetCompareInfo(r, def, p));
            if (isNull) {   // without a value every record compares equal on the field
                col.code[r] = 0;
                col.rank[r] = col.nullRank;
                continue;
            }
            std::uint64_t code = 0;
            switch (key) {
            case TypeKey::Int32: code = static_cast<std::uint32_t>(LoadAs<std::int32_t>(p)) ^ 0x80000000u; break;
            case TypeKey::Int16: code = static_cast<std::uint32_t>(std::int32_t(LoadAs<std::int16_t>(p))) ^ 0x80000000u; break;
            case TypeKey::UInt16: code = LoadAs<std::uint16_t>(p); break;
            case TypeKey::UInt8: code = LoadAs<std::uint8_t>(p); break;
            case TypeKey::Int64: code = SignedCode(LoadAs<std::int64_t>(p)); break;
            case TypeKey::Pointer: code = reinterpret_cast<std::uintptr_t>(LoadAs<void*>(p)); break;
            case TypeKey::Double:
                if (!DoubleCode(LoadAs<double>(p), code))
                    return false;
                break;
            case TypeKey::String: {
                auto* text = static_cast<const std::string*>(p);
                code = PrefixCode(text);
                // A missing string compares in full (it sorts before an empty one).
                col.length[r] = static_cast<std::uint8_t>(text ? std::min<std::size_t>(text->size(), 9) : 9);
                break;
            }
            default: break;
            }
            if (col.descending)
                code = col.narrow ? ~code & 0xFFFFFFFFu : ~code;
            col.code[r] = code;
            col.rank[r] = 1 - col.nullRank;
            if (col.kind != Kind::Plain)
                col.value[r] = p;
        }
    }
    built_ = true;
    return true;
}

int TcxDataSortKeys::CompareRecords(int a, int b) const
{
    if (a == b)
        return 0;
    for (const Column& col : columns_)
        if (int c = col.Compare(a, b))
            return c;
    return a < b ? -1 : 1;
}

bool TcxDataSortKeys::SameValue(int a, int b, int level) const { return a == b || columns_[level].Compare(a, b) == 0; }

namespace {
// A least-significant-digit radix sort on the low `width` bits of the keys, stable: elements of
// equal keys keep the order they came in. Returns the buffer that holds the result.
template <class T, class KeyOf>
T* RadixSort(T* a, T* b, std::size_t n, int width, KeyOf key)
{
    if (width <= 0)
        return a;
    const int passes = (width + 10) / 11;
    const int bits = (width + passes - 1) / passes;
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    std::vector<std::size_t> count(std::size_t(1) << bits);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * bits;
        std::fill(count.begin(), count.end(), 0);
        for (std::size_t i = 0; i < n; ++i)
            ++count[(key(a[i]) >> shift) & mask];
        if (count[(key(a[0]) >> shift) & mask] == n)
            continue;   // one digit for all: the pass would move nothing
        std::size_t sum = 0;
        for (std::size_t& c : count) {
            std::size_t k = c;
            c = sum;
            sum += k;
        }
        for (std::size_t i = 0; i < n; ++i)
            b[count[(key(a[i]) >> shift) & mask]++] = a[i];
        std::swap(a, b);
    }
    return a;
}
} // namespace

void TcxDataSortKeys::Sort(std::vector<int>& records) const
{
    if (records.size() != static_cast<std::size_t>(viewCount_)) {   // not the records the keys were read for
        std::sort(records.begin(), records.end(), [this](int a, int b) { return CompareRecords(a, b) < 0; });
        return;
    }
    // In record index order (the whole order without sorting fields): a stable sort of the keys
    // then leaves records of equal keys by record index, as the engine's order breaks ties.
    std::size_t k = 0;
    for (int r = 0; r < static_cast<int>(inView_.size()); ++r)
        if (inView_[r])
            records[k++] = r;
    // The comparison from one field on, for records equal on the fields before it.
    auto compareFrom = [this](int a, int b, std::size_t level) {
        for (std::size_t c = level; c < columns_.size(); ++c)
            if (int result = columns_[c].Compare(a, b))
                return result;
        return a < b ? -1 : 1;
    };
    // Sorts recs[0, n), listed in record index order and equal on the fields before `level`, by the
    // fields from `level` on: by the field's codes, then each run of records equal on the field by
    // the fields after it.
    auto sortRun = [&](auto& self, int* recs, std::size_t n, std::size_t level) -> void {
        if (level == columns_.size() || n < 2)
            return;
        if (n < 256) {
            std::sort(recs, recs + n, [&](int a, int b) { return compareFrom(a, b, level) < 0; });
            return;
        }
        const Column& col = columns_[level];
        // Records without a value compare equal on the field and stand before the others (after
        // them, descending).
        std::uint64_t low = ~std::uint64_t(0), high = 0, differ = 0, first = 0;
        std::size_t nulls = 0;
        for (std::size_t i = 0; i < n; ++i) {
            int r = recs[i];
            if (col.rank[r] == col.nullRank) {
                ++nulls;
                continue;
            }
            std::uint64_t code = col.code[r];
            if (nulls == i)
                first = code;   // the first value: every other is told apart from it
            differ |= code ^ first;
            low = std::min(low, code);
            high = std::max(high, code);
        }
        const std::size_t values = n - nulls;
        const bool nullsFirst = col.nullRank == 0;
        const std::size_t valuesAt = nullsFirst ? nulls : 0, nullsAt = nullsFirst ? 0 : values;
        // The low bits all codes share (the zero padding of short strings) are not sorted on.
        const int shift = differ ? std::countr_zero(differ) : 0;
        const int width = values ? std::bit_width((high - low) >> shift) : 0;
        // Sets the nulls aside and radix-sorts the values as elements of `buffer` that carry the
        // key and the record (made by `make`, read back by `keyOf` and `recordOf`).
        auto place = [&](auto& buffer, auto& spare, auto make, auto keyOf, auto recordOf) {
            buffer.resize(values);
            spare.resize(values);
            std::size_t v = 0, z = 0;
            for (std::size_t i = 0; i < n; ++i) {
                int r = recs[i];
                if (col.rank[r] == col.nullRank)
                    recs[z++] = r;   // gathered in front, never ahead of the reading
                else
                    buffer[v++] = make((col.code[r] - low) >> shift, r);
            }
            std::copy_backward(recs, recs + nulls, recs + nullsAt + nulls);
            const auto* sorted = RadixSort(buffer.data(), spare.data(), values, width, keyOf);
            for (std::size_t i = 0; i < values; ++i)
                recs[valuesAt + i] = recordOf(sorted[i]);
        };
        if (width <= 32)   // code and record index in one number: half the memory the sort moves
            place(packed_, packedSwap_,
                  [](std::uint64_t key, int r) { return (key << 32) | static_cast<std::uint32_t>(r); },
                  [](std::uint64_t e) { return e >> 32; },
                  [](std::uint64_t e) { return static_cast<int>(e & 0xFFFFFFFFu); });
        else
            place(keyed_, keyedSwap_,
                  [](std::uint64_t key, int r) { return Keyed{key, static_cast<std::uint64_t>(r)}; },
                  [](const Keyed& e) { return e.key; },
                  [](const Keyed& e) { return static_cast<int>(e.record); });
        if (level + 1 == columns_.size() && col.kind == Kind::Plain)
            return;
        // The buffers are free again: the runs below read the codes from the columns.
        self(self, recs + nullsAt, nulls, level + 1);
        int* run = recs + valuesAt;
        for (std::size_t i = 0; i < values;) {
            std::size_t j = i + 1;
            while (j < values && col.code[run[j]] == col.code[run[i]])
                ++j;
            int* begin = run + i;
            int* end = run + j;
            i = j;
            if (end - begin < 2)
                continue;
            if (col.kind == Kind::Plain) {
                self(self, begin, end - begin, level + 1);
                continue;
            }
            bool whole = col.kind == Kind::String;   // every string of the run lies in its code
            bool sameLength = true;
            for (int* p = begin; whole && p != end; ++p) {
                whole = col.length[*p] <= 8;
                sameLength = sameLength && col.length[*p] == col.length[*begin];
            }
            if (!whole) {
                std::sort(begin, end, [&](int a, int b) { return compareFrom(a, b, level) < 0; });
                continue;
            }
            if (sameLength) {   // equal strings
                self(self, begin, end - begin, level + 1);
                continue;
            }
            // Equal codes of strings that lie whole in them: the shorter is a prefix of the longer.
            std::stable_sort(begin, end, [&](int a, int b) {
                return col.descending ? col.length[a] > col.length[b] : col.length[a] < col.length[b];
            });
            for (int* p = begin; p != end;) {
                int* q = p + 1;
                while (q != end && col.length[*q] == col.length[*p])
                    ++q;
                self(self, p, q - p, level + 1);
                p = q;
            }
        }
    };
    sortRun(sortRun, records.data(), records.size(), 0);
}

bool TcxDataSortKeys::SortFrom(std::vector<int>& records, const std::vector<int>& previous) const
{
    if (columns_.empty())
        return false;
    const std::size_t n = records.size();
    const std::size_t limit = 16 + n / 16;
    // 0: not in the view; 1: in the view; 2: in the view and met in the previous order.
    std::vector<std::uint8_t> state(columns_[0].rank.size(), 0);
    for (int r : records)
        state[r] = 1;
    auto less = [this](int a, int b) { return CompareRecords(a, b) < 0; };
    // Keep the previous order's records while they stay in order; a record out of order is
    // taken out, or the one before it when that is the one that moved (an edited record moved
    // forward is larger than all that follow it).
    std::vector<int> kept, moved;
    kept.reserve(n);
    for (int r : previous) {
        if (r < 0 || r >= static_cast<int>(state.size()) || state[r] != 1)
            continue;
        state[r] = 2;
        if (kept.empty() || less(kept.back(), r)) {
            kept.push_back(r);
        } else if (kept.size() < 2 || less(kept[kept.size() - 2], r)) {
            moved.push_back(kept.back());
            kept.back() = r;
        } else {
            moved.push_back(r);
        }
        if (moved.size() > limit)
            return false;
    }
    for (int r : records)
        if (state[r] == 1) {
            moved.push_back(r);
            if (moved.size() > limit)
                return false;
        }
    std::sort(moved.begin(), moved.end(), less);
    std::vector<int> sorted;
    sorted.reserve(n);
    auto from = kept.begin();
    for (int r : moved) {
        auto at = std::lower_bound(from, kept.end(), r, less);
        sorted.insert(sorted.end(), from, at);
        sorted.push_back(r);
        from = at;
    }
    sorted.insert(sorted.end(), from, kept.end());
    records.swap(sorted);
    return true;
}

} // namespace cx
