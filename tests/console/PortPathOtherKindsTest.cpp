// What opening a port path says for the kinds of path beside folders and plain files, as an
// ordinary user: a named pipe (which must not hold the program waiting for a writer), a socket,
// a path written with a slash after a line's or a file's name, a link that points at itself, a
// folder named with its slash. Each is told in the program's words, without the serial layer's
// English, and the open ends at once.
#include "ProgramRun.h"
#include "PortOpeningCause.h"
#include "PtyPair.h"
#include "console/QtApp.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace portpathotherkinds {

using portcause::CauseOfOpening;
using portcause::HasLatin;

TEST(PortPathOtherKinds, APathThatNamesNoLineIsToldInTheProgramsWordsAndTheOpenEndsAtOnce)
{
    EnsureQtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    const auto at = [&root](const char* name) { return root + "/" + name; };
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(at("pipe").c_str(), 0666), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, at("socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::chmod(at("socket").c_str(), 0666), 0);
    std::ofstream(at("file")) << "x";
    ASSERT_EQ(::chmod(at("file").c_str(), 0666), 0);
    ASSERT_EQ(::mkdir(at("folder").c_str(), 0777), 0);
    ASSERT_EQ(::symlink(at("loop").c_str(), at("loop").c_str()), 0);
    ASSERT_EQ(::symlink(at("pipe").c_str(), at("to-pipe").c_str()), 0);
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.SlavePath().c_str(), 0666), 0);

    struct TCase {
        std::string Path;
        const char* Kind;
        const char* Said;  // a part of the cause; any Chinese cause where empty
    };
    const char* const noLine = "不是串口设备";
    const TCase cases[] = {
        {at("pipe"), "a named pipe", noLine},
        {at("to-pipe"), "a link to a named pipe", noLine},
        {at("socket"), "a socket", noLine},
        {at("file") + "/", "a plain file named with a slash after it", ""},
        {pty.SlavePath() + "/", "a line named with a slash after it", ""},
        {at("loop"), "a link that points at itself", ""},
        {at("folder") + "/", "a folder named with its slash", "这是一个文件夹"},
    };
    TOrdinaryFileRights user;
    ASSERT_TRUE(user.Binding());
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + ": " + c.Path);
        // On a thread of its own, left behind if it waits: an open that waits (a pipe without a
        // writer) fails by name instead of holding the test.
        auto done = std::make_shared<std::promise<std::string>>();
        std::future<std::string> opening = done->get_future();
        std::thread([done, path = c.Path] { done->set_value(CauseOfOpening(path)); }).detach();
        ASSERT_EQ(opening.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the open still waits";
        const std::string cause = opening.get();
        EXPECT_NE(cause, "(opened)");
        EXPECT_EQ(cause.find("(no cause)"), std::string::npos) << cause;
        EXPECT_NE(cause.find(c.Said), std::string::npos) << "expected " << c.Said << ", said: " << cause;
        EXPECT_FALSE(cause.empty());
        EXPECT_FALSE(HasLatin(cause)) << cause;
    }
    ::close(sock);
}

} // namespace portpathotherkinds
