// STUB: to be replaced by the real implementation.
#include "tlredex/redex.h"
int tlredex_run() { return 0; }
