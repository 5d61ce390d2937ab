#include "tree/ProjectTree.h"
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

constexpr int kMostLines = 100;

// The tests of a file whose body, from the line of its TEST macro to its closing brace, runs over
// kMostLines lines, one "path:line Suite.Name: N lines" a line. Braces in comments, literals and
// what #if 0 leaves out do not count.
std::string LongBodies(const tree::CodeFile& f)
{
    if (f.text.find("TEST") == std::string::npos)
        return {};
    static const std::regex test(R"(\b(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\))");
    const std::string code = tree::BlankDisabled(tree::Blank(f.text, false));
    std::string found;
    for (std::sregex_iterator it(code.begin(), code.end(), test), end; it != end; ++it) {
        std::size_t at = tree::SkipSpaces(code, std::size_t(it->position() + it->length()));
        if (at >= code.size() || code[at] != '{')
            continue;   // a declaration, or the macro's name in other code
        int depth = 0;
        for (; at < code.size(); ++at)
            if (code[at] == '{')
                ++depth;
            else if (code[at] == '}' && --depth == 0)
                break;
        const int first = tree::LineOf(code, std::size_t(it->position()));
        const int lines = tree::LineOf(code, at) - first + 1;
        if (lines > kMostLines)
            found += f.path + ":" + std::to_string(first) + " " + (*it)[1].str() + "." + (*it)[2].str() + ": " + std::to_string(lines) +
                     " lines\n";
    }
    return found;
}

// A test of `lines` lines (its macro's line and its closing brace among them) whose body holds a
// brace in a literal and one in a comment.
std::string TestOfLines(int lines)
{
    std::string code = "TEST(Suite, Name)\n{\n    const char* s = \"{\"; // }\n";
    for (int n = 4; n < lines; ++n)
        code += "    ++x;\n";
    return code + "}\n";
}

} // namespace

// A test reads as the behaviour it holds: a long walk or table is a small class whose steps are
// named members, and the test a few lines that run it, so that a failure points at a step and the
// next test can take the steps up.
TEST(TestBodies, NoTestBodyIsLongerThanAHundredLines)
{
    const std::string found = treetest::FoundInTests(LongBodies);
    EXPECT_TRUE(found.empty()) << "test bodies over " << kMostLines
                               << " lines (make the steps named members of a small class the test runs):\n"
                               << found;
}

TEST(TestBodies, FindsABodyOverAHundredLines)
{
    const std::string atMost = TestOfLines(kMostLines), over = TestOfLines(kMostLines + 1);
    const std::string fixture = "TEST_F(Fixture, Name)\n" + over.substr(over.find('{'));
    treetest::ExpectFinds(LongBodies, {
                                          {atMost.c_str(), false},
                                          {over.c_str(), true},
                                          {fixture.c_str(), true},
                                          {("#if 0\n" + over + "#endif\n").c_str(), false},
                                      });
}
