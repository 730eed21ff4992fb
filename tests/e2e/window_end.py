#!/usr/bin/env python3
"""Every way the program can be ended ends it with status 0, its settings written: SIGTERM and SIGINT
headless and in a window, and, under a private X server when Xvfb is there, the window closed (the
window manager's delete request) and a window the window system takes away (its client killed, the
server gone).

    window_end.py PROGRAM RESOURCES WORK
"""
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import time

PROGRAM, RESOURCES, WORK = sys.argv[1:4]
failures = []


def wait_for(predicate, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def start(name, headless, env):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder + "/data")
    log = folder + "/events.jsonl"
    args = [PROGRAM, "--seed", "1", "--resources", RESOURCES, "--data-dir", folder + "/data", "--event-log", log]
    if headless:
        args += ["--headless", "--quit-at", "86400"]
    err = open(folder + "/stderr.txt", "w")
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=err)
    # The loading screen counts the launch before the home screen comes.
    # A generous bound: a window's frames come slower than the clock on a loaded machine.
    if not wait_for(lambda: '"name":"Home"' in read(log) or proc.poll() is not None, 300):
        proc.kill()
        failures.append(f"{name}: the home screen did not come within 300 s")
        return None, folder
    return proc, folder


def finish(name, proc, folder, said):
    try:
        status = proc.wait(120)  # its exit (the sanitizers' leak check too) is slow on a loaded machine
    except subprocess.TimeoutExpired:
        proc.kill()
        failures.append(f"{name}: still running 120 s after it was asked to end")
        return
    if status != 0:
        failures.append(f"{name}: ended with status {status} ({folder}/stderr.txt)")
    if "session_counter=1" not in read(folder + "/data/settings.txt"):
        failures.append(f"{name}: the settings file lacks the launch's count")
    if said and said not in read(folder + "/stderr.txt"):
        failures.append(f"{name}: no line says '{said}'")


def by_signal(name, headless, sig, env):
    proc, folder = start(name, headless, env)
    if proc:
        proc.send_signal(sig)
        finish(name, proc, folder, "asked to stop; ending")


class XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", XClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(display, window):
    """What a window manager sends when the window's close button is pressed: WM_DELETE_WINDOW."""
    name = ctypes.util.find_library("X11")
    if not name:
        return False
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    if not d:
        return False
    event = XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    sent = x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
    x.XFlush(d)
    x.XCloseDisplay(d)
    return sent != 0


def window_of(env):
    tree = subprocess.run([xwininfo, "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    ids = [line.split()[0] for line in tree.splitlines() if '"Toy Factory"' in line]
    return int(ids[0], 16) if ids else None


dummy = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
for headless in (True, False):
    for sig in (signal.SIGTERM, signal.SIGINT):
        by_signal(f"{'headless' if headless else 'window'}-{sig.name}", headless, sig, dummy)

xvfb = shutil.which("Xvfb")
xkill = shutil.which("xkill")
xwininfo = shutil.which("xwininfo")
if xvfb and xkill and xwininfo:
    # Xvfb picks a free display itself and names it once it takes connections: a number guessed here
    # may belong to another build's server, whose windows this test would then kill.
    ready, told = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(told), "-screen", "0", "800x1000x24",
                               "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(told,))
    os.close(told)
    with os.fdopen(ready) as pipe:
        number = pipe.readline().strip()  # "" when the server ended without starting
    display = f":{number}"
    # SDL's X11 video opens the system's D-Bus library, which leaves a few allocations at exit that the
    # sanitizer build counts as leaks (status 1); the game's own are checked by the dummy-driver runs.
    x11 = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy",
               LSAN_OPTIONS="detect_leaks=0")
    try:
        if not number.isdigit():
            failures.append("Xvfb did not start")
        else:
            proc, folder = start("window-closed", False, x11)
            if proc:
                window = window_of(x11)
                if window is None or not ask_to_close(display, window):
                    failures.append("window-closed: no window titled 'Toy Factory' to close")
                    proc.kill()
                else:
                    finish("window-closed", proc, folder, None)
            proc, folder = start("window-killed", False, x11)
            if proc:
                window = window_of(x11)
                if window is None:
                    failures.append("window-killed: no window titled 'Toy Factory'")
                    proc.kill()
                else:
                    subprocess.run([xkill, "-id", hex(window)], env=x11, capture_output=True)
                    finish("window-killed", proc, folder, "the connection to the display is gone")
            proc, folder = start("server-gone", False, x11)
            if proc:
                server.terminate()
                finish("server-gone", proc, folder, "the connection to the display is gone")
    finally:
        server.kill()
        server.wait()
else:
    print("no Xvfb, xkill or xwininfo: the window system's ends are not tried")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
