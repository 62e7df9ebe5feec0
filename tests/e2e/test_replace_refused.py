""""置換" refuses an empty string and a pair of equal strings with a message box, and leaves the
clipboard with the program that copied it; strings that differ only in case are no pair of
equal strings."""

from harness import wait

REFUSED = [
    ("", "X"),  # empty search string
    ("bc", ""),  # empty replacement string
    ("", ""),  # both strings empty
    ("bc", "bc"),  # equal strings
]


def test_refused_pairs_then_case(program, clipboard):
    app = program.start()
    app.icon()
    offer = clipboard.offer("abcabc")
    dialog = app.open_replace_dialog()
    for search, replacement in REFUSED:
        app.replace(dialog, search, replacement)  # the message box says why
        wait.holds(lambda: app.message_box() is None, f"{search!r}, {replacement!r}: no second box",
                   0.5)
        assert offer.owns_clipboard(), "the clipboard stays with the program that copied it"
        clipboard.holds("abcabc")

    app.replace(dialog, "abc", "ABC")
    clipboard.holds("ABCABC")
