// What opening a port path tells the operator, for the tests of every kind of path.
#pragma once

#include "console/MSComm.h"

#include <string>

namespace portcause {

// What opening `path` says after "打开失败:"; "(opened)" when it opened.
inline std::string CauseOfOpening(const std::string& path)
{
    TMSComm comm;
    comm.SetDevice(path);
    if (comm.Open()) {
        comm.Close();
        return "(opened)";
    }
    const std::string said = comm.LastError();
    const std::size_t at = said.find("打开失败:");
    return at == std::string::npos ? "(no cause) " + said : said.substr(at + std::string("打开失败:").size());
}

// Whether the text holds a Latin letter (the program's words are Chinese; a command is the only Latin).
inline bool HasLatin(const std::string& text)
{
    for (const char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            return true;
    return false;
}

} // namespace portcause
