"""The user's keyboard (xdotool, after binding non-ASCII characters to spare keys) and mouse
(XTEST through Xlib, or the desktop's own pointer)."""

import subprocess
import time

from Xlib import X
from Xlib.ext import xtest

from harness import wait

UNICODE_KEYSYM = 0x01000000
VENDOR_KEYSYMS = range(0x1008FF00, 0x10090000)  # XF86 media and launch keys
DOUBLE_CLICK_GAP = 0.5  # more than Qt's default double-click time of 400 ms
CLICK_PACE = 0.08  # between the clicks of a double-click, as a hand makes them
MOTION_STEP = 8  # pixels
MOTION_PACE = 0.005  # seconds between motions, about as often as a real mouse reports
FOLLOW_STEPS = 10  # of 2 pixels, at the start of a drag, each waiting up to FOLLOW_WAIT seconds
FOLLOW_WAIT = 0.2  # for the window to follow; after the last step it must, however long it takes


class Keyboard:
    def __init__(self, desktop):
        self.desktop = desktop

    def bind(self, text):
        """Binds every non-ASCII character of the text that has no key yet to a key of its
        own, and keeps it: xdotool would otherwise rebind a spare key for each such character
        as it types and undo it at once, and a busy program, reloading the map after that,
        loses the character. Best before the program starts: a reload while a key is held
        can lose a held Ctrl. Unbound keys are used first, then the media keys, which no
        test presses."""
        x = self.desktop.x
        first = x.display.info.min_keycode
        mapping = x.get_keyboard_mapping(first, x.display.info.max_keycode - first + 1)
        bound = {sym for syms in mapping for sym in syms}
        unbound = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        media = [first + i for i, syms in enumerate(mapping) if syms[0] in VENDOR_KEYSYMS]
        spare = unbound + media
        for char in dict.fromkeys(c for c in text if ord(c) > 127):
            keysym = UNICODE_KEYSYM | ord(char)
            if keysym in bound:
                continue
            if not spare:
                raise RuntimeError(f"no spare key left for «{char}»")
            x.change_keyboard_mapping(spare.pop(0), [[keysym] * 4])
        x.sync()

    def press(self, *keys):
        """Key names as xdotool knows them: Return, Escape, ctrl+v, ..."""
        self._xdotool("key", "--delay", "50", *keys)

    def type(self, text):
        self.bind(text)
        self._xdotool("type", "--delay", "60", "--", text)

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.desktop.env, check=True)


class XTestPointer:
    """The X server's pointer, moved and pressed through XTEST."""

    def __init__(self, x):
        self.x = x

    def move(self, x, y):
        xtest.fake_input(self.x, X.MotionNotify, x=x, y=y)
        self.x.sync()

    def press(self, button):
        xtest.fake_input(self.x, X.ButtonPress, button)
        self.x.sync()

    def release(self, button):
        xtest.fake_input(self.x, X.ButtonRelease, button)
        self.x.sync()


class Mouse:
    def __init__(self, desktop):
        self.root = desktop.root
        self.pointer = desktop.pointer()
        self._last_click = None  # (time, x, y, button)

    def position(self):
        pointer = self.root.query_pointer()
        return (pointer.root_x, pointer.root_y)

    def move(self, x, y):
        self.pointer.move(x, y)
        wait.until(lambda: self.position() == (x, y), f"the pointer reaches {x},{y}")

    def press(self, button):
        self.pointer.press(button)

    def release(self, button):
        self.pointer.release(button)

    def click(self, x, y, button=1, count=1):
        """One click, or count clicks as fast as a double-click."""
        self._wait_out_double_click(x, y, button)
        self.move(x, y)
        for i in range(count):
            if i:
                time.sleep(CLICK_PACE)
            self.press(button)
            self.release(button)
        self._last_click = (time.monotonic(), x, y, button)

    def _wait_out_double_click(self, x, y, button):
        """A press on the spot of the click or drag before with the same button first lets the
        double-click time pass: it would be taken for the second half of a double-click."""
        if self._last_click:
            at, last_x, last_y, last_button = self._last_click
            if last_button == button and (x - last_x) ** 2 + (y - last_y) ** 2 <= 25:
                time.sleep(max(0.0, at + DOUBLE_CLICK_GAP - time.monotonic()))

    def glide(self, to_x, to_y):
        """Moves in steps of at most MOTION_STEP pixels, as a hand does."""
        from_x, from_y = self.position()
        dx, dy = to_x - from_x, to_y - from_y
        steps = max(abs(dx), abs(dy)) // MOTION_STEP + 1
        for i in range(1, steps + 1):
            self.pointer.move(from_x + dx * i // steps, from_y + dy * i // steps)
            time.sleep(MOTION_PACE)
        wait.until(lambda: self.position() == (to_x, to_y), f"the pointer reaches {to_x},{to_y}")

    def drag_window(self, window, button, dx, dy, after_press=None):
        """Grabs the window in its middle, moves the pointer by dx, dy and releases. It goes a
        few pixels at a time until the window follows, so that a drag has begun: the program
        hands it to the window manager once the pointer has gone further than a double-click
        may, and a release before the program has seen that is a click. Past the last of those
        steps the window must follow, however long a busy program takes; the caller checks
        where it ends up."""
        start = window.position()
        x, y = window.middle()
        self._wait_out_double_click(x, y, button)
        self.move(x, y)
        self.press(button)
        self._last_click = (time.monotonic(), x, y, button)
        if after_press:
            after_press()
        if dx or dy:
            sign = lambda v: (v > 0) - (v < 0)  # noqa: E731
            follows = lambda: window.position() != start  # noqa: E731
            for step in range(1, FOLLOW_STEPS + 1):
                self.move(x + 2 * step * sign(dx), y + 2 * step * sign(dy))
                try:
                    wait.until(follows, "the window follows", timeout=FOLLOW_WAIT)
                    break
                except AssertionError:
                    if step == FOLLOW_STEPS:
                        wait.until(follows, "the window follows the drag")
            self.glide(x + dx, y + dy)
        self.release(button)

    def drop_window_at(self, window, button, left, top, after_press=None):
        """Drags so that the outer top-left corner is dropped on left, top."""
        x, y = window.position()
        self.drag_window(window, button, left - x, top - y, after_press)
