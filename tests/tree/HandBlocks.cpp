#include "tree/HandBlocks.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tree {

namespace {

bool AfterIs(const std::string& code, std::size_t at, const std::string& word)
{
    return code.compare(at, word.size(), word) == 0;
}

// The code with each postfix increment or decrement of a name or member written as a prefix one
// (`lock_--` as `--lock_`): taken back either way, it is the same step.
std::string Prefixed(const std::string& code)
{
    std::string out;
    out.reserve(code.size());
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (i + 1 < code.size() && (code.compare(i, 2, "--") == 0 || code.compare(i, 2, "++") == 0)) {
            std::size_t b = out.size();
            while (b > 0 && (IsNameChar(out[b - 1]) || out[b - 1] == '.' || (out[b - 1] == '>' && b > 1 && out[b - 2] == '-')))
                b -= out[b - 1] == '>' ? 2 : 1;
            const std::string operand = out.substr(b);
            if (!operand.empty() && !std::isdigit(static_cast<unsigned char>(operand[0])) && operand != "return" &&
                operand != "case" && operand != "throw") {
                out.insert(b, code.substr(i, 2));
                ++i;
                continue;
            }
        }
        out += code[i];
    }
    return out;
}

// A statement as the check compares it: `this->` dropped and no space left but one between two
// names, so that spelling and layout do not hide a repeated step.
std::string Compact(const std::string& written)
{
    const std::string text = Prefixed(written);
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

// A handler's statements, the steps of a try of its own among them (`try { X; } catch (...) {}`:
// the undo guarded against its own failure is still the undo) and that try's handlers left out.
std::vector<std::string> HandlerSteps(const std::string& body)
{
    std::vector<std::string> steps;
    for (const std::string& s : Statements(body)) {
        const std::string c = Compact(s);
        if (c.rfind("try{", 0) == 0 && c.back() == '}') {
            const std::size_t open = s.find('{');
            for (const std::string& inner : HandlerSteps(s.substr(open + 1, s.rfind('}') - open - 1)))
                steps.push_back(inner);
        } else if (c.rfind("catch(", 0) != 0) {
            steps.push_back(s);
        }
    }
    return steps;
}

// The body's last statement hands the exception on: `throw;` or std::rethrow_exception(...).
bool Rethrows(const std::string& statement)
{
    std::string s = Compact(statement);
    if (s.rfind("::", 0) == 0)
        s = s.substr(2);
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

// Whether the block opened at `open` is a plain one (`{ ... }` standing as a statement, for the
// scope of what it declares): the code after it runs whenever its own end is reached.
bool PlainBlock(const std::string& code, std::size_t open)
{
    std::size_t p = open;
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
        --p;
    return p == 0 || code[p - 1] == ';' || code[p - 1] == '{' || code[p - 1] == '}';
}

// What the block opened at `open` is the body of: "do" or "else", the word before the condition
// in parentheses just before it ("for", "while", "if", a function's name), or "".
std::string BodyOf(const std::string& code, std::size_t open)
{
    std::size_t p = open;
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
        --p;
    if (const std::string word = WordBefore(code, p); word == "do" || word == "else")
        return word;
    if (p == 0 || code[p - 1] != ')')
        return "";
    int depth = 0;
    std::size_t q = p;
    while (q > 0) {
        --q;
        if (code[q] == ')')
            ++depth;
        else if (code[q] == '(' && --depth == 0)
            break;
    }
    const std::string word = WordBefore(code, q);
    if (word != "constexpr")
        return word;
    while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1])))
        --q;
    return WordBefore(code, q - word.size());
}

// Whether the block opened at `open` is the body of a loop (for, while, do).
bool LoopBody(const std::string& code, std::size_t open)
{
    const std::string body = BodyOf(code, open);
    return body == "for" || body == "while" || body == "do";
}

// Whether the block opened at `open` is the body of an if or of its else: the code after the if
// runs whenever the block's own end is reached.
bool IfBody(const std::string& code, std::size_t open)
{
    const std::string body = BodyOf(code, open);
    return body == "if" || body == "else";
}

// The offset past the statement that starts at `at` (a block, an if with its else, or up to its
// `;`).
std::size_t PastStatement(const std::string& code, std::size_t at)
{
    at = SkipSpaces(code, at);
    if (at >= code.size())
        return at;
    if (code[at] == '{') {
        const std::size_t close = Closing(code, at);
        return close == std::string::npos ? code.size() : close + 1;
    }
    if (code.compare(at, 2, "if") == 0 && !IsNameChar(code[at + 2])) {
        std::size_t p = SkipSpaces(code, at + 2);
        if (code.compare(p, 9, "constexpr") == 0)
            p = SkipSpaces(code, p + 9);
        int depth = 0;
        for (; p < code.size(); ++p) {
            if (code[p] == '(')
                ++depth;
            else if (code[p] == ')' && --depth == 0)
                break;
        }
        p = PastStatement(code, p + 1);
        const std::size_t q = SkipSpaces(code, p);
        if (code.compare(q, 4, "else") == 0 && !IsNameChar(code[q + 4]))
            return PastStatement(code, q + 4);
        return p;
    }
    int depth = 0;
    for (std::size_t p = at; p < code.size(); ++p) {
        if (code[p] == '(' || code[p] == '{')
            ++depth;
        else if (code[p] == ')' || code[p] == '}')
            --depth;
        else if (code[p] == ';' && depth == 0)
            return p + 1;
    }
    return code.size();
}

// Whether the block opened at `open` is a try's own.
bool TryBlock(const std::string& code, std::size_t open)
{
    std::size_t p = open;
    while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
        --p;
    return WordBefore(code, p) == "try";
}

// The offset past the handlers (`catch (...) { ... }`, any number) that start at or after `at`.
std::size_t PastHandlers(const std::string& code, std::size_t at)
{
    for (;;) {
        const std::size_t p = SkipSpaces(code, at);
        if (code.compare(p, 5, "catch") != 0 || (p + 5 < code.size() && IsNameChar(code[p + 5])))
            return at;
        const std::size_t open = code.find('{', p);
        const std::size_t close = open == std::string::npos ? std::string::npos : Closing(code, open);
        if (close == std::string::npos)
            return code.size();
        at = close + 1;
    }
}

// The code that runs after a catch that closes at `close`: the rest of its block, and when that
// block is a loop's body, a plain block or an if's (or else's) body, the rest of the block that
// holds it too (a step undone once after the loop for every pass the loop made, after the scope
// the try stood in, or after the if whose one way held the try; an else's way is not taken then).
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
            if (openers[i] == std::string::npos)
                return after;
            const std::size_t open = openers[i];
            if (IfBody(code, open)) {
                from = i + 1;
                const std::size_t next = SkipSpaces(code, from);
                if (code.compare(next, 4, "else") == 0 && !IsNameChar(code[next + 4]))
                    from = PastStatement(code, next + 4);
                i = from - 1;
                depth = 0;
                continue;
            }
            if (TryBlock(code, open)) {
                // The try's own block ended: on past its handlers, where a typed one that hands
                // its exception on leaves the rest to the way out that did not fail.
                from = PastHandlers(code, i + 1);
                i = from - 1;
                depth = 0;
                continue;
            }
            if (!(LoopBody(code, open) || PlainBlock(code, open)))
                return after;
            from = i + 1;
            depth = 0;
        }
    }
    return after + code.substr(from);
}

// Whether the code at `at` stands in a block that ends by handing an exception on (`if (failed) {
// X; std::rethrow_exception(failed); }`): a step there is a failure's own, not the way out after
// the work succeeded.
bool OnAFailureWay(const std::string& code, std::size_t at)
{
    int depth = 0;
    for (std::size_t i = at; i < code.size(); ++i) {
        if (code[i] == '{') {
            ++depth;
        } else if (code[i] == '}' && --depth < 0) {
            std::size_t from = i;
            int inner = 0;   // back over the block's last statement, to the `;` or brace before it
            while (from > at) {
                const char c = code[from - 1];
                if (c == '}')
                    ++inner;
                else if (c == '{')
                    --inner;
                else if (c == ';' && inner == 0 && from - 1 != i - 1)
                    break;
                --from;
            }
            const std::string last = code.substr(from, i - from);
            return Rethrows(last) || last.rfind("throw ", 0) == 0;
        }
    }
    return false;
}

// Whether the compacted statement stands as a statement of the compacted code: at its start, after
// a `;` or a brace, after an if's or loop's condition or else, or as what a return hands back.
bool StandsIn(const std::string& code, const std::string& statement)
{
    std::string bare = statement;
    for (std::size_t at = code.find(bare); at != std::string::npos; at = code.find(bare, at + 1)) {
        if (OnAFailureWay(code, at))
            continue;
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
    // `X;` is the same step as `Check(X);` afterwards: the call checked where it cannot fail unseen.
    if (bare.size() > 1 && bare.back() == ';') {
        const std::string call = bare.substr(0, bare.size() - 1);
        for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1))
            if (at >= 2 && code[at - 1] == '(' && IsNameChar(code[at - 2]) && code.compare(at + call.size(), 2, ");") == 0)
                return true;
    }
    // `return X;` in the catch's body is the same step as `return X;` or `X;` afterwards.
    if (statement.rfind("return ", 0) == 0)
        return StandsIn(code, statement.substr(7));
    return false;
}

// The expression a step evaluates (`--lock_;` -> `--lock_`, `(void)restore();` -> `restore()`),
// or "" for a step that is no expression of its own (an if, a return, a declaration's block).
std::string StepExpression(const std::string& statement)
{
    if (statement.size() < 2 || statement.back() != ';' || statement.find('{') != std::string::npos)
        return "";
    std::string e = statement.substr(0, statement.size() - 1);
    for (const char* cast : {"(void)", "static_cast<void>"})
        if (e.rfind(cast, 0) == 0)
            e = e.substr(std::string(cast).size());
    for (const char* word : {"if(", "if ", "return", "throw", "while(", "for("})
        if (e.rfind(word, 0) == 0)
            return "";
    return e;
}

// Whether the step's expression is evaluated inside a condition or an initializer of the code
// (`if (--lock_ == 0)`, `if (const auto failed = restore())`): the same step, its result looked at.
bool EvaluatedIn(const std::string& code, const std::string& statement)
{
    const std::string e = StepExpression(statement);
    if (e.empty())
        return false;
    for (std::size_t at = code.find(e); at != std::string::npos; at = code.find(e, at + 1)) {
        const char before = at > 0 ? code[at - 1] : ';';
        const char after = at + e.size() < code.size() ? code[at + e.size()] : ';';
        if (IsNameChar(after) || after == '(' || after == '.' || after == '-' || after == '[')
            continue;
        if (!(before == '(' || before == '=' || before == '!' || before == '&' || before == '|' || before == ','))
            continue;
        if (!OnAFailureWay(code, at))
            return true;
    }
    return false;
}

// The compacted code with the braces of a block that holds one statement only, the body of an if,
// an else or a loop, taken away: `if(x){X;}` and `if(x)X;` are the same step.
std::string Unbraced(const std::string& code)
{
    std::string out = code;
    for (;;) {
        bool changed = false;
        for (std::size_t open = out.find('{'); open != std::string::npos; open = out.find('{', open + 1)) {
            const std::size_t close = Closing(out, open);
            if (close == std::string::npos)
                continue;
            const std::string inner = out.substr(open + 1, close - open - 1);
            if (inner.find_first_of("{}") != std::string::npos || std::count(inner.begin(), inner.end(), ';') != 1 ||
                inner.empty() || inner.back() != ';')
                continue;
            // The body of an if, an else or a loop, not of a function or a lambda.
            const std::string body = BodyOf(out, open);
            if (body != "if" && body != "else" && body != "for" && body != "while")
                continue;
            const bool spaced = IsNameChar(out[open - 1]) && IsNameChar(inner[0]);
            out = out.substr(0, open) + (spaced ? " " : "") + inner + out.substr(close + 1);
            changed = true;
            break;
        }
        if (!changed)
            return out;
    }
}

// Whether the step stands again in the code after the block, in any of the spellings above.
bool RepeatedIn(const std::string& after, const std::string& step)
{
    return StandsIn(after, step) || EvaluatedIn(after, step) || StandsIn(Unbraced(after), Unbraced(step));
}

// The body of the try whose handlers include the one at `at` (the word catch), or npos: back over
// the handlers before it to the try's block.
std::pair<std::size_t, std::size_t> TryBody(const std::string& code, const std::vector<std::size_t>& openers, std::size_t at)
{
    const auto none = std::make_pair(std::string::npos, std::string::npos);
    std::size_t p = at;
    for (;;) {
        while (p > 0 && std::isspace(static_cast<unsigned char>(code[p - 1])))
            --p;
        if (p == 0 || code[p - 1] != '}' || openers[p - 1] == std::string::npos)
            return none;
        const std::size_t close = p - 1, open = openers[close];
        std::size_t q = open;
        while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1])))
            --q;
        if (q >= 3 && code.compare(q - 3, 3, "try") == 0 && (q == 3 || !IsNameChar(code[q - 4])))
            return {open, close};
        // An earlier handler: `catch (...) {` before this block.
        if (q == 0 || code[q - 1] != ')')
            return none;
        int depth = 0;
        do {
            --q;
            if (code[q] == ')')
                ++depth;
            else if (code[q] == '(')
                --depth;
        } while (q > 0 && depth > 0);
        while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1])))
            --q;
        if (q < 5 || code.compare(q - 5, 5, "catch") != 0)
            return none;
        p = q - 5;
    }
}

} // namespace

std::vector<HandBlock> HandBlocksIn(const CodeFile& file)
{
    std::vector<HandBlock> found;
    // A block in a macro's definition, its lines spliced, is read as the compiler reads it.
    const std::string code = BlankDisabled(Blank(JoinedSplices(file.text), false));
    const std::vector<std::size_t> openers = Openers(code);
    std::vector<std::size_t> triesFound;
    for (std::size_t at = code.find("catch"); at != std::string::npos; at = code.find("catch", at + 1)) {
        if ((at > 0 && IsNameChar(code[at - 1])) || IsNameChar(code[at + 5]))
            continue;
        // Any handler that hands its exception on: the one for everything or a typed one
        // (`catch (const std::exception&)`), which undoes the step on its own way out as well.
        const std::size_t paren = SkipSpaces(code, at + 5);
        if (!AfterIs(code, paren, "("))
            continue;
        const std::size_t clauseEnd = Closing(code, paren);
        if (clauseEnd == std::string::npos)
            continue;
        const std::size_t open = SkipSpaces(code, clauseEnd + 1);
        if (!AfterIs(code, open, "{"))
            continue;
        const std::size_t close = Closing(code, open);
        if (close == std::string::npos)
            continue;
        std::vector<std::string> steps = HandlerSteps(code.substr(open + 1, close - open - 1));
        if (steps.size() < 2 || !Rethrows(steps.back()))
            continue;
        steps.pop_back();
        const auto [tryOpen, tryClose] = TryBody(code, openers, at);
        // The handlers of one try that each undo the step by hand are one block, named at the first.
        if (tryOpen != std::string::npos && std::find(triesFound.begin(), triesFound.end(), tryOpen) != triesFound.end())
            continue;
        // A step repeated after the handlers, or as the last of what the try does, is undone on
        // both ways out; the handler's other steps are the failure's own (putting back what was
        // read) and stay beside the helper. The try's later handlers are other failures' ways, not
        // the code after it.
        const std::string after = Compact(CodeAfter(code, openers, PastHandlers(code, close + 1) - 1));
        // In the try, a step after its first statement: the work done, the step undone before
        // what the try hands back or does after it.
        std::vector<std::string> tryTail;
        if (tryOpen != std::string::npos) {
            const std::vector<std::string> body = Statements(code.substr(tryOpen + 1, tryClose - tryOpen - 1));
            for (std::size_t i = std::min<std::size_t>(1, body.size() > steps.size() ? body.size() - steps.size() : 0);
                 i < body.size(); ++i) {
                const std::string step = Unbraced(Compact(body[i]));
                tryTail.push_back(step);
                if (step.rfind("return ", 0) == 0)   // `return Unlock();`: the step, its result handed back
                    tryTail.push_back(step.substr(7));
            }
        }
        std::string undo;
        for (const std::string& s : steps)
            if (RepeatedIn(after, Compact(s)) ||
                std::find(tryTail.begin(), tryTail.end(), Unbraced(Compact(s))) != tryTail.end())
                undo += (undo.empty() ? "" : " ") + s;
        if (!undo.empty()) {
            found.push_back({file.path, LineOf(code, at), Folded(code.substr(paren + 1, clauseEnd - paren - 1)), undo});
            triesFound.push_back(tryOpen);
        }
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
    // Fragments a layer's source includes count too, whatever their extension.
    for (const CodeFile& f : CodeAndIncluded(root, folders).files)
        for (const HandBlock& b : HandBlocksIn(f)) {
            const auto listed = std::find(left.begin(), left.end(), b.path + ": " + b.undo);
            if (listed != left.end())
                left.erase(listed);
            else
                problems.push_back(b.path + ":" + std::to_string(b.line) + ": catch (" + b.clause + ") { " + b.undo +
                                   " throw; } " + b.undo + " written by hand");
        }
    return problems;
}

} // namespace tree
