#!/usr/bin/env python3
"""Opens an HTML page in headless Chromium, takes a screenshot and checks it.

Usage: screenshot-page.py <page.html> <screenshot.png> [--window-size W,H] [--expect-colour RRGGBB]

Fails (exit 1) when the browser exits with an error, logs a console message (the page has no
script, so any message is an error), writes no screenshot, or writes one of a single colour;
with --expect-colour also when no pixel has about that colour. Exit 77 when Chromium is not
installed (1 with CI=true). The browser gets a new, empty profile directory; its process id is recorded, and on
a timeout exactly its process group is stopped.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

SKIPPED = 77
TIMEOUT_SECONDS = 120


def png_pixels(path):
    """The pixels of an 8-bit RGB or RGBA PNG as a list of rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    position = 8
    idat = b""
    width = height = channels = None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour_type not in (2, 6) or interlace != 0:
                raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour_type}")
            channels = 3 if colour_type == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else up_left)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("screenshot")
    parser.add_argument("--window-size", default="1000,1400")
    parser.add_argument("--expect-colour", default=None)
    args = parser.parse_args()

    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        # Continuous integration installs it: there a missing browser is a failure.
        if os.environ.get("CI") == "true":
            print("screenshot-page: chromium is missing, but CI=true requires it")
            return 1
        print("screenshot-page: skipped: chromium is not installed (scripts/setup.sh --browser)")
        return SKIPPED
    if os.path.exists(args.screenshot):
        os.remove(args.screenshot)
    os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
    profile = tempfile.mkdtemp(prefix="morvanic-chromium-")
    command = [browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking", "--disable-component-update",
               "--disable-sync", "--enable-logging=stderr", "--v=0",
               f"--user-data-dir={profile}", f"--screenshot={os.path.abspath(args.screenshot)}",
               f"--window-size={args.window_size}",
               "file://" + os.path.abspath(args.page)]
    try:
        # A session of its own, so that exactly the browser and its helpers can be stopped.
        browser_process = subprocess.Popen(command, stdout=subprocess.PIPE,
                                           stderr=subprocess.STDOUT, start_new_session=True)
        print(f"screenshot-page: chromium started, process {browser_process.pid}")
        try:
            output, _ = browser_process.communicate(timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(browser_process.pid, signal.SIGKILL)
            browser_process.communicate()
            print(f"screenshot-page: chromium took over {TIMEOUT_SECONDS} s; "
                  f"process group {browser_process.pid} stopped")
            return 1
    finally:
        shutil.rmtree(profile, ignore_errors=True)
    log = output.decode("utf-8", "replace")
    problems = []
    if browser_process.returncode != 0:
        problems.append(f"chromium exited with status {browser_process.returncode}")
    for line in log.splitlines():
        if "CONSOLE(" in line or "Uncaught" in line or ":FATAL:" in line:
            problems.append("chromium reported: " + line)
    if not os.path.exists(args.screenshot):
        problems.append("no screenshot was written")
    else:
        rows = png_pixels(args.screenshot)
        colours = {pixel for row in rows for pixel in row}
        if len(colours) < 2:
            problems.append("the screenshot is blank (one colour)")
        if args.expect_colour:
            want = tuple(int(args.expect_colour[i:i + 2], 16) for i in (0, 2, 4))
            if not any(all(abs(a - b) <= 8 for a, b in zip(c, want)) for c in colours):
                problems.append(f"no pixel of about #{args.expect_colour}: the charts did not draw")
        print(f"screenshot-page: {args.screenshot}: {len(rows[0]) if rows else 0} x {len(rows)} "
              f"pixels, {len(colours)} colours")
    for problem in problems:
        print("screenshot-page: " + problem)
    if problems:
        print(log)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
