"""Pictures the Windows program's windows under Wine at 100 % and 200 % (Wine's LogPixels) into
e2e-out/wine, to look for clipped text and a blurred icon. From build-win's CTest environment:
    cd tests/e2e/wine && YURANE_ZIP=... /usr/bin/python3 -m pytest make_screenshots.py
"""

import os

import pytest

from winprogram import ABOUT_OK_BUTTON, ABOUT_TITLE, OPTIONS_TITLE, TITLE

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "e2e-out", "wine")


def shoot(desktop, window, name):
    os.makedirs(OUT, exist_ok=True)
    x, y, width, height = window["rect"]
    desktop.screenshot((x, y, width, height)).save(os.path.join(OUT, f"{name}.png"))


@pytest.mark.parametrize("dpi", [96, 192])
def test_pictures(dpi, desktop, mouse, keyboard, tmp_path):
    from winprogram import WinProgram, Wine

    wine = Wine(desktop, str(tmp_path / "wine"), dpi=dpi)
    try:
        program = WinProgram(wine, str(tmp_path / "copy"), mouse, keyboard)
        program.settings.write("[Position]", "MainTop=150", "MainLeft=150")
        program.start()
        shoot(desktop, program.icon(), f"icon-{dpi}")
        shoot(desktop, program.open_dialog(), f"dialog-{dpi}")
        program.menu("a")
        about = wine.settled_window(ABOUT_TITLE)
        shoot(desktop, about, f"about-{dpi}")
        program.click_in(about, *ABOUT_OK_BUTTON)
        wine.gone(ABOUT_TITLE)
        program.menu("s")
        shoot(desktop, wine.settled_window(OPTIONS_TITLE), f"options-{dpi}")
        assert wine.window(TITLE)
    finally:
        wine.stop()
