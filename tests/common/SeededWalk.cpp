#include "common/SeededWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

extern char** environ;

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

namespace {

// Set while a step log changes: a signal that ends the program then leaves its lines out.
volatile std::sig_atomic_t logChanging = 0;

// Writes a text to the standard error as a dying program may: write(2) alone, nothing allocated.
void WriteOut(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(2, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= std::size_t(n);
    }
}
void WriteOut(const char* text) { WriteOut(text, std::strlen(text)); }
void WriteOut(const std::string& text) { WriteOut(text.data(), text.size()); }

} // namespace

void Log::Note(const std::string& line)
{
    if (trace_)
        std::fprintf(stderr, "  %s\n", line.c_str());
    logChanging = 1;
    lines_.push_back(line);
    if (lines_.size() > keep_) {
        lines_.pop_front();
        ++dropped_;
    }
    logChanging = 0;
}

void Log::WriteDying() const
{
    WriteOut(head_);
    WriteOut("\n");
    if (logChanging) {
        WriteOut("  ... (the log was being written)\n");
        return;
    }
    if (dropped_ > 0) {
        char digits[24];
        std::size_t n = sizeof digits;
        for (unsigned long left = static_cast<unsigned long>(dropped_); n > 0;) {
            digits[--n] = char('0' + left % 10);
            left /= 10;
            if (left == 0)
                break;
        }
        WriteOut("  ... (");
        WriteOut(digits + n, sizeof digits - n);
        WriteOut(" lines left out)\n");
    }
    for (const std::string& line : lines_) {
        WriteOut("  ");
        WriteOut(line);
        WriteOut("\n");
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

// The seed being played, for a program that dies in it: its step log and its replay line, made
// before the seed plays, so that a dying program only writes them.
std::atomic<const Log*> playingLog{nullptr};
std::atomic<const std::string*> playingReplay{nullptr};
// Whether the seed was told already (a sanitizer's report that then aborts tells it once).
volatile std::sig_atomic_t told = 0;

extern "C" void PrintWhatDied()
{
    PrintTheSeedBeingPlayed("the program ended");
}

// The signals that end the program on a seed: a crash, an abort (an assertion of Qt's or of the
// library; the sanitizers leave it to the system), the time limit's SIGTERM (scripts/walk,
// scripts/test) and an interrupt from the terminal. The sanitized tree's own handlers report a
// crash and call PrintWhatDied.
#ifdef WALK_SANITIZED
constexpr int kEndingSignals[] = {SIGABRT, SIGTERM, SIGINT};
#else
constexpr int kEndingSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT};
#endif
// What handled each of them before (the default, or a handler of the program's own).
struct sigaction previousActions[std::size(kEndingSignals)];

// A line "the program ended on SIGTERM" for each signal, made before any is caught.
const char* EndedOn(int sig)
{
    switch (sig) {
    case SIGSEGV: return "the program ended on SIGSEGV (a bad access, or its stack overflowed)";
    case SIGBUS: return "the program ended on SIGBUS";
    case SIGFPE: return "the program ended on SIGFPE";
    case SIGILL: return "the program ended on SIGILL";
    case SIGABRT: return "the program ended on SIGABRT (an abort: an assertion failed)";
    case SIGTERM: return "the program ended on SIGTERM (its time limit ran out)";
    case SIGINT: return "the program ended on SIGINT (interrupted)";
    default: return "the program ended";
    }
}

extern "C" void OnEndingSignal(int sig)
{
    PrintTheSeedBeingPlayed(EndedOn(sig));
    // What handled the signal before (the system's default, or a handler of its own) ends it now.
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == sig)
            ::sigaction(sig, &previousActions[i], nullptr);
    std::raise(sig);
}

#ifndef WALK_SANITIZED
// The stack the handler runs on when the thread's own overflowed (the sanitizers keep one of
// their own): a handler on the exhausted stack would fault again and print nothing.
alignas(16) char alternateStack[64 * 1024];

void UseTheAlternateStack()
{
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= sizeof alternateStack)
        return;   // the thread has one large enough already
    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
}
#endif

void PrintTheSeedWhenDying()
{
#ifndef WALK_SANITIZED
    // Per thread: the thread that plays now may not be the one that installed the handlers.
    UseTheAlternateStack();
#endif
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#ifdef WALK_SANITIZED
    // The sanitizers report first, then call this as they end the program.
    __sanitizer_set_death_callback(PrintWhatDied);
#endif
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
}

// Points the dying program at the seed being played for as long as the guard lives, whichever way
// the play leaves (a return, an exception): pointers left behind would name a log long gone.
class Playing {
public:
    Playing(const Log& log, const std::string& replay)
    {
        playingReplay = &replay;
        playingLog = &log;
    }
    ~Playing()
    {
        playingLog = nullptr;
        playingReplay = nullptr;
    }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
};

// One seed's play; an exception out of it is what broke.
std::string PlayOne(const Play& play, Seed seed, Log& log)
{
    try {
        return play(seed, log);
    } catch (const std::exception& e) {
        return std::string("the play threw: ") + e.what();
    } catch (...) {
        return "the play threw an exception of an unknown type";
    }
}

// A setting's value as a shell reads it back: as it stands when it is plain, else in quotes.
std::string ShellWord(const std::string& value)
{
    const bool plain = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-.,:/=+%@", c);
    });
    if (plain)
        return value;
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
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
    const Log* log = playingLog.load();
    const std::string* replay = playingReplay.load();
    if (!log || !replay || told)
        return;
    told = 1;
    WriteOut("\n");
    WriteOut(why);
    WriteOut(" in ");
    WriteOut(log->Head());
    WriteOut("; its last steps:\n");
    log->WriteDying();
    WriteOut(*replay);
    WriteOut("\n");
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

bool Walk::GivesSeeds() const { return !Env("_SEEDS").empty(); }

int Walk::FreshSeconds() const { return GivesSeeds() ? 0 : std::atoi(Env("_SECONDS").c_str()); }

std::string Walk::Setting(const std::string& suffix) const { return Env(("_" + suffix).c_str()); }

std::string Walk::Settings() const
{
    std::string settings;
    const std::string prefix = name_ + "_";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos || text.rfind(prefix, 0) != 0)
            continue;
        const std::string variable = text.substr(0, eq);
        const std::string suffix = variable.substr(prefix.size());
        if (suffix == "SEEDS" || suffix == "SECONDS" || suffix == "TRACE")
            continue;
        // A variable of another walk whose name begins with this one's (FIELD and FIELD_UNDO).
        const bool others = std::any_of(Registry().begin(), Registry().end(), [&](const Walk* w) {
            return w->name_.size() > name_.size() && variable.rfind(w->name_ + "_", 0) == 0;
        });
        if (!others)
            settings += " " + variable + "=" + ShellWord(text.substr(eq + 1));
    }
    return settings;
}

bool Walk::PlaysFixedSeeds() const { return !GivesSeeds() && FreshSeconds() <= 0; }

void Walk::Run(const std::vector<Seed>& fixed, const Play& play, const Owns& owns) const
{
    const std::string test = CurrentTest();
    ASSERT_TRUE(FilterNames(tests_, test)) << "the walk " << name_ << " names its tests \"" << tests_
                                           << "\", which does not name " << test << " (scripts/walk would miss it)";
    const auto own = [&owns](Seed s) { return !owns || owns(s); };
    const bool trace = !Env("_TRACE").empty() && Env("_TRACE") != "0";
    const int seconds = FreshSeconds();
    std::vector<Seed> seeds;
    if (GivesSeeds()) {
        for (Seed s : ParseSeeds(Env("_SEEDS")))
            if (own(s))
                seeds.push_back(s);
    } else if (seconds <= 0) {
        seeds = fixed;
    }
    PrintTheSeedWhenDying();
    // The walk's own settings (NAME_ACTIONS=60) travel in the replay line: a seed replays as it played.
    const std::string settings = Settings();
    std::random_device fresh;
    const Seed top = options_.seedBits < 64 ? (Seed(1) << options_.seedBits) - 1 : ~Seed(0);
    const auto drawOwn = [&]() -> std::optional<Seed> {
        // A test owns a share of the seeds (a kind's part: one in a few dozen); this many draws find
        // one unless the test owns almost none.
        for (int tries = 0; tries < 1 << 16; ++tries)
            if (const Seed seed = ((Seed(fresh()) << 32) | fresh()) & top; own(seed))
                return seed;
        return std::nullopt;
    };
    const auto begin = std::chrono::steady_clock::now();
    const auto until = begin + std::chrono::seconds(seconds);
    long played = 0, steps = 0;
    for (std::size_t i = 0;; ++i) {
        Seed seed;
        if (seconds > 0) {
            if (std::chrono::steady_clock::now() >= until)
                break;
            const std::optional<Seed> drawn = drawOwn();
            ASSERT_TRUE(drawn) << "the walk " << name_ << " drew no fresh seed that " << test << " owns";
            seed = *drawn;
        } else if (i < seeds.size()) {
            seed = seeds[i];
        } else {
            break;
        }
        Log log("walk " + name_ + ", seed " + std::to_string(seed), options_.logLines, trace);
        const std::string replay = "replay: " + name_ + "_SEEDS=" + std::to_string(seed) + settings + " " + ProgramPath() +
                                   " --gtest_filter='" + test + "'";
        const int failedBefore = FailedParts();
        std::string broke;
        {
            const Playing playing(log, replay);
            const ::testing::ScopedTrace where(__FILE__, __LINE__, log.Head() + "\n" + replay);
            broke = PlayOne(play, seed, log);
        }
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
