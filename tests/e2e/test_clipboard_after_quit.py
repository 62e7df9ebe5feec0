"""After "終了(&X)" the text the program put on the clipboard stays there: with no clipboard
manager running, a holder process offers it until another program copies."""

from harness import wait


def replace_and_quit(program, clipboard, keyboard):
    """The program rewrites another program's copy, so that the clipboard holds its own text,
    and ends with "終了(&X)"."""
    keyboard.bind("Ｘ")  # before the start: a map reloaded while typing can lose the character
    app = program.start()
    app.icon()
    clipboard.offer("abcabc")
    dialog = app.open_replace_dialog()
    app.replace(dialog, "b", "Ｘ")
    clipboard.holds("aＸcaＸc")
    assert app.quit() == 0


def test_own_text_is_kept_until_another_program_copies(program, clipboard, keyboard):
    replace_and_quit(program, clipboard, keyboard)
    clipboard.holds("aＸcaＸc")
    holders = program.clipboard_holders()
    assert len(holders) == 1

    # The holder takes no lock: the program starts again beside it.
    again = program.start()
    again.icon()
    clipboard.offer("another program's copy")
    wait.until(lambda: not program.clipboard_holders(), "the holder ends when another copies")
    assert again.running()


def test_a_clipboard_manager_takes_the_text_over(program, clipboard, keyboard):
    manager = clipboard.manager()
    replace_and_quit(program, clipboard, keyboard)
    assert "saved aＸcaＸc" in manager._lines()
    assert not program.clipboard_holders()
    clipboard.holds("aＸcaＸc")


def test_nothing_is_kept_when_another_program_owns_the_clipboard(program, clipboard):
    app = program.start()
    app.icon()
    offer = clipboard.offer("theirs")
    assert app.quit() == 0
    assert not program.clipboard_holders()
    assert offer.owns_clipboard()
    clipboard.holds("theirs")
