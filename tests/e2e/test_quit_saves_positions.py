""""終了(&X)" from the icon's menu ends the program with status 0 and saves the positions of all
three movable windows, also of those never shown; the next start opens each where it was."""

import re

from harness import wait

POSITION_KEYS = ("MainTop", "MainLeft", "ReplTop", "ReplLeft", "ClipTop", "ClipLeft")


def moved_to(app, window, left, top):
    """Moves a framed window and returns where its frame settled: near the point asked for;
    where exactly is the window manager's choice."""
    window.move_to(left, top)

    def near():
        x, y = window.position()
        return abs(x - left) <= 2 and abs(y - top) <= 30

    wait.until(near, f"{window} moves near {left},{top} (now {window.position()})")
    position = window.position()
    wait.settled(window.position, position, f"{window} stays at {position}")
    app.knows_position(window)
    return position


def test_nothing_shown_but_the_icon(program, settings):
    app = program.start()
    app.icon()
    assert app.quit() == 0
    for key in POSITION_KEYS:
        value = settings.value("Position", key)
        assert value is not None and re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", value), (key, value)


def test_all_three_moved_then_restored(program, clipboard):
    app = program.start()
    icon = app.icon()
    clipboard.offer("a text for the viewer")
    wait.settled(icon.position, icon.position(), "the icon settles")
    app.drop(icon, 1, 100, 150, (100, 150))
    wait.settled(icon.position, (100, 150), "the icon stays at 100,150")
    dialog_at = moved_to(app, app.open_replace_dialog(), 600, 450)
    app.menu_choose("v")
    viewer_at = moved_to(app, app.form("FrmClBord"), 40, 300)
    assert app.quit() == 0

    app = program.start()
    app.icon_settled_at((100, 150))
    dialog = app.open_replace_dialog()
    wait.settled(dialog.position, dialog_at, f"the dialog is back at {dialog_at}")
    app.menu_choose("v")
    viewer = app.form("FrmClBord")
    wait.settled(viewer.position, viewer_at, f"the viewer is back at {viewer_at}")
    assert app.quit() == 0
