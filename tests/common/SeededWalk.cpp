#include "common/SeededWalk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define WALK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WALK_SANITIZED 1
#endif
#endif
#ifdef WALK_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace walk {

std::vector<Seed> Range(Seed first, Seed last)
{
    std::vector<Seed> seeds;
    for (Seed s = first; s <= last && s >= first; ++s)
        seeds.push_back(s);
    return seeds;
}

std::vector<Seed> ParseSeeds(const std::string& text)
{
    std::vector<Seed> seeds;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty())
            continue;
        const std::size_t dash = item.find('-');
        const Seed first = std::strtoull(item.c_str(), nullptr, 0);
        if (dash == std::string::npos) {
            seeds.push_back(first);
            continue;
        }
        for (Seed s : Range(first, std::strtoull(item.c_str() + dash + 1, nullptr, 0)))
            seeds.push_back(s);
    }
    return seeds;
}

// ---- the step log -----------------------------------------------------------------------------

Log::Log(std::string head, std::size_t keep, bool trace) : head_(std::move(head)), keep_(keep), trace_(trace)
{
    if (trace_)
        std::fprintf(stderr, "%s\n", head_.c_str());
}

void Log::Step(const std::string& line)
{
    ++steps_;
    Note(line);
}

void Log::Note(const std::string& line)
{
    if (trace_)
        std::fprintf(stderr, "  %s\n", line.c_str());
    lines_.push_back(line);
    if (lines_.size() > keep_) {
        lines_.pop_front();
        ++dropped_;
    }
}

std::string Log::Text() const
{
    std::string text = head_ + "\n";
    if (dropped_ > 0)
        text += "  ... (" + std::to_string(dropped_) + " lines left out)\n";
    for (const std::string& line : lines_)
        text += "  " + line + "\n";
    return text;
}

// ---- the walks of the program -------------------------------------------------------------------

namespace {

std::vector<const Walk*>& Registry()
{
    static std::vector<const Walk*> walks;
    return walks;
}

bool GlobMatches(const char* pattern, const char* end, const char* text)
{
    if (pattern == end)
        return *text == '\0';
    if (*pattern == '*')
        return GlobMatches(pattern + 1, end, text) || (*text && GlobMatches(pattern, end, text + 1));
    if (!*text)
        return false;
    return (*pattern == '?' || *pattern == *text) && GlobMatches(pattern + 1, end, text + 1);
}

const std::string& ProgramPath()
{
    static const std::string program = [] {
        char path[4096];
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        return n > 0 ? std::string(path, std::size_t(n)) : std::string("the test program");
    }();
    return program;
}

std::string CurrentTest()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

int FailedParts()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    int failed = 0;
    if (info)
        for (int i = 0; i < info->result()->total_part_count(); ++i)
            failed += info->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

// The seed being played, for a program that dies in it.
struct Playing {
    const Log* log = nullptr;
    std::string replay;
};
Playing playing;

extern "C" void PrintWhatDied()
{
    PrintTheSeedBeingPlayed("the program ended");
}

#ifndef WALK_SANITIZED
extern "C" void OnFatalSignal(int sig)
{
    PrintWhatDied();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
#endif

void PrintTheSeedWhenDying()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#ifdef WALK_SANITIZED
    // The sanitizers report first, then call this as they end the program.
    __sanitizer_set_death_callback(PrintWhatDied);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, OnFatalSignal);
#endif
}

} // namespace

const std::vector<const Walk*>& Walks() { return Registry(); }

bool FilterNames(const std::string& filter, const std::string& test)
{
    std::size_t begin = 0;
    while (begin <= filter.size()) {
        std::size_t end = filter.find(':', begin);
        if (end == std::string::npos)
            end = filter.size();
        if (GlobMatches(filter.data() + begin, filter.data() + end, test.c_str()))
            return true;
        begin = end + 1;
    }
    return false;
}

void PrintTheSeedBeingPlayed(const char* why)
{
    if (!playing.log)
        return;
    const std::string text = std::string("\n") + why + " in " + playing.log->Head() + "; its last steps:\n" +
                             playing.log->Text() + playing.replay + "\n";
    [[maybe_unused]] const auto written = ::write(2, text.data(), text.size());
}

// ---- a walk -----------------------------------------------------------------------------------

Walk::Walk(std::string name, std::string tests, Options options)
    : name_(std::move(name)), tests_(std::move(tests)), options_(options)
{
    Registry().push_back(this);
}

Walk::~Walk() { std::erase(Registry(), this); }

std::string Walk::Env(const char* suffix) const
{
    const char* value = std::getenv((name_ + suffix).c_str());
    return value ? value : "";
}

int Walk::FreshSeconds() const { return std::atoi(Env("_SECONDS").c_str()); }

bool Walk::PlaysFixedSeeds() const { return Env("_SEEDS").empty() && FreshSeconds() <= 0; }

void Walk::Run(const std::vector<Seed>& fixed, const Play& play, Seed kind) const
{
    const std::string test = CurrentTest();
    ASSERT_TRUE(FilterNames(tests_, test)) << "the walk " << name_ << " names its tests \"" << tests_
                                           << "\", which does not name " << test << " (scripts/walk would miss it)";
    const Seed kinds = options_.kinds ? options_.kinds : 1;
    const bool trace = !Env("_TRACE").empty() && Env("_TRACE") != "0";
    const int seconds = FreshSeconds();
    std::vector<Seed> seeds;
    if (const std::string given = Env("_SEEDS"); !given.empty()) {
        for (Seed s : ParseSeeds(given))
            if (s % kinds == kind)
                seeds.push_back(s);
    } else if (seconds <= 0) {
        seeds = fixed;
    }
    PrintTheSeedWhenDying();
    std::random_device fresh;
    const auto begin = std::chrono::steady_clock::now();
    const auto until = begin + std::chrono::seconds(seconds);
    long played = 0, steps = 0;
    for (std::size_t i = 0;; ++i) {
        Seed seed;
        if (seconds > 0) {
            if (std::chrono::steady_clock::now() >= until)
                break;
            seed = (Seed(fresh()) << 32) | fresh();
            const Seed top = options_.seedBits < 64 ? (Seed(1) << options_.seedBits) - 1 : ~Seed(0);
            seed &= top;
            seed = seed - seed % kinds + kind;
            if (seed > top || seed < kind)   // past the top, or wrapped
                seed -= kinds;
        } else if (i < seeds.size()) {
            seed = seeds[i];
        } else {
            break;
        }
        Log log("walk " + name_ + ", seed " + std::to_string(seed), options_.logLines, trace);
        const std::string replay =
            "replay: " + name_ + "_SEEDS=" + std::to_string(seed) + " " + ProgramPath() + " --gtest_filter='" + test + "'";
        playing = {&log, replay};
        const int failedBefore = FailedParts();
        std::string broke;
        {
            const ::testing::ScopedTrace where(__FILE__, __LINE__, log.Head() + "\n" + replay);
            broke = play(seed, log);
        }
        playing = {};
        ++played;
        steps += log.Steps();
        if (!broke.empty()) {
            ADD_FAILURE() << log.Head() << ": " << broke << "\nits last steps:\n" << log.Text() << replay;
            break;
        }
        if (FailedParts() > failedBefore) {
            std::fprintf(stderr, "%s failed; its last steps:\n%s%s\n", log.Head().c_str(), log.Text().c_str(), replay.c_str());
            break;
        }
    }
    ::testing::Test::RecordProperty("seeds", int(played));
    ::testing::Test::RecordProperty("steps", int(steps));
    if (seconds > 0) {
        const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begin);
        std::printf("walk %s: %ld seeds, %ld steps in %ld s (%s)\n", name_.c_str(), played, steps, long(took.count()),
                    test.c_str());
        std::fflush(stdout);
    }
}

} // namespace walk

// What scripts/walk reads: every walk of this program and the tests that run it, and that each
// names at least one test here.
TEST(SeededWalks, Listed)
{
    std::vector<std::string> tests;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
            tests.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    for (const walk::Walk* w : walk::Walks()) {
        std::printf("walk %s %s\n", w->Name().c_str(), w->Tests().c_str());
        bool named = false;
        for (const std::string& t : tests)
            named = named || walk::FilterNames(w->Tests(), t);
        EXPECT_TRUE(named) << "the walk " << w->Name() << " names no test of this program: " << w->Tests();
    }
    std::fflush(stdout);
}
