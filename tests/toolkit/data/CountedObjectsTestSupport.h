// Objects whose frees are counted: the tests of Object values check that each object is freed
// exactly once, and only when no record holds it any more.
#pragma once

#include "platform/rtl/Object.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CXTEST_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CXTEST_POISON 1
#endif
#endif
#ifdef CXTEST_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace cxtest {

// Where a seeded walk's counted objects are made while it lives: one after the other in a region
// of their own, never reused, so that their addresses order as they were made. What sorts or
// hashes objects by their reference (a sort by an Object column) then plays the same steps on
// every run, where the heap's addresses change with the run's layout. A freed object's place is
// poisoned in the sanitized tree, and the whole region goes with the guard.
class TCountedRegion {
public:
    static constexpr std::size_t kSize = std::size_t(16) << 20;   // reserved; pages are taken as used
    static constexpr std::size_t kSlot = 64;

    TCountedRegion()
    {
        void* base = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        begin_ = static_cast<char*>(base);
        next_ = begin_;
        previous_ = Current();
        Current() = this;
    }
    ~TCountedRegion()
    {
        Current() = previous_;
#ifdef CXTEST_POISON
        // The places go back to the system clean: a later mapping there is no freed object.
        ASAN_UNPOISON_MEMORY_REGION(begin_, kSize);
#endif
        ::munmap(begin_, kSize);
    }
    TCountedRegion(const TCountedRegion&) = delete;
    TCountedRegion& operator=(const TCountedRegion&) = delete;

    // The region of the walk playing now, if any.
    static TCountedRegion*& Current()
    {
        static TCountedRegion* current = nullptr;
        return current;
    }
    void* Take(std::size_t size)
    {
        const std::size_t taken = (size + kSlot - 1) / kSlot * kSlot;
        if (taken > std::size_t(begin_ + kSize - next_))
            throw std::bad_alloc();
        void* p = next_;
        next_ += taken;
        return p;
    }
    bool Holds(const void* p) const { return p >= begin_ && p < begin_ + kSize; }
    static void Give(void* p, std::size_t size)
    {
#ifdef CXTEST_POISON
        ASAN_POISON_MEMORY_REGION(p, size);
#else
        (void)p;
        (void)size;
#endif
    }

private:
    char* begin_ = nullptr;
    char* next_ = nullptr;
    TCountedRegion* previous_ = nullptr;
};

// Every object made for one run: how often each was freed, and which are alive.
struct TCensus {
    std::vector<int> freed;
    std::map<std::int64_t, int> alive;   // address -> object number
};

class TCounted : public rtl::TObject {
    RTL_CLASS(TCounted, rtl::TObject)
    explicit TCounted(TCensus& census) : census_(census), number_(int(census.freed.size()))
    {
        census_.freed.push_back(0);
        census_.alive[Address()] = number_;
    }
    ~TCounted() override
    {
        ++census_.freed[size_t(number_)];
        census_.alive.erase(Address());
    }
    std::int64_t Address() const { return std::int64_t(reinterpret_cast<std::intptr_t>(this)); }
    int Number() const { return number_; }

    // In the region of the walk playing, if one is; on the heap otherwise.
    static void* operator new(std::size_t size)
    {
        if (TCountedRegion* region = TCountedRegion::Current())
            return region->Take(size);
        return ::operator new(size);
    }
    static void operator delete(void* p, std::size_t size)
    {
        if (TCountedRegion* region = TCountedRegion::Current(); region && region->Holds(p))
            TCountedRegion::Give(p, size);
        else
            ::operator delete(p);
    }

private:
    TCensus& census_;
    int number_;
};

} // namespace cxtest
