"""Takes a picture of every window of the program at 1x and at 2x (QT_SCALE_FACTOR=2), to look
for clipped or overlapping text: the icon and its pop-up menu, the replace dialog, a combo
box's context menu, the message after "置換", the viewer, the options dialog and the about box.
Run by hand, not by the tests:
    /usr/bin/python3 tests/e2e/make_window_screenshots.py [PATH/TO/yurane [FOLDER]]
The pictures go to FOLDER (e2e-out/windows by default) as NAME@1x.png and NAME@2x.png.
"""

import os
import subprocess
import sys
import tempfile

from harness import wait
from harness.a11y import Controls
from harness.clipboard import Clipboard
from harness.desktop import Desktop
from harness.program import Program
from harness.user_input import Keyboard, Mouse

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MARGIN = 4  # pixels of background around each window


def take(desktop, window, folder, name, scale):
    x, y, width, height = window.geometry()
    wait.settled(window.geometry, (x, y, width, height), f"{name} settles")
    rect = (x - MARGIN, y - MARGIN, width + 2 * MARGIN, height + 2 * MARGIN)
    path = os.path.join(folder, f"{name}@{scale}x.png")
    desktop.screenshot(rect).save(path)
    print(f"saved {path}")


def popup(app):
    return wait.until(app.popup_menu, "a pop-up menu opens")


def every_window(desktop, app, clipboard, folder, scale):
    keyboard, mouse = app.keyboard, app.mouse
    icon = app.icon()
    take(desktop, icon, folder, "icon", scale)
    take(desktop, app.open_menu(), folder, "icon-menu", scale)
    keyboard.press("Escape")
    wait.until(app.menu_closed, "the menu closes")

    clipboard.offer("abcabc\nＡＢＣ　全角の行\n")
    dialog = app.open_replace_dialog()
    app.enter_replace(dialog, "bc", "X")
    take(desktop, dialog, folder, "replace-dialog", scale)
    field = app.controls.field_after(dialog, app.pid, "検索する文字列：")
    mouse.click(*field.middle(), button=3)
    take(desktop, popup(app), folder, "combo-context-menu", scale)
    keyboard.press("Escape")
    wait.until(app.menu_closed, "the context menu closes")
    app.press(dialog, "置換")
    take(desktop, app.wait_message_box(), folder, "message-box", scale)
    app.confirm_message_box()

    app.press(dialog, "表示")
    viewer = app.form("FrmClBord")
    take(desktop, viewer, folder, "viewer", scale)
    app.menu_choose("d")  # the viewer, centred too, covers the dialog
    wait.until(viewer.gone, "the viewer closes")
    app.press(dialog, "閉じる")
    wait.until(dialog.gone, "the dialog closes")

    for key, name, close in (("s", "FrmOpt", "ｷｬﾝｾﾙ"), ("a", "FrmAbout", "OK")):
        app.menu_choose(key)
        form = app.form(name)
        take(desktop, form, folder, {"FrmOpt": "options", "FrmAbout": "about"}[name], scale)
        app.press(form, close)
        wait.until(form.gone, f"{name} closes")


def main(binary, folder):
    os.makedirs(folder, exist_ok=True)
    for scale in (1, 2):
        with tempfile.TemporaryDirectory(prefix="yurane-windows.") as scratch:
            desktop = Desktop(os.path.join(scratch, "desktop")).start()
            clipboard = Clipboard(desktop, scratch)
            try:
                subprocess.run(["xsetroot", "-solid", "#5b7083"], env=desktop.env, check=True)
                controls = Controls(desktop)
                controls.scale = scale
                keyboard = Keyboard(desktop)
                keyboard.bind("全角の行")
                program = Program(binary, os.path.join(scratch, "app"), desktop, controls,
                                  Mouse(desktop), keyboard)
                # The icon at the top left, out of the centred dialogs' way; watching off.
                program.settings.write("[Position]", "MainTop=300", "MainLeft=300", "[Options]",
                                       "ClipCheck=0")
                app = program.start({"QT_SCALE_FACTOR": str(scale)})
                every_window(desktop, app, clipboard, folder, scale)
                app.quit()
            finally:
                clipboard.stop()
                desktop.stop()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "src", "yurane"),
         sys.argv[2] if len(sys.argv) > 2 else os.path.join(REPO, "e2e-out", "windows"))
