// The inputs that once broke a stream reader's promise (read, or refuse with EReadError), run
// through the same checks as the fuzz targets: one test each. READER_SAMPLE=1 (CI's Release stage)
// leaves out the heavy ones, which the sanitized stage runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/toolkit/data/ReaderContracts.h"

namespace {

using namespace readercontracts;

std::vector<std::string> ReproducerNames()
{
    std::vector<std::string> names;
    for (const TReproducer& r : Reproducers())
        names.push_back(r.Name);
    return names;
}

class ReaderReproducers : public ::testing::TestWithParam<std::string> {};

TEST_P(ReaderReproducers, ReadOrAreRefusedWithTheReadError)
{
    for (const TReproducer& r : Reproducers()) {
        if (r.Name != GetParam())
            continue;
        if (r.Heavy && std::getenv("READER_SAMPLE") && std::string(std::getenv("READER_SAMPLE")) == "1")
            GTEST_SKIP() << "a heavy reproducer: the sanitized stage runs it";
        const std::vector<Byte> bytes = r.Bytes();
        const std::string broken = r.Target == Reader::ImageList ? ImageListStream(bytes) : FilterComponentStream(bytes);
        EXPECT_EQ(broken, "") << r.Name << " (" << bytes.size() << " bytes)";
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, ReaderReproducers, ::testing::ValuesIn(ReproducerNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
