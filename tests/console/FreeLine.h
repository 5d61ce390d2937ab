#pragma once
// A pseudo-terminal for a program run as an ordinary user: one whose slave no serial lock file
// names. A run that died with its port open (its display ended, or it was killed) leaves its lock
// behind, and in the shared lock folder another user cannot take a lock file away, so the program
// would find the line busy.
#include "PtyPair.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline std::unique_ptr<PtyPair> FreeLine()
{
    std::vector<std::unique_ptr<PtyPair>> taken;
    for (int i = 0; i < 32; ++i) {
        taken.push_back(std::make_unique<PtyPair>());
        std::string name = taken.back()->SlavePath().substr(std::strlen("/dev/"));
        std::replace(name.begin(), name.end(), '/', '_');
        if (::access(("/run/lock/LCK.." + name).c_str(), F_OK) != 0)
            break;
    }
    return std::move(taken.back());
}
