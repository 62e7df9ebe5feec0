"""The other windows under Wine, from the icon's menu: the viewer, the options dialog (modal,
its choice saved beside yurane.exe) and the about box (modal)."""

from harness import wait
from winprogram import (ABOUT_OK_BUTTON, ABOUT_TITLE, OPTIONS_OK_BUTTON, OPTIONS_TITLE,
                        VIEWER_TITLE, WATCH_OFF_OPTION)


def icon_enabled(program):
    return program.icon()["enabled"]


def test_viewer_shows_and_hides(program, wine, clipboard):
    program.start()
    program.icon()
    clipboard.offer("中身")
    wait.until(lambda: wine.clipboard() == "中身", "the X11 copy reaches Windows")
    program.menu("v")
    viewer = wine.window(VIEWER_TITLE)
    assert not viewer["topmost"]
    program.menu("d")
    wine.gone(VIEWER_TITLE)


def test_options_are_modal_and_save_the_choice(program, wine, desktop):
    program.start()
    program.icon()
    program.menu("s")
    options = wine.settled_window(OPTIONS_TITLE)
    wait.until(lambda: not icon_enabled(program), "the other windows take no input")
    program.focused(OPTIONS_TITLE)
    program.click_in(options, *WATCH_OFF_OPTION, desktop=desktop)
    program.click_in(options, *OPTIONS_OK_BUTTON)
    wine.gone(OPTIONS_TITLE)
    assert icon_enabled(program)
    wait.until(lambda: program.settings.value("Options", "ClipCheck") == "0",
               "監視しない is saved beside yurane.exe")


def test_about_box_is_modal(program, wine):
    program.start()
    program.icon()
    program.menu("a")
    about = wine.settled_window(ABOUT_TITLE)
    wait.until(lambda: not icon_enabled(program), "the other windows take no input")
    program.focused(ABOUT_TITLE)
    program.click_in(about, *ABOUT_OK_BUTTON)
    wine.gone(ABOUT_TITLE)
    assert icon_enabled(program)
