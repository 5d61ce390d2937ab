#pragma once
// What the log files of a folder hold, for the tests of lines written at the close.
#include "platform/rtl/CodePage.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace logfolderlines {

// Every log file of the folder, one after another (none: empty).
inline std::string AllLogs(const std::filesystem::path& folder)
{
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        all += out.str();
    }
    return all;
}

// Whether the bytes hold the line as the log writes it (GBK, CR LF).
inline bool HasLine(const std::string& bytes, const std::string& line)
{
    return ("\n" + bytes).find("\n" + rtl::Utf8ToGbk(line) + "\r\n") != std::string::npos;
}

} // namespace logfolderlines
