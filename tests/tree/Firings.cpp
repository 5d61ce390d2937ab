#include "tree/Firings.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tree {

namespace {

std::size_t SkipSpaces(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    return at;
}

// The offset after the group that opens at `at` ('(' or '{'), or npos.
std::size_t AfterGroup(const std::string& code, std::size_t at)
{
    const char open = code[at], close = open == '(' ? ')' : '}';
    int depth = 0;
    for (std::size_t i = at; i < code.size(); ++i) {
        if (code[i] == open)
            ++depth;
        else if (code[i] == close && --depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

// The offset of the group's opening character that the one at `at` (')' or '}') closes, or npos.
std::size_t Opening(const std::string& code, std::size_t at)
{
    const char close = code[at], open = close == ')' ? '(' : '{';
    int depth = 0;
    for (std::size_t i = at + 1; i-- > 0;) {
        if (code[i] == close)
            ++depth;
        else if (code[i] == open && --depth == 0)
            return i;
    }
    return std::string::npos;
}

std::string WordAt(const std::string& code, std::size_t at)
{
    std::size_t end = at;
    while (end < code.size() && IsNameChar(code[end]))
        ++end;
    return code.substr(at, end - at);
}

// The word that ends just before `end` (spaces skipped), and where it begins.
std::string WordBefore(const std::string& code, std::size_t end, std::size_t& begin)
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    begin = end;
    while (begin > 0 && IsNameChar(code[begin - 1]))
        --begin;
    return code.substr(begin, end - begin);
}

// Whether the brace at `open` opens the body of a function or a lambda.
bool OpensFunction(const std::string& code, std::size_t open)
{
    std::size_t p = open;
    for (;;) {
        std::size_t begin = 0;
        const std::string word = WordBefore(code, p, begin);
        if (word == "const" || word == "override" || word == "final" || word == "mutable" || word == "noexcept") {
            p = begin;
            continue;
        }
        if (!word.empty())
            return false;
        while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
            --p;
        if (p == 0)
            return false;
        if (code[p - 1] == ']')
            return true;
        if (code[p - 1] != ')')
            return false;
        const std::size_t paren = Opening(code, p - 1);
        if (paren == std::string::npos)
            return false;
        const std::string called = WordBefore(code, paren, begin);
        if (called == "noexcept") {
            p = begin;
            continue;
        }
        if (called == "if" || called == "for" || called == "while" || called == "switch" || called == "catch")
            return false;
        return true;
    }
}

// Whether the brace at `open` opens the body of a loop, which runs again after its last statement.
bool OpensLoop(const std::string& code, std::size_t open)
{
    std::size_t begin = 0;
    if (WordBefore(code, open, begin) == "do")
        return true;
    std::size_t p = open;
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
        --p;
    if (p == 0 || code[p - 1] != ')')
        return false;
    const std::size_t paren = Opening(code, p - 1);
    if (paren == std::string::npos)
        return false;
    const std::string called = WordBefore(code, paren, begin);
    return called == "for" || called == "while";
}

// The offset after the statement that begins at `at`, or npos.
std::size_t AfterStatement(const std::string& code, std::size_t at)
{
    at = SkipSpaces(code, at);
    if (at >= code.size())
        return std::string::npos;
    if (code[at] == '{')
        return AfterGroup(code, at);
    const std::string word = WordAt(code, at);
    if (word == "if" || word == "for" || word == "while" || word == "switch") {
        const std::size_t paren = SkipSpaces(code, at + word.size());
        if (paren >= code.size() || code[paren] != '(')
            return std::string::npos;
        std::size_t after = AfterStatement(code, AfterGroup(code, paren));
        if (word == "if" && after != std::string::npos) {
            const std::size_t next = SkipSpaces(code, after);
            if (WordAt(code, next) == "else")
                after = AfterStatement(code, next + 4);
        }
        return after;
    }
    int depth = 0;
    for (std::size_t i = at; i < code.size(); ++i) {
        if (code[i] == '(' || code[i] == '{')
            ++depth;
        else if (code[i] == ')' || code[i] == '}')
            --depth;
        else if (code[i] == ';' && depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

// Whether nothing of the function runs after `at`: closing braces and other branches (an else,
// another catch) up to the function's end or a return.
bool NothingFollows(const std::string& code, std::size_t at)
{
    for (;;) {
        at = SkipSpaces(code, at);
        if (at >= code.size())
            return false;
        if (code[at] == '}') {
            const std::size_t open = Opening(code, at);
            if (open == std::string::npos)
                return false;
            if (OpensFunction(code, open))
                return true;
            if (OpensLoop(code, open))
                return false;
            ++at;
            continue;
        }
        const std::string word = WordAt(code, at);
        if (word == "return")
            return true;
        if (word == "else") {
            at = AfterStatement(code, at + 4);
        } else if (word == "catch") {   // another handler of the try
            const std::size_t paren = SkipSpaces(code, at + 5);
            at = paren < code.size() && code[paren] == '(' ? AfterStatement(code, AfterGroup(code, paren)) : std::string::npos;
        } else {
            return false;
        }
        if (at == std::string::npos)
            return false;
    }
}

bool IsWordAt(const std::string& code, std::size_t at, const std::string& word)
{
    return code.compare(at, word.size(), word) == 0 && (at == 0 || !IsNameChar(code[at - 1])) &&
           (at + word.size() >= code.size() || !IsNameChar(code[at + word.size()]));
}

} // namespace

std::vector<Firing> StrayFiringsIn(const CodeFile& file)
{
    std::vector<Firing> found;
    const std::string code = BlankDisabled(Blank(file.text, false));
    const bool primitiveAllowed = file.path.rfind("platform/rtl/", 0) == 0 || file.path == "platform/vcl/Alive.h";

    for (std::size_t at = code.find("CallEvent"); at != std::string::npos; at = code.find("CallEvent", at + 1))
        if (!primitiveAllowed && IsWordAt(code, at, "CallEvent") && code[SkipSpaces(code, at + 9)] == '(')
            found.push_back({file.path, LineOf(code, at), "rtl::CallEvent"});

    // if (OnX) OnX(...), if (p->OnX.Assigned()) { p->OnX(...) ..., if (onX_) onX_(...)
    static const std::regex writtenOut(
        R"(if\s*\(\s*((?:\w+(?:\(\))?(?:->|\.))*(?:F?On[A-Z]\w*|on[A-Z]\w*_))(?:\.Assigned\(\))?\s*\)\s*\{?\s*\1\s*\()");
    for (std::size_t at = code.find("if"); at != std::string::npos; at = code.find("if", at + 1)) {
        if (!IsWordAt(code, at, "if"))
            continue;
        const std::string window = code.substr(at, 400);
        if (std::regex_search(window, writtenOut, std::regex_constants::match_continuous))
            found.push_back({file.path, LineOf(code, at), "written out"});
    }

    // (void)vcl::Fire(...); with code of the function after it.
    for (std::size_t at = code.find("(void)"); at != std::string::npos; at = code.find("(void)", at + 1)) {
        std::size_t p = SkipSpaces(code, at + 6);
        if (code.compare(p, 5, "vcl::") == 0)
            p += 5;
        if (!IsWordAt(code, p, "Fire"))
            continue;
        const std::size_t paren = SkipSpaces(code, p + 4);
        if (paren >= code.size() || code[paren] != '(')
            continue;
        const std::size_t after = AfterGroup(code, paren);
        const std::size_t semicolon = after == std::string::npos ? after : SkipSpaces(code, after);
        if (semicolon == std::string::npos || semicolon >= code.size() || code[semicolon] != ';' ||
            !NothingFollows(code, semicolon + 1))
            found.push_back({file.path, LineOf(code, at), "answer cast away with code after it"});
    }
    std::sort(found.begin(), found.end(), [](const Firing& a, const Firing& b) { return a.line < b.line; });
    return found;
}

std::vector<std::string> StrayFirings(const fs::path& root, const std::vector<std::string>& allowed)
{
    std::vector<std::string> folders;
    for (const Layer& layer : Layers(root))   // the platform and the toolkit: the program has its own ways
        if (layer.folder.rfind("platform/", 0) == 0 || layer.folder.rfind("toolkit/", 0) == 0)
            folders.push_back(layer.folder);
    std::vector<std::string> problems;
    std::vector<std::string> left = allowed;   // each entry stands for one firing
    for (const CodeFile& f : CodeFiles(root, folders))
        for (const Firing& s : StrayFiringsIn(f)) {
            const auto listed = std::find(left.begin(), left.end(), s.path + ": " + s.what);
            if (listed != left.end())
                left.erase(listed);
            else
                problems.push_back(s.path + ":" + std::to_string(s.line) + ": " + s.what);
        }
    return problems;
}

} // namespace tree
