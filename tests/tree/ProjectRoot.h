#pragma once
// The checkout the checks of the tree read: the folder that holds the tests.
#include "tests/common/TestPaths.h"
#include "tree/TreeScan.h"

inline tree::fs::path ProjectRoot() { return tree::fs::path(testpaths::TestsDir()).parent_path(); }
