/*
 * Hands out AMMERLIN_BIN as one shared string.
 */
#include "tests/common/TestPaths.h"

namespace testpaths {

const std::string& ProgramFile() {
    // Built on the first call, so other files' static initializers can use it.
    static const std::string file = AMMERLIN_BIN;
    return file;
}

}  // namespace testpaths
