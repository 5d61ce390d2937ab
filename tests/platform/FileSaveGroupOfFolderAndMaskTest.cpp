// The group rule of a file replaced or copied under a new name, on the roads beside a plain folder
// and an empty mask: the process's usual masks, a folder that hands its own group down to new files
// (set-group-ID, of a group the saver is not of), and root as the saver. A new file is never more
// open than the file it replaces or copies to anyone, and a replaced file's own group keeps its
// access wherever the saver may give the group.
#include "platform/rtl/FileSave.h"
#include "tests/common/ChildEnd.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadAllBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(FileSaveGroupRule, FoldersThatHandTheirGroupDownMasksAndRootAsTheSaver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give files groups their saver is not of";
    QTemporaryDir dir;
    const fs::path base(dir.path().toStdString());
    ::chmod(base.c_str(), 0755);
    const uid_t user = 65534;
    const gid_t own = 65534, member = 4242, notMember = 4343, folderGroup = 4545;
    struct Group {
        const char* name;
        gid_t gid;
        bool memberOf;
    };
    const mode_t before = ::umask(0);
    int n = 0;
    for (const bool rootSaves : {false, true})
        for (const bool handsDown : {false, true})
            for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)})
                for (const rtl::TFileSaveMode road : {rtl::TFileSaveMode::Replace, rtl::TFileSaveMode::NewName})
                    for (const Group group : {Group{"own", own, true}, Group{"member", member, true},
                                              Group{"not member", notMember, false}})
                        for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660), mode_t(0644)}) {
                            const bool replace = road == rtl::TFileSaveMode::Replace;
                            SCOPED_TRACE(::testing::Message()
                                         << (rootSaves ? "root, " : "user, ") << (handsDown ? "set-group folder, " : "plain folder, ")
                                         << "mask " << std::oct << mask << (replace ? ", replaced, " : ", copied, ")
                                         << group.name << ", mode " << std::oct << mode);
                            const fs::path folder = base / std::to_string(++n);
                            fs::create_directory(folder);
                            ASSERT_EQ(::chown(folder.c_str(), user, handsDown ? folderGroup : own), 0);
                            ASSERT_EQ(::chmod(folder.c_str(), handsDown ? 02777 : 0777), 0);
                            const fs::path file = folder / "settings.INI";
                            std::ofstream(file, std::ios::binary) << "old";
                            ASSERT_EQ(::chown(file.c_str(), user, group.gid), 0);
                            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
                            const fs::path made = replace ? file : fs::path(file.string() + ".utf8");
                            const pid_t pid = ::fork();
                            ASSERT_GE(pid, 0);
                            if (pid == 0) {
                                ::umask(mask);
                                if (!rootSaves && (::setgroups(1, &member) != 0 || ::setgid(own) != 0 || ::setuid(user) != 0))
                                    ::_exit(3);
                                const rtl::TFileSaveResult saved =
                                    rtl::SaveWholeFile(made.string(), "new", road, 07777, replace ? std::string() : file.string());
                                ::_exit(saved.Ok() ? 0 : 1);
                            }
                            ASSERT_TRUE(testchild::EndedWell(testchild::WaitForEnd(pid, std::chrono::seconds(20))))
                                << "the save failed";
                            struct stat st {};
                            ASSERT_EQ(::stat(made.c_str(), &st), 0);
                            EXPECT_EQ(ReadAllBytes(made), "new");
                            const mode_t got = st.st_mode & 0777;
                            const bool given = rootSaves || group.memberOf;
                            // The most the new file may have: the old file's bits (a copy: within the mask too).
                            const mode_t most = replace ? mode : (mode & (0666 & ~mask));
                            const mode_t expected = given ? most : ((most & ~mode_t(0070)) | ((most & 0007) << 3));
                            const gid_t expectedGroup = given ? group.gid : (handsDown ? folderGroup : own);
                            EXPECT_EQ(st.st_gid, expectedGroup);
                            EXPECT_EQ(got, expected) << "seen " << std::oct << got;
                            if (replace) {
                                EXPECT_EQ(st.st_uid, user) << "the replaced file's owner";
                            }
                            // Never more open to anyone than the file it comes from.
                            if (st.st_gid == group.gid) {
                                EXPECT_EQ(got & ~mode, 0u) << "seen " << std::oct << got;
                            }
                            else
                                EXPECT_EQ((got & 0070) & ~((mode & 0007) << 3), 0u) << "another group's bits " << std::oct << got;
                        }
    ::umask(before);
}

} // namespace
