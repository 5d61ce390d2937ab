#pragma once
// Builds DL/T 645 frames as they stand on the line, for the tests of every subsystem.
#include <cstdint>
#include <vector>

#include "meter/FFunct.h"

namespace testsupport {

// 68 A0..A5 68 C L DATA CS 16, with the data as it stands on the line: the 33H already added, or
// bytes a test wants there as they are.
inline std::vector<std::uint8_t> MakeLineFrame(const std::vector<std::uint8_t>& addr, std::uint8_t c,
                                               const std::vector<std::uint8_t>& lineData)
{
    std::vector<std::uint8_t> f = {0x68};
    f.reserve(addr.size() + lineData.size() + 6);
    f.insert(f.end(), addr.begin(), addr.end());
    f.push_back(0x68);
    f.push_back(c);
    f.push_back(static_cast<std::uint8_t>(lineData.size()));
    for (std::uint8_t b : lineData)
        f.push_back(b);  // (not insert: GCC 12 warns falsely about its copy)
    f.push_back(ByteSum(f.data(), static_cast<int>(f.size())));
    f.push_back(0x16);
    return f;
}

// 68 A0..A5 68 C L DATA+33H CS 16.
inline std::vector<std::uint8_t> MakeFrame(const std::vector<std::uint8_t>& addr, std::uint8_t c,
                                           const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> lineData;
    lineData.reserve(data.size());
    for (std::uint8_t b : data)
        lineData.push_back(static_cast<std::uint8_t>(b + 0x33));
    return MakeLineFrame(addr, c, lineData);
}

} // namespace testsupport
