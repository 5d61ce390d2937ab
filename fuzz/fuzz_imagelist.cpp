// The image-list reader. Any bytes either read or are refused with EReadError (nothing else may
// leave the reader); a list that was read draws its images, and the stream it writes reads back
// to a list of as many images. The check is the tests' own (tests/toolkit/data/ReaderContracts.h).
#include "tests/toolkit/data/ReaderContracts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = readercontracts::ImageListStream(std::vector<Byte>(data, data + size));
    if (!broken.empty()) {
        std::fprintf(stderr, "image list: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
