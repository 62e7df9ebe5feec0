"""The command line's commands: `yurane --replace SEARCH REPLACEMENT`, `--undo`, `--show` and
`--quit`, through the running program (its history and undo buffer as with "置換") and alone
when none runs; `--escapes`; and the refusals."""

import pytest

from harness import wait

NO_SEARCH = "文字列を指定して下さい。"
SAME = "検索文字列と置換文字列が一致してます。"


def started(program, clipboard, text):
    """The program running, having read another program's copy of text."""
    app = program.start()
    app.icon()
    offer = clipboard.offer(text)
    wait.until(offer.pasted, "the program reads the copy")
    return app


def answers(done, status, stdout="", stderr=None):
    """stderr: what the one line on standard error says; a usage error adds the usage."""
    assert done.returncode == status, done
    assert done.stdout == stdout, done
    if stderr is None:
        assert done.stderr == "", done
    else:
        first, _, rest = done.stderr.partition("\n")
        assert first.startswith("yurane: ") and stderr in first, done
        assert rest == "" or rest.startswith("Usage: yurane [options]"), done


def history_top(app, dialog, label):
    """The newest entry of a history list: Down in an empty field takes it."""
    app.enter(dialog, label, "")
    app.keyboard.press("Down")
    return wait.until(lambda: app.controls.field_after(dialog, app.pid, label).text,
                      f"the list after {label} gives its first entry")


def test_through_the_running_program(program, clipboard):
    app = started(program, clipboard, "abcabc")
    dialog = app.open_replace_dialog()
    app.replace(dialog, "zz", "y", says="0個置換しました。")

    answers(program.command("--replace", "bc", "X"), 0, "2\n")
    clipboard.holds("aXaX")
    wait.holds(lambda: app.message_box() is None, "no message box opens", 1)
    assert history_top(app, dialog, "検索する文字列：") == "bc"
    assert history_top(app, dialog, "置換後の文字列：") == "X"

    answers(program.command("--undo"), 0)
    clipboard.holds("abcabc")
    answers(program.command("--undo"), 1, stderr="nothing to undo")
    assert app.running()


def test_the_dialog_comes_up_and_the_program_quits(program, clipboard, keyboard):
    app = started(program, clipboard, "abc")
    answers(program.command("--show"), 0)
    dialog = app.form("FrmReplace")
    wait.until(lambda: program.desktop.active_window() == dialog.id, "the dialog has the focus")
    keyboard.type("b")  # the search box has the keyboard focus
    wait.until(lambda: app.controls.field_after(dialog, app.pid, "検索する文字列：").text == "b",
               "typing goes to the search box")
    answers(program.command("--quit"), 0)
    assert app.exit_status(0) == 0, "the program has ended when --quit returns"
    assert program.settings.value("Position", "ReplTop") is not None, "it ended as 終了(&X) does"


def test_alone_when_none_runs(program, clipboard):
    clipboard.offer("abcabc")
    answers(program.command("--replace", "b", ""), 0, "2\n")
    clipboard.holds("acac")  # kept after the command has ended
    assert len(program.clipboard_holders()) == 1
    answers(program.command("--undo"), 1, stderr="not running")
    answers(program.command("--quit"), 1, stderr="not running")
    assert not program.settings.exists(), "no window was opened, nothing was saved"

    # --show starts the program with its dialog open.
    shown = program.command_in_background("--show")
    try:
        app_windows = wait.until(
            lambda: [w for w in program.desktop.top_windows(shown.pid) if w.role == "FrmReplace"],
            "the started program shows its dialog")
        assert app_windows
        answers(program.command("--quit"), 0)
        assert shown.wait(15) == 0
    finally:
        if shown.poll() is None:
            shown.kill()


ESCAPES = [
    # arguments, clipboard text, count, result
    (["-e", "--replace", r"\n", r"\t"], "a\nb\nc", "2", "a\tb\tc"),
    (["--escapes", "--replace", r"\\", "/"], "C:\\x\\y", "2", "C:/x/y"),
    (["--replace", r"\n", "X"], "a\nb\\nc", "1", "a\nbXc"),  # byte for byte without -e
]


@pytest.mark.parametrize("arguments,text,count,result", ESCAPES,
                         ids=[" ".join(e[0]) for e in ESCAPES])
def test_escapes(program, clipboard, arguments, text, count, result):
    app = started(program, clipboard, text)
    answers(program.command(*arguments), 0, count + "\n")
    clipboard.holds(result)
    assert app.running()


REFUSALS = [
    # arguments, status, what standard error says
    (["--replace", "", "X"], 2, NO_SEARCH),
    (["--replace", "abc", "abc"], 2, SAME),
    (["--replace", "abc"], 2, "two strings"),
    (["--undo", "--quit"], 2, "only one of"),
    (["-e", "--undo"], 2, "--escapes goes with --replace"),
    (["-e", "--replace", r"\q", "x"], 2, "--escapes reads"),
]


@pytest.mark.parametrize("running", [True, False], ids=["running", "alone"])
@pytest.mark.parametrize("arguments,status,stderr", REFUSALS,
                         ids=[" ".join(r[0]) or "empty" for r in REFUSALS])
def test_refusals_change_nothing(program, clipboard, running, arguments, status, stderr):
    if running:
        app = started(program, clipboard, "abcabc")
    else:
        clipboard.offer("abcabc")
    answers(program.command(*arguments), status, stderr=stderr)
    clipboard.holds("abcabc")
    if running:
        answers(program.command("--undo"), 1, stderr="nothing to undo")
        assert app.running()
    else:
        assert not program.clipboard_holders()


@pytest.mark.parametrize("running", [True, False], ids=["running", "alone"])
def test_no_text_on_the_clipboard(program, clipboard, running):
    if running:
        app = program.start()
        app.icon()
    clipboard.offer(targets={"image/png": b"\x89PNG"})
    answers(program.command("--replace", "a", "b"), 1, stderr="holds no text")
    if running:
        answers(program.command("--undo"), 1, stderr="nothing to undo")


def owner_changes(desktop):
    """Counts the changes of the clipboard's owner that another program watching it sees."""
    from Xlib import display
    from Xlib.ext import xfixes

    x = display.Display(desktop.env["DISPLAY"])
    x.xfixes_query_version()
    x.xfixes_select_selection_input(x.screen().root, x.intern_atom("CLIPBOARD"),
                                    xfixes.XFixesSetSelectionOwnerNotifyMask)
    x.sync()

    def count():
        x.sync()
        seen = 0
        while x.pending_events():
            seen += type(x.next_event()).__name__ == "SetSelectionOwnerNotify"
        return seen

    return count


def test_watchers_see_one_change(program, clipboard):
    app = started(program, clipboard, "abcabc")
    changes = owner_changes(program.desktop)
    answers(program.command("--replace", "bc", "X"), 0, "2\n")
    clipboard.holds("aXaX")
    assert changes() == 1, "the command's write is one change"
    dialog = app.open_replace_dialog()
    app.replace(dialog, "X", "Y")
    clipboard.holds("aYaY")
    assert changes() == 1, "as the button's"
