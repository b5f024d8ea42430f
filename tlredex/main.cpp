// SPDX-License-Identifier: GPL-2.0-or-later
#include "tlredex/redex.h"

// With no argument this rebuilds the indexes at once; tlredex_main's status becomes the exit
// status.
int main(int argc, char** argv) { return tlredex_main(argc, argv); }
