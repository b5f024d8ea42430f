// SPDX-License-Identifier: GPL-2.0-or-later
// A power cut, simulated in the current directory. Killing a process keeps
// what it wrote in the page cache, so it cannot show a missing fsync; a power
// cut keeps only what was synced. The model: each file keeps the contents it
// had at its last fsync (or when the model was armed), under the names the
// directory had at its last fsync; a file never synced comes back empty.
#pragma once

// Takes the files of the current directory as they are now as what a cut
// keeps, and follows the syncs of the file layer (data/fileio.h) from now on.
void arm_power_cut();
// Puts the directory's regular files back to what the model says a cut
// keeps, then ends the process at once with status 137 (as SIGKILL would).
// For tl_crash_nth(n, power_cut), in a child process.
[[noreturn]] void power_cut();
