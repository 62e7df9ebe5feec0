"""Another program copies a text; the user opens the replace dialog by a double-click on the
icon, replaces in it, and undoes the replace."""

from harness import wait


def test_replace_then_undo(program, clipboard, keyboard):
    app = program.start()
    icon = app.icon()
    wait.settled(icon.position, icon.position(), "the icon settles")
    offer = clipboard.offer("abcabc")

    dialog = app.open_replace_dialog()
    wait.until(offer.pasted, "the program has read the copied text")

    # The keyboard path: the search box has the focus, Tab leads to the replacement and on to
    # "置換".
    keyboard.type("bc")
    keyboard.press("Tab")
    keyboard.type("X")
    keyboard.press("Tab", "space")
    app.confirm_message_box()
    clipboard.holds("aXaX")
    wait.until(offer.ended, "the program took the clipboard over")

    app.press(dialog, "元に戻す")
    clipboard.holds("abcabc")
    wait.holds(lambda: app.message_box() is None, "\"元に戻す\" shows no message box", 1)

    # The same strings again, by mouse: the text before is the one put back by the undo.
    app.replace(dialog, "bc", "X")
    clipboard.holds("aXaX")

    app.click_window(icon, count=2)
    wait.holds(lambda: len(app.forms("FrmReplace")) == 1,
               "a double-click while the dialog is shown opens no second one", 1)
    assert app.running()
