#include "tree/HandBlocks.h"

#include <algorithm>
#include <cctype>

namespace tree {

namespace {

// The offset of the brace that closes the one at open, or npos.
std::size_t Closing(const std::string& code, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == '{')
            ++depth;
        else if (code[i] == '}' && --depth == 0)
            return i;
    }
    return std::string::npos;
}

bool AfterIs(const std::string& code, std::size_t at, const std::string& word)
{
    return code.compare(at, word.size(), word) == 0;
}

std::size_t SkipSpaces(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    return at;
}

// A statement as the check compares it: `this->` dropped and no space left but one between two
// names, so that spelling and layout do not hide a repeated step.
std::string Compact(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            const std::size_t next = SkipSpaces(text, i);
            if (!out.empty() && next < text.size() && IsNameChar(out.back()) && IsNameChar(text[next]))
                out += ' ';
            i = next - 1;
            continue;
        }
        if (text.compare(i, 6, "this->") == 0 && (i == 0 || !IsNameChar(text[i - 1]))) {
            i += 5;
            continue;
        }
        if (text.compare(i, 7, "(*this)") == 0 && text.compare(i + 7, 1, ".") == 0) {
            i += 7;
            continue;
        }
        out += c;
    }
    return out;
}

// The statements of a block's body, each as written: a `;` at the body's own level ends one, and
// so does a brace block closing there (`if (x) { ... }`).
std::vector<std::string> Statements(const std::string& body)
{
    std::vector<std::string> out;
    int parens = 0, braces = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '(')
            ++parens;
        else if (c == ')')
            --parens;
        else if (c == '{')
            ++braces;
        else if (c == '}')
            --braces;
        const bool ends = parens == 0 && braces == 0 && (c == ';' || c == '}');
        if (ends) {
            std::string s = Folded(body.substr(from, i + 1 - from));
            if (!s.empty() && s != ";")
                out.push_back(s);
            from = i + 1;
        }
    }
    return out;
}

// The body's last statement hands the exception on: `throw;` or std::rethrow_exception(...).
bool Rethrows(const std::string& statement)
{
    const std::string s = Compact(statement);
    return s == "throw;" || s.rfind("std::rethrow_exception(", 0) == 0 || s.rfind("rethrow_exception(", 0) == 0;
}

// For each closing brace, the offset of its opening one (npos for the others).
std::vector<std::size_t> Openers(const std::string& code)
{
    std::vector<std::size_t> open(code.size(), std::string::npos), stack;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '{') {
            stack.push_back(i);
        } else if (code[i] == '}' && !stack.empty()) {
            open[i] = stack.back();
            stack.pop_back();
        }
    }
    return open;
}

// Whether the block opened at `open` is the body of a loop (for, while, do).
bool LoopBody(const std::string& code, std::size_t open)
{
    std::size_t p = open;
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
        --p;
    auto wordBefore = [&](std::size_t end) {
        std::size_t b = end;
        while (b > 0 && IsNameChar(code[b - 1]))
            --b;
        return code.substr(b, end - b);
    };
    if (p >= 2 && wordBefore(p) == "do")
        return true;
    if (p == 0 || code[p - 1] != ')')
        return false;
    int depth = 0;
    std::size_t q = p;
    while (q > 0) {
        --q;
        if (code[q] == ')')
            ++depth;
        else if (code[q] == '(' && --depth == 0)
            break;
    }
    while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1])))
        --q;
    const std::string word = wordBefore(q);
    return word == "for" || word == "while";
}

// The code that runs after a catch that closes at `close`: the rest of its block, and when that
// block is a loop's body, the rest of the block that holds the loop too (a step undone once
// after the loop for every pass the loop made).
std::string CodeAfter(const std::string& code, const std::vector<std::size_t>& openers, std::size_t close)
{
    std::size_t from = close + 1;
    std::string after;
    int depth = 0;
    for (std::size_t i = from; i < code.size(); ++i) {
        if (code[i] == '{') {
            ++depth;
        } else if (code[i] == '}' && --depth < 0) {
            after += code.substr(from, i - from) + ";";
            if (openers[i] == std::string::npos || !LoopBody(code, openers[i]))
                return after;
            from = i + 1;
            depth = 0;
        }
    }
    return after + code.substr(from);
}

// Whether the compacted statement stands as a statement of the compacted code: at its start, after
// a `;` or a brace, after an if's or loop's condition or else, or as what a return hands back.
bool StandsIn(const std::string& code, const std::string& statement)
{
    std::string bare = statement;
    for (std::size_t at = code.find(bare); at != std::string::npos; at = code.find(bare, at + 1)) {
        std::size_t b = at;
        if (b > 0 && code[b - 1] == ' ')
            --b;
        if (b == 0 || code[b - 1] == ';' || code[b - 1] == '{' || code[b - 1] == '}' || code[b - 1] == ')')
            return true;
        for (const char* word : {"else", "return"}) {
            const std::size_t n = std::string(word).size();
            if (b >= n && code.compare(b - n, n, word) == 0 && (b == n || !IsNameChar(code[b - n - 1])))
                return true;
        }
    }
    // `return X;` in the catch's body is the same step as `return X;` or `X;` afterwards.
    if (statement.rfind("return ", 0) == 0)
        return StandsIn(code, statement.substr(7));
    return false;
}

} // namespace

std::vector<HandBlock> HandBlocksIn(const CodeFile& file)
{
    std::vector<HandBlock> found;
    const std::string code = BlankDisabled(Blank(file.text, false));
    const std::vector<std::size_t> openers = Openers(code);
    for (std::size_t at = code.find("catch"); at != std::string::npos; at = code.find("catch", at + 1)) {
        if ((at > 0 && IsNameChar(code[at - 1])) || IsNameChar(code[at + 5]))
            continue;
        std::size_t p = SkipSpaces(code, at + 5);
        if (!AfterIs(code, p, "("))
            continue;
        p = SkipSpaces(code, p + 1);
        if (!AfterIs(code, p, "..."))
            continue;
        p = SkipSpaces(code, p + 3);
        if (!AfterIs(code, p, ")"))
            continue;
        const std::size_t open = SkipSpaces(code, p + 1);
        if (!AfterIs(code, open, "{"))
            continue;
        const std::size_t close = Closing(code, open);
        if (close == std::string::npos)
            continue;
        std::vector<std::string> steps = Statements(code.substr(open + 1, close - open - 1));
        if (steps.size() < 2 || !Rethrows(steps.back()))
            continue;
        steps.pop_back();
        const std::string after = Compact(CodeAfter(code, openers, close));
        if (!std::all_of(steps.begin(), steps.end(), [&](const std::string& s) { return StandsIn(after, Compact(s)); }))
            continue;
        std::string undo;
        for (const std::string& s : steps)
            undo += (undo.empty() ? "" : " ") + s;
        found.push_back({file.path, LineOf(code, at), undo});
    }
    return found;
}

std::vector<std::string> HandWrittenUndoBlocks(const fs::path& root, const std::vector<std::string>& allowed)
{
    std::vector<std::string> folders;
    for (const Layer& layer : Layers(root))
        folders.push_back(layer.folder);
    std::vector<std::string> problems;
    std::vector<std::string> left = allowed;   // each entry stands for one block
    for (const CodeFile& f : CodeFiles(root, folders))
        for (const HandBlock& b : HandBlocksIn(f)) {
            const auto listed = std::find(left.begin(), left.end(), b.path + ": " + b.undo);
            if (listed != left.end())
                left.erase(listed);
            else
                problems.push_back(b.path + ":" + std::to_string(b.line) + ": catch (...) { " + b.undo +
                                   " throw; } " + b.undo + " written by hand");
        }
    return problems;
}

} // namespace tree
