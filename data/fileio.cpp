// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {
long fail_at = 0;   // operation number that fails, 0 = none
long crash_at = 0;  // operation number that ends the process, 0 = none
void (*crash)() = nullptr;  // how it ends (null: SIGKILL)
void (*on_file_synced)(int fd) = nullptr;
void (*on_directory_synced)() = nullptr;
long op_count = 0;  // operations since injection was (re)armed
bool fail_after = false;  // every operation from fail_at on fails
int fail_cause = EIO;
bool removes_fail = false;
volatile sig_atomic_t stop_requested = 0;

// Counts one operation; true when it is the one that must fail.
bool injected_failure() {
    ++op_count;
    if (crash_at != 0 && op_count == crash_at) {
        if (crash) crash();
        raise(SIGKILL);
    }
    if (fail_at != 0 && (op_count == fail_at || (fail_after && op_count > fail_at))) {
        errno = fail_cause;
        return true;
    }
    return false;
}
}  // namespace

void tl_fail_nth(long n, int cause) {
    fail_at = n;
    fail_cause = cause;
    fail_after = false;
    crash_at = 0;
    op_count = 0;
}

void tl_fail_from(long n) {
    tl_fail_nth(n);
    fail_after = true;
}

void tl_crash_nth(long n, void (*how)()) {
    crash = how;
    crash_at = n;
    fail_at = 0;
    fail_after = false;
    op_count = 0;
}

long tl_operation_count() { return op_count; }

void tl_open_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor: fd itself, as those below are open.
        const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) close(null);
    }
}

void tl_request_stop() { stop_requested = 1; }
bool tl_stop_requested() { return stop_requested != 0; }
void tl_clear_stop() { stop_requested = 0; }

namespace {
FILE* open_flags(const char* name, const char* mode, int extra) {
    if (injected_failure()) return nullptr;
    // Without blocking (a FIFO would wait for a writer for ever), then only a
    // regular file is taken: a FIFO or a device could block, never end or not
    // seek, and a directory is no data file.
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (mode[0]) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    const int fd = open(name, flags | extra, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int cause = errno;
        close(fd);
        errno = cause;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        const int cause = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
        close(fd);
        errno = cause;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) {
        const int cause = errno;
        close(fd);
        errno = cause;
    }
    return f;
}
}  // namespace

FILE* tl_open(const char* name, const char* mode) { return open_flags(name, mode, 0); }

FILE* tl_open_own(const char* name) { return open_flags(name, "rb", O_NOFOLLOW); }

FILE* tl_create(const char* name) {
    if (unlink(name) != 0 && errno != ENOENT) return nullptr;
    // "wb" with O_EXCL: the name must still be free, so whatever appeared
    // there since the unlink is left alone and the create fails (EEXIST).
    return open_flags(name, "wb", O_EXCL | O_NOFOLLOW);
}

void tl_close(FILE* f) {
    if (f) std::fclose(f);
}

bool tl_seek(FILE* f, long offset, int whence) {
    if (injected_failure()) return false;
    if (!f) return true;
    if (offset < 0 && whence == SEEK_SET) {
        errno = EINVAL;
        return false;
    }
    return std::fseek(f, offset, whence) == 0;
}

long tl_tell(FILE* f) {
    if (!f) return 0;
    return std::ftell(f);
}

size_t tl_read(void* buf, size_t size, FILE* f) {
    if (injected_failure() || stop_requested) return 0;
    if (!f) return 0;
    return std::fread(buf, 1, size, f);
}

long tl_pread(FILE* f, void* buf, size_t size, int64_t offset) {
    if (injected_failure()) return -1;
    if (stop_requested || !f) return 0;
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fileno(f), static_cast<char*>(buf) + got, size - got, off_t(offset + int64_t(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return long(got);
}

size_t tl_write(const void* buf, size_t size, FILE* f) {
    if (injected_failure()) return 0;
    if (!f) {
        errno = EBADF;
        return 0;
    }
    return std::fwrite(buf, 1, size, f);
}

bool tl_flush(FILE* f) {
    if (injected_failure()) return false;
    if (!f) {
        errno = EBADF;
        return false;
    }
    return std::fflush(f) == 0;
}

bool tl_sync(FILE* f) {
    if (!tl_flush(f) || injected_failure()) return false;
    if (fsync(fileno(f)) != 0) return false;
    if (on_file_synced) on_file_synced(fileno(f));
    return true;
}

bool tl_sync_directory_quietly() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    const int cause = errno;
    close(fd);
    errno = cause;
    return ok;
}

bool tl_sync_directory() {
    if (injected_failure()) return false;
    const bool ok = tl_sync_directory_quietly();
    if (ok && on_directory_synced) on_directory_synced();
    return ok;
}

bool tl_rename(const char* from, const char* to) {
    if (injected_failure()) return false;
    return std::rename(from, to) == 0;
}

void tl_fail_removes(bool on) { removes_fail = on; }

bool tl_remove(const char* name) {
    if (injected_failure()) return false;
    if (removes_fail) {
        errno = EIO;
        return false;
    }
    return unlink(name) == 0 || errno == ENOENT;
}

void tl_observe_syncs(void (*file_synced)(int fd), void (*directory_synced)()) {
    on_file_synced = file_synced;
    on_directory_synced = directory_synced;
}

int64_t tl_size(FILE* f) {
    if (!f) return 0;
    struct stat st;
    return fstat(fileno(f), &st) == 0 ? int64_t(st.st_size) : -1;
}

long tl_length(FILE* f) {
    if (!f) return 0;
    if (!tl_seek(f, 0, SEEK_END)) return -1;
    long len = tl_tell(f);
    if (!tl_seek(f, 0, SEEK_SET)) return -1;
    return len;
}

bool tl_valid_offset(int64_t length, int64_t offset, size_t size) {
    return offset >= 0 && size != 0 && offset % int64_t(size) == 0 && length >= 0 && offset + int64_t(size) <= length;
}

bool tl_valid_offset(FILE* f, int64_t offset, size_t size) {
    // The length from the descriptor: the stream does not move, and no
    // stream of the program holds bytes its file lacks (saves are unbuffered).
    return f && tl_valid_offset(tl_size(f), offset, size);
}
