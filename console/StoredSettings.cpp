#include "console/StoredSettings.h"

#include "platform/rtl/IniFiles.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

namespace {

std::string Folded(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

void TStoredSettings::Remember(const rtl::IniText& file, const std::vector<TSetting>& shown)
{
    held_.clear();
    // Each section read once: a composer's list has thousands of keys.
    std::map<std::string, std::map<std::string, std::string>> sections;
    for (const TSetting& s : shown) {
        auto section = sections.find(s.Section);
        if (section == sections.end()) {
            std::map<std::string, std::string> values;
            for (auto& [key, value] : file.Values(s.Section))
                values.emplace(Folded(key), std::move(value));  // the first of duplicates counts
            section = sections.emplace(s.Section, std::move(values)).first;
        }
        const auto value = section->second.find(Folded(s.Key));
        held_[{s.Section, s.Key}] = value != section->second.end() ? value->second : s.Value;
    }
}

bool TStoredSettings::ChangedByRun(const TSetting& setting) const
{
    const auto it = held_.find({setting.Section, setting.Key});
    return it == held_.end() || it->second != setting.Value;
}

void TStoredSettings::Save(rtl::TIniFile& ini, const std::vector<TSetting>& shown, bool whole)
{
    const bool any = std::any_of(shown.begin(), shown.end(), [this](const TSetting& s) { return ChangedByRun(s); });
    std::vector<const TSetting*> written;
    std::exception_ptr notKept;
    // What to write is decided on the text the file holds under the lock, so a key another console
    // added since the start is found there and kept.
    try {
        ini.Update([&](rtl::IniText& text) {
            written.clear();
            // Per section in one pass over the text: a composer's list has thousands of keys.
            std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;
            // The keys each section holds now, asked once per section (names compare without ASCII case).
            std::map<std::string, std::set<std::string>> present;
            const auto holds = [&](const TSetting& s) {
                auto it = present.find(s.Section);
                if (it == present.end()) {
                    std::set<std::string> keys;
                    for (const std::string& key : text.Keys(s.Section))
                        keys.insert(Folded(key));
                    it = present.emplace(s.Section, std::move(keys)).first;
                }
                return it->second.count(Folded(s.Key)) != 0;
            };
            // A record the run left as it was is written only where the file holds none of it: the
            // keys it lacks of a record it holds are gaps of that record, not defaults.
            const bool recordMissing = whole && !any && std::none_of(shown.begin(), shown.end(), holds);
            for (const TSetting& s : shown) {
                const bool write = whole ? any || recordMissing : ChangedByRun(s) || (s.WhereMissing && !holds(s));
                if (!write)
                    continue;
                auto section = std::find_if(sections.begin(), sections.end(), [&s](const auto& e) { return e.first == s.Section; });
                if (section == sections.end())
                    section = sections.insert(sections.end(), {s.Section, {}});
                section->second.emplace_back(s.Key, s.Value);
                written.push_back(&s);
            }
            for (const auto& [section, values] : sections)
                text.SetMany(section, values);
        });
    } catch (const rtl::EIniValueNotKept&) {
        notKept = std::current_exception();
    }
    // Only once the file took them: a save that failed leaves them to be written by the next. A
    // value the file cannot hold is told once, when the run sets it: it counts as the run's last
    // write, so later saves do not tell it again while the run leaves it as it is.
    for (const TSetting* s : written)
        held_[{s->Section, s->Key}] = s->Value;
    if (notKept)
        std::rethrow_exception(notKept);
}
