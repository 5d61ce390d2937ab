// The seeded-walk harness: which seeds a run plays, and what a failing seed tells.
#include "common/SeededWalk.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for the scope.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
    ~Env() { ::unsetenv(name_); }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* name_;
};

std::string ThisTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// The failures a run of a walk reports, caught, each as its text.
std::vector<std::string> FailuresOf(const std::function<void()>& run)
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        run();
    }
    std::vector<std::string> texts;
    for (int i = 0; i < failures.size(); ++i)
        texts.push_back(failures.GetTestPartResult(i).message());
    return texts;
}

// A walk of this test whose seed 7 takes one step and then ends the program by `end`.
void PlayASeedThatEnds(const char* name, const std::function<void()>& end)
{
    const walk::Walk w(name, ThisTest());
    w.Run({7}, [&end](walk::Seed, walk::Log& log) {
        log.Step("the step before the end");
        end();
        return std::string();
    });
}

// What the dying program prints of that seed: the walk, the seed, its step and its replay line.
std::string TheSeedNamedAsItDies(const std::string& name)
{
    return "walk " + name + ", seed 7(.|\\n)*the step before the end(.|\\n)*replay: " + name + "_SEEDS=7 ";
}

TEST(SeededWalk, ReadsListsAndRangesOfSeeds)
{
    const struct {
        const char* text;
        std::vector<walk::Seed> seeds;
    } cases[] = {
        {"", {}},
        {"7", {7}},
        {"1-3,9", {1, 2, 3, 9}},
        {"5,,0x10", {5, 16}},
        {"18446744073709551615", {18446744073709551615u}},
        {"4-2", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(walk::ParseSeeds(c.text), c.seeds) << c.text;
}

// The failure names the walk, the seed and what broke, shows the first and the last lines of the
// step log, and gives the line that replays the seed in this very test; no seed plays after it.
TEST(SeededWalk, AFailingSeedTellsWhatBrokeItsLastStepsAndItsReplayAndEndsTheWalk)
{
    const walk::Walk w("WALKTEST_FAILING", ThisTest(), {.logLines = 3});
    std::vector<walk::Seed> played;
    const auto failures = FailuresOf([&] {
        w.Run({4, 5, 6}, [&](walk::Seed seed, walk::Log& log) {
            played.push_back(seed);
            for (int i = 0; i < 10; ++i)
                log.Step("step " + std::to_string(i));
            return seed == 5 ? std::string("the rule broke") : std::string();
        });
    });
    EXPECT_EQ(played, (std::vector<walk::Seed>{4, 5}));
    ASSERT_EQ(failures.size(), 1u);
    const std::string& text = failures[0];
    for (const std::string& part :
         {std::string("walk WALKTEST_FAILING, seed 5: the rule broke\nits last steps:\nwalk WALKTEST_FAILING, seed 5\n"
                      "  ... (7 lines left out)\n  step 7\n  step 8\n  step 9\n"),
          std::string("replay: WALKTEST_FAILING_SEEDS=5 "), "--gtest_filter='" + ThisTest() + "'"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nnot in\n" << text;
}

// A check of the test's own inside a seed carries the seed and its replay line.
TEST(SeededWalk, ACheckFailingInsideASeedNamesTheSeedAndItsReplay)
{
    const walk::Walk w("WALKTEST_CHECK", ThisTest());
    const auto failures = FailuresOf([&] {
        w.Run({12}, [](walk::Seed, walk::Log&) {
            ADD_FAILURE() << "a check";
            return std::string();
        });
    });
    ASSERT_EQ(failures.size(), 1u);
    const std::string& text = failures[0];
    EXPECT_NE(text.find("walk WALKTEST_CHECK, seed 12\nreplay: WALKTEST_CHECK_SEEDS=12 "), std::string::npos) << text;
}

// NAME_SEEDS replaces the fixed seeds, wins over NAME_SECONDS, and a test plays only the seeds it
// owns; fresh seeds are its own and below the bits the walk's generator takes.
TEST(SeededWalk, GivenAndFreshSeedsAreTheTestsOwn)
{
    const walk::Walk w("WALKTEST_OWN", ThisTest(), {.seedBits = 8});
    std::vector<walk::Seed> played;
    const auto play = [&](walk::Seed seed, walk::Log&) {
        played.push_back(seed);
        return std::string();
    };
    const auto ofKind = [](walk::Seed kind) { return [kind](walk::Seed s) { return s % 3 == kind; }; };
    {
        const Env seeds("WALKTEST_OWN_SEEDS", "1-7,300");
        w.Run({2}, play, ofKind(1));
        EXPECT_EQ(played, (std::vector<walk::Seed>{1, 4, 7}));
        played.clear();
        const Env seconds("WALKTEST_OWN_SECONDS", "1");
        EXPECT_EQ(w.FreshSeconds(), 0);
        w.Run({2}, play, ofKind(1));
        EXPECT_EQ(played, (std::vector<walk::Seed>{1, 4, 7})) << "given seeds win over fresh ones";
    }
    played.clear();
    {
        const Env seconds("WALKTEST_OWN_SECONDS", "1");
        w.Run({2}, play, ofKind(2));
    }
    ASSERT_FALSE(played.empty());
    for (walk::Seed seed : played)
        EXPECT_TRUE(seed < 256 && seed % 3 == 2) << seed;
    played.clear();
    w.Run({2, 5}, play, ofKind(2));
    EXPECT_EQ(played, (std::vector<walk::Seed>{2, 5}));
}

// A play that throws fails the test naming the seed, what it threw and its replay, and leaves no
// pointer to its step log behind: a later ending signal has no seed to tell.
TEST(SeededWalk, ASeedWhosePlayThrowsFailsNamedAndLeavesNothingBehind)
{
    const walk::Walk w("WALKTEST_THROWING", ThisTest());
    const struct {
        const char* how;
        std::function<void()> thrower;
        const char* told;
    } cases[] = {
        {"a standard exception", [] { throw std::runtime_error("no such record"); }, "the play threw: no such record"},
        {"any other value", [] { throw 42; }, "the play threw an exception of an unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        std::vector<walk::Seed> played;
        const auto failures = FailuresOf([&] {
            w.Run({8, 9}, [&](walk::Seed seed, walk::Log& log) {
                played.push_back(seed);
                log.Step("the step that throws");
                c.thrower();
                return std::string();
            });
        });
        EXPECT_EQ(played, (std::vector<walk::Seed>{8}));
        ASSERT_EQ(failures.size(), 1u);
        const std::string& text = failures[0];
        for (const std::string& part : {"walk WALKTEST_THROWING, seed 8: " + std::string(c.told), std::string("the step that throws"),
                                        std::string("replay: WALKTEST_THROWING_SEEDS=8 ")})
            EXPECT_NE(text.find(part), std::string::npos) << part << "\nnot in\n" << text;
        ::testing::internal::CaptureStderr();
        walk::PrintTheSeedBeingPlayed("a later signal");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// A walk run from a test its filter does not name would be missed by scripts/walk.
TEST(SeededWalk, AWalkRunFromATestItsFilterMissesFails)
{
    EXPECT_FATAL_FAILURE(
        {
            const walk::Walk other("WALKTEST_ELSEWHERE", "SomeOtherSuite.*");
            other.Run({1}, [](walk::Seed, walk::Log&) { return std::string(); });
        },
        "does not name SeededWalk.AWalkRunFromATestItsFilterMissesFails");
    EXPECT_TRUE(walk::FilterNames("A.b:Monkey/Plays.*/grids_*", "Monkey/Plays.SeededSequencesEndCleanly/grids_memo"));
    EXPECT_FALSE(walk::FilterNames("A.b:Monkey/Plays.*/grids_*", "Monkey/Plays.SeededSequencesEndCleanly/editors_memo"));
    EXPECT_TRUE(walk::FilterNames("A.?", "A.b"));
}

// A seed that crashes the program names itself and its replay as the program dies (a sanitizer's
// report comes first in the sanitized tree).
TEST(SeededWalk, ASeedThatCrashesTheProgramNamesItselfAsItDies)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PlayASeedThatEnds("WALKTEST_CRASHING", [] { std::raise(SIGSEGV); }), TheSeedNamedAsItDies("WALKTEST_CRASHING"));
}

// A seed that ends the program names itself and its replay as the program dies, whatever ends it:
// an abort (an assertion of Qt's or of the library, which the sanitizers leave to the system), or
// the time limit scripts/walk and scripts/test put on a process that hangs (SIGTERM), or an
// interrupt from the terminal (SIGINT).
TEST(SeededWalk, ASeedThatEndsTheProgramByAbortOrByItsTimeLimitNamesItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* how;
        int signal;
    } cases[] = {{"an abort", SIGABRT}, {"the time limit's SIGTERM", SIGTERM}, {"an interrupt", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EXIT(PlayASeedThatEnds("WALKTEST_DYING", [&] { std::raise(c.signal); }), ::testing::KilledBySignal(c.signal),
                    TheSeedNamedAsItDies("WALKTEST_DYING"));
    }
}

// A seed replays from its line as it played: a setting of the walk's own under its prefix that
// changes what a seed plays (the monkey's MONKEY_ACTIONS, which scripts/monkey sets to 60 where a
// seed plays 40 without it) travels in the replay line, one set empty too (set is not unset).
TEST(SeededWalk, TheReplayLineCarriesTheWalksOwnSettings)
{
    const walk::Walk w("WALKTEST_SET", ThisTest());
    const Env actions("WALKTEST_SET_ACTIONS", "60");
    const Env empty("WALKTEST_SET_EMPTY", "");
    const auto failures = FailuresOf([&] {
        w.Run({3}, [](walk::Seed, walk::Log& log) {
            log.Step("action 50 of 60");
            return std::string("broke at action 50");
        });
    });
    ASSERT_EQ(failures.size(), 1u);
    const std::string& text = failures[0];
    const std::size_t replay = text.find("replay: ");
    ASSERT_NE(replay, std::string::npos) << text;
    EXPECT_NE(text.find("WALKTEST_SET_ACTIONS=60", replay), std::string::npos) << text;
    EXPECT_NE(text.find("WALKTEST_SET_EMPTY='' ", replay), std::string::npos) << "a setting set empty is set\n" << text;
}

// A seed whose play overflows the stack names itself as the program dies: the handler runs on a
// stack of its own (the sanitizers report the overflow first with theirs).
volatile int deepestCall = 1 << 30;   // never reached: the stack ends first

int Deeper(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth >= deepestCall)
        return frame[0];
    return Deeper(depth + 1) + frame[0];
}

TEST(SeededWalk, ASeedThatOverflowsTheStackNamesItself)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PlayASeedThatEnds("WALKTEST_DEEP", [] { (void)Deeper(0); }), TheSeedNamedAsItDies("WALKTEST_DEEP"));
}

} // namespace
