// The index rebuilder: writes tlsc.idx, tlrad.idx, tlpy.idx, tlgb.idx from
// tarnelo3.dat and tlcombos.dex from tlcombos.dat, in data-file order, in the
// current directory. Messages go to standard output.
#pragma once

// One whole run; returns the exit status.
int tlredex_run();
