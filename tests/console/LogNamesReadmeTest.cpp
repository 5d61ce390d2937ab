// The names the README gives the operator for saved logs are the names the program writes: a user
// who looks for the second save of one second looks for the name the README shows.
#include "console/LogSaver.h"
#include "tests/common/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {

std::string ReadmeText()
{
    std::ifstream file(testpaths::TestsDir() + "/../README.md", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

// The README shows the first save's name and the name a save takes where that one is taken
// ("通信记录<time>.log", then the second one's): the names the program writes for the same stamp.
TEST(LogNamesReadme, TheSecondSaveOfASecondIsNamedAsTheReadmeSays)
{
    const std::string readme = ReadmeText();
    ASSERT_FALSE(readme.empty());
    const std::string stamp = "20261215151500";
    // Every log name in back quotes the README gives with "<time>" in it.
    const std::regex named("`(通信记录|通信报文)<time>([^`]*)`");
    int names = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), named); it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1];
        const std::string tail = (*it)[2];
        const std::string shown = kind + stamp + tail;
        const bool first = shown == LogPath("", kind, stamp, 1);
        const bool second = shown == LogPath("", kind, stamp, 2);
        EXPECT_TRUE(first || second) << "the README's " << it->str() << " is no name the program writes; it writes "
                                     << LogPath("", kind, stamp, 1) << " and " << LogPath("", kind, stamp, 2);
        ++names;
    }
    EXPECT_GE(names, 3) << "the README's names of the saved logs";
}
