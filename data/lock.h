// SPDX-License-Identifier: GPL-2.0-or-later
// One writer per dictionary: tarnelo and tlredex each hold an exclusive
// advisory lock (flock) on the current directory's tarnelo3.dat for as long
// as they may write to it. The kernel releases the lock when its holder ends,
// however it ends.
#pragma once

enum DictionaryLock {
    LOCK_HELD,     // this process holds the lock
    LOCK_BUSY,     // another process holds it
    LOCK_NO_FILE,  // tarnelo3.dat cannot be opened (nothing to write to either)
    LOCK_UNSUPPORTED,  // the lock cannot be taken at all (ENOLCK on some network file
                       // systems): no writer can be sure it is the only one, so none writes
};

// Takes the lock without waiting; LOCK_HELD again when this process holds it.
DictionaryLock lock_dictionary();
void unlock_dictionary();       // releases a lock this process holds
bool dictionary_lock_held();
// True when the last lock_dictionary found another process holding the lock:
// this one must not write.
bool dictionary_busy();
// What the last lock_dictionary found (LOCK_NO_FILE before the first).
DictionaryLock dictionary_lock_state();

// Tests: the next lock_dictionary's flock fails with err (0: no failure), as
// on a file system that keeps no locks.
void lock_fail_next(int err);
