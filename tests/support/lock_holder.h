// SPDX-License-Identifier: GPL-2.0-or-later
// A child process that holds the dictionary's lock (data/lock.h) in the
// current directory, as a running tarnelo does, until the holder is destroyed.
#pragma once
#include <sys/types.h>

class OtherHolder {
public:
    OtherHolder();
    ~OtherHolder();
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    bool holds() const { return holds_; }  // the child took the lock

private:
    int release_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool holds_ = false;
};
