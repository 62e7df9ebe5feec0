"""Dragging the icon under Wine: with panels along the edges (openbox margins: top 20, bottom
40, left 30, right 50) Windows has a work area of 30,20 to 974,728; the icon follows the pointer,
a drop past the top-right corner snaps back onto both edges, and 終了(&X) saves the last drop
beside yurane.exe."""

import pytest

from harness import wait
from winprogram import TWIPS_PER_PIXEL

WORK_AREA = [30, 20, 944, 708]  # left, top, width, height
# Wine sees the pointer only while it is over one of its windows: a pointer that outruns the
# icon's X window takes the rest of the drag, the release too, away from the program. So the
# pointer moves less than half the icon at a time and waits until the icon has followed.
STEP = 16


def drag_icon(program, mouse, left, top):
    """Grabs the icon in its middle and drops it with its top-left corner on left, top."""
    x, y, width, height = program.icon()["rect"]
    grab_x, grab_y = width // 2, height // 2
    mouse.move(x + grab_x, y + grab_y)
    mouse.press(1)
    steps = max(abs(left - x), abs(top - y)) // STEP + 1
    for i in range(1, steps + 1):
        at = [x + (left - x) * i // steps, y + (top - y) * i // steps]
        mouse.move(at[0] + grab_x, at[1] + grab_y)
        wait.until(lambda: program.icon()["rect"][:2] == at, f"the icon follows to {at}")
    mouse.release(1)


@pytest.mark.desktop(margins=(20, 40, 30, 50))
def test_drops_stay_inside_the_work_area_and_quit_saves_the_last(program, wine, mouse):
    program.settings.write("[Position]", "MainTop=1500", "MainLeft=13500")
    program.start()
    icon = program.icon()
    assert icon["rect"][:2] == [900, 100]
    assert wine.probe("workarea", str(icon["hwnd"])) == WORK_AREA, "Windows sees the panels"
    width = icon["rect"][2]
    right = WORK_AREA[0] + WORK_AREA[2]
    # (dropped at, settles at), one drag after the other.
    drops = [
        ((960, 10), (right - width, 20)),  # onto the right and the top panels
        ((880, 120), (880, 120)),  # inside
    ]
    for at, want in drops:
        drag_icon(program, mouse, *at)
        wait.until(lambda: program.icon()["rect"][:2] == list(want),
                   f"dropped at {at}, settles at {want} (now {program.icon()['rect'][:2]})")
    program.menu("x")
    assert program.ended() == 0
    assert program.settings.value("Position", "MainLeft") == str(880 * TWIPS_PER_PIXEL)
    assert program.settings.value("Position", "MainTop") == str(120 * TWIPS_PER_PIXEL)
