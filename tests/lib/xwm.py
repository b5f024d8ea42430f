#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What a window manager or a pager does to a window, and where the window
is, for the real-window tests (Xlib through ctypes, so no extra package is
needed):

  xwm.py close WINDOW            ask the window to close, as a close button
                                 does (WM_PROTOCOLS / WM_DELETE_WINDOW)
  xwm.py has-wm                  status 0 when a window manager runs
                                 (_NET_SUPPORTING_WM_CHECK on the root)
  xwm.py origin WINDOW           the window's top-left pixel on the screen, as
                                 "X Y" (inside a frame too)
  xwm.py state WINDOW add|remove STATE [STATE]
                                 ask the window manager to change the window's
                                 _NET_WM_STATE (MAXIMIZED_VERT, FULLSCREEN, ...)"""
import ctypes
import ctypes.util
import sys

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                   ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
CURRENT_TIME = 0
# SubstructureRedirectMask | SubstructureNotifyMask: a message for the window manager.
TO_WINDOW_MANAGER = (1 << 20) | (1 << 19)

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("xwm: cannot open the display")
atom = lambda name: x11.XInternAtom(display, name.encode(), 0)


def send(to, window, message_type, data, mask):
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = atom(message_type)
    event.xclient.format = 32
    for i, value in enumerate(data):
        event.xclient.data[i] = value
    if not x11.XSendEvent(display, to, 0, mask, ctypes.byref(event)):
        sys.exit("xwm: XSendEvent failed")
    x11.XFlush(display)


command, args = sys.argv[1], sys.argv[2:]
if command == "close":
    window = int(args[0], 0)
    send(window, window, "WM_PROTOCOLS", [atom("WM_DELETE_WINDOW"), CURRENT_TIME], 0)
elif command == "has-wm":
    kind, fmt, n, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    x11.XGetWindowProperty(display, x11.XDefaultRootWindow(display), atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, 0, 0,
                           ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                           ctypes.byref(data))
    sys.exit(0 if n.value == 1 else 1)
elif command == "origin":
    x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x11.XTranslateCoordinates(display, int(args[0], 0), x11.XDefaultRootWindow(display), 0, 0,
                              ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
    print(x.value, y.value)
elif command == "state":
    window, action, states = int(args[0], 0), args[1], args[2:]
    send(x11.XDefaultRootWindow(display), window, "_NET_WM_STATE",
         [{"remove": 0, "add": 1}[action], atom("_NET_WM_STATE_" + states[0]),
          atom("_NET_WM_STATE_" + states[1]) if len(states) > 1 else 0, 1],  # 1: from an application
         TO_WINDOW_MANAGER)
else:
    sys.exit("xwm: unknown command " + command)
x11.XCloseDisplay(display)
