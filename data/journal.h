// SPDX-License-Identifier: GPL-2.0-or-later
// Whole saves. A save is several writes to several files (the record, its
// index entries, a compound-word line and its index entry); a crash or a
// failed write between them would leave a mix. So a save first plans its
// writes, then commits them: the bytes they will overwrite and the lengths of
// the files before the save go to the journal tlsave.jnl in the data
// directory, which is synced; then the writes are made and every file synced;
// removing the journal is the commit. A write that fails undoes the whole
// save at once; a journal found at start-up (the program ended during a save)
// is rolled back the same way.
#pragma once
#include <cstddef>
#include <string>

constexpr char kJournalName[] = "tlsave.jnl";

// Starts planning a save: nothing planned yet.
void save_begin();
// Plans writing size bytes at offset of the data file name (one of the files
// of the directory a save writes). Nothing is written yet. An offset at or
// past the end of the file lengthens it.
void save_plan(const char* name, long offset, const void* bytes, size_t size);

// What a commit reports of a write that failed: the file, and whether it was
// the seek (else the write or the sync).
using SaveFailed = void (*)(const char* name, bool seek);

enum SaveResult {
    SAVE_DONE,        // every write made and synced, the journal removed
    SAVE_NOTHING,     // nothing was planned
    SAVE_NOT_STARTED, // a file could not be read (reported through on_failure): nothing was written
    SAVE_NO_JOURNAL,  // the journal could not be written: nothing was written
    SAVE_UNDONE,      // a write failed (reported through on_failure): all were undone
};
// Makes the planned writes in the order planned.
SaveResult save_commit(SaveFailed on_failure);

// At start-up, in the data directory: rolls back a journal left by a save
// that did not end. Returns false when there was none; message says what was
// done (a line for the user).
bool recover_journal(std::string& message);
