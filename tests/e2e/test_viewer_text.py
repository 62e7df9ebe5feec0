"""The viewer's text box on the desktop, with a text of many lines: the keyboard reaches both
ends and selects there; what is selected is offered as the primary selection at once, and
copied to the clipboard by Ctrl+C and by the text box's own context menu."""

from harness import wait

VIEWER = "ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"  # the text box is named by its window
LINES = [f"line {n}" for n in range(1000)]


def test_select_at_both_ends_and_copy(program, settings, clipboard, keyboard):
    # Watching off: the program does not read back what the viewer copies.
    settings.write("[Position]", "MainTop=750", "MainLeft=13500", "ClipTop=300", "ClipLeft=300",
                   "[Options]", "ClipCheck=0")
    app = program.start()
    app.icon()
    clipboard.offer("\n".join(LINES))
    app.menu_choose("v")
    viewer = app.form("FrmClBord")
    text = app.controls.find(viewer, app.pid, "text", VIEWER)
    app.mouse.click(*text.middle())

    keyboard.press("ctrl+End", "shift+Home")
    wait.until(lambda: clipboard.text("primary") == LINES[-1], "the last line is the primary selection")
    keyboard.press("ctrl+c")
    clipboard.holds(LINES[-1])

    keyboard.press("ctrl+Home", "shift+End", "shift+Down")
    app.mouse.click(*text.middle(), button=3)
    wait.until(app.popup_menu, "the text box's context menu opens")
    keyboard.press("c")
    wait.until(app.menu_closed, "the menu closes after \"Copy\"")
    clipboard.holds(f"{LINES[0]}\n{LINES[1]}")
    assert app.controls.find(viewer, app.pid, "text", VIEWER).text == "\n".join(LINES)
