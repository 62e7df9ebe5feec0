"""At twice the scale, by Qt's scale factor or by Xft.dpi 192, the main flows work as at 1x:
a click leaves the icon where it is, a double-click opens the replace dialog, a drag drops the
icon where it was let go, a replace rewrites the clipboard, and the positions saved in twips
are those of the logical pixels, not doubled, so the next start opens where the last ended."""

import subprocess

import pytest

from harness import wait
from harness.desktop import TWIPS_PER_PIXEL

SCALE = 2


def by_scale_factor(desktop):
    return {"QT_SCALE_FACTOR": str(SCALE)}


def by_xft_dpi(desktop):
    subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {96 * SCALE}\n", text=True,
                   env=desktop.env, check=True)
    return {}


def saved_twips(device_pixels):
    return str(device_pixels // SCALE * TWIPS_PER_PIXEL)


@pytest.mark.parametrize("scaled", [by_scale_factor, by_xft_dpi])
def test_main_flows_at_twice_the_scale(program, settings, clipboard, desktop, keyboard, scaled):
    env = scaled(desktop)
    keyboard.bind("置換")
    # 150, 100 logical pixels: 300, 200 on the screen.
    settings.write("[Position]", "MainTop=1500", "MainLeft=2250")
    app = program.start(env)
    app.controls.scale = SCALE
    icon = app.icon_settled_at((300, 200))
    assert icon.size() == (38 * SCALE, 39 * SCALE)

    app.settle()
    app.click_window(icon)
    app.settle()
    wait.holds(lambda: icon.position() == (300, 200), "a click leaves the icon in place", 1)
    app.drop(icon, 1, 500, 300, (500, 300))

    clipboard.offer("abcabc")
    dialog = app.open_replace_dialog()
    app.replace(dialog, "bc", "X")
    clipboard.holds("aXaX")
    dialog_at = dialog.position()
    assert app.quit() == 0
    assert settings.value("Position", "MainLeft") == saved_twips(500)
    assert settings.value("Position", "MainTop") == saved_twips(300)
    assert settings.value("Position", "ReplLeft") == saved_twips(dialog_at[0])
    assert settings.value("Position", "ReplTop") == saved_twips(dialog_at[1])

    app = program.start(env)
    app.icon_settled_at((500, 300))
    dialog = app.open_replace_dialog()
    wait.settled(dialog.position, dialog_at, f"the dialog opens where it was, {dialog_at}")
    assert app.quit() == 0
