#include "lookup/clipboard.h"

void copy_shown_character() {}
void paste_character() {}
