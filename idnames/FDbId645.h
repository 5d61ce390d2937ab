#pragma once
// The data-identifier names: identifier texts and their meanings from table T_DataCode645 of the
// database "DIData.mdb", read with mdbtools. The console gives the meter the reader
// (DatabaseDataIds), so that the engine itself links no database library.
#include "meter/FDataIds.h"

#include <string>
#include <vector>

class TDmId645 {
public:
    // The database file; "DIData.mdb" in the working directory by default.
    explicit TDmId645(std::string databasePath = "DIData.mdb");

    // Appends the identifiers in database order; true when at least one record was read. A file
    // that is missing, is not a database or has no table T_DataCode645 appends nothing. The
    // texts come out as UTF-8 whatever the environment asks of the database library.
    bool LoadDataCodes(std::vector<_StIdRdHlj97>& list);

    const std::string& DatabasePath() const { return Path; }
    // Why the last LoadDataCodes read nothing, in the operator's words ("" when the database
    // opened, also when its table was empty).
    const std::string& Error() const { return LastError; }

private:
    std::string Path;
    std::string LastError;
};

// The names of the database as the meter takes them when it is built: the reason it gave none is
// "<path>打开失败:<why>", and an exception of the database library is raised again with the
// same head.
TDataIdSource DatabaseDataIds(std::string databasePath = "DIData.mdb");
