// SPDX-License-Identifier: GPL-2.0-or-later
// The dictionary entry view in the message window.
#pragma once
#include "data/records.h"

void show_entry(RecordOffset offset);
// The record whose entry the message window shows now; -1 when it shows
// anything else (or an entry whose record could not be read).
RecordOffset entry_on_view();

// The character's other readings (its other records by GB code, in index
// order), listed on the entry's fourth row outside edit mode, each clickable
// under a zone from ZONE_FIRST_READING.
// The entry of the reading under zone, and the record it names; -1, nothing
// drawn, in edit mode, when no entry is on view or the zone lists no reading
// of it.
RecordOffset show_listed_reading(int zone);
// The entry of the reading after the one on view, round to the first; -1,
// nothing drawn, in edit mode, when no entry is on view or its character has
// one reading.
RecordOffset show_next_reading();
