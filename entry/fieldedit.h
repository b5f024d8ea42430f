// SPDX-License-Identifier: GPL-2.0-or-later
// The field editor over the entry view: GB code, radical number, pinyin, tone
// and meaning of the entry under edit (edit_record).
#pragma once

// Tab, Enter and Right step to the next field, Left to the previous one; any
// other key opens the field with that key as its first character. ESC or a
// click on EXIT ends; Alt-A saves and goes on; a click on sAve saves and ends.
void edit_fields();
