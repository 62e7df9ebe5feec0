"""The clipboard viewer and the about box open from the icon's menu. The viewer shows the text
as the program last read it, and closes from the menu, from its own menu bar and from the
dialog's "非表示", which takes the place of "表示" while it is shown. The about box is modal
and closes with OK."""

import pytest

from harness import wait

VIEWER_TITLE = "ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"


@pytest.fixture
def app(program, settings):
    # Watching off: the viewer keeps the text read when it opened. The icon at the top right
    # and the viewer at the top left leave the centred replace dialog uncovered.
    settings.write("[Position]", "MainTop=750", "MainLeft=13500", "ClipTop=300", "ClipLeft=300",
                   "[Options]", "ClipCheck=0")
    app = program.start()
    app.icon()
    return app


def test_viewer(app, clipboard, keyboard):
    clipboard.offer("shown in the viewer")
    app.menu_choose("v")
    viewer = app.form("FrmClBord")
    assert viewer.title == VIEWER_TITLE
    clipboard.offer("copied after the viewer opened")
    app.press(viewer, VIEWER_TITLE, role="text")  # the text box is named by its window
    keyboard.press("ctrl+a", "ctrl+c")
    clipboard.holds("shown in the viewer")  # read when it opened, and can be copied
    app.menu_choose("d")
    wait.until(viewer.gone, "\"ｸﾘｯﾌﾟﾎﾞｰﾄﾞ内容非表示(&D)\" closes the viewer")

    dialog = app.open_replace_dialog()
    app.press(dialog, "表示")
    viewer = app.form("FrmClBord")
    app.press(dialog, "非表示")
    wait.until(viewer.gone, "\"非表示\" in its place closes it")
    app.press(dialog, "表示")
    viewer = app.form("FrmClBord")
    app.desktop.activate(viewer)
    keyboard.press("alt+f", "c")
    wait.until(viewer.gone, "the viewer's own \"閉じる(&C)\" closes it")
    app.press(dialog, "閉じる")
    wait.until(dialog.gone, "\"閉じる\" closes the replace dialog")


def test_about_box_twice(app):
    for opening in ("first", "second"):
        app.menu_choose("a")
        about = app.form("FrmAbout")
        assert about.title == "バージョン情報", opening
        app.click_window(app.icon(), button=3)
        wait.holds(app.menu_closed, f"{opening}: while it is shown the icon opens no menu", 0.5)
        app.press(about, "OK")
        wait.until(about.gone, f"{opening}: OK closes the about box")
    assert app.running()
