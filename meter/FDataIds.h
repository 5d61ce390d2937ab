#pragma once
// The data-identifier names the meter shows beside an identifier it reads (its IdName text), and
// where it takes them from: the meter reads no file itself; the console gives it the reader of
// DIData.mdb (idnames/FDbId645.h).
#include <functional>
#include <string>
#include <vector>

// One identifier and its meaning.
struct _StIdRdHlj97 {
    std::string Di_Name;
    std::string Di_Meanings;
};

// Appends the names to the list and answers why it gave none, in the operator's words ("" when
// its source opened, also when that held no names). It may raise: the meter then works on without
// names, and the exception's text is what the operator is told.
using TDataIdSource = std::function<std::string(std::vector<_StIdRdHlj97>& list)>;
