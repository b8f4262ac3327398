// One copy per user without the Win32 shell: the lock file decides, the
// wake socket carries "show", and nothing a killed copy left behind blocks
// the next start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "scoped_env.hpp"
#include "temp_dir.hpp"
#include "tray_events.hpp"
#include "tray_icon/tray.hpp"
#include "tray_icon/wake_posix.hpp"
#include "zenvel/platform/single_instance.hpp"
#include "zv_core/firewall/process.hpp"
#include "zv_core/text/text.hpp"

// POSIX leaves it to the program to declare this; posix_spawn below passes it on to the child.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using zv_test::TrayEvents;

const std::filesystem::path kProbe = std::filesystem::absolute(ZV_INSTANCE_PROBE);

// Runs the probe to its end and returns its exit code. For "wake" and "running", 0 means yes and 1
// means no.
int probe(const char* mode) {
    return zv_core::platform::run_process(kProbe, {mode}, 30s).exit_code;
}

class Wake : public ::testing::Test {
protected:
    // Declared before the variable that is built from its path; in reverse order, the variable's
    // guard goes before the folder does.
    zv_test::TempDir dir;
    zv_test::ScopedEnv runtime{"XDG_RUNTIME_DIR", zv_core::path_utf8(dir.path())};
};

TEST_F(Wake, TheSocketIsThisUsersAndNowhereElse) {
    EXPECT_EQ(tray_icon::wake_socket_path(), dir.path() / "OsterlinZenvelPC.sock");
    // Without a runtime folder the instance folder falls back to one under the settings folder.
    zv_test::ScopedEnv none{"XDG_RUNTIME_DIR", std::nullopt};
    zv_test::ScopedEnv config{"XDG_CONFIG_HOME", zv_core::path_utf8(dir.path() / "config")};
    EXPECT_EQ(tray_icon::instance_dir(), dir.path() / "config" / "OsterlinZenvelPC");
    // instance_dir creates the folder as well as naming it: nothing in this test made it.
    EXPECT_TRUE(std::filesystem::is_directory(tray_icon::instance_dir()));
}

unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Keeps the nine permission bits and drops the file type. When stat fails the result is 0,
    // which matches no expected mode.
    return st.st_mode & 0777;
}

// The lock and the socket sit in a folder no other user can enter. The
// program's own folder is closed even when an earlier copy left it open;
// a session's runtime folder that exists is not this program's to change.
TEST(WakeFolder, MadeForTheUserAlone) {
    namespace fs = std::filesystem;
    // Only a runtime folder that is already there keeps its mode; the other three cases must end
    // at 0700.
    const struct {
        const char* label;
        bool runtime;                    // XDG_RUNTIME_DIR set
        std::optional<fs::perms> found;  // the folder as found; no value: missing
        unsigned after;
    } cases[] = {
        {"settings folder, missing", false, std::nullopt, 0700},
        {"settings folder left open", false, fs::perms(0755), 0700},
        {"runtime folder, missing", true, std::nullopt, 0700},
        {"runtime folder of the session", true, fs::perms(0755), 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, so that none finds what an earlier one created.
        zv_test::TempDir dir;
        const fs::path runtime = dir.path() / "run";
        zv_test::ScopedEnv runtime_env{"XDG_RUNTIME_DIR",
                                       c.runtime ? std::optional(zv_core::path_utf8(runtime)) : std::nullopt};
        zv_test::ScopedEnv config{"XDG_CONFIG_HOME", zv_core::path_utf8(dir.path() / "config")};
        const fs::path expected = c.runtime ? runtime : dir.path() / "config" / "OsterlinZenvelPC";
        if (c.found) {
            fs::create_directories(expected);
            // Set explicitly, because the mode create_directories gives depends on the umask.
            fs::permissions(expected, *c.found);
        }
        // Must come before the mode is read, since this call is what creates or closes the folder.
        EXPECT_EQ(tray_icon::instance_dir(), expected);
        EXPECT_EQ(mode_of(expected), c.after);
    }
}

TEST_F(Wake, ASecondProcessWakesTheListener) {
    // With no listener, both another process and this one must be told that nobody was reached.
    EXPECT_EQ(probe("wake"), 1);
    EXPECT_FALSE(tray_icon::wake_existing());
    TrayEvents seen;
    {
        // The callback points into seen, which is declared outside the block and so outlives the
        // listener.
        tray_icon::WakeListener listener([cb = seen.callback()] { cb({tray_icon::Event::Kind::show}); });
        ASSERT_TRUE(listener.listening());
        EXPECT_EQ(probe("wake"), 0);
        // wait_for returns everything recorded so far, so a size of exactly 1 also shows that the
        // request was not reported twice by then.
        EXPECT_EQ(seen.wait_for(1).size(), 1u);
        EXPECT_TRUE(tray_icon::wake_existing());
        EXPECT_EQ(seen.wait_for(2).size(), 2u);
    }
    // Read after the listener's end, when its socket file must be gone too: two requests, two
    // events.
    EXPECT_EQ(seen.events(), (std::vector<TrayEvents::Event>(2, {tray_icon::Event::Kind::show})));
    EXPECT_FALSE(std::filesystem::exists(tray_icon::wake_socket_path()));
    EXPECT_EQ(probe("wake"), 1);
}

TEST_F(Wake, OnlyTheWordShowWakes) {
    TrayEvents seen;
    tray_icon::WakeListener listener([cb = seen.callback()] { cb({tray_icon::Event::Kind::show}); });
    ASSERT_TRUE(listener.listening());
    // Nothing at all, another word, a word cut short and a longer text that begins with the right
    // word: neither a prefix nor an extension may count.
    for (const char* said : {"", "hello\n", "sho", "show me\n"}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, tray_icon::wake_socket_path().c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        // MSG_NOSIGNAL turns a connection already closed by the listener into an error here;
        // otherwise SIGPIPE would end the test program.
        ASSERT_EQ(::send(fd, said, std::strlen(said), MSG_NOSIGNAL), ssize_t(std::strlen(said)));
        ::close(fd);
    }
    ASSERT_TRUE(tray_icon::wake_existing());
    // Requests are handled in order: once the real one arrived, the others
    // were turned down.
    EXPECT_EQ(seen.wait_for(1), (std::vector<TrayEvents::Event>{{tray_icon::Event::Kind::show}}));
}

TEST_F(Wake, AStaleSocketFileNeitherAnswersNorBlocks) {
    // What a killed copy leaves: the file of a socket nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, tray_icon::wake_socket_path().c_str());
    // bind creates the file, and closing the descriptor does not remove it. As listen was never
    // called, a connect to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(tray_icon::wake_socket_path()));
    EXPECT_FALSE(tray_icon::wake_existing());
    TrayEvents seen;
    tray_icon::WakeListener listener([cb = seen.callback()] { cb({tray_icon::Event::Kind::show}); });
    // A plain bind to a path that exists fails, so listening here shows that the listener got past
    // the stale file.
    ASSERT_TRUE(listener.listening());
    EXPECT_TRUE(tray_icon::wake_existing());
    EXPECT_EQ(seen.wait_for(1).size(), 1u);
}

TEST_F(Wake, TheLockIsHeldUntilItsHolderEndsEvenByKill) {
    EXPECT_EQ(probe("running"), 1);
    int out[2];
    // The child's output comes back through this pipe: out[1] becomes its standard output, out[0]
    // is read here.
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string exe = kProbe.string();
    // posix_spawn takes non-const strings but does not change them, so the casts are only for the
    // type.
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>("hold"), nullptr};
    pid_t holder = 0;
    ASSERT_EQ(posix_spawn(&holder, exe.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // One byte more than is read at most, so the text always ends with a null for the comparison.
    char said[8] = {};
    // Blocks until the child has printed, which it does only once it holds the lock. As the write
    // end is closed on this side, a child that ends without printing gives 0 instead of a hang.
    ASSERT_GT(::read(out[0], said, sizeof(said) - 1), 0);
    ::close(out[0]);
    EXPECT_STREQ(said, "held\n");

    EXPECT_EQ(probe("running"), 0);
    // A second holder must leave with 3 at once; were it to get the lock, it would wait forever.
    EXPECT_EQ(probe("hold"), 3);
    ::kill(holder, SIGKILL);
    // kill only sends the signal. Waiting for the child makes sure it has ended, and its lock with
    // it, before the next probe.
    int status = 0;
    ::waitpid(holder, &status, 0);
    // The lock file is still there; its lock is not.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "OsterlinZenvelPC.lock"));
    // This probe's own hold ends with its process, so the call after it can take the lock here,
    // and the last probe then finds it held.
    EXPECT_EQ(probe("running"), 1);
    EXPECT_FALSE(zenvel::already_running());
    EXPECT_EQ(probe("running"), 0);
}

}  // namespace
