#include "tree/ProjectTree.h"
#include "tree/TreeScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>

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

// Whether a file of the tests is a walk's: it makes or plays one, or is the monkey's, or is a
// shared header the walks answer their boxes and type through.
bool WalksIn(const tree::CodeFile& f)
{
    return f.text.find("walk::") != std::string::npos || f.text.find("Monkey") != std::string::npos ||
           (f.path.rfind("tests/common/", 0) == 0 && f.path != "tests/common/TopWindows.h");
}

// The places of a text of code (comments and literals blanked, macros expanded) that take the
// application's windows in the order of their addresses, topLevelWidgets() or allWidgets(), for
// anything but counting them; one "path:line: call" a line.
std::string WindowsByAddress(const tree::CodeFile& f)
{
    const std::string code = tree::ExpandedMacros(tree::BlankDisabled(tree::Blank(tree::JoinedSplices(f.text), false)));
    std::string found;
    for (const char* call : {"topLevelWidgets", "allWidgets"}) {
        const std::string name = call;
        for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
            if ((at > 0 && tree::IsNameChar(code[at - 1])) || tree::IsNameChar(code[at + name.size()]))
                continue;
            std::size_t open = at + name.size();
            while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
                ++open;
            if (open >= code.size() || code[open] != '(')
                continue;
            const std::size_t close = code.find(')', open);
            std::string rest = tree::Folded(code.substr(close + 1, 16));
            rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
            const bool counted = rest.rfind(".size()", 0) == 0 || rest.rfind(".count()", 0) == 0 ||
                                 rest.rfind(".isEmpty()", 0) == 0 || rest.rfind(".empty()", 0) == 0;
            if (!counted)
                found += f.path + ":" + std::to_string(tree::LineOf(code, at)) + ": " + name + "()\n";
        }
    }
    return found;
}

} // namespace

// A walk's choice among the windows is the same on every run: no walk takes the windows in the
// order of their addresses (which the address space's layout and QT_HASH_SEED change), but in
// the order they were made (testwindows::TopLevelsInOrder, tests/common/TopWindows.h).
TEST(WalkSeeds, NoWalkChoosesAmongWindowsInTheOrderOfTheirAddresses)
{
    const std::string found = treetest::FoundInTests(WindowsByAddress, WalksIn);
    EXPECT_TRUE(found.empty()) << "walks that take the windows in the order of their addresses (take "
                                  "testwindows::TopLevelsInOrder()):\n"
                               << found;
}

// Which spellings the check finds in a walk's file: a loop over the windows, one taken from the
// list, through the application object; a count of them and the windows in their
// order are no choice.
TEST(WalkSeeds, FindsAChoiceAmongWindowsByAddressInEverySpelling)
{
    treetest::ExpectFinds(WindowsByAddress, {
        {"for (QWidget* w : QApplication::topLevelWidgets())\n    if (w->isVisible()) pick = w;", true},
        {"QWidget* w = QApplication::allWidgets().first();", true},
        {"const auto all = qApp->topLevelWidgets ();\nreturn OneOf(all);", true},
        {"EXPECT_LE(QApplication::topLevelWidgets().size(), before);", false},
        {"if (QApplication::allWidgets().isEmpty()) return;", false},
        {"for (QWidget* w : testwindows::TopLevelsInOrder()) Use(w);", false},
        {"// for (QWidget* w : QApplication::topLevelWidgets())\n", false},
    }, "tests/toolkit/lifetime/MonkeyX.cpp");
}

// A seed replays the same steps whichever compiler built the walk: no call of a walk's code takes
// two random draws among its arguments.
TEST(WalkSeeds, NoCallOfAWalkTakesTwoDrawsAmongItsArguments)
{
    const std::string found = treetest::FoundInTests(CallsTakingTwoDraws, [](const tree::CodeFile& f) {
        return f.text.find("walk::Walk") != std::string::npos || f.path.rfind("tests/toolkit/lifetime/Monkey", 0) == 0;
    });
    EXPECT_TRUE(found.empty()) << "calls whose arguments hold two random draws, drawn in another order by GCC and Clang:\n"
                               << found;
}
