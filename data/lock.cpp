// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {
int lock_fd = -1;  // the descriptor the lock is held through
bool busy = false;
}  // namespace

bool dictionary_busy() { return busy; }

DictionaryLock lock_dictionary() {
    busy = false;
    if (lock_fd >= 0) return LOCK_HELD;
    // Its own descriptor: flock belongs to an open file description, so the
    // lock does not depend on the data streams, which are opened and closed
    // on their own.
    const int fd = open("tarnelo3.dat", O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return LOCK_NO_FILE;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int cause = errno;
        close(fd);
        errno = cause;
        busy = cause == EWOULDBLOCK;
        return busy ? LOCK_BUSY : LOCK_UNSUPPORTED;
    }
    lock_fd = fd;
    return LOCK_HELD;
}

void unlock_dictionary() {
    busy = false;
    if (lock_fd < 0) return;
    close(lock_fd);  // releases the lock
    lock_fd = -1;
}

bool dictionary_lock_held() { return lock_fd >= 0; }
