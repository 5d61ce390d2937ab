#include "tree/KeyTargets.h"

#include <array>
#include <cctype>
#include <utility>

namespace tree {

namespace {

// The arguments of the call whose '(' is at open, split at the commas of its own level; none
// when the call does not close.
std::vector<std::string> Arguments(const std::string& code, std::size_t open)
{
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ > 0)
                args.back() += c;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0)
                return args;
            args.back() += c;
        } else if (c == ',' && depth == 1) {
            args.emplace_back();
        } else if (depth > 0) {
            args.back() += c;
        }
    }
    return {};
}

} // namespace

std::vector<RawKeyTarget> RawKeyTargetsIn(const CodeFile& file)
{
    // Each call with the place of its widget among its arguments.
    static const std::array<std::pair<const char*, std::size_t>, 8> calls = {{
        {"keyClick", 0}, {"keyClicks", 0}, {"keyPress", 0}, {"keyRelease", 0},
        {"keySequence", 0}, {"simulateEvent", 0}, {"keyEvent", 1}, {"sendKeyEvent", 1},
    }};
    std::vector<RawKeyTarget> found;
    const std::string code = BlankDisabled(Blank(file.text, false));
    const std::string prefix = "QTest::";
    for (std::size_t at = code.find(prefix); at != std::string::npos; at = code.find(prefix, at + 1)) {
        if (at > 0 && (IsNameChar(code[at - 1]) || code[at - 1] == ':'))
            continue;
        std::size_t name = at + prefix.size();
        std::size_t end = name;
        while (end < code.size() && IsNameChar(code[end]))
            ++end;
        const std::string called = code.substr(name, end - name);
        std::size_t open = end;
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
            ++open;
        if (open >= code.size() || code[open] != '(')
            continue;
        for (const auto& [fn, widget] : calls) {
            if (called != fn)
                continue;
            const std::vector<std::string> args = Arguments(code, open);
            if (args.size() <= widget)
                break;
            const std::string& target = args[widget];
            const std::size_t f = target.find("focusWidget");
            if (f == std::string::npos || (f > 0 && IsNameChar(target[f - 1])))
                break;
            std::string call = "QTest::" + called + "(";
            for (std::size_t k = 0; k < args.size(); ++k)
                call += (k ? ", " : "") + Folded(args[k]);
            found.push_back({file.path, LineOf(code, at), call + ")"});
            break;
        }
    }
    return found;
}

std::vector<std::string> RawKeyTargets(const fs::path& root)
{
    std::vector<std::string> messages;
    for (const CodeFile& file : CodeFiles(root, {"tests"})) {
        if (file.path == "tests/common/FocusKeys.h")
            continue;
        for (const RawKeyTarget& k : RawKeyTargetsIn(file))
            messages.push_back(k.path + ":" + std::to_string(k.line) + ": " + k.call);
    }
    return messages;
}

} // namespace tree
