// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend: an in-memory 640x480 screen, input from a script that
// tests queue before running the program, and views of what the program
// showed (pixels, the characters written on each row, beeps, PNG dumps).
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/platform.h"

namespace {

// One scripted event: key bytes for the keyboard, or a pointer event.
struct ScriptEvent {
    bool pointer;
    int bytes[2];     // keys: bytes[0], and bytes[1] when count is 2
    int count;
    int event, buttons, x, y;  // pointer
    bool while_busy;  // arrived while the program ran the command before it
};

std::deque<ScriptEvent> script;
int script_buttons = 0;  // the buttons as the queued events leave them
int beeps = 0;
bool display_present = true;
bool mouse_present = true;
bool window_open = false;
bool queue_while_busy = false;
bool in_command = false;      // between command_begin and command_end
bool command_waited = false;  // the command running has pumped since it began
std::string clipboard;  // the desktop's clipboard, as tests set and read it
bool clipboard_present = true;

void queue_keys(int a, int b, int count) {
    script.push_back(ScriptEvent{false, {a & 0xFF, b & 0xFF}, count, 0, 0, 0, 0, queue_while_busy});
}

void queue_pointer(int event, int buttons, int x, int y) {
    script.push_back(ScriptEvent{true, {0, 0}, 0, event, buttons, x, y, queue_while_busy});
    script_buttons = buttons;
}

// ---- PNG encoder: 8-bit palette, stored (uncompressed) deflate blocks -------
uint32_t crc_table[256];

void make_crc_table() {
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
}

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) crc = crc_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put_be32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24)); v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8)); v.push_back(uint8_t(x));
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_be32(out, crc32(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// The run of events queued while busy at the front of the script came while
// a command ran without waiting: its button events are dropped, its keys wait.
void drop_busy_clicks() {
    std::deque<ScriptEvent> kept;
    bool leading = true;
    for (const ScriptEvent& e : script) {
        leading = leading && e.while_busy;
        if (!(leading && e.pointer && (e.event & MOUSE_BUTTON_EVENTS))) kept.push_back(e);
    }
    script.swap(kept);
}

}  // namespace

// ---- Backend -----------------------------------------------------------------

bool backend_open() {
    if (!display_present) return false;
    window_open = true;
    return true;
}

void backend_close() { window_open = false; }

void backend_pump(bool) {
    if (in_command && !command_waited) {
        drop_busy_clicks();
        command_waited = true;
    }
    if (script.empty()) throw ScriptDone{};
    ScriptEvent e = script.front();
    script.pop_front();
    if (e.pointer) {
        mouse_event(e.event, e.buttons, e.x, e.y);
    } else {
        for (int i = 0; i < e.count; ++i) keyboard_push(e.bytes[i]);
    }
}

void backend_command_begin() {
    in_command = true;
    command_waited = false;
}

void backend_command_end() {
    if (in_command) drop_busy_clicks();
    in_command = false;
}

void backend_present_if_dirty() { screen_dirty = false; }

// The keys that arrived while the program was busy are waiting here already:
// the run of such events at the front of the script. What follows it has not
// been typed yet.
void backend_flush_keys() {
    std::deque<ScriptEvent> kept;
    bool waiting = true;
    for (const ScriptEvent& e : script) {
        waiting = waiting && e.while_busy;
        if (!waiting || e.pointer) kept.push_back(e);
    }
    script.swap(kept);
}
void backend_beep() { ++beeps; }

bool backend_clipboard_put(const char* utf8) {
    if (!clipboard_present) return false;
    clipboard = utf8;
    return true;
}

void backend_clipboard_get(char* out, size_t size) { std::snprintf(out, size, "%s", clipboard.c_str()); }
void backend_warp(int, int) {}
// The picture has the arrow drawn in, so screenshots show where the pointer is.
bool backend_shows_pointer() { return false; }
void backend_pointer_shown(bool) {}
bool backend_has_pointer() { return mouse_present; }
[[noreturn]] void backend_exit(int status) { throw ProgramExit{status}; }

// ---- Script and views ------------------------------------------------------------

void headless_reset() {
    script.clear();
    clipboard.clear();
    queue_while_busy = false;
    in_command = command_waited = false;
    script_buttons = 0;
    beeps = 0;
    display_present = true;
    mouse_present = true;
    clipboard_present = true;
    window_open = false;
    adapter_reset();
    keyboard_reset();
    mousedrv_reset_state();
}

void headless_set_display(bool present) { display_present = present; }
void headless_set_mouse(bool present) { mouse_present = present; }
void headless_set_clipboard_present(bool present) { clipboard_present = present; }

void script_while_busy(bool on) { queue_while_busy = on; }
void headless_set_clipboard(const char* utf8) { clipboard = utf8; }
std::string headless_clipboard() { return clipboard; }

void script_key(int ch) { queue_keys(ch, 0, 1); }

void script_text(const char* s) {
    for (; s && *s; ++s) queue_keys(uint8_t(*s), 0, 1);
}

void script_ext(int scan) { queue_keys(0, scan, 2); }

void script_alt(char letter) {
    if (int scan = alt_scan(letter)) script_ext(scan);
}

void script_press(int x, int y) { queue_pointer(MOUSE_LEFT_DOWN, script_buttons | 1, x, y); }
void script_move(int x, int y) { queue_pointer(MOUSE_MOVED, script_buttons, x, y); }
void script_release(int x, int y) { queue_pointer(MOUSE_LEFT_UP, script_buttons & ~1, x, y); }

void script_click(int x, int y) {
    script_press(x, y);
    script_release(x, y);
}

void script_drag(const std::vector<std::pair<int, int>>& points) {
    if (points.empty()) return;
    script_press(points.front().first, points.front().second);
    for (size_t i = 1; i < points.size(); ++i) script_move(points[i].first, points[i].second);
    script_release(points.back().first, points.back().second);
}

size_t script_pending() { return script.size(); }

int headless_beeps() { return beeps; }

std::string headless_text_row(int row) { return std::string(adapter_text_row(row), 80); }

bool headless_pointer_shown() {
    int x, y;
    return mousedrv_pointer_visible(&x, &y);
}

bool headless_write_png(const char* path) {
    constexpr int W = 640, H = 480;
    static std::vector<uint8_t> frame(W * H);
    compose_frame(frame.data());
    if (!crc_table[1]) make_crc_table();

    // Scanlines: filter byte 0, then one palette index a pixel.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(H) * (W + 1));
    for (int y = 0; y < H; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), frame.begin() + y * W, frame.begin() + (y + 1) * W);
    }
    // zlib stream of stored blocks (at most 65535 bytes each) and the Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size();) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n)); z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n)); z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) { a = (a + c) % 65521; b = (b + a) % 65521; }
    put_be32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put_be32(ihdr, W); put_be32(ihdr, H);
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, no interlace
    put_chunk(png, "IHDR", ihdr);
    std::vector<uint8_t> plte(&vga_palette[0][0], &vga_palette[0][0] + 48);
    put_chunk(png, "PLTE", plte);
    put_chunk(png, "IDAT", z);
    put_chunk(png, "IEND", {});

    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

void backend_text_out(int) {}
