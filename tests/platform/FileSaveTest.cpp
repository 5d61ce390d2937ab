// The one road that writes a whole file, and the locked append: what stands under the name after
// every kind of save, refused or done, and who may read the file afterwards.
#include "platform/rtl/FileSave.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <grp.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <vector>
#include "tests/common/ChildEnd.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// What a folder holds besides the names given: a save that failed or ended must leave nothing.
std::vector<std::string> Others(const fs::path& folder, const std::vector<std::string>& known)
{
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

// The names of the files made in `folder` while `save` ran (seen made by inotify).
std::vector<std::string> NamesMadeBy(const fs::path& folder, const std::function<void()>& save)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, folder.c_str(), IN_CREATE);
    save();
    std::vector<std::string> made;
    alignas(inotify_event) char events[8192];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (const char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0)
                made.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    return made;
}

// This machine as the new files of its saves name it: "<host>-<machine>" of
// ".saving-<host>-<machine>-<pid>-<n>", read off the new file a save makes.
std::string ThisMachine()
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const auto made = NamesMadeBy(
        folder, [&] { rtl::SaveWholeFile((folder / "probe").string(), "x", rtl::TFileSaveMode::Replace); });
    const std::string prefix = ".saving-";
    const std::string tail = "-" + std::to_string(::getpid()) + "-";
    for (const std::string& name : made)
        if (const std::size_t at = name.rfind(tail); name.starts_with(prefix) && at != std::string::npos)
            return name.substr(prefix.size(), at - prefix.size());
    ADD_FAILURE() << "a save made no new file of its own";
    return {};
}

// The field after the host name: what tells this machine from a clone of the same host name.
std::string MachineField(const std::string& machine)
{
    return machine.substr(machine.rfind('-') + 1);
}

// A new file of a save in a folder: its name, its age and whether the next save there removes it.
struct TSavingFile {
    std::string Name;
    bool Old;      // two hours old, else just made
    bool Removed;
};

// The files in a folder of their own, then a save into it: the files it removes are those marked.
void ExpectASaveAmong(const std::vector<TSavingFile>& files)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    for (const TSavingFile& f : files) {
        WriteBytes(folder / f.Name, "a save");
        if (f.Old)
            fs::last_write_time(folder / f.Name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
    ASSERT_TRUE(rtl::SaveWholeFile((folder / "settings.INI").string(), "new", rtl::TFileSaveMode::Replace).Ok());
    for (const TSavingFile& f : files)
        EXPECT_EQ(fs::exists(folder / f.Name), !f.Removed) << f.Name << (f.Old ? ", two hours old" : ", fresh");
}

// The pid of a process that ran and ended: no process of this machine runs with it now.
pid_t APidThatRunsNowhere()
{
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    EXPECT_GT(gone, 0) << "no process to end";
    if (gone > 0) {
        EXPECT_TRUE(testchild::EndedWell(testchild::WaitForEnd(gone, std::chrono::seconds(20))));
    }
    return gone;
}

} // namespace

// A name that stands for no file a save may replace: the save is refused at a step of its own and
// what stood there stands as it was, with no new file beside it. A FIFO or a device is no file to
// put a regular one in the place of (root may create beside /dev/null too), and writing into a
// FIFO nobody reads would wait for ever.
TEST(FileSave, ARefusedReplaceLeavesTheNameAsItWas)
{
    struct TCase {
        const char* Name;
        void (*Make)(const fs::path& target);
        rtl::TFileSaveStep Step;
        bool (*Stands)(const fs::path& target);
    };
    const TCase cases[] = {
        {"a read-only file",
         [](const fs::path& t) {
             WriteBytes(t, "old");
             ::chmod(t.c_str(), 0444);
         },
         rtl::TFileSaveStep::ReadOnly, [](const fs::path& t) { return ReadBytes(t) == "old"; }},
        {"a folder", [](const fs::path& t) { fs::create_directory(t); }, rtl::TFileSaveStep::Create,
         [](const fs::path& t) { return fs::is_directory(fs::symlink_status(t)); }},
        {"a link loop",
         [](const fs::path& t) {
             fs::create_symlink("b", t);
             fs::create_symlink(t.filename(), t.parent_path() / "b");
         },
         rtl::TFileSaveStep::Create, [](const fs::path& t) { return fs::is_symlink(t); }},
        {"a FIFO", [](const fs::path& t) { ::mkfifo(t.c_str(), 0644); }, rtl::TFileSaveStep::Create,
         [](const fs::path& t) { return fs::is_fifo(fs::symlink_status(t)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        const fs::path target = folder / "target";
        c.Make(target);
        const std::vector<std::string> before = Others(folder, {});
        // In a child: a save that opens the FIFO would wait there, and the bound tells it.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rtl::TFileSaveResult saved = rtl::SaveWholeFile(target.string(), "new", rtl::TFileSaveMode::Replace);
            ::_exit(saved.Step == c.Step ? 0 : 10 + static_cast<int>(saved.Step));
        }
        const std::optional<int> status = testchild::WaitForEnd(pid, std::chrono::seconds(20));
        ASSERT_TRUE(status) << "the save never ended";
        EXPECT_TRUE(testchild::EndedWell(status)) << "the step told was " << WEXITSTATUS(*status) - 10;
        EXPECT_TRUE(c.Stands(target)) << "what stood under the name is gone or changed";
        EXPECT_EQ(Others(folder, {}), before) << "a file was left beside it";
    }
}

// A link is followed to the file it names, which takes the bytes; the link stays a link. A link
// that names no file yet makes it.
TEST(FileSave, ALinkIsFollowedAndStays)
{
    struct TCase {
        const char* Name;
        bool Relative;
        bool FileThere;
        bool Chain;  // a link to a link to the file
    };
    const TCase cases[] = {
        {"absolute", false, true, false},
        {"relative", true, true, false},
        {"dangling", true, false, false},
        {"a chain of two", true, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        fs::create_directory(folder / "real");
        const fs::path file = folder / "real" / "settings.INI";
        if (c.FileThere)
            WriteBytes(file, "old");
        fs::path named = c.Relative ? fs::path("real/settings.INI") : file;
        if (c.Chain) {
            fs::create_symlink(named, folder / "middle");
            named = "middle";
        }
        const fs::path link = folder / "link.INI";
        fs::create_symlink(named, link);
        const rtl::TFileSaveResult saved = rtl::SaveWholeFile(link.string(), "new", rtl::TFileSaveMode::Replace);
        EXPECT_TRUE(saved.Ok()) << static_cast<int>(saved.Step) << " " << std::strerror(saved.Error);
        EXPECT_EQ(ReadBytes(file), "new");
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(Others(folder / "real", {"settings.INI"}), std::vector<std::string>{});
    }
}

// The replacement is the old file to everyone who could use it: its permissions, and its owner
// where the saver may give it (root saving a user's settings must not take them from the user).
TEST(FileSave, TheReplacementKeepsTheOldFilesModeAndOwner)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        const fs::path file = folder / ("m" + std::to_string(mode));
        WriteBytes(file, "old");
        ::chmod(file.c_str(), mode);
        ASSERT_TRUE(rtl::SaveWholeFile(file.string(), "new", rtl::TFileSaveMode::Replace).Ok());
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadBytes(file), "new");
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can save a file another user owns";
    const fs::path theirs = folder / "theirs";
    WriteBytes(theirs, "old");
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(rtl::SaveWholeFile(theirs.string(), "new", rtl::TFileSaveMode::Replace).Ok());
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);

    // A file two users share through a group, saved by the one who does not own it (a child that
    // gives root up and keeps the group): it stays the group's, or the owner could no longer
    // write it.
    const gid_t shared = 4242;
    const fs::path common = folder / "shared";
    ::chmod(folder.c_str(), 0777);
    WriteBytes(common, "old");
    ASSERT_EQ(::chown(common.c_str(), 65533, shared), 0);
    ASSERT_EQ(::chmod(common.c_str(), 0664), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgroups(1, &shared) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(rtl::SaveWholeFile(common.string(), "new", rtl::TFileSaveMode::Replace).Ok() ? 0 : 1);
    }
    EXPECT_TRUE(testchild::EndedWell(testchild::WaitForEnd(pid, std::chrono::seconds(20)))) << "the member's save failed";
    ASSERT_EQ(::stat(common.c_str(), &st), 0);
    EXPECT_EQ(ReadBytes(common), "new");
    EXPECT_EQ(st.st_gid, shared) << "the file left its group";
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

// A file made under a new name has the usual permissions within those the call allows, from its
// first byte on (a copy of a file only its user may read must never be readable by others).
TEST(FileSave, ANewNamesFileHasAtMostThePermissionsAllowed)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const mode_t mask = ::umask(022);
    struct Case {
        unsigned allowed;
        mode_t expected;
    };
    for (const Case c : {Case{07777, 0644}, Case{0600, 0600}, Case{0640, 0640}, Case{0400, 0400}}) {
        SCOPED_TRACE(c.allowed);
        const fs::path file = folder / ("n" + std::to_string(c.allowed));
        ASSERT_TRUE(rtl::SaveWholeFile(file.string(), "copy", rtl::TFileSaveMode::NewName, c.allowed).Ok());
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(ReadBytes(file), "copy");
    }
    ::umask(mask);
}

// A file replaced by its owner, or copied under a new name, by an ordinary user (as root: a child
// that gives root up, a member of one group beside its own). Where the user may give the new file
// the old file's group (the user's own, or one the user is of), it has that group and the old mode;
// in a group the user is not of (an administrator's choice, for a file that may hold the meter's
// password), it stays in the user's own group, which the file was not shared with: no group bits
// then, the others' bits as the old file's. Both roads keep one rule.
TEST(FileSave, TheOldGroupBitsOpenTheFileToNoOtherGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file a group its saver is not of";
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    ::chmod(folder.c_str(), 0777);
    const gid_t own = 65534, member = 4242, notMember = 4343;
    struct Group {
        const char* name;
        gid_t gid;
        bool given;
    };
    const mode_t mask = ::umask(0);
    for (const rtl::TFileSaveMode road : {rtl::TFileSaveMode::Replace, rtl::TFileSaveMode::NewName})
        for (const Group group : {Group{"the user's own group", own, true}, Group{"a group the user is of", member, true},
                                  Group{"a group the user is not of", notMember, false}})
            for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660), mode_t(0644)}) {
                const bool replace = road == rtl::TFileSaveMode::Replace;
                SCOPED_TRACE(::testing::Message() << (replace ? "replaced, " : "copied, ") << group.name << ", mode "
                                                  << std::oct << mode);
                const fs::path file = folder / ("settings-" + std::to_string(replace) + "-" + std::to_string(group.gid) +
                                                "-" + std::to_string(mode));
                const fs::path made = replace ? file : fs::path(file.string() + ".utf8");
                WriteBytes(file, "old");
                ASSERT_EQ(::chown(file.c_str(), own, group.gid), 0);
                ASSERT_EQ(::chmod(file.c_str(), mode), 0);
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    if (::setgroups(1, &member) != 0 || ::setgid(own) != 0 || ::setuid(own) != 0)
                        ::_exit(3);
                    const rtl::TFileSaveResult saved =
                        rtl::SaveWholeFile(made.string(), "new", road, 07777, replace ? std::string() : file.string());
                    ::_exit(saved.Ok() ? 0 : 1);
                }
                ASSERT_TRUE(testchild::EndedWell(testchild::WaitForEnd(pid, std::chrono::seconds(20))))
                    << "the user's save failed";
                struct stat st {};
                ASSERT_EQ(::stat(made.c_str(), &st), 0);
                EXPECT_EQ(st.st_gid, group.given ? group.gid : own);
                EXPECT_EQ(st.st_mode & 07777, group.given ? mode : ((mode & ~mode_t(0070)) | ((mode & 0007) << 3)))
                    << std::oct << (st.st_mode & 07777);
                EXPECT_EQ(ReadBytes(made), "new");
            }
    ::umask(mask);
}

// An ordinary user (as root: a child that gives root up). A folder that takes no new file, or
// that its user cannot even list, still lets the file be rewritten; a read-only file is refused
// and kept; an appended log made read-only between two appends keeps what it held.
TEST(FileSave, AnOrdinaryUsersClosedFoldersAndReadOnlyFiles)
{
    QTemporaryDir dir;
    const fs::path top(dir.path().toStdString());
    ::chmod(top.c_str(), 0755);
    struct TCase {
        const char* Name;
        mode_t FolderMode;
        mode_t FileMode;
        bool Append;
        bool Saved;
    };
    const TCase cases[] = {
        {"a folder that takes no new file", 0555, 0644, false, true},
        {"a folder its user cannot list", 0311, 0644, false, true},
        {"a folder that is closed both ways", 0111, 0644, false, true},
        {"a read-only file", 0755, 0444, false, false},
        {"a read-only log file appended", 0755, 0444, true, false},
    };
    const bool root = ::geteuid() == 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path folder = top / c.Name;
        fs::create_directory(folder);
        const fs::path file = folder / "f";
        WriteBytes(file, "old");
        if (root) {
            ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
            ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        }
        ::chmod(file.c_str(), c.FileMode);
        ::chmod(folder.c_str(), c.FolderMode);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            const rtl::TFileSaveResult saved = c.Append ? rtl::AppendToFile(file.string(), "new")
                                                        : rtl::SaveWholeFile(file.string(), "new", rtl::TFileSaveMode::Replace);
            ::_exit(saved.Ok() == c.Saved ? 0 : 1);
        }
        const std::optional<int> status = testchild::WaitForEnd(pid, std::chrono::seconds(20));
        EXPECT_TRUE(testchild::EndedWell(status)) << (c.Saved ? "the save failed" : "the save was not refused");
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(ReadBytes(file), c.Saved ? "new" : "old");
        EXPECT_EQ(Others(folder, {"f"}), std::vector<std::string>{});
    }
}

// Two programs saving one file at the same moment, over and over: the file is always one of the
// two saves whole, and no new file is left beside it.
TEST(FileSave, TwoProgramsReplacingOneFileLeaveOneWholeSave)
{
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const fs::path file = folder / "settings.INI";
    WriteBytes(file, "old");
    const std::string saves[2] = {std::string(100000, 'a'), std::string(70000, 'b')};
    testchild::TTogether writers(2, [&](int w) {
        for (int i = 0; i < 100; ++i)
            if (!rtl::SaveWholeFile(file.string(), saves[w], rtl::TFileSaveMode::Replace).Ok())
                return false;
        return true;
    });
    ASSERT_TRUE(writers.Started(2));
    writers.Go();
    int torn = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string now = ReadBytes(file);
        torn += now == saves[0] || now == saves[1] || now == "old" ? 0 : 1;
    }
    for (const std::optional<int>& end : writers.Wait(std::chrono::seconds(60)))
        EXPECT_TRUE(testchild::EndedWell(end)) << "a writer failed";
    EXPECT_EQ(torn, 0) << "a reader found a save cut short";
    const std::string last = ReadBytes(file);
    EXPECT_TRUE(last == saves[0] || last == saves[1]);
    EXPECT_EQ(Others(folder, {"settings.INI"}), std::vector<std::string>{});
}

// The automatic log file removed between two appends is made anew with the second batch alone.
TEST(FileSave, AnAppendAfterTheFileWasRemovedMakesItAnew)
{
    QTemporaryDir dir;
    const fs::path file = fs::path(dir.path().toStdString()) / "log";
    ASSERT_TRUE(rtl::AppendToFile(file.string(), "one\r\n").Ok());
    fs::remove(file);
    ASSERT_TRUE(rtl::AppendToFile(file.string(), "two\r\n").Ok());
    EXPECT_EQ(ReadBytes(file), "two\r\n");
}

// A save killed midway leaves its new file beside the name, hidden. The next save into the folder
// removes this machine's of programs no longer running, and nothing else: not a running program's
// (its save may be under way), not a link of such a name (nor what it names), not a folder, not a
// name of another pattern. The saves of both kinds do it, whichever file they write there.
TEST(FileSave, ASaveRemovesTheFilesOfSavesKilledMidway)
{
    const std::string machine = ThisMachine();
    ASSERT_FALSE(machine.empty());
    const std::string dead = ".saving-" + machine + "-" + std::to_string(APidThatRunsNowhere()) + "-";
    const std::string running = ".saving-" + machine + "-" + std::to_string(::getppid()) + "-1";
    for (const rtl::TFileSaveMode mode : {rtl::TFileSaveMode::Replace, rtl::TFileSaveMode::NewName}) {
        SCOPED_TRACE(mode == rtl::TFileSaveMode::Replace ? "replacing" : "under a new name");
        QTemporaryDir dir, elsewhere;
        const fs::path folder(dir.path().toStdString());
        const fs::path named = fs::path(elsewhere.path().toStdString()) / "named";
        WriteBytes(named, "named");
        WriteBytes(folder / (dead + "1"), "cut short");
        WriteBytes(folder / (dead + "22"), "cut short");
        WriteBytes(folder / running, "under way");
        fs::create_symlink(named, folder / (dead + "3"));
        fs::create_directory(folder / (dead + "4"));
        for (const char* other : {".saving-x-1", ".saving-1-", "saving-1-1", ".saving--1", ".saving--1-1"})
            WriteBytes(folder / other, "other");
        const rtl::TFileSaveResult saved = rtl::SaveWholeFile((folder / "settings.INI").string(), "new", mode);
        ASSERT_TRUE(saved.Ok()) << static_cast<int>(saved.Step) << " " << std::strerror(saved.Error);
        std::vector<std::string> left = Others(folder, {"settings.INI"});
        std::sort(left.begin(), left.end());
        std::vector<std::string> kept = {running,      dead + "3",   dead + "4",  ".saving-x-1",
                                         ".saving-1-", "saving-1-1", ".saving--1", ".saving--1-1"};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept);
        EXPECT_TRUE(fs::is_symlink(folder / (dead + "3")));
        EXPECT_EQ(ReadBytes(named), "named");
    }
}

// A folder other machines save into too (a share): a fresh new file of another machine, or of an
// earlier version (whose name tells no machine), may be that machine's save under way, whatever
// its pid means here, and stays. An hour old, any is a leftover and goes, even one whose pid runs
// here (a save takes moments, and a pid once a save's may be another program's by now).
TEST(FileSave, ASaveLeavesOtherMachinesFreshFilesAndRemovesOldOnes)
{
    const std::string gone = std::to_string(APidThatRunsNowhere());
    const std::string runs = std::to_string(::getppid());
    const std::vector<TSavingFile> cases = {
        {".saving-bench-2-" + gone + "-1", false, false},           // another machine's, fresh
        {".saving-bench-2-" + gone + "-2", true, true},             // another machine's, old
        {".saving-" + gone + "-3", false, false},                   // an earlier version's, fresh
        {".saving-" + gone + "-4", true, true},                     // an earlier version's, old
        {".saving-" + ThisMachine() + "-" + runs + "-5", true, true},  // this machine's, running, old
    };
    ExpectASaveAmong(cases);
}

// Machines of one host name sharing a folder (benches cloned from one image): the other's save under
// way is a fresh new file of this host name and a pid that runs nowhere here, as this machine's
// leftovers are. It stays, whether that machine's version names its machine or, as earlier
// versions did, only the host; this machine's own leftovers of programs gone still go, in the same
// save. An hour old, the other's go too.
TEST(FileSave, ASaveLeavesTheFreshFilesOfAMachineOfTheSameHostName)
{
    const std::string machine = ThisMachine();
    ASSERT_FALSE(machine.empty());
    std::string clone = machine;
    clone.back() = clone.back() == '0' ? '1' : '0';  // the same host name, another machine
    const std::string host = machine.substr(0, machine.size() - MachineField(machine).size() - 1);
    const std::string gone = std::to_string(APidThatRunsNowhere());
    const std::vector<TSavingFile> cases = {
        {".saving-" + clone + "-" + gone + "-1", false, false},    // the clone's save under way
        {".saving-" + host + "-" + gone + "-2", false, false},     // an earlier version's on the clone
        {".saving-" + machine + "-" + gone + "-3", false, true},   // this machine's, its program gone
        {".saving-" + clone + "-" + gone + "-4", true, true},      // the clone's, old
        {".saving-" + host + "-" + gone + "-5", true, true},       // an earlier version's, old
    };
    ExpectASaveAmong(cases);
}

// A machine whose name a file name cannot carry as it is: a '/' (it would make the name a path),
// a name that is not ASCII, characters a Windows share refuses, a line break, no name at all. Its
// saves' new files carry the name with every byte but letters, digits, '.', '_' and '-' as '_'
// (then the machine); a save knows a leftover of that name as this machine's and removes it once
// its program is gone.
// Each name is given to a child in a namespace of host names of its own (only root may make one),
// so the machine keeps its own.
class SavingHostName : public ::testing::Test {
protected:
    struct TCase {
        std::string Name;     // the machine's
        std::string Carried;  // in its saves' names
    };
    // In the child: a fault found, or nothing (the names given to the machine in turn).
    static std::string CheckAll(const std::vector<TCase>& cases, const std::string& machine, pid_t gone,
                                const fs::path& top)
    {
        if (::unshare(CLONE_NEWUTS) != 0)
            return "skip";
        std::string faults;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const fs::path folder = top / std::to_string(i);
            fs::create_directory(folder);
            faults += CheckOne(cases[i], machine, gone, folder);
        }
        return faults;
    }
    // One name: the new file a save made and the leftover it left.
    static std::string CheckOne(const TCase& c, const std::string& machine, pid_t gone, const fs::path& folder)
    {
        const std::string said = "\"" + c.Name + "\": ";
        if (::sethostname(c.Name.data(), c.Name.size()) != 0)
            return said + "not taken as the host name: " + std::strerror(errno) + "\n";
        const std::string leftover = ".saving-" + c.Carried + "-" + machine + "-" + std::to_string(gone) + "-1";
        WriteBytes(folder / leftover, "cut short");
        rtl::TFileSaveResult saved;
        const std::vector<std::string> made = NamesMadeBy(folder, [&] {
            saved = rtl::SaveWholeFile((folder / "settings.INI").string(), "new", rtl::TFileSaveMode::Replace);
        });
        std::string faults;
        if (!saved.Ok())
            faults += said + "the save failed: " + std::strerror(saved.Error) + "\n";
        const std::string expected = ".saving-" + c.Carried + "-" + machine + "-" + std::to_string(::getpid()) + "-";
        if (made.size() != 1 || made[0].rfind(expected, 0) != 0)
            faults += said + "the new file was not \"" + expected + "<n>\" but \"" + (made.empty() ? "" : made[0]) + "\"\n";
        if (fs::exists(folder / leftover))
            faults += said + "the leftover " + leftover + " was not known as this machine's\n";
        return faults;
    }
};

TEST_F(SavingHostName, ANameAFileNameCannotHoldIsCarriedWithItsBytesMapped)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives a namespace a host name of its own";
    const std::vector<TCase> cases = {
        {"bench-7.lab", "bench-7.lab"},                  // kept as it is
        {"lab/bench", "lab_bench"},                      // no path
        {"电表台", "_________"},                         // UTF-8, three bytes each
        {"bench:2*?<>|\\\"x", "bench_2_______x"},       // what a Windows share refuses
        {"two\nlines\tand space", "two_lines_and_space"},  // control characters, a space
        {"12-34", "12-34"},                              // dashes and digits, as the pid's
        {"", "localhost"},                               // no name
        {std::string(64, 'x'), std::string(64, 'x')},   // the longest a name may be
    };
    const std::string machine = MachineField(ThisMachine());
    const pid_t gone = APidThatRunsNowhere();
    QTemporaryDir dir;
    const fs::path top(dir.path().toStdString());
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        const std::string faults = CheckAll(cases, machine, gone, top);
        [[maybe_unused]] const ssize_t written = ::write(pipe[1], faults.data(), faults.size());
        ::_exit(faults.empty() ? 0 : 1);
    }
    ::close(pipe[1]);
    const std::optional<int> ended = testchild::WaitForEnd(child, std::chrono::seconds(60));
    std::string faults;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        faults.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    if (faults == "skip")
        GTEST_SKIP() << "no namespace of host names may be made here";
    EXPECT_TRUE(ended) << "the child did not end";
    EXPECT_EQ(faults, "");
}
