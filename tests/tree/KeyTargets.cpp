#include "tree/KeyTargets.h"

#include <algorithm>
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

bool HasWord(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !IsNameChar(text[at - 1])) && (at + word.size() >= text.size() || !IsNameChar(text[at + word.size()])))
            return true;
    return false;
}

// The focus of the moment asked of the application: its focused widget or focused window.
bool AsksTheFocus(const std::string& text)
{
    return HasWord(text, "focusWidget") || HasWord(text, "focusWindow");
}

// No widget at all, which Qt's test library takes as "the focus widget": nullptr, NULL or 0,
// cast or not.
bool NoWidget(const std::string& target)
{
    const std::string t = Folded(target);
    return HasWord(t, "nullptr") || HasWord(t, "NULL") || t == "0";
}

bool IsName(const std::string& text)
{
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsNameChar(c); });
}

// Whether a statement between `from` and `to` checks the name: an assertion, a QVERIFY or an if
// that names it (an EXPECT goes on to the key, and Qt stops the program at a null one).
bool CheckedBetween(const std::string& code, const std::string& name, std::size_t from, std::size_t to)
{
    const std::string between = code.substr(from, to - from);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= between.size(); ++i) {
        if (i < between.size() && between[i] != ';' && between[i] != '{' && between[i] != '}')
            continue;
        const std::string statement = Folded(between.substr(start, i - start));
        if (HasWord(statement, name) &&
            (statement.rfind("ASSERT_", 0) == 0 || statement.rfind("QVERIFY", 0) == 0 || statement.rfind("if", 0) == 0 ||
             statement.rfind("if(", 0) == 0))
            return true;
        start = i + 1;
    }
    return false;
}

// Whether the name was last given the focus of the moment before `at`, and nothing between
// checked it.
bool UncheckedFocusIn(const std::string& code, const std::string& name, std::size_t at)
{
    std::size_t given = std::string::npos, valueEnd = 0;
    for (std::size_t p = code.find(name); p != std::string::npos && p < at; p = code.find(name, p + 1)) {
        if ((p > 0 && IsNameChar(code[p - 1])) || IsNameChar(code[p + name.size()]))
            continue;
        std::size_t q = p + name.size();
        while (q < code.size() && std::isspace(static_cast<unsigned char>(code[q])))
            ++q;
        if (q >= code.size() || (code[q] != '=' && code[q] != '{' && code[q] != '(') || code.compare(q, 2, "==") == 0)
            continue;
        const std::size_t end = code.find(';', q);
        if (end == std::string::npos || end > at)
            continue;
        const std::string value = code.substr(q + 1, end - q - 1);
        given = AsksTheFocus(value) ? p : std::string::npos;
        valueEnd = end;
    }
    return given != std::string::npos && !CheckedBetween(code, name, valueEnd + 1, at);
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
            const std::string bare = Folded(target);
            if (!AsksTheFocus(target) && !NoWidget(target) && !(IsName(bare) && UncheckedFocusIn(code, bare, at)))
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
        // The helpers that wait for the focus and check it themselves.
        if (file.path == "tests/common/FocusKeys.h" || file.path == "tests/common/ModalAnswer.h")
            continue;
        for (const RawKeyTarget& k : RawKeyTargetsIn(file))
            messages.push_back(k.path + ":" + std::to_string(k.line) + ": " + k.call);
    }
    return messages;
}

} // namespace tree
