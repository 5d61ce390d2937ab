#include "tree/ProjectTree.h"
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kMostLines = 100;

// The tests of a file whose body, from the line of its TEST macro to its closing brace, runs over
// kMostLines lines, one "path:line Suite.Name: N lines" a line. Braces in comments, literals and
// what #if 0 leaves out do not count. (A plain search, not a regular expression over the whole
// text: the check reads every file of the tests, and the sanitized tree runs it too.)
std::string LongBodies(const tree::CodeFile& f)
{
    if (f.text.find("TEST") == std::string::npos)
        return {};
    const std::string code = tree::BlankDisabled(tree::Blank(f.text, false));
    // Lines are counted as the search goes, from the last place a line was asked of.
    std::size_t counted = 0;
    int line = 1;
    const auto lineOf = [&](std::size_t at) {
        line += int(std::count(code.begin() + std::ptrdiff_t(counted), code.begin() + std::ptrdiff_t(at), '\n'));
        counted = at;
        return line;
    };
    std::string found;
    for (std::size_t from = 0, at; (at = code.find("TEST", from)) != std::string::npos;) {
        from = at + 4;
        if (at > 0 && tree::IsNameChar(code[at - 1]))
            continue;
        std::size_t end = at;
        while (end < code.size() && tree::IsNameChar(code[end]))
            ++end;
        const std::string macro = code.substr(at, end - at);
        if (macro != "TEST" && macro != "TEST_F" && macro != "TEST_P" && macro != "TYPED_TEST" && macro != "TYPED_TEST_P")
            continue;
        const std::size_t open = tree::SkipSpaces(code, end);
        const std::size_t close = open < code.size() && code[open] == '(' ? code.find(')', open) : std::string::npos;
        if (close == std::string::npos)
            continue;
        const std::size_t brace = tree::SkipSpaces(code, close + 1);
        if (brace >= code.size() || code[brace] != '{')
            continue;   // a declaration, or the macro's name in other code
        const std::vector<std::string> names = tree::CallArguments(code, open);
        const int first = lineOf(at);
        const std::size_t body = std::min(tree::Closing(code, brace), code.size());
        const int lines = lineOf(body) - first + 1;
        if (lines > kMostLines)
            found += f.path + ":" + std::to_string(first) + " " + (names.size() == 2 ? tree::Folded(names[0]) + "." + tree::Folded(names[1]) : macro) +
                     ": " + std::to_string(lines) + " lines\n";
        from = body;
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
