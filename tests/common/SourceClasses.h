#pragma once
// The classes a source folder declares, read from the class heads of its headers
// ("class X : public Y, ..."), so that a test can find every class of a kind the code has now,
// also one added after the test was written.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace sourceclasses {

inline bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Class name -> its first public base (without namespace), for every header under `folder`.
inline std::map<std::string, std::string> FirstBases(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> bases;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        std::size_t at = 0;
        auto skipSpace = [&] {
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
                ++at;
        };
        // A name, qualified or not.
        auto word = [&] {
            skipSpace();
            const std::size_t start = at;
            for (;;) {
                if (at < s.size() && IsNameChar(s[at]))
                    ++at;
                else if (s.compare(at, 2, "::") == 0)
                    at += 2;
                else
                    break;
            }
            return s.substr(start, at - start);
        };
        while ((at = s.find("class ", at)) != std::string::npos) {
            // Only the keyword itself, not the tail of another word.
            if (at > 0 && IsNameChar(s[at - 1])) {
                at += 6;
                continue;
            }
            at += 6;
            const std::string name = word();
            std::string next = word();
            if (next == "final")
                next = word();
            skipSpace();
            if (name.empty() || !next.empty() || at >= s.size() || s[at] != ':')
                continue;
            ++at;
            if (word() != "public")
                continue;
            std::string base = word();
            if (const std::size_t colon = base.rfind("::"); colon != std::string::npos)
                base = base.substr(colon + 2);
            bases[name] = base;
        }
    }
    return bases;
}

// The classes under `folder` that derive, directly or through other classes of the folder, from
// one of `roots`, leaving out those that derive from one of `excluded` (or are one).
inline std::set<std::string> DerivedFrom(const std::filesystem::path& folder, const std::set<std::string>& roots,
                                         const std::set<std::string>& excluded = {})
{
    const std::map<std::string, std::string> bases = FirstBases(folder);
    std::set<std::string> found;
    for (const auto& [name, first] : bases) {
        std::string base = first;
        bool out = excluded.count(name) > 0;
        for (int depth = 0; depth < 32 && !out && !roots.count(base); ++depth) {
            out = excluded.count(base) > 0;
            const auto up = bases.find(base);
            if (up == bases.end())
                break;
            base = up->second;
        }
        if (!out && roots.count(base))
            found.insert(name);
    }
    return found;
}

} // namespace sourceclasses
