#!/usr/bin/env python3
"""Every way the program can be ended ends it with status 0, its settings written: SIGTERM and SIGINT
headless and in a window, and, under a private X server when Xvfb is there, a window the window
system takes away (its client killed, the server gone).

    window_end.py PROGRAM RESOURCES WORK
"""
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
    x11 = dict(os.environ, DISPLAY=f":{number}", SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    try:
        if not number.isdigit():
            failures.append("Xvfb did not start")
        else:
            proc, folder = start("window-killed", False, x11)
            if proc:
                tree = subprocess.run([xwininfo, "-root", "-tree"], env=x11, capture_output=True, text=True).stdout
                ids = [line.split()[0] for line in tree.splitlines() if '"Toy Factory"' in line]
                if not ids:
                    failures.append("window-killed: no window titled 'Toy Factory'")
                    proc.kill()
                else:
                    subprocess.run([xkill, "-id", ids[0]], env=x11, capture_output=True)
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
