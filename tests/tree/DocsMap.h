#pragma once
// The map (docs/architecture.md) and the layer pages it links against the code: every name they
// give in backticks must be there.
//  - a qualified name (`TIniFile::ReadString`, `vcl::input::KeyEvent`): each part a member of
//    the part before it (written so in the code, or inside that class's, base class's or
//    namespace's braces); of a Qt or standard name, the code must use the last part;
//  - a path (`console/MSComm.cpp`, `toolkit/core/dxCore`, `xlsread/main.cpp` under a layer's
//    folder, `cxFoo.h/.cpp`) and a file name (`FMeter.h`);
//  - a unit name (`cxGeometry`, `dxCore`): a file or a name in the code;
//  - on the map also every plain name (`SaveIniFile`, `OnBurst(bytes, pending)`): the map's
//    roads name routines, which must exist. A layer page may name, in plain words, what the
//    design had and is not built here.
#include "tree/TreeScan.h"

#include <string>
#include <vector>

namespace tree {

// The pages the check reads: the map and the pages of its layers.
std::vector<std::string> MapPages(const fs::path& root);
// Every name a page (a file under root/docs) gives that the code lacks, one message each
// ("docs/page.md:line: `name` ...").
std::vector<std::string> MissingNames(const fs::path& root, const std::vector<std::string>& pages);

} // namespace tree
