/*
 * Builds each folder's path once, on the first call, and returns a reference to that static
 * string.
 */
#include "common/TestPaths.h"

namespace testpaths {

const std::string& TestsDir() {
    // Adjacent literals join at compile time, so the macro must expand to a quoted string.
    static const std::string dir = AMMERLIN_SOURCE_ROOT "/tests";
    return dir;
}

const std::string& FixturesDir() {
    static const std::string dir = AMMERLIN_SOURCE_ROOT "/tests/fixtures";
    return dir;
}

const std::string& DataDir() {
    static const std::string dir = AMMERLIN_SOURCE_ROOT "/data";
    return dir;
}

}  // namespace testpaths
