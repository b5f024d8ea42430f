// SPDX-License-Identifier: GPL-2.0-or-later
// The file layer both programs use for every data-file access. Each call is one
// "operation" that the fault injector can make fail (tests walk N upward through
// a save or a rebuild). A null stream (a file that failed to open) behaves as an
// empty file that cannot be written: seeks succeed, reads deliver 0 bytes,
// writes deliver 0 bytes, flushes fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// fopen of a regular file, opened without blocking; nullptr on failure (errno
// set; EISDIR for a directory, ESPIPE for a FIFO, socket or device).
FILE* tl_open(const char* name, const char* mode);
// A new file of the program's own (a journal, a temporary file): a leftover of
// that name, or a symbolic link planted there, is removed first by name (never
// followed), and the file is created with O_EXCL | O_NOFOLLOW, so the bytes
// written can land nowhere else. Opened "wb"; nullptr on failure (errno set).
FILE* tl_create(const char* name);
// tl_open "rb" of a file of the program's own: a symbolic link is not
// followed (ELOOP).
FILE* tl_open_own(const char* name);
void tl_close(FILE* f);                              // fclose; null is fine
bool tl_seek(FILE* f, long offset, int whence = SEEK_SET);
long tl_tell(FILE* f);                               // -1 on failure, 0 for a null stream
size_t tl_read(void* buf, size_t size, FILE* f);     // bytes delivered
size_t tl_write(const void* buf, size_t size, FILE* f);  // bytes written
// Reads size bytes at offset of the file, not moving the stream and not
// through its buffer (one system call where a seek and a read would take
// several); the bytes delivered, or -1 when the read fails (errno set).
long tl_pread(FILE* f, void* buf, size_t size, int64_t offset);
bool tl_flush(FILE* f);
// tl_flush, then fsync (an operation of its own): what the stream holds is
// on the disk.
bool tl_sync(FILE* f);
// fsync of the current directory, so that a file created, removed or renamed
// there outlasts a crash; file systems that cannot sync a directory (EINVAL)
// keep such changes anyway.
bool tl_sync_directory();
// The same, for writes of no consequence to the data (the index stamp): not an
// operation of the fault injector, and not told to the sync observer.
bool tl_sync_directory_quietly();
// rename and unlink of a name in the data directory; a name that is already
// gone counts as removed.
bool tl_rename(const char* from, const char* to);
bool tl_remove(const char* name);

// Length of the file in bytes (seek to end, tell, seek back to 0); 0 for a null
// stream, -1 when the seeks fail.
long tl_length(FILE* f);
// Length of the file in bytes from its descriptor, not moving the stream and
// not counted as an operation; 0 for a null stream, -1 when it cannot be taken.
int64_t tl_size(FILE* f);

// A file offset taken from a file (coffset, combodexoffset, indexer) is only
// used after this check: non-negative, a multiple of size, and a whole record
// of size bytes fits below the file's length.
bool tl_valid_offset(FILE* f, int64_t offset, size_t size);
bool tl_valid_offset(int64_t length, int64_t offset, size_t size);  // against a known length

// At the start of a program: each of descriptors 0-2 that is closed is
// opened on /dev/null, so that no file or connection the program opens takes
// its place and receives what is meant for standard input, output or error.
void tl_open_standard_descriptors();

// A stop asked for by a signal (SIGTERM, SIGINT): async-signal-safe to ask.
// From then on every read delivers nothing, so a scan in progress ends at
// once; the program's next wait for input ends the program.
void tl_request_stop();
bool tl_stop_requested();
void tl_clear_stop();  // tests

// Fault injection: the nth operation from now (1 = the next) fails with
// cause (EIO unless given). 0 switches injection off. Operations are open,
// seek, read, write, flush, fsync of a file or the directory, rename and
// remove.
void tl_fail_nth(long n, int cause = 5 /* EIO */);
// The same, for the nth operation and every one after it (a disk that has
// gone away): n = 0 switches it off.
void tl_fail_from(long n);
// Tests: every tl_remove fails (EIO) while on, whatever else is injected.
void tl_fail_removes(bool on);
// The nth operation from now ends the process at once, as a crash would:
// through how (which must not return: a simulated power cut that first puts
// the files back to what was synced), else SIGKILL. 0 switches it off.
void tl_crash_nth(long n, void (*how)() = nullptr);
// Tests: told of every successful fsync of a file (its descriptor) and of the
// directory, as a model of what a power cut keeps. Null switches it off.
void tl_observe_syncs(void (*file_synced)(int fd), void (*directory_synced)());
long tl_operation_count();  // operations since the last tl_fail_nth / tl_crash_nth
