#pragma once
// The undo written out by hand: `try { ... } catch (...) { X; throw; } ... X;`, a step undone on
// both ways out of a block, whatever the spelling: the handler (for everything, or for a type,
// `catch (const std::exception&)`, which skips the undo on any other exception) hands
// the exception on (`throw;` or std::rethrow_exception) after steps that the code after the block
// repeats, in any order, with code between, through `this->` or not, as a statement, an if's or a
// return's, braced or not, or evaluated in a condition after it (`if (--lock_ == 0)`,
// `if (auto failed = restore())`); or that the try repeats after its first statement (before what
// it hands back or does next); the code after a try that stands in an if's block runs on past the
// if. The helpers say it once and hold where the hand-written form does not (a handler in the
// block that freed the object: vcl::UndoScope and cx::FlagScope given an Alive leave it alone; an
// undo that throws while an exception leaves: the first exception goes on).
#include "tree/TreeScan.h"

#include <string>
#include <vector>

namespace tree {

// One hand-written block: where its catch stands, what the catch takes ("...", "const std::exception&")
// and its undo step X, spaces folded ("EndUpdate();").
struct HandBlock {
    std::string path;
    int line = 0;
    std::string clause;
    std::string undo;
};

// The blocks of a text of code: a catch, for everything or for a type, whose block hands the
// exception on after one or more statements, each of which stands again in the code after the
// try's handlers (the rest of the enclosing block, and past a loop the try stands in, the block
// that holds the loop). The handlers of one try that each do so are one block, at the first.
std::vector<HandBlock> HandBlocksIn(const CodeFile& file);
// The blocks of every file of the map's layers under root (the tests, benchmarks and fuzz targets
// not read), one message each; an entry of `allowed` ("path: undo") leaves out one block of its
// file with that undo step.
std::vector<std::string> HandWrittenUndoBlocks(const fs::path& root, const std::vector<std::string>& allowed);

} // namespace tree
