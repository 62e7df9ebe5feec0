"""Waiting for a state: every wait polls with a deadline, none sleeps for a fixed time."""

import time

from Xlib.error import XError

TIMEOUT = 15.0  # seconds any single wait may take
POLL = 0.05


def probe(condition):
    # A window that vanishes while it is looked at is simply not in the state yet.
    try:
        return condition()
    except XError:
        return None


def until(condition, what, timeout=TIMEOUT, poll=POLL):
    """Polls until condition() returns a true value and returns it; fails after the timeout.
    A benchmark that times the state polls more often. what may be a function, to tell the
    state found at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe(condition)
        if value:
            return value
        if time.monotonic() > deadline:
            told = what() if callable(what) else what
            raise AssertionError(f"not within {timeout:g} s: {told}")
        time.sleep(poll)


def holds(condition, what, seconds):
    """Fails as soon as condition() stops being true within the given time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not probe(condition):
            raise AssertionError(f"stopped holding: {what}")
        time.sleep(POLL)


def settled(read, want, what, quiet=0.5):
    """Waits until read() returns want and keeps returning it for `quiet` seconds: a window
    just mapped or dropped may still be moved by the window manager or the program."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        until(lambda: probe(read) == want, f"{what} (now {probe(read)})",
              max(0.1, deadline - time.monotonic()))
        since = time.monotonic()
        while probe(read) == want:
            if time.monotonic() - since >= quiet:
                return
            time.sleep(POLL)
        if time.monotonic() > deadline:
            raise AssertionError(f"did not stay: {what}")


def steady(read, what, quiet=0.5):
    """Waits until read() keeps its value for `quiet` seconds, and returns it: where a window
    manager places a window anew after it shows, its place is not known beforehand."""
    deadline = time.monotonic() + TIMEOUT
    value, since = probe(read), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            raise AssertionError(f"did not settle: {what}")
        time.sleep(POLL)
        now = probe(read)
        if now != value:
            value, since = now, time.monotonic()
    return value
