// POSIX leaf of the helper runner: posix_spawn with /dev/null as standard
// input and two pipes, read with poll until the program ends or the limit
// passes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <thread>

#include "zv_core/firewall/process.hpp"

extern char** environ;

namespace zv_core::platform {

namespace {

using Clock = std::chrono::steady_clock;

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_.data(), O_CLOEXEC) != 0) fds_ = {-1, -1};
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return fds_[0] >= 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read() { close_one(fds_[0]); }
    void close_write() { close_one(fds_[1]); }

private:
    static void close_one(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    std::array<int, 2> fds_{-1, -1};
};

int poll_timeout(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left > 60000 ? 60000 : left);
}

// Reads both pipes until the program closes them; false when the deadline
// passed first.
bool drain(Pipe& out, Pipe& err, std::string& out_text, std::string& err_text, Clock::time_point deadline) {
    std::array<pollfd, 2> fds{{{out.read_end(), POLLIN, 0}, {err.read_end(), POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out_text, &err_text};
    std::array<Pipe*, 2> pipes{&out, &err};
    int open_pipes = 2;
    char buffer[65536];
    while (open_pipes > 0) {
        if (Clock::now() >= deadline) return false;
        const int ready = ::poll(fds.data(), fds.size(), poll_timeout(deadline));
        if (ready < 0 && errno != EINTR) return true;  // cannot watch the pipes; the exit wait still bounds it
        for (std::size_t i = 0; i < fds.size() && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                pipes[i]->close_read();
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    return true;
}

// The program's exit status, or no value when the deadline passed first.
std::optional<int> wait_until(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        if (done < 0 && errno != EINTR) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        // Its output is closed, so it is ending; look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void kill_and_reap(pid_t pid) {
    // The program leads its own process group, so this also ends anything
    // it started that still holds the pipes.
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup(const Pipe& out, const Pipe& err) {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, out.write_end(), STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, err.write_end(), STDERR_FILENO);
        // Nothing else of ours (listening sockets, files) leaks into it.
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        ::posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attr, &none);
        // The server ignores SIGPIPE; a child must not inherit that.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attr, &defaults);
        ::posix_spawnattr_setpgroup(&attr, 0);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

ProcessRun run_process(const std::filesystem::path& exe, const std::vector<std::string>& args,
                       std::chrono::milliseconds limit) {
    ProcessRun run;
    const Clock::time_point deadline = Clock::now() + limit;
    Pipe out, err;
    if (!out.ok() || !err.ok()) {
        run.error = std::generic_category().message(errno);
        return run;
    }
    std::string program = exe.string();
    std::vector<std::string> owned_args = args;
    std::vector<char*> argv{program.data()};
    for (std::string& a : owned_args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = [&] {
        const SpawnSetup setup(out, err);
        return ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    }();
    out.close_write();
    err.close_write();
    if (rc != 0) {
        run.error = std::generic_category().message(rc);
        return run;
    }
    const bool drained = drain(out, err, run.out, run.err, deadline);
    const std::optional<int> code = drained ? wait_until(pid, deadline) : std::nullopt;
    if (!code) {
        kill_and_reap(pid);
        run.outcome = ProcessRun::Outcome::timed_out;
        run.out.clear();
        run.err.clear();
        return run;
    }
    run.outcome = ProcessRun::Outcome::exited;
    run.exit_code = *code;
    return run;
}

}  // namespace zv_core::platform
