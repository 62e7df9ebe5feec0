"""With watching off the replace dialog brings its buttons up to date each time its window is
painted by the window system: when it is shown and when a covered part is uncovered, but not
when a child repaints by itself, as the blinking caret of a combo box does."""

from harness import wait

PICTURE_ONLY = {"image/png": b"\x89PNG\r\n\x1a\n"}


def test_buttons_follow_an_uncover_not_the_caret(program, settings, clipboard, desktop):
    settings.write("[Position]", "MainTop=750", "MainLeft=13500", "[Options]", "ClipCheck=0")
    clipboard.offer("abc")
    app = program.start()
    app.icon()
    dialog = app.open_replace_dialog()

    def replace_enabled():
        return app.controls.find(dialog, app.pid, "push button", "置換").enabled

    wait.until(replace_enabled, "\"置換\" is enabled while the clipboard holds text")
    search = app.controls.field_after(dialog, app.pid, "検索する文字列：")
    app.mouse.click(*search.middle())  # the caret blinks there from now on
    clipboard.offer(targets=PICTURE_ONLY)
    wait.holds(replace_enabled, "the caret's blinking runs no paint handler", 2)

    other = desktop.open_window(dialog.geometry())
    desktop.close_window(other)
    wait.until(lambda: not replace_enabled(), "the uncover disables \"置換\"")
