// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>

#include "tlfind/tlfind.h"

// Hands the arguments and both output streams to tlfind_run, whose result becomes the exit status.
int main(int argc, char** argv) { return tlfind_run(argc, argv, stdout, stderr); }
