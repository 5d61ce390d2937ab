// Writes the reproducers of the stream readers' faults into the folder given (none is kept as a
// file: the large ones would be megabytes). Each file's name starts with its reader's:
// "imagelist-" for fuzz_imagelist, "component-" for fuzz_component. The tests run the same inputs
// (tests/toolkit/data/ReaderReproducersTest.cpp).
#include "tests/toolkit/data/ReaderContracts.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_inputs FOLDER\n");
        return 2;
    }
    for (const readercontracts::TReproducer& r : readercontracts::Reproducers()) {
        const std::vector<Byte> bytes = r.Bytes();
        std::ofstream out(std::string(argv[1]) + "/" + r.Name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::printf("%s %zu\n", r.Name.c_str(), bytes.size());
    }
    return 0;
}
