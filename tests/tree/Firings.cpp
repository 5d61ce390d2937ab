#include "tree/Firings.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace tree {

namespace {

bool IsWordAt(const std::string& code, std::size_t at, const std::string& word)
{
    return code.compare(at, word.size(), word) == 0 && (at == 0 || !IsNameChar(code[at - 1])) &&
           (at + word.size() >= code.size() || !IsNameChar(code[at + word.size()]));
}

// Whether a condition tests the handler `name` (a chain such as p->OnX) as one of its operands:
// the name alone or asked Assigned(), bounded by the condition's ends, &&, || or parentheses.
bool TestsHandler(const std::string& cond, const std::string& name)
{
    for (std::size_t at = cond.find(name); at != std::string::npos; at = cond.find(name, at + 1)) {
        if (at > 0 && (IsNameChar(cond[at - 1]) || cond[at - 1] == '.' || cond[at - 1] == '>'))
            continue;
        std::size_t end = at + name.size();
        if (cond.compare(end, 11, ".Assigned()") == 0)
            end += 11;
        end = SkipSpaces(cond, end);
        if (end >= cond.size() || cond[end] == ')' || cond.compare(end, 2, "&&") == 0 || cond.compare(end, 2, "||") == 0)
            return true;
    }
    return false;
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

    // if (OnX) OnX(...), if (p->OnX.Assigned()) { p->OnX(...) ..., if (onX_) onX_(...), and the
    // same test beside others: if (ready && OnX.Assigned()) OnX(...), if (OnX && !busy_) OnX(...).
    static const std::regex calledFirst(R"(\s*\{?\s*((?:\w+(?:\(\))?(?:->|\.))*(?:F?On[A-Z]\w*|on[A-Z]\w*_))\s*\()");
    for (std::size_t at = code.find("if"); at != std::string::npos; at = code.find("if", at + 1)) {
        if (!IsWordAt(code, at, "if"))
            continue;
        const std::size_t open = SkipSpaces(code, at + 2);
        if (open >= code.size() || code[open] != '(')
            continue;
        const std::size_t close = Closing(code, open);
        if (close == std::string::npos)
            continue;
        std::smatch called;
        const std::string body = code.substr(close + 1, 400);
        if (std::regex_search(body, called, calledFirst, std::regex_constants::match_continuous) &&
            TestsHandler(code.substr(open + 1, close - open - 1), called[1].str()))
            found.push_back({file.path, LineOf(code, at), "written out"});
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
