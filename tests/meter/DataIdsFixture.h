#pragma once
// The identifier names of the fixture database, read from its UTF-8 copy
// (tests/fixtures/T_DataCode645.csv, the rows of DIData.mdb in their order): the meter's tests and
// benchmark give the meter these, and link no database reader.
#include "meter/FDataIds.h"

#include <fstream>
#include <string>
#include <vector>
#include "tests/common/TestPaths.h"

inline std::vector<_StIdRdHlj97> FixtureDataIds()
{
    std::vector<_StIdRdHlj97> list;
    std::ifstream csv(testpaths::FixturesDir() + "/T_DataCode645.csv");
    std::string line;
    std::getline(csv, line);  // the header
    while (std::getline(csv, line)) {
        const std::size_t name = line.find(',');
        const std::size_t meaning = line.find(',', name + 1);
        if (name != std::string::npos && meaning != std::string::npos)
            list.push_back({line.substr(0, name), line.substr(name + 1, meaning - name - 1)});
    }
    return list;
}
