// SPDX-License-Identifier: GPL-2.0-or-later
// The help screen (F1): every key and click of the program, until a key is
// pressed; then the screen that was there comes back as it was.
#pragma once

void show_help();
