#include "tree/LayerRule.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace tree {

namespace {

// A Qt header by any of its names: <QString>, <QtCore/QString>, or the lower-case file the
// capitalised one forwards to (<qstring.h>, <QtCore/qglobal.h>), angled or quoted ("QUrl" is
// found on the same include path once no file of the tree has that name), also under the folder
// of Qt's major version that a system's include folder holds (<qt6/QtCore/QString>).
bool IsQt(const Include& inc)
{
    if (!inc.readable || inc.name.empty())
        return false;
    std::string n = inc.name;
    if (const std::size_t slash = n.find('/'); slash != std::string::npos && n.rfind("qt", 0) == 0 &&
                                               std::all_of(n.begin() + 2, n.begin() + std::ptrdiff_t(slash), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        n = n.substr(slash + 1);
    if (n.empty())
        return false;
    if (n[0] == 'Q')
        return true;
    if (n.size() < 4 || n[0] != 'q' || n.compare(n.size() - 2, 2, ".h") != 0 || n == "quadmath.h")
        return false;
    return std::all_of(n.begin(), n.end() - 2, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The words of a cell of the map: names, paths and dotted file names.
std::vector<std::string> Words(const std::string& cell)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : cell + " ") {
        if (IsNameChar(c) || c == '/') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The map's table read as a graph: which layers each layer stands on, transitively.
class Graph {
public:
    explicit Graph(std::vector<Layer> layers) : layers_(std::move(layers)), closure_(layers_.size()), qt_(layers_.size())
    {
        std::vector<std::set<int>> named(layers_.size());
        for (std::size_t i = 0; i < layers_.size(); ++i)
            for (const std::string& word : Words(layers_[i].dependsOn)) {
                const std::set<int> layersNamed = Named(word);
                named[i].insert(layersNamed.begin(), layersNamed.end());
                if (word == "Qt")
                    qt_[i] = true;
            }
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            std::vector<int> todo = {int(i)};
            while (!todo.empty()) {
                const int at = todo.back();
                todo.pop_back();
                if (!closure_[i].insert(at).second)
                    continue;
                todo.insert(todo.end(), named[std::size_t(at)].begin(), named[std::size_t(at)].end());
            }
        }
    }

    int Count() const { return int(layers_.size()); }
    const std::string& Folder(int i) const { return layers_[std::size_t(i)].folder; }
    // The layer itself and every layer it stands on.
    const std::set<int>& Closure(int i) const { return closure_[std::size_t(i)]; }
    // Whether a layer's row, or the row of a layer it stands on, names Qt.
    bool NamesQt(int i) const
    {
        return std::any_of(Closure(i).begin(), Closure(i).end(), [this](int j) { return qt_[std::size_t(j)]; });
    }
    // The layer whose folder holds a path (the longest such folder), or -1.
    int LayerOf(const std::string& path) const
    {
        int found = -1;
        std::size_t longest = 0;
        for (int i = 0; i < Count(); ++i)
            if (path.rfind(Folder(i) + "/", 0) == 0 && Folder(i).size() > longest) {
                found = i;
                longest = Folder(i).size();
            }
        return found;
    }
    // The layers whose folders stand under a folder ("platform": platform/rtl, gdi and vcl).
    std::set<int> Under(const std::string& folder) const
    {
        std::set<int> under;
        for (int i = 0; i < Count(); ++i)
            if (Folder(i).rfind(folder + "/", 0) == 0)
                under.insert(i);
        return under;
    }

private:
    // The layers a word of a "depends on" cell names: a folder by its path or its last part, or
    // every folder under a first part ("toolkit").
    std::set<int> Named(const std::string& word) const
    {
        std::set<int> named;
        for (int i = 0; i < Count(); ++i) {
            const std::string& f = Folder(i);
            const std::size_t slash = f.rfind('/');
            if (word == f || word == f.substr(slash == std::string::npos ? 0 : slash + 1) || f.rfind(word + "/", 0) == 0)
                named.insert(i);
        }
        return named;
    }

    std::vector<Layer> layers_;
    std::vector<std::set<int>> closure_;
    std::vector<bool> qt_;
};

// Where a file stands: the sources of a layer, the tests of some layers, above every layer, or,
// for a shared test header, wherever what it includes reaches.
struct Place {
    enum Kind { Source, Tests, Top, Shared } kind = Top;
    std::set<int> layers;   // a Source's layer; the layers Tests test
};

// A unit the compiler builds by itself, not a header it reaches through an include.
bool IsSource(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* kind : {".cpp", ".cc", ".cxx", ".c++", ".cp", ".c", ".cppm"})
        if (ext == kind)
            return true;
    return false;
}

Place PlaceOf(const Graph& g, const std::string& path)
{
    if (const int i = g.LayerOf(path); i >= 0)
        return {Place::Source, {i}};
    if (path.rfind("tests/", 0) != 0)
        return {};
    const std::string rest = path.substr(6);
    // A source of tests/common is linked into every test program, the meter's among them: it
    // stands on no layer (a header there reaches as far as what it includes).
    if (rest.rfind("common/", 0) == 0)
        return IsSource(path) ? Place{Place::Tests, {}} : Place{Place::Shared, {}};
    if (const int i = g.LayerOf(rest); i >= 0)
        return {Place::Tests, {i}};
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos)
        if (std::set<int> under = g.Under(rest.substr(0, slash)); !under.empty())
            return {Place::Tests, under};
    return {};
}

// The layers a place stands on.
std::set<int> Reach(const Graph& g, const Place& p)
{
    std::set<int> reach;
    for (int i : p.layers)
        reach.insert(g.Closure(i).begin(), g.Closure(i).end());
    return reach;
}

bool Allowed(const Graph& g, const Place& from, const Place& to)
{
    if (from.kind == Place::Top)
        return true;
    if (to.kind == Place::Top || (from.kind == Place::Source && to.kind == Place::Tests))
        return false;
    const std::set<int> reach = Reach(g, from);
    const std::set<int> needed = Reach(g, to);
    return std::includes(reach.begin(), reach.end(), needed.begin(), needed.end());
}

std::string NameOf(const Graph& g, const Place& p)
{
    if (p.kind == Place::Top || p.kind == Place::Shared)
        return "above every layer";
    if (p.kind == Place::Tests && p.layers.empty())
        return "a source of tests/common, which every test program links";
    // The highest of the layers: those no other of them stands on.
    std::string names;
    for (int i : p.layers) {
        const bool below = std::any_of(p.layers.begin(), p.layers.end(), [&](int j) { return j != i && g.Closure(j).count(i); });
        if (!below)
            names += (names.empty() ? "" : " and ") + g.Folder(i);
    }
    return p.kind == Place::Tests ? "the tests of " + names : names;
}

struct Edge {
    int line;
    std::string target;  // the included file's path from the root
};

// The tree's files and their includes that name one of its files.
std::map<std::string, std::vector<Edge>> IncludeGraph(const fs::path& root, const TreeCode& tree)
{
    std::map<std::string, std::vector<Edge>> graph;
    for (const CodeFile& f : tree.files) {
        auto& edges = graph[f.path];
        for (const Include& inc : tree.includes.at(f.path))
            if (const std::string target = Resolve(root, f.path, inc, tree.known); tree.known.count(target))
                edges.push_back({inc.line, target});
    }
    return graph;
}

// The places a shared test header reaches through what it includes, each with the file that
// stands there.
class SharedReach {
public:
    SharedReach(const Graph& g, const std::map<std::string, std::vector<Edge>>& graph) : g_(g), graph_(graph) {}

    std::vector<std::pair<Place, std::string>> Of(const std::string& path)
    {
        if (const auto known = memo_.find(path); known != memo_.end())
            return known->second;
        memo_[path] = {};   // a cycle of shared headers adds nothing
        std::vector<std::pair<Place, std::string>> reach;
        if (const auto edges = graph_.find(path); edges != graph_.end())
            for (const Edge& e : edges->second) {
                const Place p = PlaceOf(g_, e.target);
                if (p.kind != Place::Shared) {
                    reach.push_back({p, e.target});
                    continue;
                }
                for (auto& deeper : Of(e.target))
                    reach.push_back(std::move(deeper));
            }
        memo_[path] = reach;
        return reach;
    }

private:
    const Graph& g_;
    const std::map<std::string, std::vector<Edge>>& graph_;
    std::map<std::string, std::vector<std::pair<Place, std::string>>> memo_;
};

constexpr const char* kNotDependedOn = ": a layer it does not depend on";

} // namespace

std::vector<std::string> UpwardIncludes(const fs::path& root)
{
    const std::vector<Layer> layers = Layers(root);
    if (layers.empty())
        return {"docs/architecture.md has no table of layers under \"## Layers, bottom up\""};
    const Graph g(layers);
    const TreeCode code = CodeAndIncluded(root, CodeFolders(layers));
    const auto graph = IncludeGraph(root, code);
    SharedReach shared(g, graph);
    std::vector<std::string> problems;
    // A header named by a macro is one the check cannot follow, nor a reader find.
    for (const CodeFile& f : code.files)
        for (const Include& inc : code.includes.at(f.path))
            if (!inc.readable)
                problems.push_back(f.path + ":" + std::to_string(inc.line) + " includes " + inc.name +
                                   ", a header named by a macro, which the layer rule cannot read: name the header itself");
    for (const auto& [path, edges] : graph) {
        const Place own = PlaceOf(g, path);
        if (own.kind == Place::Shared)
            continue;   // judged where it is included
        const std::string head = path + ":";
        for (const Edge& e : edges) {
            const Place target = PlaceOf(g, e.target);
            const std::string where = head + std::to_string(e.line) + " (" + NameOf(g, own) + ") includes " + e.target;
            if (target.kind != Place::Shared) {
                if (!Allowed(g, own, target))
                    problems.push_back(where + " (" + NameOf(g, target) + ")" + kNotDependedOn);
                continue;
            }
            if (own.kind == Place::Source) {
                problems.push_back(where + " (a header of the tests): a layer's source builds on no test code");
                continue;
            }
            for (const auto& [reached, through] : shared.Of(e.target))
                if (!Allowed(g, own, reached)) {
                    problems.push_back(where + ", which reaches " + NameOf(g, reached) + " through " + through + kNotDependedOn);
                    break;
                }
        }
    }
    return problems;
}

std::vector<std::string> UnmappedQtIncludes(const fs::path& root)
{
    const std::vector<Layer> layers = Layers(root);
    const Graph g(layers);
    std::set<std::string> named;
    for (const auto& cells : SectionTable(ReadText(root / "docs" / "architecture.md"), "### Qt in the toolkit"))
        if (!cells.empty())
            for (const std::string& span : BacktickSpans(cells[0]))
                named.insert(fs::path(span).stem().string());
    const auto toolkit = [&g](int i) { return g.Folder(i).rfind("toolkit/", 0) == 0; };
    std::vector<std::string> problems;
    const TreeCode code = CodeAndIncluded(root, CodeFolders(layers));
    const auto graph = IncludeGraph(root, code);
    // The Qt header a shared test header includes, itself or through the shared headers it
    // includes ("<QTimer>", or "<QTimer> through tests/common/B.h"), "" for none.
    std::map<std::string, std::string> sharedQt;
    const std::function<std::string(const std::string&)> qtOf = [&](const std::string& path) -> std::string {
        if (const auto known = sharedQt.find(path); known != sharedQt.end())
            return known->second;
        sharedQt[path] = "";   // a cycle of shared headers adds nothing
        std::string found;
        for (const Include& inc : code.includes.at(path))
            if (IsQt(inc) && (inc.angled || Resolve(root, path, inc, code.known).empty())) {
                found = inc.angled ? "<" + inc.name + ">" : "\"" + inc.name + "\"";
                break;
            }
        if (found.empty())
            if (const auto edges = graph.find(path); edges != graph.end())
                for (const Edge& e : edges->second)
                    if (PlaceOf(g, e.target).kind == Place::Shared)
                        if (const std::string deeper = qtOf(e.target); !deeper.empty()) {
                            found = deeper.find(" through ") == std::string::npos ? deeper + " through " + e.target : deeper;
                            break;
                        }
        return sharedQt[path] = found;
    };
    for (const CodeFile& f : code.files) {
        const Place p = PlaceOf(g, f.path);
        if (p.kind == Place::Top || p.kind == Place::Shared)
            continue;
        const std::string unit = fs::path(f.path).stem().string();
        const bool toolkitUnit = p.kind == Place::Source && toolkit(*p.layers.begin());
        const std::set<int> reach = Reach(g, p);
        const bool qtAllowed = toolkitUnit ? named.count(unit) > 0
                                           : std::any_of(reach.begin(), reach.end(), [&](int i) { return toolkit(i) || g.NamesQt(i); });
        if (qtAllowed)
            continue;
        for (const Include& inc : code.includes.at(f.path)) {
            if (!IsQt(inc) || (!inc.angled && !Resolve(root, f.path, inc, code.known).empty()))
                continue;
            const std::string where = f.path + ":" + std::to_string(inc.line) + " includes " +
                                      (inc.angled ? "<" + inc.name + ">" : "\"" + inc.name + "\"") + ", and ";
            problems.push_back(toolkitUnit ? where + "docs/architecture.md (\"Qt in the toolkit\") names no unit " + unit
                                           : where + "the map's \"depends on\" of " + NameOf(g, p) + " names no Qt");
        }
        // Qt reached through a shared test header counts as Qt included.
        if (const auto edges = graph.find(f.path); edges != graph.end())
            for (const Edge& e : edges->second)
                if (PlaceOf(g, e.target).kind == Place::Shared)
                    if (const std::string qt = qtOf(e.target); !qt.empty())
                        problems.push_back(f.path + ":" + std::to_string(e.line) + " includes " + e.target + ", which includes " + qt +
                                           ", and the map's \"depends on\" of " + NameOf(g, p) + " names no Qt");
    }
    return problems;
}

std::vector<std::string> SourcesOffTheMap(const fs::path& root)
{
    const std::vector<Layer> layers = Layers(root);
    std::vector<std::string> problems;
    for (const std::string& path : CodeFilesOutside(root, CodeFolders(layers)))
        problems.push_back(path + ": in no folder of docs/architecture.md's table of layers, nor under tests, bench or fuzz");
    return problems;
}

} // namespace tree
