// The component reader, through the filter criteria of a data controller (LoadFromStream reads a
// TFilterWrapper component). Any bytes either load or are refused with EReadError; criteria that
// loaded save a stream that loads into another controller and saves the same bytes again. The
// check is the tests' own (tests/toolkit/data/ReaderContracts.h).
#include "tests/toolkit/data/ReaderContracts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = readercontracts::FilterComponentStream(std::vector<Byte>(data, data + size));
    if (!broken.empty()) {
        std::fprintf(stderr, "component: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
