"""Makes the README's screenshot, docs/screenshot.png: the icon, the replace dialog with «bc»
and «X» typed and the message after "置換", on a plain background. Run by hand, not by the
tests:
    /usr/bin/python3 tests/e2e/make_screenshot.py [PATH/TO/yurane]
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image
from Xlib import X

from harness import wait
from harness.a11y import Controls
from harness.clipboard import Clipboard
from harness.desktop import Desktop
from harness.program import Program
from harness.user_input import Keyboard, Mouse

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUTPUT = os.path.join(REPO, "docs", "screenshot.png")
# The message box opens in the middle of the screen; the dialog and the icon stand above it.
CROP = (270, 140, 270 + 440, 140 + 290)


def screenshot(desktop, path):
    root = desktop.root
    geometry = root.get_geometry()
    image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    picture = Image.frombytes("RGB", (geometry.width, geometry.height), image.data, "raw", "BGRX")
    picture.crop(CROP).save(path)


def main(binary):
    with tempfile.TemporaryDirectory(prefix="yurane-screenshot.") as folder:
        desktop = Desktop(os.path.join(folder, "desktop")).start()
        clipboard = Clipboard(desktop, folder)
        try:
            subprocess.run(["xsetroot", "-solid", "#5b7083"], env=desktop.env, check=True)
            mouse = Mouse(desktop)
            program = Program(binary, os.path.join(folder, "app"), desktop, Controls(desktop),
                              mouse, Keyboard(desktop))
            program.settings.write("[Position]", "MainTop=2400", "MainLeft=4350", "ReplTop=2400",
                                   "ReplLeft=5025")
            app = program.start()
            app.icon()
            clipboard.offer("abcabc")
            dialog = app.open_replace_dialog()
            app.enter_replace(dialog, "bc", "X")
            app.press(dialog, "置換")
            box = app.wait_message_box()
            mouse.move(1000, 750)
            wait.settled(box.position, box.position(), "the message box settles")
            os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
            screenshot(desktop, OUTPUT)
            app.confirm_message_box()
            clipboard.holds("aXaX")
            print(f"saved {OUTPUT}")
        finally:
            clipboard.stop()
            desktop.stop()


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build", "src", "yurane"))
