// SPDX-License-Identifier: GPL-2.0-or-later
// The dictionary entry view in the message window.
#pragma once
#include "data/records.h"

void show_entry(RecordOffset offset);
// The record whose entry the message window shows now; -1 when it shows
// anything else (or an entry whose record could not be read).
RecordOffset entry_on_view();
