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

} // namespace

std::vector<HandBlock> HandBlocksIn(const CodeFile& file)
{
    std::vector<HandBlock> found;
    const std::string code = BlankDisabled(Blank(file.text, false));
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
        const std::string body = Folded(code.substr(open + 1, close - open - 1));
        const std::string rethrow = "throw;";
        if (body.size() <= rethrow.size() || body.compare(body.size() - rethrow.size(), rethrow.size(), rethrow) != 0)
            continue;
        const std::string undo = Folded(body.substr(0, body.size() - rethrow.size()));
        if (undo.empty() || (undo.back() != ';' && undo.back() != '}'))
            continue;
        // The code after the catch, as far as the undo reaches, folded the same way.
        const std::string after = Folded(code.substr(close + 1, undo.size() * 2 + 64));
        if (after.compare(0, undo.size(), undo) != 0)
            continue;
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
