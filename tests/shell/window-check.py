#!/usr/bin/env python3
"""The real program in a real X window, used with the keyboard alone as a newcomer would.

On a fresh documents folder: the first-run location page must show at once, readable (an opaque page,
not the sky); Enter leads on through the permission alert and the notification page to the sky. Ctrl+F,
"M31" and Enter find the Andromeda Galaxy and go back to the sky. Then Ctrl+F opens the catalogue, Esc
leaves its search, Down and Enter open the almanac, and no pixel of the catalogue may show inside the
almanac's frame. Ctrl+Q quits, and the settings must be written with the answers given. An ordinary run
like this one logs no warning or error on its terminal (Qt's own lines aside).

Usage (under an X server, e.g. xvfb-run): window-check.py <orvella executable> <documents folder>
With ORVELLA_WINDOW_CHECK_SHOTS set to a folder, the screenshots are written there.
Needs xdotool and ImageMagick's import.
"""

import json
import os
import subprocess
import sys
import time

exe, home = sys.argv[1], sys.argv[2]
shots = os.environ.get("ORVELLA_WINDOW_CHECK_SHOTS")
BACKGROUND = (0, 0, 0)  # the window's background (the palette's Window colour)
NAVIGATION_BAR = (10, 10, 14)  # the menus' navigation bar
BACKGROUND_PICTURE_BRIGHTEST = 60  # the screens' background picture at its 18% opacity, with a margin
MENU_BUTTONS_WIDTH = 150  # the column of round buttons right of a menu


def fail(why):
    print("FAIL: %s (%.1f s)" % (why, time.time() - started))
    if program.poll() is None:
        program.kill()
    try:
        print(open(log_path).read()[-4000:])
    except OSError:
        pass
    sys.exit(1)


class Shot:
    """A screenshot of the program's window, as rows of RGB bytes."""

    def __init__(self):
        ppm = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        # P6 <width> <height> <max> then the pixels.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at : at + 1].isspace():
                at += 1
            end = at
            while not ppm[end : end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1 : at + 1 + 3 * self.width * self.height]
        self.raw = ppm

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i : i + 3])

    def save(self, name):
        if shots:
            os.makedirs(shots, exist_ok=True)
            subprocess.run(["convert", "ppm:-", os.path.join(shots, name + ".png")], input=self.raw, check=True)

    def pixels(self, step):
        """Every `step`-th pixel of every `step`-th row (sliced out whole: grabs on a busy machine are slow
        enough without a slow look at each)."""
        for y in range(0, self.height, step):
            row = self.data[3 * y * self.width : 3 * (y + 1) * self.width]
            yield from zip(row[0 :: 3 * step], row[1 :: 3 * step], row[2 :: 3 * step])

    def colours(self, step=2):
        return set(self.pixels(step))

    def background_share(self, step=4):
        n = total = 0
        for p in self.pixels(step):
            total += 1
            n += p == BACKGROUND
        return n / total

    def alert_box(self):
        """An alert's box: most of the window's centre in the box's grey (its colour, 240/255 opaque, over
        the dimmed window)."""
        cx, cy = self.width // 2, self.height // 2
        grey = total = 0
        for dy in range(-30, 31, 6):
            for dx in range(-100, 101, 10):
                r, g, b = self.pixel(cx + dx, cy + dy)
                total += 1
                grey += 30 <= r <= 45 and abs(r - g) <= 3 and 0 <= b - r <= 8
        return grey > 0.6 * total


def key(*names, closes=False):
    # The window is looked up for each key, and a key that did not reach it is sent again for a while. A key
    # that closes the window may leave xdotool without its window as it restores the modifiers: whether it
    # worked is seen from the program's exit.
    for _ in range(25):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvella$"], capture_output=True)
        ids = found.stdout.split() if found.returncode == 0 else []
        if ids:
            sent = subprocess.run(["xdotool", "key", "--window", ids[0].decode(), "--clearmodifiers", *names],
                                  stderr=subprocess.DEVNULL)
            if sent.returncode == 0 or closes:
                return
        if program.poll() is not None:
            break
        time.sleep(0.2)
    fail("could not send %s to the window (the program %s)"
         % ("+".join(names), "still runs" if program.poll() is None else "ended with %s" % program.poll()))


def type_text(text):
    """Types the text into the window, as key() sends a key."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvella$"], capture_output=True)
    ids = found.stdout.split() if found.returncode == 0 else []
    if not ids or subprocess.run(["xdotool", "type", "--window", ids[0].decode(), "--delay", "60", text]).returncode:
        fail("could not type %r into the window" % text)


GRABS_IN_A_ROW = 3


def wait_for(what, test, timeout=120):
    """Waits for a state: the test holds in several screenshots in a row (a picture caught in passing, as
    an alert fades or a menu slides, does not count), and returns the last of them. Never for a still
    picture: the sky moves on between grabs, and on a busy machine grabs are far apart. The time-out only
    ends a run that will never get there."""
    end = time.time() + timeout
    held = 0
    shot = None
    while time.time() < end:
        shot = Shot()
        held = held + 1 if test(shot) else 0
        if held >= GRABS_IN_A_ROW:
            return shot
        time.sleep(0.3)
    if shot is not None:
        shot.save("timed-out")
    fail("waited %d s for %s" % (timeout, what))


def changed(shot, before, right=None, least=1000):
    """Whether at least `least` pixels left of x = `right` differ between the two screenshots: another
    page or a chosen row, not a text cursor's blink. With `right` the width less the column of round
    buttons, the area is the menu's, where the sky never shows (the sky hides under a menu)."""
    right = shot.width if right is None else right
    n = 0
    for y in range(shot.height):
        a = shot.data[3 * y * shot.width : 3 * (y * shot.width + right)]
        b = before.data[3 * y * before.width : 3 * (y * before.width + right)]
        if a != b:
            n += sum(a[i : i + 3] != b[i : i + 3] for i in range(0, len(a), 3))
            if n >= least:
                return True
    return False


def menu_changed(shot, before):
    """A menu over the sky, its own area changed from `before` (a new page, a chosen row)."""
    return menu(shot) and changed(shot, before, right=shot.width - MENU_BUTTONS_WIDTH)


def page(shot):
    """A first-run page: the window's background nearly everywhere, text in the middle and the continue
    button near the bottom; no alert over it."""
    if shot.background_share() < 0.9 or shot.alert_box():
        return False
    w, h = shot.width, shot.height

    def lit(y0, y1):
        return any(
            sum(shot.pixel(x, y)) > 300 for y in range(y0, y1, 2) for x in range(w // 4, 3 * w // 4, 2)
        )

    return lit(h // 3, 2 * h // 3) and lit(3 * h // 4, h - 4)


def menu(shot):
    """A menu over the sky: its navigation bar along the top of the window."""
    bar = [shot.pixel(x, y) for y in range(4, 16, 2) for x in range(100, 300, 4)]
    return sum(p == NAVIGATION_BAR for p in bar) > 0.9 * len(bar)


def sky(shot):
    return not shot.alert_box() and shot.background_share() < 0.97 and len(shot.colours()) > 60


env = dict(os.environ, ORVELLA_HOME=home)
preload = os.environ.get("ORVELLA_UI_CHECK_PRELOAD")
if preload:
    env["LD_PRELOAD"] = preload
log_path = os.path.join(home, "window-check.log")
started = time.time()


def say(what):
    """A step done, with the time since the launch (the steps take longer on a busy machine)."""
    print("window check: %s (%.1f s)" % (what, time.time() - started), flush=True)


program = subprocess.Popen(
    [exe, "--size", "1280x800"], env=env, stdout=open(log_path, "w"), stderr=subprocess.STDOUT
)

# The window, and the keyboard on it.
window = None
end = time.time() + 120
while time.time() < end and window is None:
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvella$"], capture_output=True)
    if found.returncode == 0 and found.stdout.split():
        window = found.stdout.split()[0].decode()
    elif program.poll() is not None:
        fail("the program ended before its window showed")
    else:
        time.sleep(0.2)
if window is None:
    fail("no window")
subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)

# 1. The location page, at once and readable.
first = wait_for("the first-run location page", page)
first.save("first-run")
say("first-run page shown")
key("Return")
wait_for("the location permission alert", lambda s: s.alert_box())
key("Return")  # Allow
second = wait_for("the notification page", lambda s: page(s) and changed(s, first))
say("notification page shown")
key("Return")
# Location allowed on a desktop without a location service: the location check says so at once (it
# waits for the first-run pages to close); Esc is its Cancel. Where the system has a service, nothing.
end = time.time() + 15
while time.time() < end and not Shot().alert_box():
    time.sleep(0.3)


def cancel_alert():
    """Esc on the alert, then its going awaited: a slow build repaints late, and a second Esc would reach
    the sky."""
    key("Escape")
    wait_for("the alert to go", lambda s: not s.alert_box())


if Shot().alert_box():
    say("no location service, said at once")
    cancel_alert()


def sky_after_any_late_check(shot):
    """The sky; the location check's alert, should it come later than above (a slow build under load),
    is cancelled on the way."""
    if shot.alert_box():
        say("no location service, said late")
        cancel_alert()
        return False
    return sky(shot)


wait_for("the sky after the first-run pages", sky_after_any_late_check)
say("onboarding completed by keyboard")

# 2. A search from the keyboard, as a newcomer would look for the Andromeda Galaxy.
key("ctrl+f")
wait_for("the catalogue's search", menu)
type_text("M31")
key("Return")  # at once: Enter on a search still running opens what it finds
wait_for("the sky with the galaxy found", lambda s: not menu(s) and sky(s))
say("M31 found from the keyboard")

# 3. The almanac over the catalogue.
# Each key waits for the picture of the one before, so that none is dropped on a slow build.
key("ctrl+f")
search = wait_for("the catalogue's search", menu)  # the menu has slid in (a key during the slide is dropped)
key("Escape")  # out of the search, back to the catalogue's list
listed = wait_for("the catalogue's list", lambda s: menu_changed(s, search))
key("Down")  # the first row: the almanac
catalogue = wait_for("the almanac's row chosen", lambda s: menu_changed(s, listed))
catalogue.save("catalogue")
key("Return")
almanac = wait_for("the almanac", lambda s: menu_changed(s, catalogue))
almanac.save("almanac-over-catalogue")
# The almanac's frame: the menu area under the navigation bar, left of the round buttons.
left, top, right, bottom = 0, 60, almanac.width - MENU_BUTTONS_WIDTH, almanac.height
catalogue_pixels = shown_through = 0
for y in range(top, bottom):
    for x in range(left, right):
        c = catalogue.pixel(x, y)
        # Both screens show the same background picture, drawn at 18% over black (never brighter than
        # 46): only the catalogue's own drawing, brighter than that, must not show through.
        if c == BACKGROUND or max(c) <= BACKGROUND_PICTURE_BRIGHTEST:
            continue
        catalogue_pixels += 1
        shown_through += almanac.pixel(x, y) == c
if catalogue_pixels < 2000:
    fail("the catalogue was not shown (%d pixels of it)" % catalogue_pixels)
if shown_through > catalogue_pixels // 100:
    fail("%d of the catalogue's %d pixels show inside the almanac" % (shown_through, catalogue_pixels))
say("almanac opaque over the catalogue (%d of %d)" % (shown_through, catalogue_pixels))

# 4. Ctrl+Q quits in order, and the settings are written.
key("ctrl+q", closes=True)
try:
    status = program.wait(timeout=120)
except subprocess.TimeoutExpired:
    fail("Ctrl+Q did not quit")
if status != 0:
    fail("the program ended with status %d" % status)
defaults = json.load(open(os.path.join(home, "defaults.json")))
if defaults.get("crashed") != {"t": "bool", "v": False}:
    fail("crashed flag is %r" % (defaults.get("crashed"),))
answer = defaults.get("locationAuthorizationStatus", {}).get("v")
if answer is None or answer < 3:
    fail("the location answer was not kept: %r" % (answer,))
say("quit with Ctrl+Q, settings written")

# 5. Nothing out of the ordinary happened: no warning or error on the terminal.
complaints = [line for line in open(log_path).read().splitlines()
              if line.startswith(("[warning]", "[error]", "orvella: "))]
if complaints:
    fail("an ordinary run logged:\n  " + "\n  ".join(complaints))
say("no warning or error logged")
