#pragma once
// The map's layer rule (docs/architecture.md, "Layers, bottom up"): a folder includes only from
// the folders below it in the table. The tests of a layer (tests/<layer>) stand just above the
// layer; tests/platform, with the tests of rtl and gdi beside the folder of vcl's, stands with the
// highest platform layer; the headers of tests/common reach as high as what they include; the
// benchmarks, the fuzz targets and the test folders that mirror no layer stand above them all.
#include "tree/TreeScan.h"

#include <string>
#include <vector>

namespace tree {

// Every include under root that reaches above its file's layer, one message each
// ("file:line (its layer) includes ...").
std::vector<std::string> UpwardIncludes(const fs::path& root);
// Every include of a Qt header by a toolkit unit that the map's "Qt in the toolkit" does not name:
// the toolkit reaches Qt through the platform layer but for the units that table lists.
std::vector<std::string> UnmappedQtIncludes(const fs::path& root);

} // namespace tree
