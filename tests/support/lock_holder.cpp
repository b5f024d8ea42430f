// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/lock_holder.h"

#include <sys/wait.h>
#include <unistd.h>

#include "data/lock.h"

// Forks a child that tries the lock and answers over one pipe, then sleeps reading the other until
// the destructor ends it.
OtherHolder::OtherHolder() {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // A write end left open here would keep end-of-file from ever arriving.
        close(release_[1]);
        unlock_dictionary();  // the copy of the parent's descriptor, if any
        char c = lock_dictionary() == LOCK_HELD ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(1);
        while (read(release_[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char c = 'n';
    holds_ = read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
}

OtherHolder::~OtherHolder() {
    // Must precede waitpid: this close ends the child's read loop.
    close(release_[1]);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}
