// SPDX-License-Identifier: GPL-2.0-or-later
#include "tlmerge/merge.h"

// Passes the arguments to tlmerge_main, whose result becomes the exit status.
int main(int argc, char** argv) { return tlmerge_main(argc, argv); }
