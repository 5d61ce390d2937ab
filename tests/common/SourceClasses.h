#pragma once
// The classes a source folder declares, read from its headers: each class's name, its first
// public base and the members it declares at its own level, so that a test can find every class
// of a kind, or every event, the code has now, also one added after the test was written.
//
// The reader works on tokens, not lines: comments, string and character literals and
// preprocessor lines are dropped first, a class may sit on one line or span many, a member may be
// written with its type on the line before its name, and a data member may carry an initialiser
// (`OnX{}`, `OnX = nullptr`, `OnX = {}`) or share its declaration with others (`OnA, OnB`).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sourceclasses {

inline bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
inline bool IsName(const std::string& t) { return !t.empty() && !std::isdigit(static_cast<unsigned char>(t[0])) && IsNameChar(t[0]); }

// The tokens of C++ source: names and numbers whole, "::" and "->" as one token, every other
// character on its own. Comments, literals and preprocessor lines are left out (a literal
// leaves one "\"" token, so that what follows it is not joined to what went before).
inline std::vector<std::string> Tokens(const std::string& s)
{
    std::vector<std::string> out;
    bool lineStart = true;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (lineStart && c == '#') {
            // To the end of the line, and of each line a backslash continues.
            while (i < s.size() && s[i] != '\n')
                i += s[i] == '\\' && i + 1 < s.size() ? 2 : 1;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            i = i == std::string::npos ? s.size() : i;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            i = i == std::string::npos ? s.size() : i + 2;
        } else if (c == '"' || c == '\'') {
            if (c == '"' && i > 0 && s[i - 1] == 'R') {
                // A raw literal: R"delim( ... )delim".
                const std::size_t open = s.find('(', i);
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                i = s.find(close, open);
                i = i == std::string::npos ? s.size() : i + close.size();
            } else {
                for (++i; i < s.size() && s[i] != c; ++i)
                    if (s[i] == '\\')
                        ++i;
                ++i;
            }
            out.emplace_back("\"");
            lineStart = false;
        } else if (IsNameChar(c)) {
            // A number may hold digit separators (1'000).
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            std::size_t end = i;
            while (end < s.size() && (IsNameChar(s[end]) || (number && s[end] == '\'' && end + 1 < s.size() &&
                                                             std::isxdigit(static_cast<unsigned char>(s[end + 1])))))
                ++end;
            // A literal's prefix (u8"", L'') is part of the literal.
            if (end < s.size() && (s[end] == '"' || s[end] == '\'')) {
                i = end;
                continue;
            }
            out.push_back(s.substr(i, end - i));
            i = end;
            lineStart = false;
        } else {
            const bool pair = s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0;
            out.push_back(s.substr(i, pair ? 2 : 1));
            i += pair ? 2 : 1;
            lineStart = false;
        }
    }
    return out;
}

// A class or struct body: its name, its first base when that is public ("" otherwise), and the
// declarations at its own level, each as its tokens (a function's body and a nested class's body
// left out; a nested class is a class of its own).
struct ClassBody {
    std::string name;
    std::string firstPublicBase;
    std::vector<std::vector<std::string>> members;
};

namespace detail {

class Reader {
public:
    explicit Reader(std::vector<std::string> tokens) : t_(std::move(tokens)) {}

    std::vector<ClassBody> Read()
    {
        while (at_ < t_.size())
            Scope(nullptr);
        return std::move(classes_);
    }

private:
    bool Is(std::size_t i, const char* text) const { return i < t_.size() && t_[i] == text; }

    // From an opening bracket to the token after its match.
    std::size_t SkipBalanced(std::size_t i) const
    {
        const std::string open = t_[i];
        const std::string close = open == "{" ? "}" : open == "(" ? ")" : "]";
        int depth = 0;
        for (; i < t_.size(); ++i) {
            if (t_[i] == open)
                ++depth;
            else if (t_[i] == close && --depth == 0)
                return i + 1;
        }
        return i;
    }

    // Whether a class body opens at `i` ("class" or "struct", a name, perhaps "final", perhaps
    // bases, then "{"); its name and first public base, and the position of its "{".
    bool ClassHead(std::size_t i, std::string& name, std::string& base, std::size_t& brace) const
    {
        if (!(Is(i, "class") || Is(i, "struct")) || (i > 0 && (Is(i - 1, "enum") || Is(i - 1, "friend"))))
            return false;
        std::size_t j = i + 1;
        if (j >= t_.size() || !IsName(t_[j]))
            return false;
        name = t_[j++];
        // A specialisation's arguments.
        for (int angle = 0; Is(j, "<") || (angle > 0 && j < t_.size()); ++j) {
            angle += t_[j] == "<" ? 1 : t_[j] == ">" ? -1 : 0;
            if (angle == 0) {
                ++j;
                break;
            }
        }
        if (Is(j, "final"))
            ++j;
        base.clear();
        if (Is(j, ":")) {
            ++j;
            if (Is(j, "virtual"))
                ++j;
            const bool isPublic = Is(j, "public");
            if (Is(j, "public") || Is(j, "protected") || Is(j, "private"))
                ++j;
            std::string first;
            for (; j < t_.size() && (IsName(t_[j]) || t_[j] == "::"); ++j)
                first = t_[j] == "::" ? std::string() : t_[j];
            if (isPublic)
                base = first;
            // The other bases, template arguments and all, up to the body.
            for (int angle = 0; j < t_.size() && !(angle == 0 && t_[j] == "{"); ++j) {
                if (t_[j] == ";" || t_[j] == "(" || t_[j] == ")")
                    return false;
                angle += t_[j] == "<" ? 1 : t_[j] == ">" ? -1 : 0;
            }
        }
        if (!Is(j, "{"))
            return false;
        brace = j;
        return true;
    }

    // Reads declarations up to the end of the scope (a "}" of its own, or the end), collecting
    // those at a class's own level into `body` when the scope is a class.
    void Scope(ClassBody* body)
    {
        std::vector<std::string> member;
        bool function = false;   // the member has a parameter list at its own level
        int angle = 0;
        const auto end = [&] {
            if (body && !member.empty())
                body->members.push_back(member);
            member.clear();
            function = false;
            angle = 0;
        };
        while (at_ < t_.size()) {
            const std::string& tok = t_[at_];
            std::string name, base;
            std::size_t brace = 0;
            if (tok == "}") {
                ++at_;
                end();
                return;
            }
            if (tok == ";") {
                ++at_;
                end();
                continue;
            }
            if (member.empty() && body && IsMacroOrLabel()) {
                continue;
            }
            if (ClassHead(at_, name, base, brace)) {
                at_ = brace + 1;
                classes_.push_back(ClassBody{name, base, {}});
                const std::size_t index = classes_.size() - 1;
                ClassBody nested = classes_[index];
                Scope(&nested);
                classes_[index] = std::move(nested);
                // What follows the body ("} name;") ends with the member.
                member = {"class", name};
                continue;
            }
            if (tok == "{") {
                if (!function && !member.empty() && member.front() != "namespace" && member.front() != "extern" &&
                    member.front() != "enum" && member.front() != "union") {
                    // A brace initialiser of a data member: kept with the member.
                    const std::size_t next = SkipBalanced(at_);
                    member.insert(member.end(), t_.begin() + long(at_), t_.begin() + long(next));
                    at_ = next;
                    continue;
                }
                if (function || member.empty() || member.front() == "enum" || member.front() == "union") {
                    // A body of a function (or an enumeration's list): skipped whole, and the
                    // member ends with it.
                    at_ = SkipBalanced(at_);
                    end();
                    continue;
                }
                // A namespace or a linkage block: its declarations are read as the scope's own.
                ++at_;
                member.clear();
                Scope(nullptr);
                continue;
            }
            if (tok == "(" && angle == 0) {
                if (!member.empty() && !function && IsName(member.back()) && !Is(at_ + 1, "*") && !Is(at_ + 1, "&")) {
                    // A parameter list: the member is a function (or a constructor).
                    function = true;
                    const std::size_t next = SkipBalanced(at_);
                    member.insert(member.end(), t_.begin() + long(at_), t_.begin() + long(next));
                    at_ = next;
                    SkipInitialisers(member);
                    continue;
                }
                const std::size_t next = SkipBalanced(at_);
                member.insert(member.end(), t_.begin() + long(at_), t_.begin() + long(next));
                at_ = next;
                continue;
            }
            if (tok == "<" && !member.empty() && IsName(member.back()) && member.back() != "operator")
                ++angle;
            else if (tok == ">" && angle > 0)
                --angle;
            member.push_back(tok);
            ++at_;
        }
        end();
    }

    // A constructor's initialisers (": a(1), b{2}") up to its body, which the scope then skips.
    void SkipInitialisers(std::vector<std::string>& member)
    {
        // Qualifiers between the parameter list and the body or the initialisers.
        while (at_ < t_.size() && (t_[at_] == "const" || t_[at_] == "noexcept" || t_[at_] == "override" ||
                                   t_[at_] == "final" || t_[at_] == "&"))
            member.push_back(t_[at_++]);
        if (!Is(at_, ":"))
            return;
        ++at_;
        while (at_ < t_.size()) {
            while (at_ < t_.size() && (IsName(t_[at_]) || t_[at_] == "::" || t_[at_] == "<" || t_[at_] == ">" || t_[at_] == ","))
                ++at_;
            if (Is(at_, "(") || (Is(at_, "{") && at_ > 0 && IsName(t_[at_ - 1]) && !Is(at_ - 1, "const"))) {
                // One member's initialiser: a name then its arguments. A "{" after a ")" or a
                // "}" is the body.
                at_ = SkipBalanced(at_);
                if (Is(at_, "{"))
                    return;
                continue;
            }
            return;
        }
    }

    // A macro that declares (RTL_CLASS(...), Q_OBJECT) or an access label ("public:",
    // "signals:", "public slots:") at the start of a member: skipped.
    bool IsMacroOrLabel()
    {
        const std::string& tok = t_[at_];
        if (tok == "public" || tok == "protected" || tok == "private" || tok == "signals" || tok == "slots" ||
            tok == "Q_SIGNALS" || tok == "Q_SLOTS") {
            std::size_t j = at_ + 1;
            if (Is(j, "slots") || Is(j, "Q_SLOTS"))
                ++j;
            if (Is(j, ":")) {
                at_ = j + 1;
                return true;
            }
            return false;
        }
        const bool macro = IsName(tok) && std::all_of(tok.begin(), tok.end(), [](char c) {
                               return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
                           }) && tok.find('_') != std::string::npos;
        if (!macro)
            return false;
        at_ = Is(at_ + 1, "(") ? SkipBalanced(at_ + 1) : at_ + 1;
        if (Is(at_, ";"))
            ++at_;
        return true;
    }

    std::vector<std::string> t_;
    std::size_t at_ = 0;
    std::vector<ClassBody> classes_;
};

} // namespace detail

// The classes of a header's text, nested ones included.
inline std::vector<ClassBody> ClassesInText(const std::string& source) { return detail::Reader(Tokens(source)).Read(); }

// The classes of one header, nested ones included.
inline std::vector<ClassBody> ClassesIn(const std::filesystem::path& header)
{
    std::ifstream in(header);
    std::stringstream text;
    text << in.rdbuf();
    return ClassesInText(text.str());
}

// The classes of every header under `folder` (and its subfolders).
inline std::vector<ClassBody> Classes(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            headers.push_back(entry.path());
    std::sort(headers.begin(), headers.end());
    std::vector<ClassBody> all;
    for (const auto& header : headers)
        for (ClassBody& c : ClassesIn(header))
            all.push_back(std::move(c));
    return all;
}

// The names a data member declaration gives ("T a, b{}, c = x;"), or none when the member is no
// data member (a function, a type, an alias, a friend...).
inline std::vector<std::string> DataMembers(const std::vector<std::string>& member)
{
    static const std::set<std::string> notData = {"using", "typedef", "friend", "class", "struct", "enum", "union",
                                                  "static_assert", "template", "operator", "namespace"};
    std::vector<std::string> names;
    // Attributes first ([[maybe_unused]]) say nothing of what is declared.
    std::size_t from = 0;
    while (from + 1 < member.size() && member[from] == "[" && member[from + 1] == "[") {
        while (from < member.size() && member[from] != "]")
            ++from;
        from += 2;
    }
    if (from >= member.size() || notData.count(member[from]))
        return names;
    // The declarators: split at the commas of the declaration's own level; each one's name is the
    // last name before its initialiser (or its end). A parameter list right after the first name
    // makes it a function.
    int depth = 0, angle = 0;
    std::string last;
    bool initialising = false, first = true;
    const auto take = [&] {
        if (!last.empty())
            names.push_back(last);
        last.clear();
        initialising = false;
        first = false;
    };
    for (std::size_t i = from; i < member.size(); ++i) {
        const std::string& t = member[i];
        // A pointer to a function: "R (*name)(...)".
        if (depth == 0 && angle == 0 && !initialising && t == "(" && i + 3 < member.size() && member[i + 1] == "*" &&
            IsName(member[i + 2]) && member[i + 3] == ")") {
            last = member[i + 2];
            initialising = true;
            ++depth;
            continue;
        }
        if (t == "(" || t == "{" || t == "[") {
            if (depth == 0 && angle == 0 && t == "(" && first && !initialising && !last.empty())
                return {};   // a function
            if (depth == 0 && angle == 0 && t != "(")
                initialising = true;
            ++depth;
        } else if (t == ")" || t == "}" || t == "]") {
            --depth;
        } else if (depth == 0 && t == "<" && i > 0 && IsName(member[i - 1])) {
            ++angle;
        } else if (depth == 0 && t == ">" && angle > 0) {
            --angle;
        } else if (depth == 0 && angle == 0 && t == "=") {
            initialising = true;
        } else if (depth == 0 && angle == 0 && t == ",") {
            take();
        } else if (depth == 0 && angle == 0 && !initialising && IsName(t)) {
            last = t;
        }
    }
    take();
    // A lone name is no declaration of its own ("} name;" after a nested class, "default").
    if (names.size() == 1 && member.size() == 1)
        return {};
    return names;
}

// The type a data member declaration names: its tokens before the first declarator's name.
inline std::string DataType(const std::vector<std::string>& member, const std::string& firstName)
{
    std::string type;
    int attribute = 0;
    for (const std::string& t : member) {
        if (t == firstName)
            break;
        // [[attributes]] are no part of the type.
        attribute += t == "[" ? 1 : t == "]" ? -1 : 0;
        if (attribute > 0 || t == "]")
            continue;
        if (t != "static" && t != "inline" && t != "mutable" && t != "const" && t != "constexpr")
            type += type.empty() || t == "<" || t == ">" || t == "::" || type.back() == ':' ? t : " " + t;
    }
    return type;
}

// The name a setter declares ("void SetX(" at the member's start, perhaps virtual), else "".
inline std::string SetterOf(const std::vector<std::string>& member)
{
    std::size_t i = 0;
    while (i < member.size() && (member[i] == "virtual" || member[i] == "inline"))
        ++i;
    if (i + 2 < member.size() && member[i] == "void" && member[i + 1].rfind("Set", 0) == 0 && member[i + 2] == "(")
        return member[i + 1].substr(3);
    return {};
}

// Class name -> its first public base (without namespace), for every header under `folder`.
inline std::map<std::string, std::string> FirstBases(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> bases;
    for (const ClassBody& c : Classes(folder))
        if (!c.firstPublicBase.empty())
            bases[c.name] = c.firstPublicBase;
    return bases;
}

// The classes under `folder` that derive, directly or through other classes of the folder, from
// one of `roots`, leaving out those that derive from one of `excluded` (or are one).
inline std::set<std::string> DerivedFrom(const std::filesystem::path& folder, const std::set<std::string>& roots,
                                         const std::set<std::string>& excluded = {})
{
    const std::map<std::string, std::string> bases = FirstBases(folder);
    std::set<std::string> found;
    for (const auto& [name, first] : bases) {
        std::string base = first;
        bool out = excluded.count(name) > 0;
        for (int depth = 0; depth < 32 && !out && !roots.count(base); ++depth) {
            out = excluded.count(base) > 0;
            const auto up = bases.find(base);
            if (up == bases.end())
                break;
            base = up->second;
        }
        if (!out && roots.count(base))
            found.insert(name);
    }
    return found;
}

} // namespace sourceclasses
