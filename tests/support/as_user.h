// SPDX-License-Identifier: GPL-2.0-or-later
// Code run in a child process: for tests that change what only a process of
// its own may change (its user, its resource limits), and for those that must
// run as an ordinary user although the tests run as root.
#pragma once
#include <functional>
#include <string>

struct ChildRun {
    bool ran;         // false when the child could not be started or become the user
    int status;       // f's return value, or 128 + the signal that ended the child
    std::string out;  // everything the child wrote to stdout and stderr
};

// Runs f in a forked child whose stdout and stderr are collected; the child
// ends with f's return value as its exit status. The child starts in the
// parent's current directory.
ChildRun run_in_child(const std::function<int()>& f);

// The same, but a child of root first becomes the unprivileged user nobody
// (65534), since root reads, writes and removes through any file mode. Files
// the child must reach need modes that let nobody reach them.
ChildRun run_as_user(const std::function<int()>& f);

// run_in_child under a time limit: a child that blocks (on a FIFO) or spins
// ends with SIGALRM (status 142) after the given seconds instead of hanging
// the tests.
ChildRun run_timed(const std::function<int()>& f, unsigned seconds = 10);
