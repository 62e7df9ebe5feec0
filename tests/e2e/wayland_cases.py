"""The clipboard on a Wayland desktop, shared by the program on Xwayland, native Wayland programs
and X11 programs: the cases that each compositor's file (test_wayland_*.py) runs on its own
desktop. Where the compositor offers data control, the program uses it and sees native copies
whatever has the focus. Headless, only a compositor with data control lets native programs
copy and paste at all (the others want a keyboard's focus): elsewhere the cases check the X11
side."""

import pytest

from harness import wait
from harness.clipboard import Watch
from harness.processes import limit_address_space

OTHER_WINDOW = (600, 400, 200, 150)
VIEWER = "ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"  # the viewer's text box, named by its window


def watch(desktop):
    """A clipboard watcher where native programs share the clipboard, else an X11 one."""
    return desktop.native_watch() if desktop.data_control else Watch(desktop)


def x11_copy(desktop, clipboard, text, **offer):
    """An X11 program copies while it has the focus, where the compositor takes an X11 copy
    only then; its window stays open. offer: how it offers the text (Clipboard.offer)."""
    other = desktop.open_window(OTHER_WINDOW)
    if desktop.x11_focus_rule:
        desktop.activate(other)
    clipboard.offer(text, **offer)
    return other


def start(program):
    """The program, its icon where the compositor has placed it."""
    app = program.start()
    icon = app.icon()
    wait.steady(icon.position, "the compositor places the icon")
    return app


def holds_everywhere(desktop, clipboard, text):
    """Native programs and X11 programs paste the text."""
    if desktop.data_control:
        desktop.native_holds(text)
    clipboard.holds(text)


def test_a_native_copy_is_seen_while_a_native_window_has_the_focus(program, desktop):
    if not desktop.data_control:
        pytest.skip("headless, native programs copy only through data control")
    desktop.native_copy("first")
    app = start(program)
    app.press(app.open_replace_dialog(), "表示")
    viewer = app.form("FrmClBord")
    shown = lambda: app.controls.find(viewer, app.pid, "text", VIEWER).text  # noqa: E731
    wait.until(lambda: shown() == "first", "the viewer shows the native copy")

    desktop.open_native_window()
    desktop.native_copy("second")
    wait.until(lambda: shown() == "second", "the viewer shows the copy made meanwhile")
    assert not desktop.active_window(), "the native window kept the focus"


def test_replace_and_undo_reach_every_program_one_change_each(program, desktop, clipboard,
                                                                keyboard):
    keyboard.bind("Ｘ")
    app = start(program)
    x11_copy(desktop, clipboard, "abcabc")
    holds_everywhere(desktop, clipboard, "abcabc")
    dialog = app.open_replace_dialog()
    watcher = watch(desktop)
    seen = watcher.changes()

    app.replace(dialog, "bc", "Ｘ")
    holds_everywhere(desktop, clipboard, "aＸaＸ")
    wait.until(lambda: watcher.changes() == seen + 1, "the replace is one change")
    app.press(dialog, "元に戻す")
    holds_everywhere(desktop, clipboard, "abcabc")
    wait.holds(lambda: watcher.changes() == seen + 2, "the undo is one change, and no more", 1)


def test_after_quit_the_text_is_still_pasted(program, desktop, clipboard, keyboard):
    keyboard.bind("Ｘ")
    app = start(program)
    other = x11_copy(desktop, clipboard, "abcabc")
    dialog = app.open_replace_dialog()
    app.replace(dialog, "b", "Ｘ")
    holds_everywhere(desktop, clipboard, "aＸcaＸc")
    assert app.quit() == 0
    if desktop.x11_focus_rule:
        desktop.activate(other)
    clipboard.holds("aＸcaＸc")
    assert len(program.clipboard_holders()) == 1
    if desktop.data_control:
        desktop.open_native_window()
        desktop.native_holds("aＸcaＸc")

    if desktop.data_control:
        desktop.native_copy("native")
    else:
        clipboard.offer("another copy")
    wait.until(lambda: not program.clipboard_holders(), "the holder ends when another copies")


def test_the_icon_stays_above_the_programs_own_windows(program, desktop, clipboard):
    if "_NET_WM_STATE_ABOVE" not in desktop.root_window.atom_names("_NET_SUPPORTED"):
        pytest.skip("the window manager keeps no window above the others")
    app = start(program)
    x11_copy(desktop, clipboard, "text")
    app.press(app.open_replace_dialog(), "表示")
    viewer = app.form("FrmClBord")
    wait.until(lambda: desktop.active_window() == viewer.id, "the viewer has the focus")

    def program_stacking():
        ours = {w.id: w.role for w in app.windows()}
        return [ours[xid] for xid in desktop.root_window.prop("_NET_CLIENT_LIST_STACKING")
                if xid in ours]
    wait.until(lambda: program_stacking()[-1:] == ["FrmMain"],
               f"the icon is above the viewer and the dialog (bottom to top: {program_stacking()})")


def test_an_owner_whose_text_never_ends_is_given_up(program, desktop, clipboard):
    """Through the compositor's data control, as on X11 (test_clipboard_reader.py): the read stops
    at a sixteenth of the memory the program may still take (a gigabyte here), far before that
    memory runs out, and the program goes on."""
    if not desktop.data_control:
        pytest.skip("without data control the program reads through X11, and the compositor too")
    app = start(program)
    dialog = app.open_replace_dialog()
    limit_address_space(app.pid, 1 << 30)
    piece = 192 * 1024  # what one request of the owner's carries
    x11_copy(desktop, clipboard, "abcd" * (piece // 4), incr=piece, endless=True)
    offer = clipboard.offers[-1]

    def replace_enabled():
        return next((n.enabled for n in app.controls.in_window(dialog, app.pid)
                     if n.role == "push button" and n.name == "置換"), None)
    # Under load sway may end the transfer itself (see bridge_cut_a_transfer): the program then
    # has the text the compositor ended, and the memory and the next copy are checked alike.
    wait.until(lambda: replace_enabled() is False or desktop.bridge_cut_a_transfer(),
               "the read is given up", timeout=90)
    # What the compositor's bridge takes ahead of the program is the pipe's megabyte or so.
    assert offer.pieces() * piece <= (1 << 30) // 16 + 16 * 1024 * 1024
    assert app.message_box() is None
    clipboard.stop()
    x11_copy(desktop, clipboard, "after")
    wait.until(replace_enabled, "the next copy is read")
