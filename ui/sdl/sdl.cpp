// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 backend: a real window showing the planes as large as the window
// allows, the program's own arrow pointer, keyboard and pointer input turned
// into PC keyboard bytes and mouse-driver events, and a short tone for the bell.
//
// The picture's place in the window, and the pointer's positions through it,
// come from ui/sdl/layout.h; the few Xlib calls SDL has no counterpart for
// are in ui/sdl/x11.h. A filtered picture is first enlarged by a whole number
// (each pixel a sharp square block) and that is filtered linearly down to the
// final size, so only the pixels on the blocks' edges blend.
//
// Waiting never spins and keeps no timer: with nothing pending, a pump
// blocks on the display connection. A frame is presented as soon as the
// program waits for input; only drawing that goes on without such a wait is
// held to one present in kMinPresentMs. A present converts, scales and sends
// to the server only the rows that changed.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "ui/backend.h"
#include "ui/platform.h"
#include "ui/sdl/keymap.h"
#include "ui/sdl/layout.h"
#include "ui/sdl/x11.h"

namespace {

using layout::kWidth, layout::kHeight;
constexpr Uint32 kMinPresentMs = 16;   // at most ~60 presents a second
constexpr int kWaitMs = 10;

SDL_Window* window = nullptr;
// The picture at a whole-number scale in the window surface's format, for
// the linear stretch (or, for a window surface that is not 32-bit, for the
// blit that converts it).
SDL_Surface* enlarged = nullptr;
bool integer_only = false;             // TARNELO_INTEGER_SCALE: whole-number scales only
// Where the picture lies, for the window surface's size (its output pixels).
layout::Placement placement;
SDL_Rect windowed{0, 0, kWidth, kHeight};  // the window's place before full screen
bool force_present = false;            // the window was exposed or resized
Uint32 last_present = 0;
std::vector<uint8_t> frame(kWidth * kHeight);
std::vector<uint8_t> shown_frame;     // the frame the window shows
SDL_Surface* shown_surface = nullptr;  // the window surface it was drawn into
std::thread prefault;                  // makes the new window surface's pages, see backend_open

// Input translated from window events, delivered one per pump in order: a
// fast stroke's press, movements and release reach the driver unmerged.
struct Input {
    bool pointer;
    int count;
    uint8_t bytes[8];
    int event, buttons, x, y;
};
std::deque<Input> pending;
bool drop_next_text = false;           // the text event after an Alt+letter
int held_buttons = 0;                  // bit 0 left, bit 1 right, as the events left them
bool skip_warp_motion = false;         // the motion event our own warp causes
int warp_x = 0, warp_y = 0;

bool idle_before = true;               // the last wait blocked until input came
bool in_command = false;               // between command_begin and command_end
bool command_waited = false;           // the command running has pumped since it began
bool dropping_clicks = false;          // translate drops button events (read_during_command)

SDL_Cursor* cursor = nullptr;          // the program's arrow, drawn by the display
int cursor_width = 0;                  // the picture width (window units) it was made for
bool cursor_shown = false;

SDL_AudioDeviceID audio = 0;
bool audio_failed = false;

// Waits until the display connection has something to read (input, an
// expose) or timeout_ms pass (-1: no limit); true when it ended by input.
// SDL's own event poll has just flushed what the program sent. Not
// SDL_WaitEventTimeout: while SDL waits, every input event makes it send a
// wake-up event to the window over a second X connection, and when the key
// that ends the program is one of them, the server can get that event after
// the window is destroyed; Xlib then ends the process on the BadWindow error.
// A signal ends the wait too, so a stop asked for is seen at once.
bool wait_for_display(int timeout_ms) {
    // A present talks to the server, and the events that came meanwhile are
    // then read into Xlib's queue, where the descriptor no longer shows them:
    // SDL takes them over first.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
    const int fd = x11::display_fd();
    if (fd < 0) {
        // No descriptor to wait on: short sleeps, as a last resort.
        SDL_Delay(Uint32(timeout_ms < 0 ? kWaitMs : std::min(timeout_ms, kWaitMs)));
        return false;
    }
    struct pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

// ---- The picture's place ----------------------------------------------
// The placement for the window as it is now: in its surface's pixels, or in
// its own size while it has no surface.
void update_placement() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        ow = surface->w;
        oh = surface->h;
    }
    if (ow <= 0 || oh <= 0) {
        ow = ww;
        oh = wh;
    }
    placement = layout::place(ow, oh, ww, wh, integer_only);
}

SDL_Rect sdl_rect(const layout::Rect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

// The arrow as the display's cursor, at the picture's scale in the window (so
// it has the size the drawn one had), hot spot at its tip: each cursor pixel
// shows the arrow pixel under it, as the picture's own pixels are sampled.
void make_cursor() {
    const int width = layout::window_picture_width(placement);
    if (cursor && width == cursor_width) return;
    const int cw = (kPointerArrowCols * width + kWidth - 1) / kWidth, ch = (kPointerArrowRows * width + kWidth - 1) / kWidth;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, cw, ch, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_LockSurface(s);
    for (int py = 0; py < ch; ++py) {
        const int row = py * kWidth / width;
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + py * s->pitch);
        for (int px = 0; px < cw; ++px) {
            const int col = px * kWidth / width;
            char k = ' ';
            if (row < kPointerArrowRows && col < int(std::strlen(pointer_arrow[row]))) k = pointer_arrow[row][col];
            out[px] = k == 'X' ? 0xFF000000u : k == ' ' ? 0x00000000u : 0xFFFFFFFFu;
        }
    }
    SDL_UnlockSurface(s);
    SDL_Cursor* made = SDL_CreateColorCursor(s, 0, 0);
    SDL_FreeSurface(s);
    if (!made) return;
    SDL_SetCursor(made);
    if (cursor) SDL_FreeCursor(cursor);
    cursor = made;
    cursor_width = width;
}

int buttons_of(Uint32 state) {
    return ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0);
}

void queue_keys(const uint8_t* b, int n) {
    if (n <= 0) return;
    Input in{false, 0, {}, 0, 0, 0, 0};
    for (int i = 0; i < n && i < 8; ++i) in.bytes[in.count++] = b[i];
    pending.push_back(in);
}

void queue_pointer(int event, int buttons, int x, int y) {
    pending.push_back(Input{true, 0, {}, event, buttons, x, y});
}

// Alt+Enter: full screen on the window's display, or back to the window as
// it was. Where no window manager acts on the request the window is placed
// here; either way the picture follows the size the window gets.
void toggle_fullscreen() {
    const bool leaving = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_Rect target = windowed;
    if (!leaving) {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetDisplayBounds(display, &target) != 0) target = windowed;
    }
    SDL_SetWindowFullscreen(window, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    x11::place_without_manager(target);
    update_placement();
    make_cursor();
    force_present = true;
}

// The first window's size, for the first display's usable area; 640x480
// when that is not known.
void choose_size(int* w, int* h) {
    *w = kWidth;
    *h = kHeight;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) layout::first_window_size(r.w, r.h, integer_only, w, h);
}

void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        platform_exit(1);
    case SDL_SYSWMEVENT:
        if (x11::destroyed(e)) platform_exit(1);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) platform_exit(1);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            update_placement();
            make_cursor();
        }
        force_present = true;
        break;
    case SDL_KEYDOWN: {
        drop_next_text = false;
        int sc = e.key.keysym.scancode;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (alt && (sc == keymap::SC_RETURN || sc == keymap::SC_KP_ENTER)) {
            toggle_fullscreen();
            break;
        }
        const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
        const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
        keymap::KeyBytes k = keymap::key_down(sc, alt, (e.key.keysym.mod & KMOD_NUM) != 0, ctrl, shift);
        queue_keys(k.b, k.count);
        drop_next_text = keymap::key_swallows_text(sc, alt, ctrl);
        break;
    }
    case SDL_TEXTINPUT: {
        if (drop_next_text) {
            drop_next_text = false;
            break;
        }
        uint8_t b[SDL_TEXTINPUTEVENT_TEXT_SIZE];
        int n = keymap::key_text(e.text.text, b, int(sizeof b));
        for (int i = 0; i < n; ++i) queue_keys(&b[i], 1);
        break;
    }
    case SDL_MOUSEMOTION: {
        int x, y;
        layout::window_to_logical(placement, e.motion.x, e.motion.y, &x, &y);
        if (skip_warp_motion && x == warp_x && y == warp_y) {
            skip_warp_motion = false;
            break;
        }
        held_buttons = buttons_of(e.motion.state);
        queue_pointer(MOUSE_MOVED, held_buttons, x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int ev = 0, bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) { ev = down ? MOUSE_LEFT_DOWN : MOUSE_LEFT_UP; bit = 1; }
        else if (e.button.button == SDL_BUTTON_RIGHT) { ev = down ? MOUSE_RIGHT_DOWN : MOUSE_RIGHT_UP; bit = 2; }
        if (!ev) break;
        held_buttons = down ? (held_buttons | bit) : (held_buttons & ~bit);
        // A click made while a command ran was aimed at the screen before it.
        if (dropping_clicks) break;
        int x, y;
        layout::window_to_logical(placement, e.button.x, e.button.y, &x, &y);
        queue_pointer(ev, held_buttons, x, y);
        break;
    }
    default:
        break;
    }
}

void deliver_one() {
    if (pending.empty()) return;
    Input in = pending.front();
    pending.pop_front();
    if (in.pointer) {
        mouse_event(in.event, in.buttons, in.x, in.y);
    } else {
        for (int i = 0; i < in.count; ++i) keyboard_push(in.bytes[i]);
    }
}

// Rows first..last of the frame at a whole-number scale into 32-bit pixels
// (pitch in bytes), the picture's top left at (x0, y0): each pixel a block.
void scale_rows(uint8_t* pixels, int pitch, int x0, int y0, int scale, int first, int last, const Uint32* palette) {
    const size_t row_bytes = size_t(kWidth * scale) * 4;
    for (int y = first; y <= last; ++y) {
        uint8_t* top = pixels + size_t(y0 + y * scale) * size_t(pitch) + size_t(x0) * 4;
        Uint32* out = reinterpret_cast<Uint32*>(top);
        const uint8_t* in = &frame[size_t(y) * kWidth];
        if (scale == 1) {
            for (int x = 0; x < kWidth; ++x) out[x] = palette[in[x] & 15];
        } else if (scale == 2) {
            for (int x = 0; x < kWidth; ++x) out[2 * x] = out[2 * x + 1] = palette[in[x] & 15];
        } else {
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < scale; ++k) out[x * scale + k] = palette[in[x] & 15];
        }
        for (int k = 1; k < scale; ++k) std::memcpy(top + size_t(k) * size_t(pitch), top, row_bytes);
    }
}

// The enlarged picture for the placement's scale in the given format, made anew
// when either changed; every row of a new one is stale.
bool make_enlarged(Uint32 format, bool* fresh) {
    const int w = kWidth * placement.scale, h = kHeight * placement.scale;
    *fresh = false;
    if (enlarged && (enlarged->w != w || enlarged->h != h || enlarged->format->format != format)) {
        SDL_FreeSurface(enlarged);
        enlarged = nullptr;
    }
    if (!enlarged) {
        enlarged = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        if (!enlarged) return false;
        SDL_SetSurfaceBlendMode(enlarged, SDL_BLENDMODE_NONE);
        *fresh = true;
    }
    return true;
}

// The window around the picture in black: the bands left, right, above and
// below it (none when the picture fills the window).
void fill_borders(SDL_Surface* surface) {
    layout::Rect bands[4];
    layout::borders(placement, bands);
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    for (const layout::Rect& band : bands) {
        const SDL_Rect r = sdl_rect(band);
        if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &r, black);
    }
}

// The frame to the window. Drawing goes straight into the window's surface,
// which keeps what it was given: only the rows that changed since the last
// present are converted, scaled and sent to the server. After an expose, a
// resize or a new surface the whole window is drawn, borders included. A
// filtered picture is stretched whole from the enlarged one.
void present() {
    if (prefault.joinable()) prefault.join();
    compose_frame(frame.data());
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
        screen_dirty = false;
        return;
    }
    // A surface of another size than the placement was made for (a resize
    // whose event is still to come): the placement follows it, so nothing is
    // drawn outside it.
    if (surface->w != placement.out_w || surface->h != placement.out_h) {
        update_placement();
        make_cursor();
        force_present = true;
    }
    const bool whole = force_present || surface != shown_surface || shown_frame.size() != frame.size();
    auto same_row = [](int y) {
        return std::memcmp(&frame[size_t(y) * kWidth], &shown_frame[size_t(y) * kWidth], kWidth) == 0;
    };
    int first = 0, last = kHeight - 1;
    if (!whole) {
        while (first < kHeight && same_row(first)) ++first;
        while (last >= first && same_row(last)) --last;
    }
    // A 32-bit window surface unfiltered is drawn into directly; otherwise
    // through the enlarged picture, in the surface's format when it is 32-bit.
    const bool wide = surface->format->BytesPerPixel == 4;
    const bool direct = !placement.filtered && wide;
    const Uint32 format = wide && !direct ? surface->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
    bool fresh = false;
    if (!direct && !make_enlarged(format, &fresh)) {
        screen_dirty = false;
        return;
    }
    if (fresh) first = 0, last = kHeight - 1;
    SDL_PixelFormat* target = direct ? surface->format : enlarged->format;
    Uint32 palette[16];
    for (int i = 0; i < 16; ++i)
        palette[i] = SDL_MapRGB(target, vga_palette[i][0], vga_palette[i][1], vga_palette[i][2]);

    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (whole) fill_borders(surface);
    SDL_Rect sent{0, 0, 0, 0};
    if (direct && first <= last) {
        const layout::Rect& d = placement.dest;
        scale_rows(static_cast<uint8_t*>(surface->pixels), surface->pitch, d.x, d.y, placement.scale, first, last,
                   palette);
        sent = SDL_Rect{d.x, d.y + first * placement.scale, kWidth * placement.scale,
                        (last - first + 1) * placement.scale};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (!direct && (first <= last || whole)) {
        if (first <= last)
            scale_rows(static_cast<uint8_t*>(enlarged->pixels), enlarged->pitch, 0, 0, placement.scale, first, last,
                       palette);
        SDL_Rect dest = sdl_rect(placement.dest);
        if (placement.filtered && enlarged->format->format == surface->format->format) {
            SDL_SoftStretchLinear(enlarged, nullptr, surface, &dest);
        } else if (placement.filtered) {
            SDL_BlitScaled(enlarged, nullptr, surface, &dest);
        } else {
            // Not filtered: a whole-number scale, converted by the blit.
            SDL_Rect from{0, first * placement.scale, enlarged->w, (last - first + 1) * placement.scale};
            SDL_Rect to{placement.dest.x, placement.dest.y + from.y, from.w, from.h};
            if (first <= last) SDL_BlitSurface(enlarged, &from, surface, &to);
            dest = to;
        }
        sent = dest;
    }
    if (whole) SDL_UpdateWindowSurface(window);
    else if (sent.w > 0 && sent.h > 0) SDL_UpdateWindowSurfaceRects(window, &sent, 1);
    if (first <= last) {
        // The frame shown is kept by a swap; the next present composes every
        // byte of frame anew.
        shown_frame.swap(frame);
        frame.resize(size_t(kWidth) * kHeight);
    }
    shown_surface = surface;
    screen_dirty = false;
    force_present = false;
    last_present = SDL_GetTicks();
}

// Without a window (text mode) keys come from standard input, so a message
// shown in text mode can still be answered; at the end of the input every
// wait gets an ESC rather than hanging for ever.
void pump_console(bool wait) {
    struct pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, wait ? kWaitMs : 0) <= 0) return;
    unsigned char c;
    ssize_t n = read(0, &c, 1);
    if (n == 1) {
        keyboard_push(c == '\n' ? int(KEY_ENTER) : int(c));
    } else {
        keyboard_push(KEY_ESC);  // end of input
        if (wait) SDL_Delay(kWaitMs);
    }
}

// Everything the display sent that SDL has not read yet, read now; its
// button events are dropped: they came while a command ran and did not wait.
// What was read before stays pending as it was.
void read_during_command() {
    SDL_PumpEvents();
    dropping_clicks = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
    dropping_clicks = false;
}

// A hook for the tests of input during a command, whose length they then
// control: with TARNELO_TEST_HOLD naming a FIFO that a test holds open for
// reading, each command writes "held" to it at its end and goes on only once
// the test closes it. Without a reader the command does not stop.
void hold_for_test() {
    const char* path = std::getenv("TARNELO_TEST_HOLD");
    if (!path || !*path) return;
    const int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    if (write(fd, "held\n", 5) == 5) {
        // A FIFO's write end reports an error once no reader is left; a
        // signal (a stop asked for) ends the hold too.
        struct pollfd p{fd, 0, 0};
        poll(&p, 1, -1);
    }
    close(fd);
}

}  // namespace

bool backend_open() {
    if (window) return true;
    // Without these hints SDL quietly opens an invisible offscreen window when
    // there is no display; an SDL_VIDEODRIVER in the environment still wins.
    // The picture is drawn into the window's own surface; without the last
    // hint SDL would put a renderer of its own behind that surface.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tarnelo: no display: %s\n", SDL_GetError());
        return false;
    }
    integer_only = layout::integer_only(std::getenv("TARNELO_INTEGER_SCALE"));
    int w, h;
    choose_size(&w, &h);
    window = SDL_CreateWindow("tarnelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "tarnelo: cannot open the window: %s\n", SDL_GetError());
        backend_close();
        return false;
    }
    // The first picture writes every page of the new surface, and making
    // them (several milliseconds for a large window) is most of its cost:
    // they are made now, beside the opening of the dictionary and the drawing
    // of the title, and the first present waits for them. Where the kernel
    // cannot (before Linux 5.14) the present makes them as before.
#ifdef MADV_POPULATE_WRITE
    const uintptr_t from = reinterpret_cast<uintptr_t>(surface->pixels) & ~uintptr_t(getpagesize() - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(surface->pixels) + size_t(surface->pitch) * size_t(surface->h);
    prefault = std::thread([from, to] { madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
#endif
    SDL_SetWindowMinimumSize(window, kWidth, kHeight);
    x11::attach(window);
    windowed = SDL_Rect{0, 0, w, h};
    SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
    update_placement();
    make_cursor();
    SDL_ShowCursor(SDL_DISABLE);
    cursor_shown = false;
    SDL_StartTextInput();
    pending.clear();
    shown_frame.clear();
    shown_surface = nullptr;
    held_buttons = 0;
    in_command = command_waited = false;
    drop_next_text = false;
    skip_warp_motion = false;
    force_present = true;
    return true;
}

void backend_close() {
    if (prefault.joinable()) prefault.join();
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
    cursor_width = 0;
    if (enlarged) SDL_FreeSurface(enlarged);
    if (window) SDL_DestroyWindow(window);
    x11::settle();
    enlarged = nullptr;
    shown_surface = nullptr;
    if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    x11::detach();
    window = nullptr;
    pending.clear();
}

void backend_pump(bool wait) {
    if (!window) {
        pump_console(wait);
        return;
    }
    // The first wait of a command: what came since it began came while it ran.
    if (in_command && !command_waited) {
        read_during_command();
        command_waited = true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
    if (x11::window_gone()) platform_exit(1);
    if (pending.empty() && wait) {
        // The program waits: the frame is complete, so it is shown now. Only
        // drawing that goes on without a wait for input between frames (a
        // stroke traced while the pointer moves) is held to one present in
        // kMinPresentMs.
        Uint32 since = SDL_GetTicks() - last_present;
        bool dirty = screen_dirty || force_present;
        if (dirty && (idle_before || since >= kMinPresentMs)) {
            present();
            dirty = false;
        }
        // Nothing to do until input comes, or until the held-back present is
        // due: the wait blocks on the display connection, with no timer.
        const int timeout = dirty ? std::max(1, int(kMinPresentMs - since)) : -1;
        idle_before = wait_for_display(timeout);
        while (SDL_PollEvent(&e)) translate(e);
        if (x11::window_gone()) platform_exit(1);
    } else {
        idle_before = false;
    }
    deliver_one();
    if (SDL_GetTicks() - last_present >= kMinPresentMs) backend_present_if_dirty();
}

void backend_command_begin() {
    in_command = true;
    command_waited = false;
}

// What came since the last pump (or since the command began) came while the
// command ran without waiting for input.
void backend_command_end() {
    if (in_command && window) {
        hold_for_test();
        read_during_command();
    }
    in_command = false;
}

void backend_flush_keys() {
    if (!window) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
    std::deque<Input> kept;
    for (const Input& in : pending)
        if (in.pointer) kept.push_back(in);
    pending.swap(kept);
}

void backend_present_if_dirty() {
    if (window && (screen_dirty || force_present)) present();
}

// A 100 ms square-wave tone at 880 Hz; nothing when there is no audio.
void backend_beep() {
    if (audio_failed) return;
    if (!audio) {
        SDL_AudioSpec want{}, have{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        // The sound libraries write their complaints straight to standard
        // error (eight lines of ALSA's when there is no card); they are kept
        // off it unless TARNELO_VERBOSE is set. A failure quits the audio
        // subsystem, so no thread of it stays behind.
        const bool quiet = std::getenv("TARNELO_VERBOSE") == nullptr;
        const int saved = quiet ? dup(2) : -1;
        if (saved >= 0) {
            const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null >= 0) {
                dup2(null, 2);
                close(null);
            }
        }
        const bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                            (audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0)) != 0;
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
        if (!opened) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audio_failed = true;
            return;
        }
        if (have.format != AUDIO_S16SYS || have.channels != 1) {
            SDL_CloseAudioDevice(audio);
            audio = 0;
            audio_failed = true;
            return;
        }
        SDL_PauseAudioDevice(audio, 0);
    }
    if (SDL_GetQueuedAudioSize(audio) > 0) return;  // a tone is still sounding
    int rate = 22050, n = rate / 10;
    std::vector<int16_t> tone(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) tone[size_t(i)] = ((i * 880 * 2 / rate) & 1) ? 3000 : -3000;
    SDL_QueueAudio(audio, tone.data(), Uint32(n * 2));
}

bool backend_clipboard_put(const char* utf8) {
    if (!window) return false;
    const bool clip = SDL_SetClipboardText(utf8) == 0;
    x11::clipboard_taken();
    const bool primary = SDL_SetPrimarySelectionText(utf8) == 0;
    return clip || primary;
}

void backend_clipboard_get(char* out, size_t size) {
    if (!window || size == 0) return;
    if (x11::clipboard_get(out, size)) return;  // over X11, another program's
    char* text = SDL_GetClipboardText();
    if (text) {
        std::snprintf(out, size, "%s", text);
        SDL_free(text);
    }
}

void backend_warp(int x, int y) {
    if (!window) return;
    int wx, wy;
    // The centre of the logical pixel, so a scaled window lands inside it.
    layout::logical_to_window(placement, x, y, &wx, &wy);
    warp_x = x;
    warp_y = y;
    skip_warp_motion = true;
    if (!x11::warp(wx, wy)) SDL_WarpMouseInWindow(window, wx, wy);
}

bool backend_has_pointer() { return true; }

bool backend_shows_pointer() { return window != nullptr && cursor != nullptr; }

void backend_pointer_shown(bool shown) {
    if (!window) return;
    cursor_shown = shown;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

[[noreturn]] void backend_exit(int status) {
    std::fflush(nullptr);
    backend_close();
    if (audio) SDL_CloseAudioDevice(audio);
    SDL_Quit();
    std::exit(status);
}

void backend_text_out(int ch) {
    if (ch == 7) return;  // the bell sounds through backend_beep
    if (ch == KEY_U_UMLAUT) std::fputs("\xC3\xBC", stdout);  // UTF-8 for the console's u with diaeresis
    else std::fputc(ch, stdout);
    if (ch == '\n') std::fflush(stdout);
}
