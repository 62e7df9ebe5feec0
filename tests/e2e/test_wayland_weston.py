"""weston 10 with Xwayland, nested in an X server of its own so that its seat takes the tests'
pointer and keyboard: the clipboard through Xwayland (the shared cases), and what its X11
window manager does with the program's windows. It keeps no window above the others, moves a
window with the pointer when asked, and announces no frame."""

import pytest

from harness import wait
from wayland_cases import *  # noqa: F401,F403
from wayland_cases import start

COMPOSITOR = "weston"
TOP = "常に手前に表示"


@pytest.fixture
def program(new_program):
    """The icon saved at 40,40: no window stays above the others on weston, and the dialogs
    open centred, where the icon would open too."""
    made = new_program()
    made.settings.write("[Position]", "MainTop=600", "MainLeft=600")
    return made


def test_the_stay_on_top_switch_is_not_offered(program, keyboard):
    app = start(program)
    item = app.menu_items()[TOP]
    keyboard.press("Escape")
    wait.until(app.menu_closed, "Escape closes the menu")
    assert not item.enabled, "weston keeps no window above the others"
    assert not item.checked, "no check mark says that it does"


def test_weston_moves_the_icon_and_its_place_is_kept(program, settings):
    app = program.start()
    icon = app.icon_settled_at((40, 40))
    app.drop(icon, 1, 500, 400, (500, 400))
    app.drop(icon, 2, 300, 250, (300, 250))
    assert app.quit() == 0
    assert (settings.value("Position", "MainTop"), settings.value("Position", "MainLeft")) == (
        "3750", "4500")
    program.start().icon_settled_at((300, 250))


def test_a_titled_window_opens_where_it_was_saved(program, settings):
    """weston's frame window holds a shadow it leaves out when it places a window: the place
    saved is the frame's own, and the next start opens the window there again."""
    settings.write("[Position]", "MainTop=600", "MainLeft=600", "ReplTop=3000", "ReplLeft=4500")
    places = []
    for _ in range(2):
        app = program.start()
        app.icon()
        dialog = app.open_replace_dialog()
        places.append(wait.steady(dialog.position, "weston places the replace dialog"))
        assert app.quit() == 0
        assert (settings.value("Position", "ReplTop"), settings.value("Position", "ReplLeft")) == (
            "3000", "4500")
    assert places[0] == places[1]
