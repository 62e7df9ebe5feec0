"""The Windows program under Wine: a Wine session of the test's own, the probe beside the
program, and the steps a user takes with the program's windows. Qt's controls are no windows
of the system's: they are reached by their place in the form's layout (twips, as the forms give
them), the system's own dialogs and the windows themselves through the probe."""

import json
import os
import shutil
import subprocess
import tempfile
import zipfile

from harness import wait
from harness.processes import ended, stop

TITLE = "ゆらね"
TWIPS_PER_PIXEL = 15  # at 96 DPI


def twips_to_pixels(twips, dpi=96):
    return round(twips * dpi / 1440)


class Wine:
    """A Wine prefix of its own, made of hard links to a template that no program runs in
    (nothing in a prefix is written in place: new files and the registry's are the prefix's
    own), on the test's desktop."""

    def __init__(self, desktop, folder, dpi=96):
        self.desktop = desktop
        self.prefix = os.path.join(folder, "prefix")
        template = os.environ["YURANE_WINE_TEMPLATE"]
        run = os.environ["YURANE_WINE_RUN"]
        # Made once, by the first test that needs it.
        subprocess.run([os.environ["YURANE_WINE_PREFIX_SCRIPT"], template], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=desktop.env)
        os.makedirs(self.prefix)
        for entry in os.listdir(template):
            source = os.path.join(template, entry)
            if entry == "drive_c":
                subprocess.run(["cp", "-al", source, self.prefix], check=True)
            else:
                subprocess.run(["cp", "-a", source, self.prefix], check=True)
        self.env = {**desktop.env, "YURANE_WINEPREFIX": self.prefix, "WINEDEBUG": "-all",
                    "XMODIFIERS": "@im=none"}
        self.run_script = run
        if dpi != 96:
            self.run(["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                      "REG_DWORD", "/d", str(dpi), "/f"])
        self.dpi = dpi

    def command(self, argv):
        return [self.run_script] + argv

    def user_folder(self, *names):
        """A folder of the user's profile in the prefix, as the test sees it."""
        return os.path.join(self.prefix, "drive_c", "users", os.environ.get("USER", "root"),
                            *names)

    def run(self, argv, env=None):
        """Runs a Windows program to its end. Its output goes through files: Wine's own
        processes, which a program may start, keep a pipe open long after it has ended."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            reply = subprocess.run(self.command(argv), env={**self.env, **(env or {})},
                                   stdout=out, stderr=err,
                                   stdin=subprocess.DEVNULL, timeout=wait.TIMEOUT * 4)
            out.seek(0)
            err.seek(0)
            reply.stdout, reply.stderr = out.read(), err.read()
        return reply

    def spawn(self, name, argv, **kwargs):
        return self.desktop.processes.spawn(name, self.command(argv), self.env, **kwargs)

    def probe(self, *args):
        """The probe's answer; None when it failed, True when it had nothing to say."""
        reply = self.run([os.environ["YURANE_PROBE"], *args])
        if reply.returncode != 0:
            return None
        answer = reply.stdout.decode().strip()
        return json.loads(answer) if answer else True

    def windows(self, image="yurane.exe"):
        return self.probe("windows", image) or []

    def window(self, title, image="yurane.exe", visible=True):
        """Waits for the shown top-level Qt window of that title."""
        def found():
            for w in self.windows(image):
                if w["title"] == title and w["visible"] == visible and w["class"].startswith("Qt"):
                    return w
            return None
        return wait.until(found, f"a window «{title}» of {image}")

    def settled_window(self, title):
        """The window once the window manager has placed it: the same place twice running."""
        seen = [None]

        def still():
            now = self.window(title)
            before, seen[0] = seen[0], now
            return now if before is not None and before["rect"] == now["rect"] else None
        return wait.until(still, f"«{title}» stays where it is", poll=0.3)

    def gone(self, title, image="yurane.exe"):
        wait.until(lambda: not any(w["title"] == title and w["visible"] and
                                   w["class"].startswith("Qt") for w in self.windows(image)),
                   f"«{title}» is gone")

    def message_box(self, image="yurane.exe"):
        """Waits for the system's message box (caption ゆらね) and returns it with its text."""
        def found():
            for w in self.windows(image):
                if w["class"] == "#32770" and w["visible"]:
                    return w
            return None
        box = wait.until(found, "the system's message box")
        texts = self.probe("texts", str(box["hwnd"])) or []
        box["text"] = "".join(t["text"] for t in texts if t["class"].lower() == "static")
        return box

    def press(self, box, caption="OK"):
        assert self.probe("press", str(box["hwnd"]), caption), f"no button «{caption}»"
        wait.until(lambda: not any(w["hwnd"] == box["hwnd"] and w["visible"]
                                   for w in self.windows()), f"«{caption}» closes the box")

    def clipboard(self):
        """The clipboard's text as a Windows program reads it."""
        return self.probe("clipboard")

    def stop(self):
        subprocess.run(["wineserver", "-k"], env={**self.env, "WINEPREFIX": self.prefix},
                       capture_output=True)


class Settings:
    """The yurane.ini beside yurane.exe, in the ANSI code page (its values are numbers)."""

    def __init__(self, path):
        self.path = path

    def write(self, *lines):
        with open(self.path, "wb") as out:
            out.write("".join(f"{line}\r\n" for line in lines).encode("cp932"))

    def value(self, section, key):
        if not os.path.exists(self.path):
            return None
        inside = False
        with open(self.path, "rb") as ini:
            for line in ini.read().decode("cp932").splitlines():
                if line.startswith("["):
                    inside = line == f"[{section}]"
                elif inside and line.startswith(f"{key}="):
                    return line[len(key) + 1:]
        return None


class WinProgram:
    def __init__(self, wine, folder, mouse, keyboard):
        self.wine = wine
        self.mouse = mouse
        self.keyboard = keyboard
        os.makedirs(folder)
        with zipfile.ZipFile(os.environ["YURANE_ZIP"]) as package:
            package.extractall(folder)
        self.folder = os.path.join(folder, "yurane")
        self.exe = os.path.join(self.folder, "yurane.exe")
        self.settings = Settings(os.path.join(self.folder, "yurane.ini"))
        self.proc = None

    @classmethod
    def installed(cls, wine, exe, mouse, keyboard):
        """The program where the installer put it."""
        program = cls.__new__(cls)
        program.wine, program.mouse, program.keyboard = wine, mouse, keyboard
        program.folder = os.path.dirname(exe)
        program.exe = exe
        program.settings = None
        program.proc = None
        return program

    def start(self, *args):
        self.proc = self.wine.spawn("yurane", [self.exe, *args])
        return self

    def run(self, *args):
        """Runs a start that ends by itself (a second instance, --help): its status and output."""
        reply = self.wine.run([self.exe, *args])
        return reply.returncode, reply.stdout.decode(errors="replace")

    def icon(self):
        """Waits for the icon window: the program's top-level window without a caption."""
        def found():
            for w in self.wine.windows():
                if w["visible"] and w["title"] == "yurane" and "Tool" in w["class"]:
                    return w
            return None
        # A first start of Wine in a fresh prefix takes long on a busy machine.
        return wait.until(found, "the icon is shown", timeout=wait.TIMEOUT * 4)

    def icon_centre(self):
        x, y, width, height = self.icon()["rect"]
        return x + width // 2, y + height // 2

    def open_dialog(self):
        x, y = self.icon_centre()
        self.mouse.click(x, y, count=2)
        return self.wine.settled_window(TITLE)

    def focused(self, title):
        """Waits until the window has the keyboard (what is typed then reaches it)."""
        return wait.until(lambda: next((w for w in self.wine.windows()
                                        if w["title"] == title and w["foreground"]), None),
                          f"«{title}» has the keyboard")

    def control_rect(self, window, left, top, width, height):
        """A control placed at these twips in the window's client area, in screen pixels."""
        cx, cy = window["client"][:2]
        dpi = self.wine.dpi
        return (cx + twips_to_pixels(left, dpi), cy + twips_to_pixels(top, dpi),
                twips_to_pixels(width, dpi), twips_to_pixels(height, dpi))

    def type_into(self, window, twips, text, desktop):
        """Clicks into a text box and types, waiting until the box shows more ink: what is typed
        before the box has the keyboard would be lost."""
        x, y, width, height = self.control_rect(window, *twips)

        def ink():
            picture = desktop.screenshot((x, y, width, height)).convert("L")
            return sum(1 for value in picture.getdata() if value < 128)
        self.mouse.click(x + width // 2, y + height // 2)
        before = ink()
        self.keyboard.type(text)
        wait.until(lambda: ink() >= before + 10 * len(text), f"«{text}» shows in the box")

    def click_in(self, window, *twips, desktop=None):
        """Clicks the middle of a control placed at these twips in the window's client area;
        given the desktop, waits until the control shows the click."""
        x, y, width, height = self.control_rect(window, *twips)
        before = desktop.screenshot((x, y, width, height)).tobytes() if desktop else None
        self.mouse.click(x + width // 2, y + height // 2)
        if desktop:
            wait.until(lambda: desktop.screenshot((x, y, width, height)).tobytes() != before,
                       "the control shows the click")

    def menu(self, key):
        """Opens the icon's menu with the right button and chooses an item by its access key."""
        x, y = self.icon_centre()
        self.mouse.click(x, y, button=3)
        wait.until(lambda: any(w["visible"] and "Popup" in w["class"]
                               for w in self.wine.windows()), "the menu is open")
        self.keyboard.press(key)

    def ended(self, timeout=wait.TIMEOUT):
        return ended(self.proc, timeout)

    def stop(self):
        if self.proc is not None:
            stop(self.proc)


# The replace dialog's controls, in twips within its client area.
SOURCE_BOX = (1560, 240, 3615, 300)
REPLACEMENT_BOX = (1560, 600, 3615, 300)
REPLACE_BUTTON = (2160, 1080, 975, 375)
UNDO_BUTTON = (3240, 1080, 975, 375)
# The options dialog's and the about box's, likewise.
WATCH_OFF_OPTION = (360, 1080, 3015, 255)
OPTIONS_OK_BUTTON = (2520, 2760, 975, 375)
ABOUT_OK_BUTTON = (4200, 120, 735, 375)
VIEWER_TITLE = "ゆらね（ｸﾘｯﾌﾟﾎﾞｰﾄﾞ表示）"
OPTIONS_TITLE = "ゆらねの設定"
ABOUT_TITLE = "バージョン情報"
