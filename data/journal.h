// SPDX-License-Identifier: GPL-2.0-or-later
// Whole saves. A save is several writes to several files (the record, its
// index entries, a compound-word line and its index entry); a crash or a
// failed write between them would leave a mix. So a save first plans its
// writes, then commits them: for each write the bytes it overwrites and the
// bytes it writes, and for each file its identity and its lengths before and
// after the save, go to the journal tlsave.jnl in the data directory (written
// under another name, synced and renamed into place, so a tlsave.jnl is
// always whole); then the writes are made and every file synced; removing the
// journal is the commit. A write that fails undoes the whole save at once; a
// journal found at start-up (the program ended during a save) is rolled back
// the same way, once it has been checked against the files.
#pragma once
#include <cstddef>
#include <string>

constexpr char kJournalName[] = "tlsave.jnl";
// The journal while it is being written; a leftover is removed by name.
constexpr char kJournalTempName[] = "tlsave.jnl.new";

// Starts planning a save: nothing planned yet.
void save_begin();
// Plans writing size bytes at offset of the data file name (one of the files
// of the directory a save writes). Nothing is written yet. An offset at or
// past the end of the file lengthens it.
void save_plan(const char* name, long offset, const void* bytes, size_t size);

// The step of a commit that failed, reported with its file (errno says why).
enum SaveStep {
    SAVE_STEP_OPEN,    // the file could not be opened
    SAVE_STEP_READ,    // what a write would overwrite could not be read
    SAVE_STEP_SEEK,
    SAVE_STEP_WRITE,   // a write or its flush
    SAVE_STEP_SYNC,    // the fsync after all the writes
    SAVE_STEP_COMMIT,  // the journal could not be removed (the file is the journal)
};
using SaveFailed = void (*)(const char* name, SaveStep step);

enum SaveResult {
    SAVE_DONE,        // every write made and synced, the journal removed
    SAVE_NOTHING,     // nothing was planned
    SAVE_NOT_STARTED, // a file could not be read (reported through on_failure): nothing was written
    SAVE_NO_JOURNAL,  // the journal could not be written: nothing was written
    SAVE_UNDONE,      // a write failed (reported through on_failure): all were undone
    SAVE_LOCKED,      // this process does not hold the dictionary's lock: nothing was written
    SAVE_BLOCKED,     // a journal waits to be undone (see save_blocked): nothing was written
};
// Makes the planned writes in the order planned. Every write the program
// makes to the dictionary goes through here, and only while this process
// holds the dictionary's lock (data/lock.h). Afterwards every stream of
// data/streams.h reads the files as the commit left them.
SaveResult save_commit(SaveFailed on_failure);

// True while a journal could not be undone (a roll-back failed, or the one
// found at start-up does not fit the files): the files may be a mix of two
// states, and every save is refused until a start has dealt with it.
bool save_blocked();

// At start-up, in the data directory: rolls back a journal left by a save
// that did not end. Returns false when there was none; message says what was
// done (a line for the user). A journal that is damaged, or that does not fit
// the files as they are now (another file of the same name, lengths or bytes
// that neither the save nor its undoing could have left), is not applied: it
// is kept, and saves stay refused.
bool recover_journal(std::string& message);

void journal_reset();  // tests: nothing planned, no journal pending
// Tests: the operation count (data/fileio.h) at which the last commit ended.
long commit_end_operation();
