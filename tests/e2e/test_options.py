""""設定(&S)" from the icon's menu opens the modal options dialog; its choice is saved as
ClipCheck and switches clipboard watching at once."""

from harness import wait


def choose_options(app, *presses):
    """Opens the dialog from the menu, clicks the option buttons and then OK or ｷｬﾝｾﾙ; the
    dialog must close."""
    app.menu_choose("s")
    dialog = app.form("FrmOpt")
    *options, button = presses
    for option in options:
        app.press(dialog, option, role="radio button")
    app.press(dialog, button)
    wait.until(dialog.gone, f"the options dialog closes after {presses}")


def test_options_dialog(program, settings, clipboard):
    app = program.start()
    icon = app.icon()

    app.menu_choose("s")
    dialog = app.form("FrmOpt")
    assert dialog.title == "ゆらねの設定"
    app.click_window(icon, button=3)
    wait.holds(app.menu_closed, "while it is shown the icon opens no menu", 0.5)
    app.press(dialog, "監視しない", role="radio button")
    app.press(dialog, "OK")
    wait.until(dialog.gone, "\"監視しない\", OK: the dialog closes")
    assert settings.value("Options", "ClipCheck") == "0"

    offer = clipboard.offer("copied with watching off")
    wait.holds(offer.unread, "watching off: a copy is not read", 1)
    app.menu_choose("r")
    wait.until(offer.pasted, "watching off: \"最新の情報に更新(&R)\" reads the clipboard")

    for presses, saved in [(("OK",), "0"), (("監視する", "ｷｬﾝｾﾙ"), "0")]:
        choose_options(app, *presses)
        assert settings.value("Options", "ClipCheck") == saved, presses

    offer = clipboard.offer("copied before watching is switched on")
    choose_options(app, "監視する", "OK")
    assert settings.value("Options", "ClipCheck") == "1"
    wait.until(offer.pasted, "\"監視する\", OK: the clipboard is read at once")
    offer = clipboard.offer("copied with watching on")
    wait.until(offer.pasted, "watching on: a copy is read")

    app.open_menu()
    app.keyboard.press("r")
    wait.holds(app.menu_shown, "watching on: the menu offers no \"最新の情報に更新(&R)\"", 0.5)
    app.keyboard.press("Escape")
    wait.until(app.menu_closed, "Escape closes the menu")
