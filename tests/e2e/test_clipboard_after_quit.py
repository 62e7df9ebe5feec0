"""After "終了(&X)" the text the program put on the clipboard stays there: with no clipboard
manager running, or one that takes none of it, a holder process offers it until another program
copies. The holder offers the whole text or nothing, and goes on when the program has stopped
waiting for it."""

from harness import wait
from harness.processes import ended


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


def test_a_manager_that_takes_nothing_leaves_the_text_to_the_holder(program, clipboard,
                                                                    keyboard):
    manager = clipboard.manager(takes=False)
    replace_and_quit(program, clipboard, keyboard)
    assert "answered" in manager._lines(), "the program asked the manager first"
    clipboard.holds("aＸcaＸc")
    assert len(program.clipboard_holders()) == 1


def test_nothing_is_kept_when_another_program_owns_the_clipboard(program, clipboard):
    app = program.start()
    app.icon()
    offer = clipboard.offer("theirs")
    assert app.quit() == 0
    assert not program.clipboard_holders()
    assert offer.owns_clipboard()
    clipboard.holds("theirs")


def test_a_holder_no_one_waits_for_any_more_keeps_the_text(program, clipboard):
    holder = program.start_holder("held".encode(), heard=False)
    clipboard.holds("held")
    assert holder.poll() is None


def test_a_holder_refuses_a_text_cut_short(program, clipboard):
    offer = clipboard.offer("theirs")
    holder = program.start_holder(b"abcdef", length=12)  # the program killed while it wrote
    assert ended(holder, wait.TIMEOUT) == 1
    assert offer.owns_clipboard()
    clipboard.holds("theirs")
