#include "tree/KeyTargets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <utility>

namespace tree {

namespace {

bool HasWord(const std::string& text, const std::string& word)
{
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !IsNameChar(text[at - 1])) && (at + word.size() >= text.size() || !IsNameChar(text[at + word.size()])))
            return true;
    return false;
}

// The focus of the moment asked of the application: its focused widget, object or window (the
// object cast to a widget), its active window, active modal widget or popup; or of the platform:
// the focused window (`FindControl(GetFocus())`), the screen's active form, a form's or the
// screen's active or focused control (each null while none stands yet).
bool AsksTheFocus(const std::string& text)
{
    for (const char* word : {"focusWidget", "focusObject", "focusWindow", "activeWindow", "activeModalWidget", "activePopupWidget",
                             "GetFocus", "ActiveForm", "ActiveControl", "FocusedControl"})
        if (HasWord(text, word))
            return true;
    return false;
}

// No widget at all, which Qt's test library takes as "the focus widget": nullptr, NULL or 0,
// cast or not.
bool NoWidget(const std::string& target)
{
    const std::string t = Folded(target);
    return HasWord(t, "nullptr") || HasWord(t, "NULL") || t == "0";
}

bool IsWholeName(const std::string& text)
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

// Whether the code at `at` stands among the arguments of an assertion, a QVERIFY or an if's
// condition (`ASSERT_TRUE(SpinUntil([&] { menu = ...; return menu && ...; }))`): what is given
// there is checked where it is given.
bool InsideACheck(const std::string& code, std::size_t at)
{
    int parens = 0, braces = 0;
    for (std::size_t i = at; i-- > 0;) {
        const char c = code[i];
        if (c == '}') {
            ++braces;
        } else if (c == '{') {
            if (braces > 0)
                --braces;
        } else if (braces > 0) {
            continue;   // a block closed before `at`
        } else if (c == ')') {
            ++parens;
        } else if (c == '(') {
            if (parens > 0) {
                --parens;
                continue;
            }
            const std::string word = WordBefore(code, i);
            if (word.rfind("ASSERT_", 0) == 0 || word.rfind("QVERIFY", 0) == 0 || word == "if")
                return true;
        }
    }
    return false;
}

// The name a target is, or the name it is reached through by a member (`f->Peer()`, `f.box`):
// "" for any other expression.
std::string LeadingName(const std::string& target)
{
    if (IsWholeName(target))
        return target;
    std::size_t end = 0;
    while (end < target.size() && IsNameChar(target[end]))
        ++end;
    const std::string name = target.substr(0, end);
    if (!IsWholeName(name))
        return "";
    std::size_t q = end;
    while (q < target.size() && std::isspace(static_cast<unsigned char>(target[q])))
        ++q;
    return target.compare(q, 2, "->") == 0 || (q < target.size() && target[q] == '.') ? name : "";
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
        given = AsksTheFocus(value) && !InsideACheck(code, p) ? p : std::string::npos;
        valueEnd = end;
    }
    return given != std::string::npos && !CheckedBetween(code, name, valueEnd + 1, at);
}

// A call that sends a key: its name and the place of its widget among its arguments.
struct KeyCall {
    std::string name;
    std::size_t widget;
};

// The function (or lambda kept in a variable) whose body holds `at` and has a parameter `param`:
// its name and the parameter's place, or "" when none does.
std::pair<std::string, std::size_t> HelperTaking(const std::string& code, const std::string& param, std::size_t at)
{
    int depth = 0;
    for (std::size_t i = at; i-- > 0;) {
        if (code[i] == '}') {
            ++depth;
            continue;
        }
        if (code[i] != '{' || depth-- > 0)
            continue;
        depth = 0;
        std::size_t p = i;
        while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
            --p;
        // Past what may stand between the parameters and the body.
        for (const char* word : {"const", "override", "noexcept", "mutable"})
            if (p >= std::strlen(word) && code.compare(p - std::strlen(word), std::strlen(word), word) == 0) {
                p -= std::strlen(word);
                while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
                    --p;
            }
        if (p == 0 || code[p - 1] != ')')
            continue;
        int parens = 0;
        std::size_t open = p - 1;
        for (; open > 0; --open) {
            if (code[open] == ')')
                ++parens;
            else if (code[open] == '(' && --parens == 0)
                break;
        }
        const std::vector<std::string> params = CallArguments(code, open);
        std::size_t place = params.size();
        for (std::size_t k = 0; k < params.size(); ++k) {
            std::string declared = Folded(params[k]);
            if (const std::size_t eq = declared.find('='); eq != std::string::npos)
                declared = Folded(declared.substr(0, eq));
            std::size_t b = declared.size();
            while (b > 0 && IsNameChar(declared[b - 1]))
                --b;
            if (b > 0 && declared.substr(b) == param)
                place = k;
        }
        if (place == params.size())
            continue;
        // The function's name, or the variable a lambda is kept in (`auto send = [&](...) {`).
        std::size_t e = open;
        while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1])))
            --e;
        if (e > 0 && code[e - 1] == ']') {
            while (e > 0 && code[e - 1] != '[')
                --e;
            if (e > 0)
                --e;
            while (e > 0 && std::isspace(static_cast<unsigned char>(code[e - 1])))
                --e;
            if (e == 0 || code[e - 1] != '=')
                return {"", 0};
            --e;
        }
        const std::string name = WordBefore(code, e);
        if (name.empty() || name == "if" || name == "for" || name == "while" || name == "switch" || name == "catch")
            return {"", 0};
        return {name, place};
    }
    return {"", 0};
}

// The calls of `call.name` in the code (QTest's own through its prefix) whose widget argument is
// the focus of the moment unchecked; each found is handed to `found` with the offset and the
// arguments, and a call inside a helper that hands the key on to its own parameter adds the
// helper to `helpers`.
void FindKeyCalls(const std::string& code, const KeyCall& call, bool qtest, std::vector<KeyCall>& helpers,
                  const std::function<void(std::size_t, const std::vector<std::string>&)>& found)
{
    const std::string spelled = (qtest ? "QTest::" : "") + call.name;
    for (std::size_t at = code.find(spelled); at != std::string::npos; at = code.find(spelled, at + 1)) {
        if (at > 0 && (IsNameChar(code[at - 1]) || code[at - 1] == ':' || (!qtest && (code[at - 1] == '.' || code[at - 1] == '>'))))
            continue;
        std::size_t open = at + spelled.size();
        if (open < code.size() && IsNameChar(code[open]))
            continue;
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
            ++open;
        if (open >= code.size() || code[open] != '(')
            continue;
        const std::vector<std::string> args = CallArguments(code, open);
        if (args.size() <= call.widget)
            continue;
        const std::string& target = args[call.widget];
        const std::string bare = Folded(target);
        // A widget reached through a name (`focused->Peer()`) is as checked as the name is.
        const std::string through = LeadingName(bare);
        if (AsksTheFocus(target) || NoWidget(target) || (!through.empty() && UncheckedFocusIn(code, through, at))) {
            found(at, args);
            continue;
        }
        if (!IsWholeName(bare))
            continue;
        const KeyCall helper = [&] {
            const auto [name, place] = HelperTaking(code, bare, at);
            return KeyCall{name, place};
        }();
        if (!helper.name.empty() && helper.name != call.name &&
            std::none_of(helpers.begin(), helpers.end(),
                         [&](const KeyCall& h) { return h.name == helper.name && h.widget == helper.widget; }))
            helpers.push_back(helper);
    }
}

} // namespace

std::vector<RawKeyTarget> RawKeyTargetsIn(const CodeFile& file)
{
    // Qt's calls with the place of their widget among the arguments.
    static const std::array<KeyCall, 8> calls = {{
        {"keyClick", 0}, {"keyClicks", 0}, {"keyPress", 0}, {"keyRelease", 0},
        {"keySequence", 0}, {"simulateEvent", 0}, {"keyEvent", 1}, {"sendKeyEvent", 1},
    }};
    std::vector<RawKeyTarget> found;
    // The focus may be named by a macro, written across a line splice.
    const std::string code = ExpandedMacros(BlankDisabled(Blank(JoinedSplices(file.text), false)));
    // Qt's calls written without their namespace after `using namespace QTest;`.
    const bool bare = Folded(code).find("using namespace QTest;") != std::string::npos;
    const auto report = [&](const std::string& called) {
        return [&, called](std::size_t at, const std::vector<std::string>& args) {
            std::string text = called + "(";
            for (std::size_t k = 0; k < args.size(); ++k)
                text += (k ? ", " : "") + Folded(args[k]);
            found.push_back({file.path, LineOf(code, at), text + ")"});
        };
    };
    // The file's helpers that send a key to the widget they are given, and the calls of them.
    std::vector<KeyCall> helpers;
    for (const KeyCall& c : calls) {
        FindKeyCalls(code, c, true, helpers, report("QTest::" + c.name));
        if (bare)
            FindKeyCalls(code, c, false, helpers, report(c.name));
    }
    for (std::size_t i = 0; i < helpers.size(); ++i) {
        const KeyCall helper = helpers[i];
        FindKeyCalls(code, helper, false, helpers, report(helper.name));
    }
    std::sort(found.begin(), found.end(), [](const RawKeyTarget& a, const RawKeyTarget& b) { return a.line < b.line; });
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
