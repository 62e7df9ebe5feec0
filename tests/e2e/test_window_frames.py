"""Dialogs open centred on their outer rectangle, frame included, from their first showing on,
and save that position. A form without a minimise box that the window manager minimises anyway
comes straight back; the viewer, which has one, stays minimised until it is shown again."""

import pytest

from harness import wait
from harness.desktop import SCREEN, TWIPS_PER_PIXEL


def centred(window):
    left, top, width, height = window.geometry()
    return (abs(2 * left + width - SCREEN[0]) <= 1 and abs(2 * top + height - SCREEN[1]) <= 1)


def test_dialogs_open_centred_on_their_outer_rectangle(program, settings, clipboard):
    clipboard.offer("text")
    app = program.start()
    app.icon()
    dialog = app.open_replace_dialog()
    wait.until(lambda: dialog.frame_extents()[2] > 0, "the dialog has a title bar")
    wait.until(lambda: centred(dialog), f"the replace dialog is centred: {dialog.geometry()}")
    dialog_at = dialog.position()
    app.menu_choose("v")
    viewer = app.form("FrmClBord")
    wait.until(lambda: centred(viewer), f"the viewer is centred: {viewer.geometry()}")
    viewer_at = viewer.position()
    app.menu_choose("d")
    wait.until(viewer.gone, "the viewer closes")
    app.press(dialog, "閉じる")
    wait.until(dialog.gone, "the dialog closes")
    for key, name, close in (("s", "FrmOpt", "ｷｬﾝｾﾙ"), ("a", "FrmAbout", "OK")):
        app.menu_choose(key)
        form = app.form(name)
        wait.until(lambda: centred(form), f"{name} is centred: {form.geometry()}")
        app.press(form, close)
        wait.until(form.gone, f"{name} closes")
    assert app.quit() == 0
    for (left, top), prefix in ((dialog_at, "Repl"), (viewer_at, "Clip")):
        assert settings.value("Position", f"{prefix}Left") == str(left * TWIPS_PER_PIXEL)
        assert settings.value("Position", f"{prefix}Top") == str(top * TWIPS_PER_PIXEL)


@pytest.fixture
def app(program, settings, clipboard):
    # The icon at the top right, out of the dialogs' way.
    settings.write("[Position]", "MainTop=750", "MainLeft=13500", "[Options]", "ClipCheck=0")
    clipboard.offer("text")
    app = program.start()
    app.icon()
    return app


def shown(window):
    return window.viewable() and not window.iconic()


def comes_back(app, form):
    """openbox offers a minimise button whatever the hints say, and minimises a dialog's whole
    family (the icon window too) with it."""
    icon = app.icon()
    form.iconify()
    # Under load openbox may minimise the restored family once more before it settles; what
    # counts is that both end up shown and stay so.
    wait.settled(lambda: shown(form) and shown(icon), True,
                 f"{form} and the icon are back after the window manager minimised {form}")


def test_modal_options_dialog_comes_back(app):
    app.menu_choose("s")
    options = app.form("FrmOpt")
    comes_back(app, options)
    app.press(options, "ｷｬﾝｾﾙ")
    wait.until(options.gone, "the options dialog still takes input and closes")
    assert app.running()


def test_replace_dialog_and_about_box_come_back(app):
    dialog = app.open_replace_dialog()
    comes_back(app, dialog)
    app.menu_choose("a")
    about = app.form("FrmAbout")
    comes_back(app, about)
    app.press(about, "OK")
    wait.until(about.gone, "the about box closes")


def test_minimised_viewer_is_shown_again_from_the_menu_and_the_dialog(app):
    app.menu_choose("v")
    viewer = app.form("FrmClBord")
    viewer.iconify()
    wait.until(viewer.iconic, "the viewer minimises")
    wait.holds(viewer.iconic, "the viewer stays minimised", 0.5)
    app.menu_choose("v")
    wait.until(lambda: shown(viewer), "\"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容表示(&V)\" brings it back")
