// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {
int lock_fd = -1;  // the descriptor the lock is held through
DictionaryLock state = LOCK_NO_FILE;
int fail_next = 0;
}  // namespace

bool dictionary_busy() { return state == LOCK_BUSY; }
DictionaryLock dictionary_lock_state() { return state; }
void lock_fail_next(int err) { fail_next = err; }

DictionaryLock lock_dictionary() {
    if (lock_fd >= 0) return state = LOCK_HELD;
    // Its own descriptor: flock belongs to an open file description, so the
    // lock does not depend on the data streams, which are opened and closed
    // on their own.
    const int fd = open("tarnelo3.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return state = LOCK_NO_FILE;
    while (true) {
        int result = flock(fd, LOCK_EX | LOCK_NB);
        if (fail_next != 0) {
            if (result == 0) flock(fd, LOCK_UN);
            errno = fail_next;
            fail_next = 0;
            result = -1;
        }
        if (result == 0) break;
        if (errno == EINTR) continue;
        const int cause = errno;
        close(fd);
        errno = cause;
        return state = cause == EWOULDBLOCK ? LOCK_BUSY : LOCK_UNSUPPORTED;
    }
    lock_fd = fd;
    return state = LOCK_HELD;
}

void unlock_dictionary() {
    state = LOCK_NO_FILE;
    if (lock_fd < 0) return;
    close(lock_fd);  // releases the lock
    lock_fd = -1;
}

bool dictionary_lock_held() { return lock_fd >= 0; }
