#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include "tests/common/TestPaths.h"

namespace {

// The calls of a text of code (comments and literals blanked) that take two or more random draws
// among their arguments, one "path:line: call" a line. A call's arguments are evaluated in no set
// order: GCC draws the last first, Clang the first, so one seed plays other steps in the two trees.
// What a braced list holds is drawn in order and left out.
std::string CallsTakingTwoDraws(const tree::CodeFile& f)
{
    static const std::regex draw(R"(\b(Below|Chance|OneOf|Pick|pick|rng_?|random_?)\s*\()");
    const std::string code = tree::BlankDisabled(tree::Blank(f.text, false));
    std::string found;
    for (std::size_t open = code.find('('); open != std::string::npos; open = code.find('(', open + 1)) {
        std::size_t b = open;
        while (b > 0 && std::isspace(static_cast<unsigned char>(code[b - 1])))
            --b;
        std::size_t n = b;
        while (n > 0 && tree::IsNameChar(code[n - 1]))
            --n;
        const std::string name = code.substr(n, b - n);
        if (name.empty() || name == "if" || name == "while" || name == "for" || name == "switch" || name == "return" ||
            name == "sizeof" || name == "catch")
            continue;
        int depth = 0, braces = 0, withDraw = 0;
        std::string arg;
        const auto endArg = [&] {
            if (std::regex_search(arg, draw))
                ++withDraw;
            arg.clear();
        };
        for (std::size_t i = open; i < code.size(); ++i) {
            const char c = code[i];
            if (c == '(' || c == '[') {
                if (depth++ > 0 && braces == 0)
                    arg += c;
            } else if (c == ')' || c == ']') {
                if (--depth == 0) {
                    endArg();
                    break;
                }
                if (braces == 0)
                    arg += c;
            } else if (c == '{') {
                ++braces;
            } else if (c == '}') {
                --braces;
            } else if (c == ',' && depth == 1 && braces == 0) {
                endArg();
            } else if (braces == 0) {
                arg += c;
            }
        }
        if (withDraw >= 2)
            found += f.path + ":" + std::to_string(tree::LineOf(code, open)) + ": " + name + "(...)\n";
    }
    return found;
}

} // namespace

// A seed replays the same steps whichever compiler built the walk: no call of a walk's code takes
// two random draws among its arguments.
TEST(WalkSeeds, NoCallOfAWalkTakesTwoDrawsAmongItsArguments)
{
    const tree::fs::path root = tree::fs::path(testpaths::TestsDir()).parent_path();
    std::string found;
    for (const tree::CodeFile& f : tree::CodeFiles(root, {"tests"}))
        if (f.text.find("walk::Walk") != std::string::npos || f.path.rfind("tests/toolkit/lifetime/Monkey", 0) == 0)
            found += CallsTakingTwoDraws(f);
    EXPECT_TRUE(found.empty()) << "calls whose arguments hold two random draws, drawn in another order by GCC and Clang:\n"
                               << found;
}
