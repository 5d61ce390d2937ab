#pragma once
// How events are fired: one way, vcl::Fire, which fires nothing for an object that went and answers
// whether the object still lives; the compiler makes a caller look at the answer. The check here
// holds the rest: no other spelling fires a handler (rtl::CallEvent is the primitive under Fire,
// for platform/rtl's own objects, which sit below the watch).
#include "tree/TreeScan.h"

#include <set>
#include <string>
#include <vector>

namespace tree {

// One firing written otherwise: where, and what was found.
struct Firing {
    std::string path;
    int line = 0;
    std::string what;
};

// The firings of a text of code that break the rule: a handler (a name such as OnX, FOnX or onX_)
// called with its result thrown away, behind whatever test or none, and rtl::CallEvent outside
// platform/rtl. A name the file declares as a function, or one of `functions`, is no handler.
std::vector<Firing> StrayFiringsIn(const CodeFile& file, const std::set<std::string>& functions = {});
// The names of a text of code declared as functions (a type before them) that look like handlers.
std::set<std::string> FunctionsNamedAsHandlers(const std::string& text);
// Those of every file of the platform's and the toolkit's layers under root (the tests, benchmarks and fuzz targets not
// read), one message each; an entry of `allowed` ("path: what") leaves out one of its file.
std::vector<std::string> StrayFirings(const fs::path& root, const std::vector<std::string>& allowed);

} // namespace tree
