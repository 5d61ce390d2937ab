#pragma once
// What one owner of settings (the main window, a dialog, the composer's list) holds of the
// settings file: the values its run started from and each value it wrote since. Two consoles may
// share one file and a user may edit it while a console runs, so a save writes back only what this
// run changed; a value the run merely read, written back unchanged, would undo what another wrote
// meanwhile.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rtl {
class IniText;
class TIniFile;
} // namespace rtl

struct TSetting {
    std::string Section;
    std::string Key;
    std::string Value;  // as the owner shows it now
    // Written where the file lacks the key though the run left it as it was: the default the file
    // then shows. False for keys that stay out of the file until a run sets them.
    bool WhereMissing = true;
};

class TStoredSettings {
public:
    // Where the run starts: the file's value of each key it holds, else what the owner shows
    // right after reading (the default). A value the owner shows otherwise than the file holds it
    // (one out of range, shown as its default) is written back by the next save, as a change.
    void Remember(const rtl::IniText& file, const std::vector<TSetting>& shown);
    // One read-merge-write under the settings lock: the keys whose value differs from what the run
    // started from or last wrote are written, a key the run left as it was only where the file
    // lacks it now, and everything else in the file stays as it is. With `whole` the values are
    // one record (a list): a change of any writes them all, so no record is made of two
    // consoles' halves, and a record left as it was only where the file holds none of its keys.
    // Throws rtl::EIniFileException when the file cannot be written, rtl::EIniValueNotKept when
    // values it cannot hold were left out (the others are written).
    void Save(rtl::TIniFile& ini, const std::vector<TSetting>& shown, bool whole = false);

private:
    bool ChangedByRun(const TSetting& setting) const;

    std::map<std::pair<std::string, std::string>, std::string> held_;
};
