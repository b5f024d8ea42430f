// SPDX-License-Identifier: GPL-2.0-or-later
// The few Xlib calls SDL has no counterpart for: the display connection's
// descriptor to wait on, a warp that does not wait for the server, the
// window placed where no window manager acts, a window destroyed from
// outside, and another program's clipboard read in pieces. They are looked
// up at run time in the library SDL itself loaded, and only when the window
// is on X11 (XWayland included), so nothing here is needed on another
// display: there every call does nothing, or answers that it cannot.
#pragma once
#include <SDL.h>

#include <cstddef>

namespace x11 {

// After the window is made: SDL's connection found, and X errors about the
// window, once it is destroyed from outside, no longer end the process.
void attach(SDL_Window* window);
// Before the window is destroyed with the display connection: the errors its
// last requests cause come now, to this side's handler. SDL puts its own
// handler back when it closes the connection, and an error that came after
// that would reach Xlib's, which ends the process.
void settle();
// After the display connection is closed: the handler that was there before
// back, unless SDL has already put one back, and the library given back.
void detach();

// The descriptor of the display connection, -1 when the window is not on X11.
int display_fd();
// True once the window was destroyed from outside (an X error on it, or its
// DestroyNotify): the next pump ends the program through its shutdown.
bool window_gone();
// True when e is the window's DestroyNotify (SDL_SYSWMEVENT); it then counts
// as gone.
bool destroyed(const SDL_Event& e);

// Without a window manager nobody acts on a full-screen request: the window
// is moved and sized to r here (SDL refuses to while it is full screen).
void place_without_manager(const SDL_Rect& r);
// The pointer moved to (wx, wy) in the window without waiting for the
// server's answer (SDL's warp waits for one: a second wake-up each time the
// pointer is held back). False when this cannot be done here.
bool warp(int wx, int wy);

// After SDL took the clipboard: which of its windows owns it, so that a
// later read leaves this program's own clipboard to SDL.
void clipboard_taken();
// Another program's clipboard, its beginning into out (NUL-terminated, cut
// to size); false when it is not read here (no X11, no owner, this
// program's own).
bool clipboard_get(char* out, size_t size);

}  // namespace x11
