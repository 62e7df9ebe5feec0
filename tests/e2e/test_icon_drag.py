"""Dragging the icon with the left or middle button moves it; a drop that leaves the screen's
work area snaps back inside it (here the whole 1024 x 768 screen); the right button does not
drag."""

from harness import wait

# The icon is 32 x 33: inside the screen its left is at most 992 and its top at most 735.
# (button, drop at, settles at), one drag after the other.
DROPS = [
    (1, (400, 300), (400, 300)),  # inside the work area
    (1, (991, 300), (991, 300)),  # one pixel short of the right edge
    (1, (1000, 300), (992, 300)),  # partly beyond the right edge
    (1, (400, 750), (400, 735)),  # partly beyond the bottom edge
    (1, (1000, 750), (992, 735)),  # beyond the bottom-right corner
    (1, (-10, 300), (0, 300)),  # partly beyond the left edge
    (1, (400, -10), (400, 0)),  # partly beyond the top edge
    (2, (500, 400), (500, 400)),  # middle drag
    (2, (1005, 100), (992, 100)),  # middle drag beyond the right edge
    (1, (500, 100), (500, 100)),
    (1, (500, 100), (500, 100)),  # press and release without moving
]


def test_drops_snap_into_the_screen(icon_at_300_200):
    app = icon_at_300_200
    icon = app.icon()
    for button, at, want in DROPS:
        app.drop(icon, button, *at, want)


def test_right_button_does_not_drag(icon_at_300_200, mouse, keyboard):
    app = icon_at_300_200
    icon = app.icon()
    x, y = icon.middle()
    mouse.move(x, y)
    mouse.press(3)
    wait.until(app.menu_shown, "a right press opens the pop-up menu")
    mouse.glide(x - 60, y - 60)
    mouse.release(3)
    keyboard.press("Escape")
    wait.until(app.menu_closed, "Escape closes the menu")
    wait.holds(lambda: icon.position() == (300, 200), "the right button leaves the icon", 1)
    assert app.running()
