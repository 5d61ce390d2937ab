#pragma once
// One harness for the tests' seeded random walks: a walk plays sequences of random steps, each
// drawn from one seed, so that a seed that fails replays alone.
//
// A walk has a name (OBJECT_ROW), the prefix of its environment, and names its tests (a
// GoogleTest filter). Every test program lists its walks (the test SeededWalks.Listed), and
// scripts/walk runs any of them with fresh seeds for a given time.
//   NAME_SEEDS=5,9,100-120   plays those seeds (a failure's replay line gives one);
//   NAME_SECONDS=N           plays fresh seeds for N seconds and ends with the line
//                            "walk NAME: N seeds, N steps in N s (the test)"; given seeds win
//                            over it;
//   NAME_TRACE=1             prints every line of the step log as it is written;
//   NAME_<ANY>=value         a setting of the walk's own (MONKEY_ACTIONS=60): every other
//                            variable under the prefix is one, and the replay line carries those
//                            set (one set empty as NAME_X='');
// without NAME_SEEDS or NAME_SECONDS the walk's fixed seeds play: a few plain seeds and every seed
// that ever failed, kept with a line saying what it found.
//
// A seed that fails fails the test with the walk's name and seed, what broke, the last lines of
// its step log and the line that replays it, and so does a seed whose play throws; a seed that ends
// the program (a sanitizer's report, a crash, a stack overflow, an abort, the SIGTERM of a time
// limit or a SIGINT, a hang a watchdog stops) prints the same as the program dies, by write(2) alone of what was made before the seed played. The walk goes on to no
// further seed once one failed: what a failed sequence left behind is no ground for the next.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace walk {

using Seed = std::uint64_t;

// The seeds first..last.
std::vector<Seed> Range(Seed first, Seed last);
// The seeds of a text "5,9,100-120" (a list, ranges first-last among it).
std::vector<Seed> ParseSeeds(const std::string& text);

// What a sequence did, step by step: its first line (which walk and seed) and its last lines, for
// the failure text; each line printed as it comes when the walk is traced.
class Log {
public:
    Log(std::string head, std::size_t keep, bool trace);

    // A step of the sequence (counted), and a line that tells more of the step it belongs to.
    void Step(const std::string& line);
    void Note(const std::string& line);

    int Steps() const { return steps_; }
    bool Traced() const { return trace_; }
    const std::string& Head() const { return head_; }
    // The head, "...(N lines left out)" if any were, and the last lines, one a line.
    std::string Text() const;
    // The same written to the standard error by write(2) alone, as a dying program may.
    void WriteDying() const;

private:
    std::string head_;
    std::size_t keep_;
    bool trace_;
    std::deque<std::string> lines_;
    long dropped_ = 0;
    int steps_ = 0;
};

// One seed's play: answers what broke ("" when the sequence held). It may also fail the test by
// GoogleTest's own checks (EXPECT_EQ ...): each of their messages then names the seed and its
// replay line.
using Play = std::function<std::string(Seed seed, Log& log)>;
// Which seeds are a test's own, for a walk spread over several tests (an editor kind and a part
// of its seeds each): worked out from the seed alone, so that a seed's replay line names the one
// test that plays it. Given seeds that are not the test's own are left out, fresh ones are drawn
// among its own.
using Owns = std::function<bool(Seed seed)>;

struct Options {
    // Fresh seeds stay below 2^seedBits (a walk whose generator takes a 32-bit seed prints only
    // seeds it can tell apart).
    unsigned seedBits = 64;
    // The last lines of the step log a failure shows.
    std::size_t logLines = 40;
};

class Walk {
public:
    // Registers the walk: `name` is its environment's prefix, `tests` the GoogleTest filter of the
    // tests that run it (patterns separated by ':').
    Walk(std::string name, std::string tests, Options options = {});
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Plays this run's seeds inside a GoogleTest test that `tests` names: NAME_SEEDS's, fresh ones
    // for NAME_SECONDS, or else `fixed`; of the given and fresh ones only those `owns` calls the
    // test's own (every seed when it is empty).
    void Run(const std::vector<Seed>& fixed, const Play& play, const Owns& owns = {}) const;

    const std::string& Name() const { return name_; }
    const std::string& Tests() const { return tests_; }
    // The number of seconds NAME_SECONDS asks for (0 when unset, or when NAME_SEEDS gives seeds):
    // a walk that plays longer in one seed may look.
    int FreshSeconds() const;
    // Whether this run plays the fixed seeds (neither NAME_SEEDS nor NAME_SECONDS given): a check
    // over all of them (enough parts freed over the sequences) holds for those, not for any one.
    bool PlaysFixedSeeds() const;
    // A setting of the walk's own, NAME_<suffix> ("" when unset): what a walk reads of its
    // environment it reads under its prefix, and so it travels in the replay line.
    std::string Setting(const std::string& suffix) const;
    // The walk's settings set in this run, " NAME_X=value" each: every variable under its prefix
    // but SEEDS, SECONDS and TRACE.
    std::string Settings() const;

private:
    std::string Env(const char* suffix) const;
    bool GivesSeeds() const;

    std::string name_;
    std::string tests_;
    Options options_;
};

// The walks of this program, in the order they were made.
const std::vector<const Walk*>& Walks();
// Whether a test's full name (Suite.Name) is among a filter's patterns ('*', '?', ':' between).
bool FilterNames(const std::string& filter, const std::string& test);
// Prints what the seed being played did and its replay line, with `why`, as the program ends by
// a watchdog of the walk's own (a hang); async-signal-safe enough for a dying process.
void PrintTheSeedBeingPlayed(const char* why);

} // namespace walk
