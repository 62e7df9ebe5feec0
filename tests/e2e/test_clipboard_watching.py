"""What "置換" rewrites: with watching on, the text another program copied last, even while the
dialog is open; with watching off, the text read at the last refresh ("更新" in the dialog or
"最新の情報に更新(&R)" in the menu), whatever was copied after it."""

from harness import wait


def replace_a_by_o(app, dialog, clipboard, result):
    app.replace(dialog, "a", "o")
    clipboard.holds(result)


def test_watching_on_reads_each_copy(program, clipboard):
    app = program.start()
    app.icon()
    clipboard.offer("apple")
    dialog = app.open_replace_dialog()
    offer = clipboard.offer("banana")
    wait.until(offer.pasted, "a copy made while the dialog is open is read at once")
    replace_a_by_o(app, dialog, clipboard, "bonono")


def test_watching_off_reads_at_refresh(program, settings, clipboard):
    settings.write("[Options]", "ClipCheck=0")
    app = program.start()
    app.icon()
    clipboard.offer("cherry")
    dialog = app.open_replace_dialog()
    offer = clipboard.offer("apple")
    wait.holds(offer.unread, "a copy is not read by itself", 1)
    app.press(dialog, "更新")
    wait.until(offer.pasted, "\"更新\" reads the clipboard")
    offer = clipboard.offer("banana")
    wait.holds(offer.unread, "a copy after \"更新\" is not read", 1)
    replace_a_by_o(app, dialog, clipboard, "opple")

    offer = clipboard.offer("grape")
    app.menu_choose("r")
    wait.until(offer.pasted, "\"最新の情報に更新(&R)\" reads the clipboard")
    clipboard.offer("banana")
    replace_a_by_o(app, dialog, clipboard, "grope")
