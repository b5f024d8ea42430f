// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/sdl/x11.h"

#include <SDL_syswm.h>  // with Xlib's headers, where SDL was built for X11
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace x11 {
namespace {
bool gone = false;  // the window was destroyed from outside
}  // namespace

bool window_gone() { return gone; }

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct Xlib {
    void* lib = nullptr;
    XErrorHandler (*set_error_handler)(XErrorHandler) = nullptr;
    Atom (*intern_atom)(Display*, const char*, Bool) = nullptr;
    int (*get_window_property)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                               unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*move_resize_window)(Display*, Window, int, int, unsigned, unsigned) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    int (*warp_pointer)(Display*, Window, Window, int, int, unsigned, unsigned, int, int) = nullptr;
    int (*flush)(Display*) = nullptr;
    int (*convert_selection)(Display*, Atom, Atom, Atom, Window, Time) = nullptr;
    int (*delete_property)(Display*, Window, Atom) = nullptr;
    Bool (*check_if_event)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
    Window (*get_selection_owner)(Display*, Atom) = nullptr;
};
Xlib xlib;
Display* x_display = nullptr;          // SDL's connection, while the window is on X11
Window x_window = 0;
XErrorHandler previous_x_handler = nullptr;
bool x_handler_set = false;

template <class F>
void look_up(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_LoadFunction(xlib.lib, name));
}

// A window destroyed from outside (xdotool windowclose, a client killing it)
// makes every later request on it fail; Xlib's own handler would print the
// error and end the process. Here such an error only marks the window gone,
// and the next pump ends the program through its shutdown. Once it is gone,
// every error is one of its consequences and is dropped too.
int on_x_error(Display* d, XErrorEvent* e) {
    if (x_window && e->resourceid == x_window && (e->error_code == BadWindow || e->error_code == BadDrawable))
        gone = true;
    if (gone) return 0;
    return previous_x_handler ? previous_x_handler(d, e) : 0;
}

}  // namespace

void attach(SDL_Window* window) {
    gone = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    if (!xlib.lib) xlib.lib = SDL_LoadObject("libX11.so.6");
    if (!xlib.lib) return;
    look_up(xlib.set_error_handler, "XSetErrorHandler");
    look_up(xlib.intern_atom, "XInternAtom");
    look_up(xlib.get_window_property, "XGetWindowProperty");
    look_up(xlib.free, "XFree");
    look_up(xlib.move_resize_window, "XMoveResizeWindow");
    look_up(xlib.sync, "XSync");
    look_up(xlib.warp_pointer, "XWarpPointer");
    look_up(xlib.flush, "XFlush");
    look_up(xlib.convert_selection, "XConvertSelection");
    look_up(xlib.delete_property, "XDeleteProperty");
    look_up(xlib.check_if_event, "XCheckIfEvent");
    look_up(xlib.get_selection_owner, "XGetSelectionOwner");
    x_display = info.info.x11.display;
    x_window = info.info.x11.window;
    if (xlib.set_error_handler && !x_handler_set) {
        previous_x_handler = xlib.set_error_handler(on_x_error);
        x_handler_set = true;
    }
    // The raw events, for the window's DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void settle() {
    if (x_display && xlib.sync) xlib.sync(x_display, False);
}

void detach() {
    if (x_handler_set && xlib.set_error_handler) {
        const XErrorHandler current = xlib.set_error_handler(previous_x_handler);
        if (current != on_x_error) xlib.set_error_handler(current);
    }
    x_handler_set = false;
    previous_x_handler = nullptr;
    x_display = nullptr;
    x_window = 0;
    if (xlib.lib) SDL_UnloadObject(xlib.lib);
    xlib = Xlib{};
}

int display_fd() { return x_display ? ConnectionNumber(x_display) : -1; }

namespace {

// True when a window manager runs: it names its check window on the root
// window (_NET_SUPPORTING_WM_CHECK). Unknown counts as one.
bool window_manager() {
    if (!x_display || !xlib.intern_atom || !xlib.get_window_property || !xlib.free) return true;
    const Atom check = xlib.intern_atom(x_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = xlib.get_window_property(x_display, DefaultRootWindow(x_display), check, 0, 1, False,
                                            AnyPropertyType, &type, &format, &n, &after, &data);
    const bool found = rc == Success && data && n == 1;
    if (data) xlib.free(data);
    return found;
}

}  // namespace

void place_without_manager(const SDL_Rect& r) {
    if (!x_display || !xlib.move_resize_window || window_manager()) return;
    xlib.move_resize_window(x_display, x_window, r.x, r.y, unsigned(r.w), unsigned(r.h));
}

bool warp(int wx, int wy) {
    if (!x_display || !x_window || gone || !xlib.warp_pointer || !xlib.flush) return false;
    xlib.warp_pointer(x_display, None, x_window, 0, 0, 0, 0, wx, wy);
    xlib.flush(x_display);
    return true;
}

bool destroyed(const SDL_Event& e) {
    const bool ours = e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                      e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                      e.syswm.msg->msg.x11.event.xdestroywindow.window == x_window;
    if (ours) gone = true;
    return ours;
}

// ---- The clipboard, read in pieces ----------------------------------------
// An owner sends a large clipboard (from about 1 MB) in pieces (the INCR
// protocol), which SDL does not read: it returns "", and the owner, waiting
// for SDL to take the pieces, may answer nobody else for a while. So another
// program's clipboard is read here: the selection is asked for into a
// property of the window and its pieces are read, the first size - 1 bytes
// kept and the rest taken and dropped, so the owner finishes. Only the
// answers to this request are taken out of Xlib's queue; SDL reads every
// other event as before. The clipboard this program set is SDL's to give
// (its window answers requests only while SDL reads events).
namespace {

constexpr int kClipboardWaitMs = 2000;  // for each answer of the owner
Atom clip_property = 0;
Window own_clipboard = 0;               // SDL's window that owned the clipboard after the last put

Atom clipboard_atom() { return xlib.intern_atom(x_display, "CLIPBOARD", False); }

Bool clipboard_answer(Display*, XEvent* e, XPointer) {
    if (e->type == SelectionNotify) return e->xselection.requestor == x_window;
    return e->type == PropertyNotify && e->xproperty.window == x_window && e->xproperty.atom == clip_property &&
           e->xproperty.state == PropertyNewValue;
}

// The next answer (SelectionNotify or a new piece), or false after the wait.
bool clipboard_next(XEvent& e) {
    const Uint64 end = SDL_GetTicks64() + kClipboardWaitMs;
    for (;;) {
        if (xlib.check_if_event(x_display, &e, clipboard_answer, nullptr)) return true;
        const Uint64 now = SDL_GetTicks64();
        if (now >= end) return false;
        struct pollfd p{ConnectionNumber(x_display), POLLIN, 0};
        poll(&p, 1, int(std::min<Uint64>(end - now, 20)));
    }
}

// Appends the property's value (deleting it) to out, which holds have of its
// size - 1 bytes; the type read is returned in type, the byte count in n.
void clipboard_take(char* out, size_t size, size_t& have, Atom& type, unsigned long& n) {
    int format = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    n = 0;
    type = None;
    // Long enough for any piece: the server sends what the property holds.
    if (xlib.get_window_property(x_display, x_window, clip_property, 0, 0x1000000, True, AnyPropertyType, &type,
                                 &format, &n, &after, &data) != Success)
        type = None;
    if (data && type != None && format == 8) {
        const size_t room = size - 1 - have, take = std::min<size_t>(room, n);
        std::memcpy(out + have, data, take);
        have += take;
    }
    if (data) xlib.free(data);
}

}  // namespace

void clipboard_taken() {
    if (x_display && xlib.intern_atom && xlib.get_selection_owner)
        own_clipboard = xlib.get_selection_owner(x_display, clipboard_atom());
}

bool clipboard_get(char* out, size_t size) {
    if (!x_display || !x_window || gone || !xlib.convert_selection || !xlib.delete_property ||
        !xlib.check_if_event || !xlib.intern_atom || !xlib.get_window_property || !xlib.free || !xlib.flush ||
        !xlib.get_selection_owner)
        return false;
    const Atom clipboard = clipboard_atom();
    const Window owner = xlib.get_selection_owner(x_display, clipboard);
    if (owner == None || owner == own_clipboard || owner == x_window) return false;
    const Atom utf8 = xlib.intern_atom(x_display, "UTF8_STRING", False);
    const Atom incr = xlib.intern_atom(x_display, "INCR", False);
    clip_property = xlib.intern_atom(x_display, "TARNELO_CLIPBOARD", False);
    xlib.delete_property(x_display, x_window, clip_property);
    xlib.convert_selection(x_display, clipboard, utf8, clip_property, x_window, CurrentTime);
    xlib.flush(x_display);
    XEvent e;
    size_t have = 0;
    out[0] = 0;
    // The answer to the request comes first; a new piece before it belongs to none.
    do {
        if (!clipboard_next(e)) return false;
    } while (e.type != SelectionNotify);
    if (e.xselection.property == None) return true;  // no owner, or no text
    Atom type;
    unsigned long n;
    clipboard_take(out, size, have, type, n);
    if (type == incr) {
        // Deleting the property (done by the read) asks for the first piece;
        // a piece of no bytes ends the transfer.
        xlib.flush(x_display);
        do {
            if (!clipboard_next(e) || e.type != PropertyNotify) break;
            clipboard_take(out, size, have, type, n);
            xlib.flush(x_display);
        } while (n > 0);
    }
    out[have] = 0;
    return true;
}

#else
void attach(SDL_Window*) { gone = false; }
void settle() {}
void detach() {}
bool destroyed(const SDL_Event&) { return false; }
int display_fd() { return -1; }
void place_without_manager(const SDL_Rect&) {}
bool warp(int, int) { return false; }
void clipboard_taken() {}
bool clipboard_get(char*, size_t) { return false; }
#endif

}  // namespace x11
