// The dictionary entry view in the message window.
#pragma once
#include "data/records.h"

void show_entry(RecordOffset offset);
