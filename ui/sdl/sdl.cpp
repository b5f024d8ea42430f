// The SDL2 backend: a real window showing the planes at a whole-number scale,
// the program's own arrow pointer, keyboard and pointer input turned into PC
// keyboard bytes and mouse-driver events, and a short tone for the bell.
//
// Waiting never spins: with nothing pending, a pump sleeps in
// SDL_Delay for up to 10 ms, and the picture is presented only when
// it changed, at most 60 times a second.
#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "ui/backend.h"
#include "ui/platform.h"
#include "ui/sdl/keymap.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr Uint32 kMinPresentMs = 16;   // at most ~60 presents a second
constexpr int kWaitMs = 10;
// A gap this long between two pumps means the program ran a command rather
// than waited (a wait pumps every few milliseconds).
constexpr Uint32 kBusyMs = 50;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool force_present = false;            // the window was exposed or resized
Uint32 last_present = 0;
std::vector<uint8_t> frame(kWidth * kHeight);
std::vector<uint8_t> shown_frame;     // the frame the texture holds
std::vector<Uint32> pixels(kWidth * kHeight);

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

Uint32 last_pump_end = 0;              // when the program last stopped pumping
bool idle_before = true;               // the last wait blocked until input came
Uint32 busy_until = 0;                 // clicks stamped before this came during a command

SDL_Cursor* cursor = nullptr;          // the program's arrow, drawn by the display
int cursor_scale = 0;                  // the window scale it was made for
bool cursor_shown = false;

SDL_AudioDeviceID audio = 0;
bool audio_failed = false;

// The descriptor of the display connection, -1 when SDL does not say (a
// display other than X11).
int display_fd() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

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
    const int fd = display_fd();
    if (fd < 0) {
        // No descriptor to wait on: short sleeps, as a last resort.
        SDL_Delay(Uint32(timeout_ms < 0 ? kWaitMs : std::min(timeout_ms, kWaitMs)));
        return false;
    }
    struct pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeout_ms) > 0;
}

// The arrow as the display's cursor, at the picture's scale in the window (so
// it has the size the drawn one had), hot spot at its tip.
void make_cursor() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const int scale = std::max(1, std::min(w / kWidth, h / kHeight));
    if (cursor && scale == cursor_scale) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 11 * scale, kPointerArrowRows * scale, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_FillRect(s, nullptr, 0x00000000);
    for (int row = 0; row < kPointerArrowRows; ++row)
        for (int col = 0; pointer_arrow[row][col]; ++col) {
            const char k = pointer_arrow[row][col];
            if (k == ' ') continue;
            const SDL_Rect r{col * scale, row * scale, scale, scale};
            SDL_FillRect(s, &r, k == 'X' ? 0xFF000000u : 0xFFFFFFFFu);
        }
    SDL_Cursor* made = SDL_CreateColorCursor(s, 0, 0);
    SDL_FreeSurface(s);
    if (!made) return;
    SDL_SetCursor(made);
    if (cursor) SDL_FreeCursor(cursor);
    cursor = made;
    cursor_scale = scale;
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

void toggle_fullscreen() {
    Uint32 flags = SDL_GetWindowFlags(window);
    SDL_SetWindowFullscreen(window, (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? 0
                                                                          : SDL_WINDOW_FULLSCREEN_DESKTOP);
    force_present = true;
}

// The largest whole scale at which the window fits comfortably on the
// display's usable area (2 on 1600x1200), at least 1.
int choose_scale() {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return 1;
    int s = std::min(r.w * 9 / 10 / kWidth, r.h * 9 / 10 / kHeight);
    return s < 1 ? 1 : s;
}

void translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        platform_exit(1);
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) platform_exit(1);
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) make_cursor();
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
    case SDL_MOUSEMOTION:
        if (skip_warp_motion && e.motion.x == warp_x && e.motion.y == warp_y) {
            skip_warp_motion = false;
            break;
        }
        held_buttons = buttons_of(e.motion.state);
        queue_pointer(1, held_buttons, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int ev = 0, bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) { ev = down ? 2 : 4; bit = 1; }
        else if (e.button.button == SDL_BUTTON_RIGHT) { ev = down ? 8 : 16; bit = 2; }
        if (!ev) break;
        held_buttons = down ? (held_buttons | bit) : (held_buttons & ~bit);
        // A click made while a command ran was aimed at the screen before it.
        if (SDL_TICKS_PASSED(busy_until, e.button.timestamp) && e.button.timestamp != busy_until) break;
        queue_pointer(ev, held_buttons, e.button.x, e.button.y);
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

void present() {
    compose_frame(frame.data());
    // Only the rows that changed since the last present are converted and
    // uploaded; an exposed or resized window gets them all.
    int first = 0, last = kHeight - 1;
    if (!force_present && shown_frame.size() == frame.size()) {
        while (first < kHeight && std::memcmp(&frame[size_t(first) * kWidth], &shown_frame[size_t(first) * kWidth], kWidth) == 0)
            ++first;
        while (last >= first && std::memcmp(&frame[size_t(last) * kWidth], &shown_frame[size_t(last) * kWidth], kWidth) == 0)
            --last;
    }
    if (first <= last) {
        Uint32 palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = 0xFF000000u | Uint32(vga_palette[i][0]) << 16 | Uint32(vga_palette[i][1]) << 8 |
                         vga_palette[i][2];
        for (size_t i = size_t(first) * kWidth; i < size_t(last + 1) * kWidth; ++i) pixels[i] = palette[frame[i] & 15];
        const SDL_Rect rows{0, first, kWidth, last - first + 1};
        SDL_UpdateTexture(texture, &rows, &pixels[size_t(first) * kWidth], kWidth * 4);
        shown_frame = frame;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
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

}  // namespace

bool backend_open() {
    if (window) return true;
    // Without these hints SDL quietly opens an invisible offscreen window when
    // there is no display; an SDL_VIDEODRIVER in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tarnelo: no display: %s\n", SDL_GetError());
        return false;
    }
    int s = choose_scale();
    window = SDL_CreateWindow("tarnelo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * s,
                              kHeight * s, SDL_WINDOW_RESIZABLE);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer) {
        SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
        SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    kWidth, kHeight);
    }
    if (!texture) {
        std::fprintf(stderr, "tarnelo: cannot open the window: %s\n", SDL_GetError());
        backend_close();
        return false;
    }
    SDL_SetWindowMinimumSize(window, kWidth, kHeight);
    make_cursor();
    SDL_ShowCursor(SDL_DISABLE);
    cursor_shown = false;
    SDL_StartTextInput();
    pending.clear();
    shown_frame.clear();
    held_buttons = 0;
    last_pump_end = busy_until = SDL_GetTicks();
    drop_next_text = false;
    skip_warp_motion = false;
    force_present = true;
    return true;
}

void backend_close() {
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
    cursor_scale = 0;
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    if (window) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    window = nullptr;
    pending.clear();
}

void backend_pump(bool wait) {
    if (!window) {
        pump_console(wait);
        return;
    }
    // A long gap since the last pump: a command ran, and the clicks that came
    // meanwhile are dropped as they are translated. SDL stamps an event when
    // it reads it from the display, so everything read now is stamped now:
    // what is waiting is read at once, and all of it counts as meanwhile.
    if (SDL_GetTicks() - last_pump_end >= kBusyMs) {
        SDL_PumpEvents();
        busy_until = SDL_GetTicks() + 1;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e);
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
    } else {
        idle_before = false;
    }
    deliver_one();
    if (SDL_GetTicks() - last_present >= kMinPresentMs) backend_present_if_dirty();
    last_pump_end = SDL_GetTicks();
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
    const bool primary = SDL_SetPrimarySelectionText(utf8) == 0;
    return clip || primary;
}

void backend_clipboard_get(char* out, size_t size) {
    if (!window || size == 0) return;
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
    SDL_RenderLogicalToWindow(renderer, float(x) + 0.5f, float(y) + 0.5f, &wx, &wy);
    warp_x = x;
    warp_y = y;
    skip_warp_motion = true;
    SDL_WarpMouseInWindow(window, wx, wy);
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
    if (ch == 0x81) std::fputs("\xC3\xBC", stdout);  // the console's u with diaeresis
    else std::fputc(ch, stdout);
    if (ch == '\n') std::fflush(stdout);
}
