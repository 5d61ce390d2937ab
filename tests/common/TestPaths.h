#pragma once

// Where the tests find the project's files: its tests folder, the shared fixtures and the
// program's data. The folders are compiled into one small unit only (TestPaths.cpp), never as a
// compiler option of every test unit: an absolute path in the options would make each checkout
// of the project miss the shared compiler cache for every test file.
#include <string>

namespace testpaths {

const std::string& TestsDir();     // <checkout>/tests
const std::string& FixturesDir();  // <checkout>/tests/fixtures
const std::string& DataDir();      // <checkout>/data

// The program as built beside the tests; only the console's tests, which start it, have it
// (they are compiled with AMMERLIN_HAS_PROGRAM).
const std::string& ProgramFile();

}  // namespace testpaths
