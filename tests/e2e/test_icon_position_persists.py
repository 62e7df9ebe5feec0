"""The icon window saves its position when the program is ended from its menu, and the next
start opens it there."""

import pytest

from harness import wait


def quits_and_saves(app, settings, top, left):
    assert app.quit() == 0
    assert (settings.value("Position", "MainTop"), settings.value("Position", "MainLeft")) == (
        top, left)


def restart_opens_at(program, position):
    app = program.start()
    app.icon_settled_at(position)
    app.kill()


def test_restored_not_moved(icon_at_300_200, settings):
    quits_and_saves(icon_at_300_200, settings, "3000", "4500")


def test_centred_not_moved(program, settings):
    app = program.start()
    icon = app.icon()
    centre = icon.position()
    wait.settled(icon.position, centre, "the icon settles")
    assert app.quit() == 0
    assert settings.value("Position", "MainLeft") == "7440"
    # 5512.5 twips lie between two pixels; either neighbour is a whole pixel's worth of twips.
    assert settings.value("Position", "MainTop") in ("5505", "5520")
    lines = settings.raw().split(b"\n")[:-1]
    assert lines and all(line.endswith(b"\r") for line in lines), "lines end in CR LF"
    restart_opens_at(program, centre)


@pytest.mark.parametrize("drop, lands, top, left", [
    ((400, 300), (400, 300), "4500", "6000"),
    ((1000, 750), (992, 735), "11025", "14880"),  # beyond the bottom-right corner
])
def test_dragged(program, settings, drop, lands, top, left):
    app = program.start()
    icon = app.icon()
    wait.settled(icon.position, icon.position(), "the icon settles")
    app.drop(icon, 1, *drop, lands)
    quits_and_saves(app, settings, top, left)
    restart_opens_at(program, lands)
