// A file replaced by its owner keeps what it was to everyone: where the owner may not give the
// replacement the old file's group (a group the owner is no member of), the replacement ends in
// the owner's own group, and the old file's group bits must not then open it to that group.
#include "platform/rtl/FileSave.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include "tests/common/ChildEnd.h"

namespace filesavereplacementgroup {

namespace fs = std::filesystem;

struct TGroupRow {
    const char* Name;
    mode_t Mode;
    bool Member;  // the owner is a member of the file's group
};

// The owner (uid 65534, primary group 65534) saves its own file whose group (4242) the
// administrator set. Seen: a member keeps the file's group (passes); a non-member's save leaves
// the file in group 65534 with the old group bits, so a file 0640 of group 4242 (which may hold
// the meter's password) becomes readable by every member of 65534. Expected: the replacement's
// group bits only for the file's own group, none for another.
TEST(FileSaveReplacement, DISABLED_TheOldGroupBitsOpenTheFileToNoOtherGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make the owner and the group";
    const gid_t shared = 4242;
    for (const TGroupRow& row : {TGroupRow{"0640, a member", 0640, true}, TGroupRow{"0640, no member", 0640, false},
                                 TGroupRow{"0660, no member", 0660, false}}) {
        SCOPED_TRACE(row.Name);
        QTemporaryDir dir;
        const fs::path folder(dir.path().toStdString());
        ::chmod(folder.c_str(), 0777);
        const fs::path file = folder / "ammerlin.INI";
        std::ofstream(file, std::ios::binary) << "old";
        ASSERT_EQ(::chown(file.c_str(), 65534, shared), 0);
        ASSERT_EQ(::chmod(file.c_str(), row.Mode), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const gid_t own = 65534;
            const int set = row.Member ? ::setgroups(1, &shared) : ::setgroups(1, &own);
            if (set != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(rtl::SaveWholeFile(file.string(), "new", rtl::TFileSaveMode::Replace).Ok() ? 0 : 1);
        }
        ASSERT_TRUE(testchild::EndedWell(testchild::WaitForEnd(pid, std::chrono::seconds(20)))) << "the save failed";
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        if (st.st_gid != shared) {
            EXPECT_EQ(st.st_mode & 0070, 0u) << std::oct << "the file is open to group " << std::dec << st.st_gid
                                             << " with mode " << std::oct << (st.st_mode & 07777) << ", it was to "
                                             << std::dec << shared << " only";
        }
    }
}

} // namespace filesavereplacementgroup
