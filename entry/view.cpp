// STUB: to be replaced by the real implementation.
#include "entry/view.h"
void show_entry(RecordOffset) {}
