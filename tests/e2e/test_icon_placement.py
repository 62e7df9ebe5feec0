"""Where the icon window opens: centred without a saved position, else where it was saved."""

from harness import wait
from harness.desktop import SCREEN, TWIPS_PER_PIXEL

ICON_SIZE = (32, 33)


def within_half_pixel(pixels, twips):
    # A whole-pixel position may round a fractional twips value either way.
    return abs(pixels * TWIPS_PER_PIXEL - twips) <= TWIPS_PER_PIXEL / 2


def centred(window):
    left, top, width, height = window.geometry()
    f = TWIPS_PER_PIXEL
    return (within_half_pixel(left, SCREEN[0] * f / 2 - width * f / 2)
            and within_half_pixel(top, SCREEN[1] * f / 2 - height * f / 2))


def test_without_settings_centred_and_nothing_written(program, settings):
    icon = program.start().icon()
    wait.until(lambda: icon.size() == ICON_SIZE, f"the icon is {ICON_SIZE} pixels")
    wait.until(lambda: centred(icon), f"the icon is centred (at {icon.position()})")
    assert not settings.exists(), "no settings file is written at start"


def test_saved_position_restored(program, settings):
    settings.write("[Position]", "MainTop=3000", "MainLeft=4500")
    icon = program.start().icon()
    wait.until(lambda: icon.position() == (300, 200), "MainTop=3000 MainLeft=4500 opens at 300,200")
