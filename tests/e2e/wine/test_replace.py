"""The main function under Wine: an X11 program copies, the dialog rewrites the text, X11 and
Windows programs read the result, undo restores it, and after 終了(&X) the positions are beside
yurane.exe and the text is still on the clipboard."""

from harness import wait
from winprogram import REPLACE_BUTTON, REPLACEMENT_BOX, SOURCE_BOX, TITLE, UNDO_BUTTON


def test_replace_undo_and_quit(program, wine, clipboard, desktop):
    program.settings.write("[Position]", "MainTop=150", "MainLeft=150")  # clear of the dialog
    program.start()
    program.icon()
    clipboard.offer("abcabc")
    wait.until(lambda: wine.clipboard() == "abcabc", "the X11 copy reaches Windows")

    dialog = program.open_dialog()
    program.focused(TITLE)
    program.type_into(dialog, SOURCE_BOX, "bc", desktop)
    program.type_into(dialog, REPLACEMENT_BOX, "X", desktop)
    program.click_in(dialog, *REPLACE_BUTTON)
    box = wine.message_box()
    assert (box["title"], box["text"]) == ("ゆらね", "2個置換しました。")
    wine.press(box)
    clipboard.holds("aXaX", retry_unanswered=True)
    assert wine.clipboard() == "aXaX"

    # The box's owner takes clicks again once it has the keyboard back.
    program.focused(TITLE)
    program.click_in(wine.window(TITLE), *UNDO_BUTTON)
    clipboard.holds("abcabc", retry_unanswered=True)

    program.menu("x")
    assert program.ended() == 0
    for key in ("MainTop", "MainLeft", "ReplTop", "ReplLeft"):
        assert program.settings.value("Position", key), f"{key} is saved beside yurane.exe"
    assert clipboard.text() == "abcabc", "the text stays on the clipboard after the program"
    assert wine.clipboard() == "abcabc"
