#pragma once
// The monkey's test (Monkey.h) on a kind of the lifetime table: each seed plays one sequence of
// user actions with the kind built where the seed puts it, then the form (or a new one if a
// handler freed it) must still take the focus and typed keys, with nothing left open. A test
// program derives it for its own kinds and runs it as the walk MONKEY (tests/common/SeededWalk.h).
//
// Where a kind stands is the seed's: the kinds of the table stand on a form or in a modal dialog,
// the editors in place in a grid of one record, in bands or in a multi-record grid, a Qt dialog
// (the console's delay dialog) shown modally, as its program shows it, or on its own.
// MONKEY_ACTIONS=<n> sets the actions of a sequence (40, or the length a fixed seed failed in).
#include "tests/toolkit/lifetime/Monkey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QDialog;

namespace lifetime {

enum class Stand { Form, Dialog, SingleRecordGrid, BandsGrid, MultiRecordGrid, QtModal, QtModeless };

struct MonkeyKind {
    std::string name;   // the test's
    Kind kind;
    std::vector<Stand> places;
    bool menu;
    // The Qt dialog the kind shows, for the places QtModal and QtModeless.
    std::function<QDialog*()> dialog = {};
};

// The kinds of the table as the monkey plays them: where each stands, by its name.
std::vector<MonkeyKind> MonkeyKindsOf(const std::vector<LayerKind>& kinds);

// A seed that failed once on a kind: it plays on every run, as long as it did then.
struct FixedSeed {
    const char* kind;
    std::uint64_t seed;
    int actions = 40;   // the length of the sequence it failed in
};

class MonkeyPlays : public EveryEvent {
protected:
    virtual const MonkeyKind& TheKind() const = 0;
    // The seeds that failed once, of every kind of the program.
    virtual std::span<const FixedSeed> FailedOnce() const = 0;

    // 1 and 2, and every seed that failed once on the kind.
    std::vector<std::uint64_t> FixedSeeds() const;
    int ActionsOf(std::uint64_t seed) const;
    // One sequence, its actions written to the seed's log.
    void Play(std::uint64_t seed, walk::Log& log);

private:
    void GiveMenu(Subject& s);
    void Remember();
    void ExpectTheFormStillTakesKeys();
    std::string State() const;

    vcl::Alive formAlive_, mainAlive_, otherAlive_;
};

// The walk MONKEY: the monkey's test of every program runs it.
const walk::Walk& MonkeyWalk();

// The monkey's test of a program: `Base` (MonkeyPlays, or a fixture that stands on it), the
// program's kinds (`Kinds()`, one test each) and the seeds that failed once on them (`Failed`):
//     using Plays = MonkeyTest<MonkeyPlays, MonkeyKinds, failedOnce>;
//     TEST_P(Plays, SeededSequencesEndCleanly) { PlaySeeds(); }
//     INSTANTIATE_TEST_SUITE_P(Monkey, Plays, Plays::Params(), Plays::NameOf);
template <class Base, const std::vector<MonkeyKind>& (*Kinds)(), const auto& Failed>
class MonkeyTest : public Base, public ::testing::WithParamInterface<std::size_t> {
public:
    static auto Params() { return ::testing::Range<std::size_t>(0, Kinds().size()); }
    static std::string NameOf(const ::testing::TestParamInfo<std::size_t>& info) { return Kinds()[info.param].name; }

protected:
    const MonkeyKind& TheKind() const override { return Kinds()[this->GetParam()]; }
    std::span<const FixedSeed> FailedOnce() const override { return Failed; }

    // The seeds of this run on the kind: the fixed ones, or those the walk's environment gives.
    void PlaySeeds()
    {
        MonkeyWalk().Run(this->FixedSeeds(), [this](walk::Seed seed, walk::Log& log) {
            this->Play(seed, log);
            return std::string();
        });
    }
};

} // namespace lifetime
