#include "tree/LayerRule.h"

#include <algorithm>
#include <map>
#include <set>

namespace tree {

namespace {

struct Include {
    int line;
    std::string name;   // as written
    bool angled;        // <...>
};

// The #include lines of a file's code (not those inside comments or string literals).
std::vector<Include> Includes(const std::string& text)
{
    std::vector<Include> includes;
    const std::string code = Blank(text, false);
    std::size_t at = 0;
    while ((at = code.find("#", at)) != std::string::npos) {
        std::size_t i = at + 1;
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t'))
            ++i;
        const bool directive = code.compare(i, 7, "include") == 0;
        at = i;
        if (!directive)
            continue;
        i += 7;
        while (i < code.size() && (code[i] == ' ' || code[i] == '\t'))
            ++i;
        if (i >= code.size() || (code[i] != '"' && code[i] != '<'))
            continue;
        const char close = code[i] == '"' ? '"' : '>';
        const std::size_t end = text.find(close, i + 1);
        if (end == std::string::npos)
            continue;
        includes.push_back({LineOf(text, i), text.substr(i + 1, end - i - 1), close == '>'});
    }
    return includes;
}

constexpr int neutral = -1;

// Where each file of the tree stands: 2i for the sources of layer i, 2i + 1 for its tests, 2n
// above everything; the shared test headers have no place of their own.
class Ranks {
public:
    explicit Ranks(std::vector<Layer> layers) : layers_(std::move(layers)) {}

    int Of(const std::string& path) const
    {
        if (const int i = LayerOf(path); i >= 0)
            return 2 * i;
        if (path.rfind("tests/", 0) != 0)
            return Top();
        const std::string rest = path.substr(6);
        if (rest.rfind("common/", 0) == 0)
            return neutral;
        if (const int i = LayerOf(rest); i >= 0)
            return 2 * i + 1;
        // A file directly in tests/<name>/ stands with the highest layer under <name>/.
        const std::size_t slash = rest.find('/');
        if (slash != std::string::npos && rest.find('/', slash + 1) == std::string::npos) {
            int highest = -1;
            for (int i = 0; i < int(layers_.size()); ++i)
                if (layers_[std::size_t(i)].folder.rfind(rest.substr(0, slash + 1), 0) == 0)
                    highest = i;
            if (highest >= 0)
                return 2 * highest + 1;
        }
        return Top();
    }
    std::string Name(int rank) const
    {
        if (rank >= Top())
            return "above every layer";
        const std::string& folder = layers_[std::size_t(rank / 2)].folder;
        return rank % 2 ? "the tests of " + folder : folder;
    }

private:
    int Top() const { return 2 * int(layers_.size()); }
    int LayerOf(const std::string& path) const
    {
        int found = -1;
        std::size_t longest = 0;
        for (int i = 0; i < int(layers_.size()); ++i) {
            const std::string& folder = layers_[std::size_t(i)].folder;
            if (path.rfind(folder + "/", 0) == 0 && folder.size() > longest) {
                found = i;
                longest = folder.size();
            }
        }
        return found;
    }
    std::vector<Layer> layers_;
};

struct Edge {
    int line;
    std::string target;  // the included file's path from the root
};

// The tree's files and their includes that name one of its files: a quoted include resolves
// from the file's own folder, the root or tests/, an angled one from the root or tests/, as the
// compiler does with the build's include paths.
std::map<std::string, std::vector<Edge>> IncludeGraph(const std::vector<CodeFile>& files)
{
    std::set<std::string> known;
    for (const CodeFile& f : files)
        known.insert(f.path);
    std::map<std::string, std::vector<Edge>> graph;
    for (const CodeFile& f : files) {
        auto& edges = graph[f.path];
        const fs::path folder = fs::path(f.path).parent_path();
        for (const Include& inc : Includes(f.text)) {
            for (const fs::path& base : {folder, fs::path(), fs::path("tests")}) {
                if (inc.angled && base == folder)
                    continue;
                const std::string candidate = (base / inc.name).lexically_normal().generic_string();
                if (known.count(candidate)) {
                    edges.push_back({inc.line, candidate});
                    break;
                }
            }
        }
    }
    return graph;
}

// How high a shared test header reaches: the highest place of what it includes, and through
// which file.
class Reach {
public:
    Reach(const Ranks& ranks, const std::map<std::string, std::vector<Edge>>& graph) : ranks_(ranks), graph_(graph) {}

    // The place of a file and, for a shared header, the file that sets it.
    std::pair<int, std::string> Of(const std::string& path)
    {
        const int own = ranks_.Of(path);
        if (own != neutral)
            return {own, path};
        if (const auto known = memo_.find(path); known != memo_.end())
            return known->second;
        memo_[path] = {0, path};  // a cycle of shared headers adds nothing
        std::pair<int, std::string> highest{0, path};
        const auto edges = graph_.find(path);
        if (edges != graph_.end())
            for (const Edge& e : edges->second) {
                const auto reach = Of(e.target);
                if (reach.first > highest.first)
                    highest = reach;
            }
        memo_[path] = highest;
        return highest;
    }

private:
    const Ranks& ranks_;
    const std::map<std::string, std::vector<Edge>>& graph_;
    std::map<std::string, std::pair<int, std::string>> memo_;
};

} // namespace

std::vector<std::string> UpwardIncludes(const fs::path& root)
{
    const std::vector<Layer> layers = Layers(root);
    if (layers.empty())
        return {"docs/architecture.md has no table of layers under \"## Layers, bottom up\""};
    const Ranks ranks(layers);
    const auto graph = IncludeGraph(CodeFiles(root, CodeFolders(layers)));
    Reach reach(ranks, graph);
    std::vector<std::string> problems;
    for (const auto& [path, edges] : graph) {
        const int own = ranks.Of(path);
        if (own == neutral)
            continue;  // judged where it is included
        for (const Edge& e : edges) {
            const auto [target, through] = reach.Of(e.target);
            if (target <= own)
                continue;
            std::string message = path + ":" + std::to_string(e.line) + " (" + ranks.Name(own) + ") includes " + e.target;
            message += through == e.target ? " (" + ranks.Name(target) + ")"
                                           : ", which reaches " + ranks.Name(target) + " through " + through;
            problems.push_back(message + ": a layer above it");
        }
    }
    return problems;
}

std::vector<std::string> UnmappedQtIncludes(const fs::path& root)
{
    const std::vector<Layer> layers = Layers(root);
    std::set<std::string> named;
    for (const auto& cells : SectionTable(ReadText(root / "docs" / "architecture.md"), "### Qt in the toolkit"))
        if (!cells.empty())
            for (const std::string& span : BacktickSpans(cells[0]))
                named.insert(fs::path(span).stem().string());
    std::vector<std::string> toolkit;
    for (const Layer& layer : layers)
        if (layer.folder.rfind("toolkit/", 0) == 0)
            toolkit.push_back(layer.folder);
    std::vector<std::string> problems;
    for (const CodeFile& f : CodeFiles(root, toolkit)) {
        const std::string unit = fs::path(f.path).stem().string();
        for (const Include& inc : Includes(f.text))
            if (inc.angled && !inc.name.empty() && inc.name[0] == 'Q' && !named.count(unit))
                problems.push_back(f.path + ":" + std::to_string(inc.line) + " includes <" + inc.name +
                                   ">, and docs/architecture.md (\"Qt in the toolkit\") names no unit " + unit);
    }
    return problems;
}

} // namespace tree
