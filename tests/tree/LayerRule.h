#pragma once
// The map's layer rule (docs/architecture.md, "Layers, bottom up"), read as a graph: a folder
// includes only from itself and the folders its row's "depends on" names, and theirs in turn (a
// word of the cell names a folder by its path, by its last part, or by its first part for every
// folder under it: "the toolkit"). The tests of a layer (tests/<layer>) stand on what the layer
// stands on and on the tests of the layers below it; a test folder that mirrors no layer but
// stands in one's first part (tests/platform, tests/toolkit/lifetime) tests every layer under it;
// the headers of tests/common reach as far as what they include (Qt too), and its sources, which
// every test program links (the meter's among them), stand on no layer; the benchmarks, the fuzz targets
// and the test folders that mirror nothing (tests/gallery) stand on everything. Includes that
// #if 0 leaves out do not count.
#include "tree/TreeScan.h"

#include <string>
#include <vector>

namespace tree {

// Every include under root of a layer its file does not depend on, and every include of a test
// header in a layer's source, one message each ("file:line (its place) includes ...").
std::vector<std::string> UpwardIncludes(const fs::path& root);
// Every include of a Qt header (by any of its names, <QString> or <qstring.h>) that the map does
// not allow: a toolkit unit only if the map's
// "Qt in the toolkit" names it; any other folder (and its tests) only if its row, or a row it
// depends on, names Qt.
std::vector<std::string> UnmappedQtIncludes(const fs::path& root);
// Every file of code (.h, .hpp, .inc, .cpp ...) under root that stands in no folder of the map
// and not under tests, bench or fuzz, whatever its folder (one whose name begins with a dot too):
// the rule would not read it. Build trees and git's own store are not read.
std::vector<std::string> SourcesOffTheMap(const fs::path& root);

} // namespace tree
