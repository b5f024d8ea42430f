// SPDX-License-Identifier: GPL-2.0-or-later
// The X side of bench/window_bench.sh: finds the program's window, sends it
// keys, clicks and pointer motion through the XTEST extension, and times how
// long the window's pixels take to change. Also samples a process's CPU and
// context switches while it waits. Talks to the server with Xlib directly, so
// no tool's own start-up is part of a figure.
//
//   pixel_wait xtest                       status 0 when XTEST can be used, 3 not
//   pixel_wait find PID [TIMEOUT_S]        the window id of PID's mapped window
//   pixel_wait keys WID INPUT...           sends keys/clicks (see send_input)
//   pixel_wait idle PID SECONDS            CPU and wake-ups of PID over SECONDS
//   pixel_wait move WID PID SECONDS HZ [X0,Y0,X1,Y1]
//                                          the same while the pointer moves over
//                                          the window (or that logical area of
//                                          its picture) HZ times a second
//   pixel_wait latency WID N INPUT...      steps that lead from the picture now
//                                          round to it again; for each, input to
//                                          changed pixel, N times
//   pixel_wait floor N                     the same path without the program:
//                                          an XGetImage round trip, a drawing of
//                                          our own, an XTEST key to our window
//   pixel_wait startup N DIR -- CMD...     exec to the first picture, N times,
//                                          in DIR; RSS at that moment
//
// INPUT: "alt+r", "Escape", "4", "Return" (modifiers alt, ctrl, shift joined
// by '+', then a keysym name), or "click:X,Y" for a left click at logical
// 640x480 pixel (X, Y) of the window's picture. The XTEST functions are
// looked up in libXtst at run time (its development headers need not be
// installed); their signatures are the extension's documented ones.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeButton = int (*)(Display*, unsigned int, Bool, unsigned long);
using FakeMotion = int (*)(Display*, int, int, int, unsigned long);
using QueryExt = Bool (*)(Display*, int*, int*, int*, int*);
FakeKey fake_key = nullptr;
FakeButton fake_button = nullptr;
FakeMotion fake_motion = nullptr;

Display* dpy = nullptr;

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void sleep_ms(double ms) {
    timespec t{time_t(ms / 1e3), long(std::fmod(ms, 1e3) * 1e6)};
    nanosleep(&t, nullptr);
}

// Errors (a window gone, an unmapped window read) are expected while
// polling; they are ignored rather than ending the helper.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

bool open_display() {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "pixel_wait: cannot open display\n");
        return false;
    }
    XSetErrorHandler(ignore_errors);
    return true;
}

bool load_xtest() {
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib) lib = dlopen("libXtst.so", RTLD_NOW);
    if (!lib) return false;
    auto query = reinterpret_cast<QueryExt>(dlsym(lib, "XTestQueryExtension"));
    fake_key = reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent"));
    fake_button = reinterpret_cast<FakeButton>(dlsym(lib, "XTestFakeButtonEvent"));
    fake_motion = reinterpret_cast<FakeMotion>(dlsym(lib, "XTestFakeMotionEvent"));
    if (!query || !fake_key || !fake_button || !fake_motion) return false;
    int ev, err, major, minor;
    return query(dpy, &ev, &err, &major, &minor);
}

// One pixel of a drawable as 0xRRGGBB, or -1 when it cannot be read.
long pixel(Window w, int x, int y) {
    XImage* im = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!im) return -1;
    long v = long(XGetPixel(im, 0, 0) & 0xFFFFFF);
    XDestroyImage(im);
    return v;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned long> px;
};

bool grab(Window w, Picture& out) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable) return false;
    XImage* im = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!im) return false;
    out.w = a.width;
    out.h = a.height;
    out.px.resize(size_t(a.width) * size_t(a.height));
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) out.px[size_t(y) * size_t(a.width) + size_t(x)] = XGetPixel(im, x, y) & 0xFFFFFF;
    XDestroyImage(im);
    return true;
}

long window_pid(Window w) {
    Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", True);
    if (pid_atom == None) return -1;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
            Success &&
        data && n == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The mapped top-level window of process pid, or 0.
Window find_window(long pid) {
    Window root = DefaultRootWindow(dpy), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable && window_pid(kids[i]) == pid)
            found = kids[i];
    }
    if (kids) XFree(kids);
    return found;
}

void focus(Window w) {
    XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
}

// Window coordinates of the middle of logical pixel (x, y), assuming the
// picture is 640x480 at a whole-number scale, centred. The backend shows it so
// only when such a scale (nearly) fills the window; otherwise it scales the
// picture to fill, and these coordinates are off (latency checks whole_scale
// first).
void logical_to_window(Window w, int x, int y, int& wx, int& wy) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    int s = std::max(1, std::min(a.width / 640, a.height / 480));
    wx = (a.width - 640 * s) / 2 + x * s + s / 2;
    wy = (a.height - 480 * s) / 2 + y * s + s / 2;
}

// Whether the window is 640x480 times a whole number, so that the picture
// fills it at that scale and logical_to_window holds; says why not when not.
bool whole_scale(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    if (a.width % 640 == 0 && a.height % 480 == 0 && a.width / 640 == a.height / 480) return true;
    std::fprintf(stderr, "pixel_wait: the window is %dx%d, not a whole multiple of 640x480: clicks would miss\n",
                 a.width, a.height);
    return false;
}

void move_to(Window w, int wx, int wy) {
    Window child;
    int rx, ry;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), wx, wy, &rx, &ry, &child);
    fake_motion(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
}

// Sends one key or click; flushed, not synced, so the time it takes the
// server to act on it is part of what the caller measures.
bool send_input(Window w, const std::string& input) {
    if (input.rfind("click:", 0) == 0) {
        int x = 0, y = 0;
        if (std::sscanf(input.c_str() + 6, "%d,%d", &x, &y) != 2) return false;
        int wx, wy;
        logical_to_window(w, x, y, wx, wy);
        move_to(w, wx, wy);
        fake_button(dpy, 1, True, CurrentTime);
        fake_button(dpy, 1, False, CurrentTime);
        XFlush(dpy);
        return true;
    }
    std::vector<KeyCode> mods;
    std::string rest = input;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        std::string m = rest.substr(0, plus);
        KeySym ms = m == "alt" ? XK_Alt_L : m == "ctrl" ? XK_Control_L : m == "shift" ? XK_Shift_L : NoSymbol;
        if (ms == NoSymbol) return false;
        mods.push_back(XKeysymToKeycode(dpy, ms));
        rest = rest.substr(plus + 1);
    }
    KeySym ks = XStringToKeysym(rest.c_str());
    KeyCode kc = ks == NoSymbol ? 0 : XKeysymToKeycode(dpy, ks);
    if (!kc) return false;
    for (KeyCode m : mods) fake_key(dpy, m, True, CurrentTime);
    fake_key(dpy, kc, True, CurrentTime);
    fake_key(dpy, kc, False, CurrentTime);
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) fake_key(dpy, *it, False, CurrentTime);
    XFlush(dpy);
    return true;
}

// Waits until the window's picture stops changing (two grabs 60 ms apart
// agree) and returns it.
bool settle(Window w, Picture& out, double timeout_ms = 5000) {
    Picture a, b;
    double end = now_ms() + timeout_ms;
    if (!grab(w, a)) return false;
    while (now_ms() < end) {
        sleep_ms(60);
        if (!grab(w, b)) return false;
        if (b.px == a.px) {
            out = b;
            return true;
        }
        a = b;
    }
    return false;
}

struct Stats {
    double median, min, max;
};

Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return {NAN, NAN, NAN};
    size_t n = v.size();
    double med = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {med, v.front(), v.back()};
}

// Sum over every thread of a process: CPU time in ns (schedstat), clock
// ticks of utime+stime (stat), and voluntary + involuntary switches.
struct Usage {
    double ns = 0;
    long ticks = 0;
    long switches = 0;
};

Usage usage(long pid) {
    Usage u;
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    if (FILE* f = std::fopen(path, "r")) {
        char buf[1024];
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        buf[n] = 0;
        std::fclose(f);
        // Fields after the command's closing parenthesis: state is field 3,
        // utime 14, stime 15.
        const char* p = std::strrchr(buf, ')');
        if (p) {
            unsigned long ut = 0, st = 0;
            std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
            u.ticks = long(ut + st);
        }
    }
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    DIR* d = opendir(path);
    if (!d) return u;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char file[320];
        std::snprintf(file, sizeof file, "/proc/%ld/task/%s/schedstat", pid, e->d_name);
        if (FILE* f = std::fopen(file, "r")) {
            double ns = 0;
            if (std::fscanf(f, "%lf", &ns) == 1) u.ns += ns;
            std::fclose(f);
        }
        std::snprintf(file, sizeof file, "/proc/%ld/task/%s/status", pid, e->d_name);
        if (FILE* f = std::fopen(file, "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                long v;
                if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1 ||
                    std::sscanf(line, "nonvoluntary_ctxt_switches: %ld", &v) == 1)
                    u.switches += v;
            }
            std::fclose(f);
        }
    }
    closedir(d);
    return u;
}

long threads(long pid) {
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/task", pid);
    DIR* d = opendir(path);
    if (!d) return 0;
    long n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n;
}

long status_kb(long pid, const char* key) {
    char path[96];
    std::snprintf(path, sizeof path, "/proc/%ld/status", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long v = -1;
    size_t k = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, k) == 0 && line[k] == ':') v = std::atol(line + k + 1);
    std::fclose(f);
    return v;
}

double cpu_self_ms() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// One line of a process's use over an interval: CPU % of a core (precise,
// from schedstat; and from the stat ticks), wake-ups a second, threads.
void print_usage(long pid, const Usage& a, const Usage& b, double wall_ms) {
    long hz = sysconf(_SC_CLK_TCK);
    double cpu = (b.ns - a.ns) / 1e6 / wall_ms * 100;
    double tick_cpu = double(b.ticks - a.ticks) * 1e3 / double(hz) / wall_ms * 100;
    double wakes = double(b.switches - a.switches) / (wall_ms / 1e3);
    std::printf("cpu_pct %.5f stat_cpu_pct %.3f wakeups_per_s %.2f threads %ld seconds %.2f\n", cpu, tick_cpu, wakes,
                threads(pid), wall_ms / 1e3);
}

int cmd_find(int argc, char** argv) {
    if (argc < 3) return 2;
    long pid = std::atol(argv[2]);
    double end = now_ms() + 1e3 * (argc > 3 ? std::atof(argv[3]) : 15);
    while (now_ms() < end) {
        if (Window w = find_window(pid)) {
            std::printf("%lu\n", w);
            return 0;
        }
        if (kill(pid_t(pid), 0) != 0) break;
        sleep_ms(10);
    }
    return 1;
}

int cmd_keys(int argc, char** argv) {
    if (argc < 3) return 2;
    Window w = std::strtoul(argv[2], nullptr, 0);
    focus(w);
    for (int i = 3; i < argc; ++i) {
        if (!send_input(w, argv[i])) {
            std::fprintf(stderr, "pixel_wait: cannot send %s\n", argv[i]);
            return 1;
        }
        XSync(dpy, False);
        sleep_ms(30);
    }
    return 0;
}

int cmd_idle(int argc, char** argv) {
    if (argc < 4) return 2;
    long pid = std::atol(argv[2]);
    double secs = std::atof(argv[3]);
    Usage a = usage(pid);
    double t0 = now_ms();
    sleep_ms(secs * 1e3);
    Usage b = usage(pid);
    print_usage(pid, a, b, now_ms() - t0);
    return 0;
}

int cmd_move(int argc, char** argv) {
    if (argc < 6) return 2;
    Window w = std::strtoul(argv[2], nullptr, 0);
    long pid = std::atol(argv[3]);
    double secs = std::atof(argv[4]), hz = std::atof(argv[5]);
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return 1;
    // The area moved over: the whole window, or a logical rectangle of the
    // picture X0,Y0,X1,Y1.
    int x0 = 0, y0 = 0, x1 = a.width - 1, y1 = a.height - 1;
    if (argc > 6) {
        int lx0, ly0, lx1, ly1;
        if (std::sscanf(argv[6], "%d,%d,%d,%d", &lx0, &ly0, &lx1, &ly1) != 4) return 2;
        logical_to_window(w, lx0, ly0, x0, y0);
        logical_to_window(w, lx1, ly1, x1, y1);
    }
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0, rx = (x1 - x0) * 0.45, ry = (y1 - y0) * 0.45;
    // A path around an ellipse inside the area, one step per period: every
    // motion lands on a new position.
    const double period_ns = 1e9 / hz;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    double self0 = cpu_self_ms();
    Usage u0 = usage(pid);
    double t0 = now_ms();
    long moves = 0;
    while (now_ms() - t0 < secs * 1e3) {
        double ph = double(moves) * 0.05;
        int x = int(cx + std::cos(ph) * rx);
        int y = int(cy + std::sin(ph * 1.3) * ry);
        move_to(w, x, y);
        XFlush(dpy);
        ++moves;
        long ns = next.tv_nsec + long(period_ns);
        next.tv_sec += ns / 1000000000;
        next.tv_nsec = ns % 1000000000;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    XSync(dpy, False);
    double wall = now_ms() - t0;
    Usage u1 = usage(pid);
    std::printf("rate_hz %.1f helper_cpu_pct %.3f ", double(moves) / (wall / 1e3),
                (cpu_self_ms() - self0) / wall * 100);
    print_usage(pid, u0, u1, wall);
    return 0;
}

// Busy-polls pixel (x, y) of w until it reads want; the time it took, or a
// negative number on timeout.
double wait_pixel(Window w, int x, int y, unsigned long want, double start, double timeout_ms = 3000) {
    for (;;) {
        long v = pixel(w, x, y);
        double t = now_ms();
        if (v >= 0 && (unsigned long)v == want) return t - start;
        if (t - start > timeout_ms) return -1;
    }
}

// The differing pixel of two pictures nearest the middle of their
// differences' bounding box (a pixel inside what was redrawn).
bool pick_pixel(const Picture& a, const Picture& b, int& px, int& py) {
    int x0 = a.w, y0 = a.h, x1 = -1, y1 = -1;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (a.px[size_t(y) * size_t(a.w) + size_t(x)] != b.px[size_t(y) * size_t(a.w) + size_t(x)]) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return false;
    int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    long best = -1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (a.px[size_t(y) * size_t(a.w) + size_t(x)] != b.px[size_t(y) * size_t(a.w) + size_t(x)]) {
                long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
                if (best < 0 || d < best) best = d, px = x, py = y;
            }
    return true;
}

int cmd_latency(int argc, char** argv) {
    if (argc < 6) return 2;
    Window w = std::strtoul(argv[2], nullptr, 0);
    int n = std::atoi(argv[3]);
    std::vector<std::string> steps(argv + 4, argv + argc);
    const size_t k = steps.size();
    for (const std::string& step : steps)
        if (step.rfind("click:", 0) == 0 && !whole_scale(w)) return 1;
    focus(w);
    // The settled picture before each step; the steps must come back to the
    // first one.
    std::vector<Picture> pic(k + 1);
    if (!settle(w, pic[0])) return 1;
    for (size_t i = 0; i < k; ++i)
        if (!send_input(w, steps[i]) || !settle(w, pic[i + 1])) return 1;
    if (pic[k].px != pic[0].px) {
        std::fprintf(stderr, "pixel_wait: the steps do not come back to the first picture\n");
        return 1;
    }
    struct Probe {
        int x, y;
        unsigned long v;
    };
    std::vector<Probe> probe(k);
    for (size_t i = 0; i < k; ++i) {
        int x = 0, y = 0;
        if (!pick_pixel(pic[i], pic[i + 1], x, y)) {
            std::fprintf(stderr, "pixel_wait: %s changed nothing\n", steps[i].c_str());
            return 1;
        }
        probe[i] = {x, y, pic[i + 1].px[size_t(y) * size_t(pic[i + 1].w) + size_t(x)]};
    }
    std::vector<std::vector<double>> ms(k);
    for (int r = 0; r < n; ++r)
        for (size_t i = 0; i < k; ++i) {
            // Each input comes to a program that has rested, blocked in its
            // wait.
            sleep_ms(150);
            double t0 = now_ms();
            send_input(w, steps[i]);
            double d = wait_pixel(w, probe[i].x, probe[i].y, probe[i].v, t0);
            if (d < 0) return 1;
            ms[i].push_back(d);
        }
    for (size_t i = 0; i < k; ++i) {
        Stats s = stats(ms[i]);
        std::printf("step %s pixel %d,%d ms %.3f %.3f %.3f n %d\n", steps[i].c_str(), probe[i].x, probe[i].y,
                    s.median, s.min, s.max, n);
    }
    return 0;
}

int cmd_floor(int argc, char** argv) {
    if (argc < 3) return 2;
    int n = std::atoi(argv[2]);
    Window root = DefaultRootWindow(dpy);
    Window w = XCreateSimpleWindow(dpy, root, 0, 0, 64, 64, 0, 0, 0);
    XSelectInput(dpy, w, ExposureMask | KeyPressMask | StructureNotifyMask);
    XMapRaised(dpy, w);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify) break;
    }
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XSync(dpy, False);
    std::vector<double> trip, draw, key;
    for (int i = 0; i < n; ++i) {
        double t0 = now_ms();
        pixel(w, 10, 10);
        trip.push_back(now_ms() - t0);
    }
    for (int i = 0; i < n; ++i) {
        unsigned long c = (i & 1) ? 0xFF8000 : 0x0080FF;
        double t0 = now_ms();
        XSetForeground(dpy, gc, c);
        XFillRectangle(dpy, w, gc, 0, 0, 64, 64);
        XFlush(dpy);
        double d = wait_pixel(w, 10, 10, c, t0);
        if (d >= 0) draw.push_back(d);
    }
    focus(w);
    Window child;
    int rx, ry;
    XTranslateCoordinates(dpy, w, root, 32, 32, &rx, &ry, &child);
    fake_motion(dpy, DefaultScreen(dpy), rx, ry, CurrentTime);
    XSync(dpy, False);
    KeyCode kc = XKeysymToKeycode(dpy, XK_r);
    for (int i = 0; i < n; ++i) {
        sleep_ms(20);
        unsigned long c = (i & 1) ? 0xFF8000 : 0x0080FF;
        double t0 = now_ms();
        fake_key(dpy, kc, True, CurrentTime);
        fake_key(dpy, kc, False, CurrentTime);
        XFlush(dpy);
        for (;;) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == KeyPress) break;
        }
        XSetForeground(dpy, gc, c);
        XFillRectangle(dpy, w, gc, 0, 0, 64, 64);
        XFlush(dpy);
        double d = wait_pixel(w, 10, 10, c, t0);
        if (d >= 0) key.push_back(d);
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
    }
    Stats a = stats(trip), b = stats(draw), c = stats(key);
    std::printf("roundtrip_ms %.3f %.3f %.3f draw_ms %.3f %.3f %.3f key_ms %.3f %.3f %.3f n %d\n", a.median, a.min,
                a.max, b.median, b.min, b.max, c.median, c.min, c.max, n);
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    return 0;
}

pid_t spawn(const char* dir, char** cmd) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0) _exit(127);
        FILE* in = std::freopen("/dev/null", "r", stdin);
        FILE* out = std::freopen("/dev/null", "w", stdout);
        (void)in;
        (void)out;
        execv(cmd[0], cmd);
        _exit(127);
    }
    return pid;
}

void end_child(pid_t pid) {
    kill(pid, SIGTERM);
    double end = now_ms() + 3000;
    int st;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (now_ms() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        sleep_ms(5);
    }
}

// Start-up: a first run finds the window, where it lies on the screen and
// its settled first picture, and picks probe pixels where that picture
// differs from the empty screen. Each timed run then polls those pixels of
// the root window (readable before the window exists) from just before the
// fork until they all show the picture.
int cmd_startup(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) return 2;
    int n = std::atoi(argv[2]);
    const char* dir = argv[3];
    char** cmd = argv + 5;
    Window root = DefaultRootWindow(dpy);
    Picture empty;
    if (!grab(root, empty)) return 1;
    pid_t pid = spawn(dir, cmd);
    Window w = 0;
    double end = now_ms() + 15000;
    while (!(w = find_window(pid)) && now_ms() < end) sleep_ms(10);
    Picture shown;
    if (!w || !settle(w, shown)) {
        end_child(pid);
        std::fprintf(stderr, "pixel_wait: no window from %s\n", cmd[0]);
        return 1;
    }
    Window child;
    int ox, oy;
    XTranslateCoordinates(dpy, w, root, 0, 0, &ox, &oy, &child);
    end_child(pid);
    struct Probe {
        int x, y;
        unsigned long v;
    };
    std::vector<Probe> probes;
    // Up to 8 probes spread over the picture's rows, each differing from the
    // empty screen below it.
    for (int k = 0; k < 8; ++k) {
        int y = shown.h * (2 * k + 1) / 16;
        for (int x = shown.w / 8; x < shown.w; x += 7) {
            unsigned long v = shown.px[size_t(y) * size_t(shown.w) + size_t(x)];
            if (ox + x < empty.w && oy + y < empty.h && v != empty.px[size_t(oy + y) * size_t(empty.w) + size_t(ox + x)]) {
                probes.push_back({ox + x, oy + y, v});
                break;
            }
        }
    }
    if (probes.empty()) return 1;
    std::vector<double> ms, first_ms, rss, hwm;
    for (int i = 0; i < n; ++i) {
        // The last run's window is gone: the probes show the empty screen.
        double gone_by = now_ms() + 3000;
        while (now_ms() < gone_by) {
            bool clear = true;
            for (const Probe& p : probes)
                if ((unsigned long)pixel(root, p.x, p.y) == p.v) clear = false;
            if (clear) break;
            sleep_ms(5);
        }
        sleep_ms(100);
        double t0 = now_ms();
        pid = spawn(dir, cmd);
        double d = -1, first = -1;
        while (now_ms() - t0 < 10000) {
            bool all = true;
            for (const Probe& p : probes) {
                long v = pixel(root, p.x, p.y);
                if (first < 0 && v >= 0 && (unsigned long)v != empty.px[size_t(p.y) * size_t(empty.w) + size_t(p.x)])
                    first = now_ms() - t0;
                if ((unsigned long)v != p.v) all = false;
            }
            if (all) {
                d = now_ms() - t0;
                break;
            }
            sleep_ms(0.1);
        }
        if (d >= 0) {
            ms.push_back(d);
            first_ms.push_back(first);
            rss.push_back(double(status_kb(pid, "VmRSS")) / 1024);
            hwm.push_back(double(status_kb(pid, "VmHWM")) / 1024);
        }
        end_child(pid);
    }
    Stats a = stats(ms), b = stats(rss), c = stats(hwm), f = stats(first_ms);
    // first_ms: when the window's first pixels (of any picture) showed.
    std::printf("first_ms %.2f %.2f %.2f ", f.median, f.min, f.max);
    std::printf("title_ms %.2f %.2f %.2f rss_mb %.2f %.2f %.2f hwm_mb %.2f %.2f %.2f n %zu probes %zu\n", a.median, a.min,
                a.max, b.median, b.min, b.max, c.median, c.min, c.max, ms.size(), probes.size());
    return ms.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pixel_wait xtest|find|keys|idle|move|latency|floor|startup ...\n");
        return 2;
    }
    std::string c = argv[1];
    if (c == "idle") return cmd_idle(argc, argv);
    if (!open_display()) return 1;
    if (c == "find") return cmd_find(argc, argv);
    if (c == "startup") return cmd_startup(argc, argv);
    if (!load_xtest()) {
        std::printf("no-xtest\n");
        return 3;
    }
    if (c == "xtest") return 0;
    if (c == "keys") return cmd_keys(argc, argv);
    if (c == "move") return cmd_move(argc, argv);
    if (c == "latency") return cmd_latency(argc, argv);
    if (c == "floor") return cmd_floor(argc, argv);
    return 2;
}
