#include "tree/DocsMap.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>

namespace tree {

namespace {

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

struct Token {
    std::string_view text;
    bool directive;  // on a preprocessor line
};

// The names, "::" and punctuation of a text without comments or literals; numbers are left out.
std::vector<Token> Tokens(std::string_view s)
{
    std::vector<Token> tokens;
    tokens.reserve(s.size() / 4);
    bool directive = false;
    bool lineStart = true;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            // A directive goes on past a line that ends in a backslash.
            if (!(i > 0 && s[i - 1] == '\\'))
                directive = false;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#')
            directive = true;
        lineStart = false;
        std::size_t end = i + 1;
        if (IsWordStart(c)) {
            while (end < s.size() && IsNameChar(s[end]))
                ++end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (end < s.size() && (IsNameChar(s[end]) || s[end] == '.' || s[end] == '\''))
                ++end;
            i = end;
            continue;
        } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
            end = i + 2;
        }
        tokens.push_back({s.substr(i, end - i), directive});
        i = end;
    }
    return tokens;
}

bool IsName(std::string_view t) { return !t.empty() && IsWordStart(t[0]); }

// The names of Qt and of the standard library, which the code uses rather than declares.
bool IsForeign(const std::string& root)
{
    return root == "Qt" || root == "std" || (root.size() > 1 && root[0] == 'Q' && std::isupper(static_cast<unsigned char>(root[1])));
}

// What the code has: its names, its files, the names written qualified, and the names inside the
// braces of each class, namespace and enumeration, with each class's bases.
class CodeIndex {
public:
    explicit CodeIndex(const std::vector<CodeFile>& files)
    {
        for (const CodeFile& f : files) {
            const fs::path p(f.path);
            files_.insert(p.filename().string());
            stems_.insert(p.stem().string());
            const std::string code = Blank(f.text, false);
            const std::vector<Token> tokens = Tokens(code);
            const auto addNames = [this](const std::vector<Token>& of) {
                for (const Token& t : of)
                    if (IsName(t.text))
                        words_.insert(std::string(t.text));
            };
            addNames(tokens);
            // The names of string literals count too (a component's name, "cxVerticalGridNow"),
            // those of comments do not: only the literals' text is read again, where the two
            // blankings differ (both keep every character's place).
            const std::string withStrings = Blank(f.text, true);
            for (std::size_t i = 0; i < code.size();) {
                if (code[i] == withStrings[i]) {
                    ++i;
                    continue;
                }
                std::size_t end = i;
                while (end < code.size() && code[end] != withStrings[end])
                    ++end;
                addNames(Tokens(std::string_view(withStrings).substr(i, end - i)));
                i = end;
            }
            for (std::size_t k = 0; k < tokens.size(); ++k) {
                if (k + 2 < tokens.size() && tokens[k + 1].text == "::" && IsName(tokens[k].text) && IsName(tokens[k + 2].text))
                    pairs_.insert(std::string(tokens[k].text) + "::" + std::string(tokens[k + 2].text));
                if (!tokens[k].directive)
                    Scope(tokens, k);
            }
        }
    }
    bool HasWord(const std::string& w) const { return words_.count(w) > 0; }
    bool HasFile(const std::string& name) const { return files_.count(name) > 0; }
    bool HasStem(const std::string& stem) const { return stems_.count(stem) > 0; }
    // Whether `member` is a member of the class, namespace or enumeration `outer` or of a base; of
    // a Qt base, when the code uses that name.
    bool HasMember(const std::string& outer, const std::string& member) const
    {
        if (pairs_.count(outer + "::" + member))
            return true;
        std::vector<std::string> todo{outer};
        std::set<std::string> seen;
        while (!todo.empty()) {
            const std::string at = todo.back();
            todo.pop_back();
            if (!seen.insert(at).second)
                continue;
            if (at != outer && IsForeign(at))
                return HasWord(member);
            if (const auto scope = scopes_.find(at); scope != scopes_.end() && scope->second.count(member))
                return true;
            if (const auto up = bases_.find(at); up != bases_.end())
                todo.insert(todo.end(), up->second.begin(), up->second.end());
        }
        return false;
    }

private:
    // Notes the names inside the braces of a class, struct, union, namespace or enumeration whose
    // head starts at tokens[k], and a class's bases.
    void Scope(const std::vector<Token>& tokens, std::size_t k)
    {
        const std::string_view kind = tokens[k].text;
        if (kind != "class" && kind != "struct" && kind != "union" && kind != "namespace" && kind != "enum")
            return;
        std::size_t j = k + 1;
        if (kind == "enum" && j < tokens.size() && (tokens[j].text == "class" || tokens[j].text == "struct"))
            ++j;
        std::string name;
        while (j < tokens.size() && IsName(tokens[j].text)) {
            name = std::string(tokens[j].text);
            ++j;
            if (j < tokens.size() && tokens[j].text == "::")
                ++j;
            else
                break;
        }
        if (name.empty() || name == "final")
            return;
        if (j < tokens.size() && tokens[j].text == "final")
            ++j;
        std::set<std::string> bases;
        bool afterColon = false;
        for (; j < tokens.size(); ++j) {
            const std::string_view t = tokens[j].text;
            if (t == "{")
                break;
            if (t == ":") {
                afterColon = true;
            } else if (IsName(t)) {
                if (afterColon && t != "public" && t != "protected" && t != "private" && t != "virtual")
                    bases.insert(std::string(t));
            } else if (t == ";" || t == "(" || t == ")" || t == "=" || (!afterColon && (t == "," || t == ">"))) {
                return;  // a declaration, a parameter or an alias, not a definition
            }
        }
        int depth = 0;
        std::unordered_set<std::string>& inside = scopes_[name];
        for (; j < tokens.size(); ++j) {
            const std::string_view t = tokens[j].text;
            if (t == "{")
                ++depth;
            else if (t == "}" && --depth == 0)
                break;
            else if (IsName(t))
                inside.insert(std::string(t));
        }
        bases_[name].insert(bases.begin(), bases.end());
    }

    // Hashed: every name of the tree goes in, most of them many times over.
    std::unordered_set<std::string> words_, pairs_;
    std::set<std::string> files_, stems_;
    std::map<std::string, std::unordered_set<std::string>> scopes_;
    std::map<std::string, std::set<std::string>> bases_;
};

// The example names of the pages ("`TFoo::StaticClass()`", "`Unit::Initialize`").
bool IsPlaceholder(const std::string& root) { return root == "TFoo" || root == "Unit"; }

// The qualified names in a span: runs of names joined by "::".
std::vector<std::vector<std::string>> QualifiedNames(const std::string& span)
{
    std::vector<std::vector<std::string>> names;
    std::size_t i = 0;
    while (i < span.size()) {
        if (!IsWordStart(span[i]) || (i > 0 && (IsNameChar(span[i - 1]) || span[i - 1] == ':'))) {
            ++i;
            continue;
        }
        std::vector<std::string> parts;
        for (;;) {
            std::size_t end = i;
            while (end < span.size() && IsNameChar(span[end]))
                ++end;
            parts.push_back(span.substr(i, end - i));
            i = end;
            if (span.compare(i, 2, "::") != 0)
                break;
            i += 2;
            if (i < span.size() && span[i] == '~')
                ++i;
            if (i >= span.size() || !IsWordStart(span[i]))
                break;
        }
        if (parts.size() > 1)
            names.push_back(parts);
    }
    return names;
}

// The identifier a span is, with an optional "()": "SaveIniFile", "Free()".
std::string PlainName(const std::string& span)
{
    std::string s = span;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "()") == 0)
        s.resize(s.size() - 2);
    if (s.empty() || !IsWordStart(s[0]))
        return {};
    for (char c : s)
        if (!IsNameChar(c))
            return {};
    return s;
}

// A path-like span: folders and a file ("console/MSComm.cpp", "toolkit/core/dxCore", "data/",
// "cxFoo.h/.cpp"), not a device, a home folder, a pattern or a setting.
bool IsPath(const std::string& span)
{
    if (span.find('/') == std::string::npos || !std::isalnum(static_cast<unsigned char>(span[0])))
        return false;
    for (char c : span)
        if (!IsNameChar(c) && c != '.' && c != '/' && c != '-')
            return false;
    const std::string first = span.substr(0, span.find('/'));
    for (char c : first)
        if (std::isalpha(static_cast<unsigned char>(c)))
            return true;
    return false;
}

bool IsFileName(const std::string& span)
{
    if (span.empty() || span[0] == '.' || span.find('/') != std::string::npos)
        return false;
    for (char c : span)
        if (!IsNameChar(c) && c != '.' && c != '-')
            return false;
    const auto ends = [&](const char* tail) {
        const std::string t(tail);
        return span.size() > t.size() && span.compare(span.size() - t.size(), t.size(), t) == 0;
    };
    return ends(".h") || ends(".cpp");
}

// A unit name as the layer pages write it: "cxGeometry", "dxCore".
bool IsUnitName(const std::string& name)
{
    return name.size() > 2 && (name.compare(0, 2, "cx") == 0 || name.compare(0, 2, "dx") == 0) &&
           std::isupper(static_cast<unsigned char>(name[2]));
}

class PageCheck {
public:
    PageCheck(const fs::path& root, const CodeIndex& code, std::vector<std::string> folders)
        : root_(root), code_(code), folders_(std::move(folders))
    {
    }

    // What is wrong with one span, if anything.
    std::vector<std::string> Span(const std::string& span, bool map) const
    {
        std::vector<std::string> wrong;
        for (const auto& parts : QualifiedNames(span))
            if (std::string why = Qualified(parts); !why.empty())
                wrong.push_back(why);
        if (IsPath(span)) {
            for (const std::string& path : Expand(span))
                if (!PathExists(path))
                    wrong.push_back("no file or folder " + path);
        } else if (IsFileName(span)) {
            if (!code_.HasFile(span))
                wrong.push_back("no file of that name");
        }
        std::string name = PlainName(span);
        if (name.empty() && map && span.find("::") == std::string::npos) {
            // A call on the map: "OnBurst(bytes, pending)".
            const std::size_t paren = span.find('(');
            if (paren != std::string::npos)
                name = PlainName(span.substr(0, paren));
        }
        // A unit is a file, or a unit within one whose start-up is `<name>Unit`.
        if (!name.empty() && (map || IsUnitName(name)) && !code_.HasWord(name) && !code_.HasStem(name) &&
            !code_.HasWord(name + "Unit"))
            wrong.push_back("no unit, file or name " + name + " in the code");
        return wrong;
    }

private:
    std::string Qualified(const std::vector<std::string>& parts) const
    {
        if (IsPlaceholder(parts.front()))
            return {};
        if (IsForeign(parts.front()))
            return code_.HasWord(parts.back()) ? std::string() : "the code uses no " + parts.back();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            if (!code_.HasMember(parts[i], parts[i + 1]))
                return parts[i] + " has no " + parts[i + 1] + " in the code";
        return {};
    }
    // "dir/cxFoo.h/.cpp" stands for two files.
    static std::vector<std::string> Expand(const std::string& span)
    {
        const std::string pair = ".h/.cpp";
        if (span.size() > pair.size() && span.compare(span.size() - pair.size(), pair.size(), pair) == 0) {
            const std::string stem = span.substr(0, span.size() - pair.size());
            return {stem + ".h", stem + ".cpp"};
        }
        return {span};
    }
    bool PathExists(std::string path) const
    {
        if (path.find('/') == std::string::npos)
            return code_.HasFile(path);
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        std::vector<fs::path> bases{root_};
        for (const std::string& folder : folders_)
            bases.push_back(root_ / folder);
        const bool unit = fs::path(path).extension().empty();
        for (const fs::path& base : bases) {
            std::error_code error;
            if (fs::exists(base / path, error) ||
                (unit && (fs::exists(base / (path + ".h"), error) || fs::exists(base / (path + ".cpp"), error))))
                return true;
        }
        return false;
    }

    fs::path root_;
    const CodeIndex& code_;
    std::vector<std::string> folders_;
};

} // namespace

std::vector<std::string> MapPages(const fs::path& root)
{
    std::vector<std::string> pages{"architecture.md"};
    for (const Layer& layer : Layers(root))
        if (!layer.page.empty() && std::find(pages.begin(), pages.end(), layer.page) == pages.end())
            pages.push_back(layer.page);
    return pages;
}

std::vector<std::string> MissingNames(const fs::path& root, const std::vector<std::string>& pages)
{
    const std::vector<Layer> layers = Layers(root);
    std::vector<std::string> folders;
    for (const Layer& layer : layers)
        folders.push_back(layer.folder);
    const CodeIndex code(CodeFiles(root, CodeFolders(layers)));
    const PageCheck check(root, code, folders);
    std::vector<std::string> problems;
    for (const std::string& page : pages) {
        const fs::path file = root / "docs" / page;
        if (!fs::exists(file)) {
            problems.push_back("docs/" + page + ": the page is missing");
            continue;
        }
        std::istringstream in(ReadText(file));
        std::string line;
        bool fenced = false;
        for (int number = 1; std::getline(in, line); ++number) {
            if (line.rfind("```", 0) == 0)
                fenced = !fenced;
            if (fenced)
                continue;
            for (const std::string& span : BacktickSpans(line))
                for (const std::string& why : check.Span(span, page == "architecture.md"))
                    problems.push_back("docs/" + page + ":" + std::to_string(number) + ": `" + span + "`: " + why);
        }
    }
    return problems;
}

} // namespace tree
