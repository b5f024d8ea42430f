// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard and console services: a type-ahead queue filled by the backend,
// one held-back key in front of it, and the bell.
#include <cstddef>
#include <deque>

#include "data/fileio.h"
#include "ui/backend.h"
#include "ui/platform.h"

namespace {
// Type-ahead, oldest first; an extended key is two entries, 0 then its scan
// code. Bounded like a keyboard buffer so a stuck key cannot grow it forever.
std::deque<int> type_ahead;
constexpr size_t kTypeAheadMax = 256;
int held_key = -1;  // the key unread_key holds back, -1 when none
void (*stop_handler)() = nullptr;

void stop_if_asked() {
    if (stop_handler && tl_stop_requested()) stop_handler();
}
}  // namespace

void set_stop_handler(void (*handler)()) { stop_handler = handler; }

void keyboard_push(int ch) {
    if (type_ahead.size() >= kTypeAheadMax) return;
    type_ahead.push_back(ch & 0xFF);
}

bool key_ready() {
    stop_if_asked();
    if (held_key >= 0 || !type_ahead.empty()) return true;
    backend_pump(true);
    // A pointer event may have held back an Enter (a click on the background).
    return held_key >= 0 || !type_ahead.empty();
}

int read_key() {
    while (held_key < 0 && type_ahead.empty()) {
        stop_if_asked();
        backend_pump(true);
    }
    if (held_key >= 0) {
        int ch = held_key;
        held_key = -1;
        return ch;
    }
    int ch = type_ahead.front();
    type_ahead.pop_front();
    return ch;
}

bool unread_key(int ch) {
    if (held_key >= 0) return false;
    held_key = ch & 0xFF;
    return true;
}

void flush_keys() {
    type_ahead.clear();
    backend_flush_keys();
}

void command_begin() { backend_command_begin(); }

void command_end() { backend_command_end(); }

void beep() { backend_beep(); }

bool clipboard_put(const char* utf8) { return backend_clipboard_put(utf8); }

void clipboard_get(char* out, size_t size) {
    if (size == 0) return;
    out[0] = 0;
    backend_clipboard_get(out, size);
}

[[noreturn]] void platform_exit(int status) { backend_exit(status); }

void keyboard_reset() {
    type_ahead.clear();
    held_key = -1;
    stop_handler = nullptr;
    tl_clear_stop();
}
