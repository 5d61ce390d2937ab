/*
 * Reads a source tree as plain text and answers what checks ask of it: where things stand in the
 * code, what files include, and what a table in the project's page lists. The blanking functions
 * put spaces in place of comments, literals and switched-off code without changing length or line
 * breaks, so an offset found in a blanked copy holds in the text it came from. Code passes through
 * Spliced, Blank and BlankDisabled in that order, since a directive inside a comment must be gone
 * before directives are read. CodeAndIncluded builds on this: CodeFiles gives the first files, and
 * Includes and Resolve lead to the rest.
 */
#include "tree/TreeScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace tree {

// The cast keeps a byte over 127 from reaching isalnum as a negative number, which is undefined
// where char is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Line breaks count as spaces here. When nothing but spaces is left the result is code.size(), so
// a caller compares it with the size before it indexes.
std::size_t SkipSpaces(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    return at;
}

// Counts one kind of bracket, the one at `open`, and ignores the others: from the brace in "{ ( }"
// the answer is the last character. Brackets in literals and comments would count too, so the code
// should be blanked first. The answer is npos when `open` is past the end, holds no opening
// bracket, or is never closed.
std::size_t Closing(const std::string& code, std::size_t open)
{
    if (open >= code.size())
        return std::string::npos;
    const char opening = code[open];
    const char closing = opening == '(' ? ')' : opening == '{' ? '}' : opening == '[' ? ']' : '\0';
    if (closing == '\0')
        return std::string::npos;
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == opening)
            ++depth;
        else if (code[i] == closing && --depth == 0)
            return i;
    }
    return std::string::npos;
}

std::string ReadText(const fs::path& file)
{
    // Binary mode keeps carriage returns, so offsets are those of the bytes on disk; this is why
    // the scans below allow for \r. A file that does not open reads as empty text, with no error
    // raised.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int SplicedText::LineOf(std::size_t offset) const
{
    return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
}

SplicedText Spliced(const std::string& text)
{
    // Found and copied a run at a time, never a character at a time: the checks read every file of
    // the tree, in a sanitized build too.
    SplicedText out;
    out.text.reserve(text.size());
    std::vector<std::size_t> splices;   // where, in the joined text, the line after a splice starts
    std::size_t from = 0;
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 1)) {
        std::size_t j = at + 1;
        // A file with Windows line ends has \r between the backslash and the line break.
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j >= text.size() || text[j] != '\n')
            continue;
        out.text.append(text, from, at - from);
        splices.push_back(out.text.size());
        from = j + 1;
        // The search goes on after the line break just taken, so a splice that follows at once is
        // found as well.
        at = j;
    }
    out.text.append(text, from, std::string::npos);
    // Every line of the file starts after a line break or where a splice took one.
    out.lineStarts.push_back(0);
    auto splice = splices.begin();
    for (std::size_t nl = out.text.find('\n');; nl = out.text.find('\n', nl + 1)) {
        // For the last line this is one past the end of the text, so that a splice at the very
        // end, whose start equals the size, is still taken by the loop below. Merging the two
        // sorted sequences here keeps lineStarts in order, as LineOf needs.
        const std::size_t next = nl == std::string::npos ? out.text.size() + 1 : nl + 1;
        for (; splice != splices.end() && *splice <= next; ++splice)
            out.lineStarts.push_back(*splice);
        if (nl == std::string::npos)
            break;
        out.lineStarts.push_back(next);
    }
    return out;
}

std::string JoinedSplices(const std::string& text)
{
    const SplicedText joined = Spliced(text);
    std::string out;
    out.reserve(text.size());
    // A joined line spans the file's lines from where it starts to where its line break stands:
    // the line breaks its splices took, one for each line past its first, follow its own.
    int starts = 1;
    std::size_t from = 0;
    for (std::size_t nl = joined.text.find('\n'); nl != std::string::npos; nl = joined.text.find('\n', nl + 1)) {
        out.append(joined.text, from, nl + 1 - from);
        const int line = joined.LineOf(nl);
        out.append(std::size_t(line - starts), '\n');
        // The break at `nl` ends the file's line `line`, so the next joined line starts one
        // further on.
        starts = line + 1;
        from = nl + 1;
    }
    out.append(joined.text, from, std::string::npos);
    // The last line has no break of its own, so the ones its splices took go at the end of the
    // text.
    out.append(std::size_t(joined.LineOf(joined.text.size()) - starts), '\n');
    return out;
}

// Steps back over spaces from `end`, then over the name. Before the bracket of "return (x)" it
// gives "return"; where some other character such as an operator stands there, it gives an empty
// string.
std::string WordBefore(const std::string& code, std::size_t end)
{
    while (end > 0 && std::isspace(static_cast<unsigned char>(code[end - 1])))
        --end;
    std::size_t b = end;
    while (b > 0 && IsNameChar(code[b - 1]))
        --b;
    return code.substr(b, end - b);
}

// `open` is the place of the call's opening bracket. Arguments come back as written, spaces
// included, which is why callers fold them: "(a, f(b, c))" gives "a" and " f(b, c)". Empty
// brackets give one empty argument, while a call that never closes gives an empty list.
std::vector<std::string> CallArguments(const std::string& code, std::size_t open)
{
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            // The bracket that takes the depth from 0 to 1 is the call's own and stays out of the
            // text; inner ones belong to an argument.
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

// Puts the body of each macro without parameters in place of its name in the text after its
// definition. Later definitions are rewritten too, so chains resolve in one pass: after "#define A
// x" and "#define B A", a use of B becomes x. A body comes from a single line, so line numbers
// hold, but offsets do not.
std::string ExpandedMacros(const std::string& code)
{
    std::string s = code;
    for (std::size_t at = s.find('#'); at != std::string::npos; at = s.find('#', at + 1)) {
        std::size_t i = at + 1;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        // The character after the word is checked so that a longer name beginning with "define"
        // does not pass.
        if (s.compare(i, 6, "define") != 0 || (i + 6 < s.size() && IsNameChar(s[i + 6])))
            continue;
        i += 6;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t nameEnd = i;
        while (nameEnd < s.size() && IsNameChar(s[nameEnd]))
            ++nameEnd;
        // A bracket counts as a parameter list when it touches the name; after a space it is part
        // of the body.
        if (nameEnd == i || (nameEnd < s.size() && s[nameEnd] == '('))
            continue;   // no name, or a macro with parameters
        const std::string name = s.substr(i, nameEnd - i);
        const std::size_t lineEnd = std::min(s.find('\n', nameEnd), s.size());
        std::string body = s.substr(nameEnd, lineEnd - nameEnd);
        body.erase(0, body.find_first_not_of(" \t"));
        // When nothing but blanks is left, the search gives npos, and npos + 1 wraps to 0, so the
        // whole body is erased.
        body.erase(body.find_last_not_of(" \t\r") + 1);
        // A body that holds the macro's name, even within a longer one as in "#define f my_f",
        // leaves its uses as they stand.
        if (body.empty() || body.find(name) != std::string::npos)
            continue;
        std::string rest = s.substr(lineEnd);
        for (std::size_t u = rest.find(name); u != std::string::npos; u = rest.find(name, u)) {
            const bool whole = (u == 0 || !IsNameChar(rest[u - 1])) && (u + name.size() >= rest.size() || !IsNameChar(rest[u + name.size()]));
            if (!whole) {
                u += name.size();
                continue;
            }
            rest.replace(u, name.size(), body);
            // Moves past the text just put in, so it is not searched again for this name.
            u += body.size();
        }
        // The text up to the end of the definition's line is unchanged, so `at` still points at
        // this definition's # and the outer search can go on from it.
        s = s.substr(0, lineEnd) + rest;
    }
    return s;
}

namespace {

// Blanks text[from, to) but its line breaks, a line at a time.
void BlankRange(std::string& text, std::size_t from, std::size_t to)
{
    to = std::min(to, text.size());
    while (from < to) {
        // Stops at the line break or at `to`, whichever is first, and the step past `end` is what
        // leaves the break in place.
        const std::size_t end = std::min(text.find('\n', from), to);
        text.replace(from, end - from, end - from, ' ');
        from = end + 1;
    }
}

// Where a quoted literal that opens at `at` ends (one past its closing quote, or past the line's
// end where it does not close).
std::size_t QuotedEnd(const std::string& s, std::size_t at)
{
    // The closing zero makes this a C string, as find_first_of expects. The line break is a stop
    // so that a stray quote cannot swallow the lines after it.
    const char stops[] = {s[at], '\\', '\n', '\0'};
    std::size_t i = s.find_first_of(stops, at + 1);
    while (i != std::string::npos && s[i] == '\\')
        i = s.find_first_of(stops, i + 2);
    return i == std::string::npos ? s.size() : i + 1;
}

// Where a raw string literal R"delim( ... )delim" that opens at `at` (its quote) ends.
std::size_t RawEnd(const std::string& s, std::size_t at)
{
    const std::size_t open = s.find('(', at);
    if (open == std::string::npos)
        return s.size();
    // The delimiter is part of what closes the literal: in R"x(a)"b)x" the first )" is content,
    // and the end is )x".
    const std::string close = ")" + s.substr(at + 1, open - at - 1) + "\"";
    const std::size_t end = s.find(close, open);
    return end == std::string::npos ? s.size() : end + close.size();
}

// Whether a quote at `at` opens a character literal rather than separating digits (1'000).
bool OpensCharacter(const std::string& s, std::size_t at)
{
    if (at == 0 || !IsNameChar(s[at - 1]))
        return true;
    std::size_t begin = at;
    while (begin > 0 && IsNameChar(s[begin - 1]))
        --begin;
    // The name characters right before the quote decide: in 1'000 they are "1", a digit separator,
    // while in u8'a' they are "u8", the prefix of a literal.
    const std::string prefix = s.substr(begin, at - begin);
    return prefix == "L" || prefix == "u" || prefix == "U" || prefix == "u8";
}

} // namespace

// The result is as long as `text`, with its line breaks in place. Comments become spaces; literals
// keep their quotes and, when keepStrings is set, their content. A literal is passed over whole in
// both cases, so a // inside one opens no comment.
std::string Blank(const std::string& text, bool keepStrings)
{
    std::string s = text;
    // Only a slash or a quote may open a comment or a literal: the scan goes from one to the next.
    for (std::size_t i = s.find_first_of("/\"'"); i < s.size(); i = s.find_first_of("/\"'", i)) {
        if (s.compare(i, 2, "//") == 0) {
            const std::size_t end = s.find('\n', i);
            BlankRange(s, i, end == std::string::npos ? s.size() : end);
            i = end == std::string::npos ? s.size() : end;
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? s.size() : end + 2;
            BlankRange(s, i, stop);
            i = stop;
        } else if (s[i] == '"' || (s[i] == '\'' && OpensCharacter(s, i))) {
            // An R right before the quote, also as the end of a prefix such as u8R, marks a raw
            // literal, where backslashes and line breaks are content.
            const bool raw = s[i] == '"' && i > 0 && s[i - 1] == 'R';
            const std::size_t end = raw ? RawEnd(s, i) : QuotedEnd(s, i);
            if (!keepStrings)
                BlankRange(s, i + 1, end - 1);
            i = end;
        } else {
            // A division sign or a digit separator opens nothing.
            ++i;
        }
    }
    return s;
}

// Blanks what #if 0 and #if false leave out. Other conditions are not evaluated, so both of their
// branches stay. Comments should be blanked before, since the condition is compared as text. With
// #if 0, A, #else, B, #endif the first two lines are blanked, and B stays with the #else and
// #endif around it.
std::string BlankDisabled(const std::string& code)
{
    std::string s = code;
    // Open conditionals, inner first: whether each leaves its lines out.
    std::vector<bool> open;
    std::size_t disabledFrom = std::string::npos;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t end = std::min(s.find('\n', at), s.size());
        std::size_t i = s.find_first_not_of(" \t", at);
        if (i < end && s[i] == '#') {
            i = s.find_first_not_of(" \t", i + 1);
            std::size_t wordEnd = i;
            while (wordEnd < end && IsNameChar(s[wordEnd]))
                ++wordEnd;
            const std::string word = i < end ? s.substr(i, wordEnd - i) : std::string();
            std::string rest = s.substr(wordEnd, end - wordEnd);
            rest.erase(0, rest.find_first_not_of(" \t"));
            rest.erase(rest.find_last_not_of(" \t\r") + 1);
            // Asked before this line changes the stack: whether the directive itself stands in
            // code that is kept.
            const bool outside = std::find(open.begin(), open.end(), true) == open.end();
            if (word == "if" || word == "ifdef" || word == "ifndef") {
                const bool off = word == "if" && (rest == "0" || rest == "false");
                // Just the outermost switched-off conditional marks the start; one nested in it is
                // blanked along with it.
                if (outside && off)
                    disabledFrom = at;
                // Pushed for conditions that are not off as well, so that each #endif closes its
                // own #if.
                open.push_back(off);
            } else if ((word == "else" || word == "elif") && !open.empty() && open.back()) {
                // An #elif counts as kept whatever its condition says.
                open.back() = false;
                if (std::find(open.begin(), open.end(), true) == open.end()) {
                    // Ends before this line, so the #else stays; at an #endif the blanked range
                    // takes in the directive's line.
                    BlankRange(s, disabledFrom, at);
                    disabledFrom = std::string::npos;
                }
            } else if (word == "endif" && !open.empty()) {
                const bool wasOff = open.back();
                open.pop_back();
                if (wasOff && std::find(open.begin(), open.end(), true) == open.end()) {
                    BlankRange(s, disabledFrom, end);
                    disabledFrom = std::string::npos;
                }
            }
        }
        at = end + 1;
    }
    // A switched-off conditional without an #endif leaves out the rest of the text.
    if (disabledFrom != std::string::npos)
        BlankRange(s, disabledFrom, s.size());
    return s;
}

// Turns a run of spaces or line breaks into one space and drops those at both ends, so that code
// laid out over several lines compares equal to the same code on one.
std::string Folded(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

int LineOf(const std::string& text, std::size_t offset)
{
    // An offset past the end, npos included, gives the text's last line. Each call counts from the
    // start of the text.
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(std::min(offset, text.size())), '\n'));
}

bool IsCodeFile(const fs::path& file)
{
    // Every name a C or C++ compiler or a build takes as code, in either case (.C is C++, .c is C,
    // .CPP and .HPP are what some editors save).
    static const char* const kinds[] = {".h",   ".hpp", ".hh",  ".hxx", ".h++", ".hp",  ".inc", ".inl", ".ipp", ".tpp", ".tcc",
                                        ".txx", ".ixx", ".cppm", ".cpp", ".cc", ".cxx", ".c++", ".cp", ".c"};
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return ext == k; });
}

bool IsBuildTree(const fs::path& folder)
{
    return fs::exists(folder / "CMakeCache.txt") || fs::is_directory(folder / "CMakeFiles");
}

// Paths are relative to `root` with forward slashes on every platform, which the prefix tests here
// and in UnderAny rely on. A folder that is missing or cannot be opened adds no files and raises
// no error.
std::vector<CodeFile> CodeFiles(const fs::path& root, const std::vector<std::string>& folders)
{
    std::vector<CodeFile> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& p = it->path();
            // This keeps the walk out of the folder; the folder itself then falls to the test
            // below, as it is no regular file.
            if (it->is_directory() && IsBuildTree(p))
                it.disable_recursion_pending();
            if (!it->is_regular_file() || !IsCodeFile(p))
                continue;
            const std::string path = p.lexically_relative(root).generic_string();
            // The checks' own tests write wrong names and includes on purpose.
            if (path.rfind("tests/tree/", 0) == 0)
                continue;
            files.push_back({path, ReadText(p)});
        }
    }
    // Directory order is unspecified, so sorting keeps findings in the same order from run to run.
    // It also puts equal paths side by side for unique, which drops files read twice when one of
    // the folders lies within another.
    std::sort(files.begin(), files.end(), [](const CodeFile& a, const CodeFile& b) { return a.path < b.path; });
    files.erase(std::unique(files.begin(), files.end(), [](const CodeFile& a, const CodeFile& b) { return a.path == b.path; }),
                files.end());
    return files;
}

namespace {

bool UnderAny(const std::string& path, const std::vector<std::string>& folders)
{
    // The added slash makes the match end at a folder's name: "src" covers "src/a.cpp" but not
    // "srcgen/a.cpp".
    for (const std::string& folder : folders)
        if (path.rfind(folder + "/", 0) == 0)
            return true;
    return false;
}

} // namespace

// Finds directives in the blanked code and reads quoted and angled names from the joined text at
// the same offsets, since blanking empties a quoted name. Lines are those of the file before
// joining.
std::vector<Include> Includes(const std::string& file)
{
    std::vector<Include> includes;
    const SplicedText joined = Spliced(file);
    const std::string& text = joined.text;
    const std::string code = BlankDisabled(Blank(text, false));
    // A directive opens with # or its digraph %:, and includes by any of the names the compilers
    // take: #include, GCC's #include_next (a header of the same name further along the path) and
    // #import (once only).
    const auto directiveLength = [&code](std::size_t i) -> std::size_t {
        for (const std::string word : {"include_next", "include", "import"})
            if (code.compare(i, word.size(), word) == 0 && (i + word.size() >= code.size() || !IsNameChar(code[i + word.size()])))
                return word.size();
        return 0;
    };
    std::size_t at = 0;
    while ((at = code.find_first_of("#%", at)) != std::string::npos) {
        if (code[at] == '%' && code.compare(at, 2, "%:") != 0) {
            ++at;
            continue;
        }
        std::size_t i = at + (code[at] == '%' ? 2 : 1);
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t'))
            ++i;
        const std::size_t length = directiveLength(i);
        // Set before the early exits below, so that each of them resumes past this # and the loop
        // moves on.
        at = i;
        if (length == 0)
            continue;
        i += length;
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t'))
            ++i;
        if (i >= code.size())
            continue;
        // The name is given by a macro, as in #include HEADER. It is recorded as written, taken
        // from the blanked code so that a comment after it is left out.
        if (code[i] != '"' && code[i] != '<') {
            std::size_t end = i;
            while (end < code.size() && code[end] != '\n')
                ++end;
            while (end > i && std::isspace(static_cast<unsigned char>(code[end - 1])))
                --end;
            if (end > i)
                includes.push_back({joined.LineOf(i), code.substr(i, end - i), false, false});
            continue;
        }
        const char close = code[i] == '"' ? '"' : '>';
        const std::size_t end = text.find(close, i + 1);
        if (end == std::string::npos)
            continue;
        includes.push_back({joined.LineOf(i), text.substr(i + 1, end - i - 1), close == '>'});
    }
    return includes;
}

// Tries the including file's folder, then the root, then tests, and gives the first match relative
// to the root, or an empty string. From "src/a/x.cpp", "../b/y.h" becomes "src/b/y.h". An angled
// name skips the including file's folder.
std::string Resolve(const fs::path& root, const std::string& from, const Include& inc, const std::set<std::string>& known)
{
    if (!inc.readable)
        return "";
    const fs::path folder = fs::path(from).parent_path();
    for (const fs::path& base : {folder, fs::path(), fs::path("tests")}) {
        if (inc.angled && base == folder)
            continue;
        const std::string candidate = (base / inc.name).lexically_normal().generic_string();
        // A path that still begins with .. after normalizing leads out of the root.
        if (candidate.rfind("..", 0) == 0)
            continue;
        if (known.count(candidate) || fs::is_regular_file(root / candidate))
            return candidate;
    }
    return "";
}

TreeCode CodeAndIncluded(const fs::path& root, const std::vector<std::string>& folders)
{
    TreeCode tree{CodeFiles(root, folders), {}, {}};
    for (const CodeFile& f : tree.files)
        tree.known.insert(f.path);
    // The list grows while it is walked, so the includes of an included file are followed too. It
    // goes by index because push_back may move the elements.
    for (std::size_t i = 0; i < tree.files.size(); ++i) {
        // A copy, since a reference into tree.files could dangle once the loop below adds a file.
        const std::string from = tree.files[i].path;
        for (const Include& inc : tree.includes[from] = Includes(tree.files[i].text)) {
            const std::string target = Resolve(root, from, inc, tree.known);
            if (target.empty() || tree.known.count(target) || target.rfind("tests/tree/", 0) == 0)
                continue;
            // Marked before it is read, so files that include each other are added once and the
            // walk ends.
            tree.known.insert(target);
            tree.files.push_back({target, ReadText(root / target)});
        }
    }
    return tree;
}

// The counterpart of CodeFiles: with "src" as the one folder, a "main.cpp" in the root is listed
// and "src/a.cpp" is not. A walk that fails midway gives what it found until then.
std::vector<std::string> CodeFilesOutside(const fs::path& root, const std::vector<std::string>& folders)
{
    std::vector<std::string> outside;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        const fs::path& p = it->path();
        const std::string path = p.lexically_relative(root).generic_string();
        if (it->is_directory()) {
            // A folder whose name begins with a dot is read like any other (a CI folder's helper
            // builds like any source); only git's own store and the build trees hold no sources.
            if (p.filename() == ".git" || IsBuildTree(p))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && IsCodeFile(p) && !UnderAny(path, folders))
            outside.push_back(path);
    }
    std::sort(outside.begin(), outside.end());
    return outside;
}

namespace {

std::string Trim(const std::string& s)
{
    const std::size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// Expects a trimmed row that begins with a bar, hence the start at 1. A bar between backticks is
// content: "| `a|b` | c |" gives "`a|b`" and "c". Backticks stay in the cell for BacktickSpans to
// find. Text after the last bar is dropped.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::string cell;
    bool code = false;
    for (std::size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '`')
            code = !code;
        if (row[i] == '|' && !code) {
            cells.push_back(Trim(cell));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

} // namespace

// Gives the body rows of the first table under `heading`, which must equal the whole trimmed line,
// # signs included. The next line that begins with #, a deeper heading too, ends the section. Text
// before the table is passed over, and an absent heading gives no rows.
std::vector<std::vector<std::string>> SectionTable(const std::string& page, const std::string& heading)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(page);
    std::string line;
    bool inSection = false;
    bool inTable = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line[0] == '#') {
            if (inSection)
                break;
            inSection = line == heading;
            continue;
        }
        if (!inSection)
            continue;
        const bool row = !line.empty() && line[0] == '|';
        if (!row && inTable)
            break;
        if (!row)
            continue;
        if (!inTable) {
            inTable = true;  // the header row
            continue;
        }
        if (line.find_first_not_of("|-: ") == std::string::npos)
            continue;  // the rule under the header
        rows.push_back(Cells(line));
    }
    return rows;
}

// Pairs backticks from left to right: "`a` or `b`" gives "a" and "b". One without a partner ends
// the search.
std::vector<std::string> BacktickSpans(const std::string& line)
{
    std::vector<std::string> spans;
    std::size_t at = 0;
    while ((at = line.find('`', at)) != std::string::npos) {
        const std::size_t end = line.find('`', at + 1);
        if (end == std::string::npos)
            break;
        spans.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return spans;
}

// Reads the first cell for the folder, the third as it stands and the last for the page. Rows with
// fewer than four cells or without a backticked folder are skipped, and a page that cannot be read
// gives no layers.
std::vector<Layer> Layers(const fs::path& root)
{
    std::vector<Layer> layers;
    const std::string map = ReadText(root / "docs" / "architecture.md");
    for (const auto& cells : SectionTable(map, "## Layers, bottom up")) {
        if (cells.size() < 4)
            continue;
        const auto folder = BacktickSpans(cells[0]);
        if (folder.empty())
            continue;
        // The page cell is a link, "[name.md](name.md)".
        const std::string& link = cells.back();
        const std::size_t open = link.find("](");
        const std::size_t close = link.find(')', open);
        // For "[a.md](a.md)" `open` is 5 and `close` is 11, so four characters from 7 on give
        // "a.md". A cell that is no link gives an empty page, and the layer is still listed.
        const std::string page = open == std::string::npos || close == std::string::npos
                                     ? std::string()
                                     : link.substr(open + 2, close - open - 2);
        layers.push_back({folder.front(), page, cells[2]});
    }
    return layers;
}

// The layers' folders keep the table's order, and the three folders of code that the function adds
// itself come last.
std::vector<std::string> CodeFolders(const std::vector<Layer>& layers)
{
    std::vector<std::string> folders;
    for (const Layer& layer : layers)
        folders.push_back(layer.folder);
    for (const char* other : {"tests", "bench", "fuzz"})
        folders.push_back(other);
    return folders;
}

} // namespace tree
