// Every test program works in a folder of its own, made afresh in the temporary folder: its
// working folder and its home (the user's XDG folders under it). Whatever a test, or a road a
// walk or the monkey finds (a file dialog's save under the name it offers, a log beside the
// working folder, a file dialog's remembered state under the home), writes by a relative name or
// under the user's folders lands there and goes with it, never in the checkout the program was
// started from nor in the home of whoever runs the tests. A test program this one starts again (a
// death test, a test run on an X server of its own) finds the folder in its environment and works
// in it too; the program that made the folder removes it at its end.
//
// It happens as the tests begin, before any environment of a program sets up (the application,
// the units); GoogleTest keeps the folder the program was started in for the paths of its command
// line (--gtest_output).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The folder's path, for the programs a test starts.
constexpr const char* kFolderVariable = "AMMERLIN_TEST_FOLDER";

[[noreturn]] void Stop(const std::string& what)
{
    std::fprintf(stderr, "the tests' own folder: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

class TFreshFolder : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        const char* inherited = std::getenv(kFolderVariable);
        std::error_code error;
        std::string folder;
        if (inherited && *inherited && fs::is_directory(inherited, error)) {
            folder = inherited;
        } else {
            std::string pattern = (fs::temp_directory_path() / "ammerlin-tests-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                Stop("cannot make " + pattern);
            folder = made_ = pattern;
            ::setenv(kFolderVariable, folder.c_str(), 1);
        }
        if (::chdir(folder.c_str()) != 0)
            Stop("cannot enter " + folder);
        ::setenv("HOME", folder.c_str(), 1);
        // The user's folders then follow the home, here and in every program a test starts with
        // a home of its own: a runner's own would be taken before it.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::unsetenv(variable);
    }
    void OnTestProgramEnd(const ::testing::UnitTest& test) override
    {
        if (made_.empty())
            return;
        if (::chdir(test.original_working_dir()) != 0) {
            // (the folder goes all the same)
        }
        std::error_code ignored;
        fs::remove_all(made_, ignored);
    }

    std::string made_;   // the folder this program made, which goes with it
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshFolder);
    return true;
}();

}  // namespace
