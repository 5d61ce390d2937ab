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

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The last character before `at` that is no space; npos when there is none.
std::size_t BackOverSpaces(const std::string& code, std::size_t at)
{
    while (at > 0 && IsSpace(code[at - 1]))
        --at;
    return at == 0 ? std::string::npos : at - 1;
}

// The parenthesis that opens the one at `close`; npos when none does.
std::size_t OpeningParen(const std::string& code, std::size_t close)
{
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (code[i] == ')')
            ++depth;
        else if (code[i] == '(' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

// The word that ends at `last` (its last character); empty when none does.
std::string WordEndingAt(const std::string& code, std::size_t last)
{
    if (last == std::string::npos || !IsNameChar(code[last]))
        return {};
    std::size_t first = last;
    while (first > 0 && IsNameChar(code[first - 1]))
        --first;
    return code.substr(first, last - first + 1);
}

// Where the chain that ends in the name at `name` begins: this->OnX, p->OnX, Properties()->OnX,
// a.b.OnX. npos when the name is qualified (A::OnX: a definition, or no handler of an object).
std::size_t ChainStart(const std::string& code, std::size_t name)
{
    std::size_t at = name;
    for (;;) {
        const std::size_t before = BackOverSpaces(code, at);
        if (before == std::string::npos)
            return at;
        if (code[before] == ':' && before > 0 && code[before - 1] == ':')
            return std::string::npos;
        std::size_t link;
        if (code[before] == '.')
            link = before;
        else if (code[before] == '>' && before > 0 && code[before - 1] == '-')
            link = before - 1;
        else
            return at;
        std::size_t last = BackOverSpaces(code, link);
        if (last == std::string::npos)
            return at;
        if (code[last] == ')') {
            const std::size_t open = OpeningParen(code, last);
            if (open == std::string::npos)
                return at;
            last = BackOverSpaces(code, open);
        }
        const std::string word = WordEndingAt(code, last);
        if (word.empty())
            return at;
        at = last + 1 - word.size();
    }
}

// Whether a conditional expression (or a label) whose branch begins at `at` is a statement of its
// own, its value thrown away: it begins a statement with no return, no assignment and no call
// around it.
bool StatementOfItsOwn(const std::string& code, std::size_t at)
{
    int depth = 0;
    std::size_t i = at;
    for (; i > 0; --i) {
        const char c = code[i - 1];
        if (c == ')')
            ++depth;
        else if (c == '(' && --depth < 0)
            return false;
        else if (depth == 0 && (c == ';' || c == '{' || c == '}'))
            break;
    }
    const std::string statement = code.substr(i, at - i);
    const std::size_t first = SkipSpaces(statement, 0);
    if (first < statement.size() && IsWordAt(statement, first, "return"))
        return false;
    for (std::size_t k = 0; k < statement.size(); ++k)
        if (statement[k] == '=' && (k == 0 || std::string("=!<>").find(statement[k - 1]) == std::string::npos) &&
            (k + 1 >= statement.size() || statement[k + 1] != '='))
            return false;
    return true;
}

// Whether the call of a handler whose chain begins at `start` and whose arguments close at `close`
// throws its result away: it is a statement of its own (cast to void or not), after a statement's
// end, a block's brace, a condition of if, while or for, else or do, or a branch of a conditional
// expression that is a statement of its own.
bool ResultThrownAway(const std::string& code, std::size_t start, std::size_t close)
{
    std::size_t before = BackOverSpaces(code, start);
    if (before != std::string::npos && code[before] == ')') {
        const std::size_t open = OpeningParen(code, before);
        if (open != std::string::npos) {
            std::string inside = code.substr(open + 1, before - open - 1);
            inside.erase(std::remove_if(inside.begin(), inside.end(), IsSpace), inside.end());
            if (inside == "void")
                before = BackOverSpaces(code, open);
        }
    }
    const std::size_t after = SkipSpaces(code, close + 1);
    const char next = after < code.size() ? code[after] : '\0';
    if (before == std::string::npos)
        return next == ';';
    const char c = code[before];
    if (c == '?' || (c == ':' && (before == 0 || code[before - 1] != ':')))
        return (next == ';' || next == ':') && StatementOfItsOwn(code, before);
    if (next != ';')
        return false;
    if (c == ';' || c == '{' || c == '}')
        return true;
    if (c == ')') {
        const std::size_t open = OpeningParen(code, before);
        const std::string word = open == std::string::npos ? std::string() : WordEndingAt(code, BackOverSpaces(code, open));
        return word == "if" || word == "while" || word == "for";
    }
    const std::string word = WordEndingAt(code, before);
    return word == "else" || word == "do";
}

const std::regex& HandlerCall()
{
    static const std::regex handler(R"((F?On[A-Z]\w*|on[A-Z]\w*_)\s*\()");
    return handler;
}

} // namespace

std::set<std::string> FunctionsNamedAsHandlers(const std::string& text)
{
    const std::string code = BlankDisabled(Blank(text, false));
    static const std::set<std::string> noType = {"return", "else", "do", "case", "throw", "new", "delete", "co_return", "co_await"};
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), HandlerCall()); it != std::sregex_iterator(); ++it) {
        const std::size_t name = std::size_t(it->position(0));
        if (name > 0 && IsNameChar(code[name - 1]))
            continue;
        // A type before the name (void OnTimer(...), static bool onDone_(...), T* OnMake(...)).
        std::size_t before = BackOverSpaces(code, name);
        while (before != std::string::npos && (code[before] == '*' || code[before] == '&'))
            before = BackOverSpaces(code, before);
        if (before != std::string::npos && code[before] == '>' && (before == 0 || code[before - 1] != '-'))
            names.insert(it->str(1));   // a template's type: Event<...> is no function, but Foo<T> OnX(...) is
        else if (const std::string type = WordEndingAt(code, before); !type.empty() && !noType.count(type))
            names.insert(it->str(1));
    }
    return names;
}

std::vector<Firing> StrayFiringsIn(const CodeFile& file, const std::set<std::string>& functions)
{
    std::vector<Firing> found;
    const std::string code = BlankDisabled(Blank(file.text, false));
    const bool primitiveAllowed = file.path.rfind("platform/rtl/", 0) == 0 || file.path == "platform/vcl/Alive.h";

    for (std::size_t at = code.find("CallEvent"); at != std::string::npos; at = code.find("CallEvent", at + 1))
        if (!primitiveAllowed && IsWordAt(code, at, "CallEvent") && code[SkipSpaces(code, at + 9)] == '(')
            found.push_back({file.path, LineOf(code, at), "rtl::CallEvent"});

    // A handler called with its result thrown away, whatever tests it (a test of any spelling, a
    // guard that returns, a loop, a conditional expression, or none): if (OnX) OnX(...),
    // if (!p->OnX.Assigned()) return; p->OnX(...), (void)this->onX_(...). A query's answer used
    // (return OnFind(...), x = OnX(...), if (OnAsk(...))) is no firing.
    // A function the file itself or a header declares under such a name (a hook's step OnClose(wnd),
    // a part's OnGone(...) that sets what its end runs) fires no handler.
    std::set<std::string> declared = FunctionsNamedAsHandlers(file.text);
    declared.insert(functions.begin(), functions.end());
    for (auto it = std::sregex_iterator(code.begin(), code.end(), HandlerCall()); it != std::sregex_iterator(); ++it) {
        const std::size_t name = std::size_t(it->position(0));
        if ((name > 0 && IsNameChar(code[name - 1])) || declared.count(it->str(1)))
            continue;
        const std::size_t open = name + std::size_t(it->length(0)) - 1;
        const std::size_t close = Closing(code, open);
        const std::size_t start = ChainStart(code, name);
        if (close == std::string::npos || start == std::string::npos)
            continue;
        if (ResultThrownAway(code, start, close))
            found.push_back({file.path, LineOf(code, name), "written out"});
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
    const std::vector<CodeFile> files = CodeFiles(root, folders);
    std::set<std::string> methods;   // declared in a header: a method of a class others call
    for (const CodeFile& f : files)
        if (f.path.size() > 2 && f.path.compare(f.path.size() - 2, 2, ".h") == 0)
            for (const std::string& name : FunctionsNamedAsHandlers(f.text))
                methods.insert(name);
    for (const CodeFile& f : files)
        for (const Firing& s : StrayFiringsIn(f, methods)) {
            const auto listed = std::find(left.begin(), left.end(), s.path + ": " + s.what);
            if (listed != left.end())
                left.erase(listed);
            else
                problems.push_back(s.path + ":" + std::to_string(s.line) + ": " + s.what);
        }
    return problems;
}

} // namespace tree
