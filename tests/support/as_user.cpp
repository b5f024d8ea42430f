// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/as_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Status the child ends with when it cannot become the unprivileged user.
constexpr int kNoUser = 77;

ChildRun run_child(const std::function<int()>& f, bool drop_root) {
    int fds[2];
    if (pipe(fds) != 0) return {false, 0, ""};
    // Whatever the parent buffered must not be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {false, 0, ""};
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // The supplementary groups go first: root's group could still open
        // what the mode denies to others.
        if (drop_root && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(kNoUser);
        const int status = f();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit: no atexit handlers, static destructors or leak check of the
        // parent's state in the child.
        _exit(status);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return {false, 0, out};
    const int status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (drop_root && status == kNoUser && geteuid() == 0) return {false, 0, out};
    return {true, status, out};
}

}  // namespace

ChildRun run_in_child(const std::function<int()>& f) { return run_child(f, false); }
ChildRun run_as_user(const std::function<int()>& f) { return run_child(f, true); }

ChildRun run_timed(const std::function<int()>& f, unsigned seconds) {
    return run_child(
        [&f, seconds] {
            alarm(seconds);
            return f();
        },
        false);
}
