#pragma once
// What the tests of settings files share: a file's bytes as they stand, and the file an
// operator's editor writes in UTF-8 with a line GBK cannot hold.
#include "platform/rtl/CodePage.h"

#include <fstream>
#include <sstream>
#include <string>

namespace settingsfiles {

// The bytes on the disk (empty for a file that cannot be read).
inline std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Bytes that read the same as GBK both ways, with no byte order mark and no UTF-8 Chinese ("密"
// in UTF-8 starts E5 AF 86): a file converted whole.
inline bool GbkOnly(const std::string& bytes)
{
    return rtl::Utf8ToGbk(rtl::GbkToUtf8(bytes)) == bytes && bytes.find("\xEF\xBB\xBF") == std::string::npos &&
           bytes.find("\xE5\xAF\x86") == std::string::npos;
}

// A port path GBK cannot hold (ß, ä).
inline const std::string kLostPath = "/dev/serial/by-id/usb-Straße_GmbH_Zähler-if00";
// The editor's file: a byte order mark, the plain test's neighbour, that port and a password.
inline const std::string kWritten =
    "\xEF\xBB\xBF[系统]\r\n测试类型=2\r\n串口设备=" + kLostPath + "\r\n[电表]\r\n密码=246813\r\n";

}  // namespace settingsfiles
