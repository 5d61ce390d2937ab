#pragma once
// Where the settings file lives: next to the executable, named after it with ".INI"; where that
// folder or file cannot be written (an installed program, a read-only file), under the user's
// configuration folder.
#include <string>

struct TSettingsLocation {
    std::string Path;
    // Why the file is not the one next to the executable, and where it is instead: what the
    // operation log says once at start. Empty when it is the one next to the executable.
    std::string Note;
};

// The rule itself: `exePath` with its extension replaced by ".INI" when its folder (and the file,
// if it exists) can be written, else the same file name in `configDir`, which is created and, on
// first use, seeded with a copy of the file next to the executable that the user can write.
TSettingsLocation SettingsLocationFor(const std::string& exePath, const std::string& configDir);
// The running program's, worked out once (the seeding copy is made then).
const TSettingsLocation& SettingsLocation();
// Its path.
std::string SettingsFilePath();
// Readies the file before it is read: one saved as UTF-8 (as editors on Linux may save it) is
// rewritten in GBK with CR LF line ends, which the program reads and writes. Text that is valid
// UTF-8 and holds bytes above 127 is taken as UTF-8; GBK text almost never is. A file that cannot
// be rewritten (a full disk) stays as written and is read as converted for the run
// (rtl::ReadIniFileAs). Returns what the operator should be told (the conversion, or why the file
// cannot be read or converted), or nothing.
std::string PrepareSettingsFile(const std::string& path);
