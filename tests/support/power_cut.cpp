// SPDX-License-Identifier: GPL-2.0-or-later
#include "tests/support/power_cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "data/fileio.h"

namespace {

std::map<ino_t, std::string> durable_contents;  // by inode: the bytes at its last fsync
std::map<std::string, ino_t> durable_names;      // the directory at its last fsync

std::string contents_of(int fd) {
    std::string bytes;
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n <= 0) break;
        bytes.append(buf, size_t(n));
        at += n;
    }
    return bytes;
}

// The regular files of the current directory by name, with their inodes.
std::map<std::string, ino_t> listing() {
    std::map<std::string, ino_t> names;
    DIR* d = opendir(".");
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        struct stat st;
        if (lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) names[e->d_name] = st.st_ino;
    }
    closedir(d);
    return names;
}

// The descriptor synced may be write-only (a journal being written): the
// file is read through a descriptor of its own.
void file_synced(int fd) {
    struct stat st;
    const int readable = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    if (readable < 0) return;
    if (fstat(readable, &st) == 0) durable_contents[st.st_ino] = contents_of(readable);
    close(readable);
}

void directory_synced() { durable_names = listing(); }

}  // namespace

void arm_power_cut() {
    durable_contents.clear();
    durable_names = listing();
    for (const auto& [name, inode] : durable_names) {
        const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        durable_contents[inode] = contents_of(fd);
        close(fd);
    }
    tl_observe_syncs(file_synced, directory_synced);
}

// Files keep their inodes where the model does (a save's journal is checked
// against them): a name the directory kept for another inode gets that one
// back by a rename, and every file is rewritten in place.
void power_cut() {
    tl_observe_syncs(nullptr, nullptr);
    std::map<ino_t, std::string> named;
    for (const auto& [name, inode] : listing()) named[inode] = name;
    for (const auto& [name, inode] : durable_names) {
        const auto now = named.find(inode);
        if (now != named.end() && now->second != name && rename(now->second.c_str(), name.c_str()) == 0)
            named.erase(now);
    }
    for (const auto& [name, inode] : listing())
        if (!durable_names.count(name)) unlink(name.c_str());
    for (const auto& [name, inode] : durable_names) {
        const auto kept = durable_contents.find(inode);
        const std::string bytes = kept == durable_contents.end() ? std::string() : kept->second;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) _exit(99);
        close(fd);
    }
    _exit(137);
}
