"""Strings typed into the replace dialog are matched exactly: full-width and half-width forms,
hiragana and katakana, upper and lower case are different characters; and what the user typed
is what is searched for, also where it begins like an earlier string."""

from harness import wait

# (clipboard, search, replacement, result), each line's strings going into the history that
# the lines below it are typed against.
CASES = [
    ("クリップｸﾘｯﾌﾟABCabc", "ｸﾘｯﾌﾟ", "板", "クリップ板ABCabc"),  # half-width katakana only
    ("クリップｸﾘｯﾌﾟABCabc", "クリップ", "板", "板ｸﾘｯﾌﾟABCabc"),  # full-width katakana only
    ("くりっぷクリップ", "くりっぷ", "ｸﾘｯﾌﾟ", "ｸﾘｯﾌﾟクリップ"),  # hiragana, not katakana
    ("ＡＢＣABCabc", "ABC", "全角", "ＡＢＣ全角abc"),  # half-width Latin only
    ("ＡＢＣABCabc", "abc", "ｘ", "ＡＢＣABCｘ"),  # lower case only
    ("ＡＢＣABCabc", "ＡＢＣ", "abc", "abcABCabc"),  # full-width Latin only
    ("abcABCab", "ab", "Z", "ZcABCZ"),  # the beginning of an earlier search string
    ("abcABCab", "AB", "全", "abc全Cab"),  # the beginning of an earlier string in other case
]


def test_matches_exactly(program, clipboard, keyboard):
    keyboard.bind("".join(search + replacement for _, search, replacement, _ in CASES))
    app = program.start()
    app.icon()
    clipboard.offer("x")
    dialog = app.open_replace_dialog()
    for text, search, replacement, want in CASES:
        offer = clipboard.offer(text)
        wait.until(offer.pasted, f"the program reads «{text}»")
        app.replace(dialog, search, replacement)
        clipboard.holds(want)
    assert app.running()
