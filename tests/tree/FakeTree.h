#pragma once
// A small tree of files in a temporary folder, for showing what the checks of the whole tree
// find; removed with the object.
#include "tree/TreeScan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

class FakeTree {
public:
    FakeTree()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = tree::fs::temp_directory_path() / ("ammerlin-tree-" + std::string(test->test_suite_name()) + "-" +
                                                   test->name() + "-" + std::to_string(::getpid()));
        tree::fs::remove_all(root_);
    }
    ~FakeTree() { tree::fs::remove_all(root_); }
    FakeTree(const FakeTree&) = delete;
    FakeTree& operator=(const FakeTree&) = delete;

    void Write(const std::string& path, const std::string& text) const
    {
        const tree::fs::path file = root_ / path;
        tree::fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    const tree::fs::path& Root() const { return root_; }

private:
    tree::fs::path root_;
};

// The map of a fake tree: two toolkit layers, the lower one allowed a Qt unit.
inline const char* FakeMap()
{
    return R"(# Architecture

## Layers, bottom up

| folder | owns | depends on | page |
|---|---|---|---|
| `toolkit/core` | the foundation | Qt | [core.md](core.md) |
| `toolkit/grid` | the grid | core | [grid.md](grid.md) |

### Qt in the toolkit

| units | Qt | why |
|---|---|---|
| `toolkit/core/cxQt` | `QImage` | pictures |

## Roads
)";
}
