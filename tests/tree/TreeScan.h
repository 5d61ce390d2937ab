#pragma once
// The source tree read as text, for the checks that hold the whole tree to its map
// (docs/architecture.md): which files of code there are, their code without comments or
// literals, and the tables of the map the checks read their rules from.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tree {

namespace fs = std::filesystem;

// A file of code: its path from the root ('/' between folders) and its text.
struct CodeFile {
    std::string path;
    std::string text;
};

// A layer of the map's table "Layers, bottom up": its folder, what its row says it depends on,
// and the page that describes it.
struct Layer {
    std::string folder;
    std::string page;
    std::string dependsOn;
};

bool IsNameChar(char c);
// The offset of the first character at or after at that is no white space (the text's size if none).
std::size_t SkipSpaces(const std::string& code, std::size_t at);
// The offset of the bracket that closes the one at `open` ('(', '{' or '['), counting only
// brackets of its kind; npos when none does or none stands at `open`.
std::size_t Closing(const std::string& code, std::size_t open);
std::string ReadText(const fs::path& file);
// The text with every line splice (a backslash before the line's end) joined, as the compiler
// reads it first; the line breaks the splices took stand after the joined line, so that every
// line but the joined ones keeps its number (a joined one has its first line's).
std::string JoinedSplices(const std::string& text);
// The same joined text, and where each line of the file starts in it.
struct SplicedText {
    std::string text;
    std::vector<std::size_t> lineStarts;   // of the file's lines, in order; a line a splice took
                                           // starts where the line before it ends
    // The line (from 1) of the file that an offset into the joined text stands on.
    int LineOf(std::size_t offset) const;
};
SplicedText Spliced(const std::string& text);
// A text of code (comments blanked) with each object-like macro the text defines
// (`#define NAME replacement`, no parameters) replaced by what it stands for where it is used
// after its definition, as a whole word; lines stay where they were.
std::string ExpandedMacros(const std::string& code);
// The name that ends just before `end`, spaces before it skipped ("" when none does): the word of
// a call or a condition before its '('.
std::string WordBefore(const std::string& code, std::size_t end);
// The arguments of the call whose '(' is at `open`, split at the commas of its own level (the
// brackets and braces inside one kept whole); none when the call does not close.
std::vector<std::string> CallArguments(const std::string& code, std::size_t open);
// The text with its comments blanked, and its string and character literals too unless
// keepStrings; line breaks stay, so offsets and lines are the file's own.
std::string Blank(const std::string& text, bool keepStrings);
// A text of code (comments blanked) with the lines that #if 0 leaves out blanked too, up to its
// #else, #elif or #endif; line breaks stay.
std::string BlankDisabled(const std::string& code);
// The text with every run of white space one space, none at either end.
std::string Folded(const std::string& text);
// The line (from 1) of an offset into a text.
int LineOf(const std::string& text, std::size_t offset);
// Whether a file is one of C or C++ code by its extension (headers and included fragments too:
// .h, .hpp, .inc, .cpp, .cc, .c ...).
bool IsCodeFile(const fs::path& file);
// Whether a folder is a build tree CMake made (it holds CMakeCache.txt or CMakeFiles/), whatever
// its name: build/, build-sanitize/, build-tsan/ and the like are, buildinfo/ is not.
bool IsBuildTree(const fs::path& folder);
// Every file of code under the given folders of root, sorted by path; those of tests/tree, the
// checks' own, and build trees are left out.
std::vector<CodeFile> CodeFiles(const fs::path& root, const std::vector<std::string>& folders);
// An #include of a file's code (not one inside a comment, a string literal or #if 0).
struct Include {
    int line;
    std::string name;   // as written (a macro's name when the header is named by one)
    bool angled;        // <...>
    bool readable = true;   // false: `#include NAME`, which the checks cannot follow
};
// The includes of a file's text, its line splices joined first.
std::vector<Include> Includes(const std::string& text);
// Where an include names a file of the tree: a quoted include resolves from the file's own
// folder, the root or tests/, an angled one from the root or tests/, as the compiler does with the
// build's include paths; "" when it names none. `known` holds paths already found.
std::string Resolve(const fs::path& root, const std::string& from, const Include& inc, const std::set<std::string>& known);
// The code files of the folders, and every file of the tree they include, whatever its name (a
// table of entries, an inline part of a header, a fragment such as cxRows.part): the compiler
// reads them as code. The included ones follow the folders' own files.
struct TreeCode {
    std::vector<CodeFile> files;
    std::set<std::string> known;
    // The includes of each file, by its path: read once for every check that follows them.
    std::map<std::string, std::vector<Include>> includes;
};
TreeCode CodeAndIncluded(const fs::path& root, const std::vector<std::string>& folders);
// Every file of code under root that stands in none of the given folders, sorted; every folder is
// read, those whose names begin with a dot too, but git's own (.git) and build trees.
std::vector<std::string> CodeFilesOutside(const fs::path& root, const std::vector<std::string>& folders);

// The rows of the first table under a heading of a Markdown page (up to the next heading), each
// cut into its cells; the header row and the rule under it are left out.
std::vector<std::vector<std::string>> SectionTable(const std::string& page, const std::string& heading);
// The texts between backticks on one line of Markdown.
std::vector<std::string> BacktickSpans(const std::string& line);
// The layers of root's docs/architecture.md, bottom first; none when the table is missing.
std::vector<Layer> Layers(const fs::path& root);
// The folders of code the checks read: the layers' and those of the tests, benchmarks and fuzz
// targets.
std::vector<std::string> CodeFolders(const std::vector<Layer>& layers);

} // namespace tree
