// Objects whose frees are counted: the tests of Object values check that each object is freed
// exactly once, and only when no record holds it any more.
#pragma once

#include "platform/rtl/Object.h"

#include <cstdint>
#include <map>
#include <vector>

namespace cxtest {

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

private:
    TCensus& census_;
    int number_;
};

} // namespace cxtest
