"""The program under test: a copy in a scratch folder with its settings file beside it, its
running instances, their windows (found by WM_WINDOW_ROLE, the form's name) and the steps a
user takes with them."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile
import weakref

from harness import wait
from harness.a11y import menu_items
from harness.processes import ended, stop

DIALOG_TITLE = "ゆらね"
# Qt's accessibility bridge on at once, without waiting for a screen reader to ask for it.
A11Y_ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}


class Settings:
    """A yurane.ini: the user's, or the one beside a portable copy."""

    def __init__(self, path):
        self.path = path

    def exists(self):
        return os.path.exists(self.path)

    def write(self, *lines):
        """One argument a line, with CR LF line ends as the program writes them."""
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        with open(self.path, "wb") as out:
            out.write("".join(f"{line}\r\n" for line in lines).encode())

    def raw(self):
        with open(self.path, "rb") as ini:
            return ini.read()

    def value(self, section, key):
        """The key's value, None when the file or the key is missing."""
        if not self.exists():
            return None
        inside = False
        for line in self.raw().decode().splitlines():
            if line.startswith("["):
                inside = line == f"[{section}]"
            elif inside and line.startswith(f"{key}="):
                return line[len(key) + 1:]
        return None


class Program:
    """A copy of the program in a folder of its own (a settings file beside its real path would
    make it a portable copy, so a link would not do), with a configuration folder of its own for
    its settings file and a private runtime folder for its single-instance lock. copy=False
    runs the binary where it lies, as installed."""

    def __init__(self, binary, folder, desktop, controls, mouse, keyboard, copy=True):
        self.folder = folder
        self.desktop = desktop
        self.controls = controls
        self.mouse = mouse
        self.keyboard = keyboard
        os.makedirs(folder)
        # A socket's path has at most 107 bytes: the test's own folder may be too deep for the
        # one the program listens on there. remove() deletes it, as does the end of the run.
        self.runtime = tempfile.mkdtemp(prefix="yurane-runtime-")
        self._remove_runtime = weakref.finalize(self, shutil.rmtree, self.runtime, True)
        self.exe = os.path.join(folder, "yurane") if copy else binary
        if copy:
            shutil.copy2(binary, self.exe)
        self.config = os.path.join(folder, "config")
        self.settings = Settings(os.path.join(self.config, "yurane", "yurane.ini"))
        self.portable_settings = Settings(os.path.join(os.path.dirname(self.exe), "yurane.ini"))

    def remove(self):
        self._remove_runtime()

    def clipboard_holders(self):
        """The pids of this copy's clipboard holders, left behind to offer its text after it
        ended."""
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                    argv = cmdline.read().split(b"\0")
            except OSError:
                continue
            if argv[:2] == [self.exe.encode(), b"--hold-clipboard"]:
                pids.append(int(pid))
        return pids

    def start_holder(self, data, length=None, heard=True):
        """Starts a clipboard holder as the program does when it ends, and hands it the bytes
        after their length (which may be given otherwise, for a text cut short). heard=False:
        no one reads its answer, as when the program has stopped waiting for it."""
        proc = self.desktop.processes.spawn(
            "holder", [self.exe, "--hold-clipboard"], self.environment(),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        if not heard:
            proc.stdout.close()
        proc.stdin.write(struct.pack("=Q", len(data) if length is None else length) + data)
        proc.stdin.close()
        return proc

    def hold_clipboard(self, data):
        """A clipboard holder for the bytes; returns once it owns the clipboard."""
        proc = self.start_holder(data)
        assert proc.stdout.readline() == b"\n", "the holder does not own the clipboard"
        return proc

    def environment(self, env=None):
        """The program's environment; env adds variables, and a None value removes one."""
        full = {**self.desktop.env, **A11Y_ENV, "QT_QPA_PLATFORM": "xcb",
                "XDG_RUNTIME_DIR": self.runtime, "XDG_CONFIG_HOME": self.config}
        for name, value in (env or {}).items():
            if value is None:
                full.pop(name, None)
            else:
                full[name] = value
        return full

    @property
    def socket_path(self):
        """The running instance's socket, in its private runtime folder."""
        return os.path.join(self.runtime, "yurane.socket")

    def command(self, *args, env=None, wrapper=(), timeout=60):
        """Runs `yurane ARGS` as a command line does (a key binding, a shell) and returns the
        finished process, its output as text."""
        return subprocess.run([*wrapper, self.exe, *args], env=self.environment(env),
                              capture_output=True, text=True, timeout=timeout)

    def command_in_background(self, *args):
        """Starts `yurane ARGS`; communicate() gives its output."""
        return subprocess.Popen([self.exe, *args], env=self.environment(), text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def start(self, env=None, wrapper=(), cwd=None):
        """wrapper: a command that runs the program, e.g. as another user; cwd: the working
        directory it starts in."""
        proc = self.desktop.processes.spawn("yurane", [*wrapper, self.exe],
                                            self.environment(env), cwd=cwd)
        return Instance(self, proc)


class Instance:
    """One run of the program."""

    def __init__(self, program, proc):
        self.program = program
        self.proc = proc
        self.pid = proc.pid
        self.desktop = program.desktop
        self.mouse = program.mouse
        self.keyboard = program.keyboard
        self.controls = program.controls

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        """Ends it without its own shutdown: nothing is saved."""
        stop(self.proc)

    def exit_status(self, timeout=wait.TIMEOUT):
        return ended(self.proc, timeout)

    def quit(self):
        """Ends it the user's way, "終了(&X)" from the icon's menu, so that it saves its
        positions; returns its exit status. Where the menu takes no keys (headless sway), as
        the session's end does (SIGTERM), which runs the same quit."""
        if self.desktop.menus_take_keys:
            self.menu_choose("x")
        else:
            self.proc.send_signal(signal.SIGTERM)
        status = self.exit_status()
        assert status is not None, "the program did not end after \"終了(&X)\""
        return status

    # -- windows -------------------------------------------------------------------------

    def windows(self):
        return self.desktop.top_windows(self.pid)

    def forms(self, name):
        return [w for w in self.windows() if w.role == name]

    def form(self, name):
        """Waits for the visible window of a form."""
        return wait.until(lambda: next(iter(self.forms(name)), None), f"{name} is shown")

    def icon(self):
        return self.form("FrmMain")

    def icon_settled_at(self, position):
        icon = self.icon()
        wait.settled(icon.position, position, f"the icon settles at {position}")
        return icon

    def message_box(self, among=None):
        """A message box carries the program's name as its title, as the replace dialog
        does, but no form role. among: the windows to look in, by default all of the
        program's."""
        windows = self.windows() if among is None else among
        return next((w for w in windows if w.title == DIALOG_TITLE and not w.role), None)

    def wait_message_box(self):
        return wait.until(self.message_box, "a message box is shown")

    def confirm_message_box(self, says=None):
        """Presses OK on the message box and waits until it has closed; with says, the box
        must show that text first."""
        box = self.wait_message_box()
        if says is not None:
            self.controls.find(box, self.pid, "label", says)
        ok = self.controls.find(box, self.pid, "push button", "OK")
        self.mouse.click(*ok.middle())
        wait.until(box.gone, "the message box closes")

    def popup_menu(self):
        """Qt's pop-up menus bypass the window manager and carry no role; tool tips do the same
        but say what they are in their window type."""
        return next((w for w in self.windows() if w.override_redirect() and not w.role
                     and "_NET_WM_WINDOW_TYPE_TOOLTIP" not in w.window_type()), None)

    def tooltip(self):
        return next((w for w in self.windows()
                     if "_NET_WM_WINDOW_TYPE_TOOLTIP" in w.window_type()), None)

    def menu_shown(self):
        return self.popup_menu() is not None

    def menu_closed(self):
        return not self.menu_shown()

    def open_menu(self):
        """Right-click on the icon; waits for the pop-up menu."""
        self.click_window(self.icon(), button=3)
        return wait.until(self.popup_menu, "the icon's pop-up menu opens")

    def menu_items(self):
        """Opens the icon's pop-up menu and returns its items by caption as a screen reader names
        them (without the "&"); the menu stays open."""
        return menu_items(self.desktop, self.pid, self.open_menu)

    def menu_choose(self, *keys):
        """Opens the icon's pop-up menu and presses the keys there (an access key, or arrows
        and Return); waits until the menu has closed."""
        self.open_menu()
        self.keyboard.press(*keys)
        wait.until(self.menu_closed, f"the menu closes after {keys}")

    # -- mouse on windows and controls ---------------------------------------------------

    def click_window(self, window, button=1, count=1):
        self.mouse.click(*window.middle(), button=button, count=count)

    def press(self, window, caption, role="push button"):
        """Clicks the control of that caption; an option button on its round mark at the left
        end, which takes a click where the empty rest of its rectangle does not."""
        control = self.controls.find(window, self.pid, role, caption)
        x, y = control.middle()
        if role == "radio button":
            x = control.rect[0] + 8
        self.mouse.click(x, y)
        if role == "radio button":
            wait.until(lambda: self.controls.find(window, self.pid, role, caption).checked,
                       f"the option {caption} is chosen after a click at {x},{y} on {control}")

    def settle(self):
        """Returns once the program has handled the input sent so far, so that each step of a
        test starts from what the program has seen (test_pointer.py drags without it)."""
        self.desktop.ping(self.icon())

    def knows_position(self, window):
        """Waits until the program's idea of where the window is (the rectangle its
        accessibility bridge reports) is where the X server has it: the program learns of a
        move from the window manager's notice, which may come late under load."""
        wait.until(lambda: self.controls.in_window(window, self.pid),
                   f"the program knows that {window} is at {window.client_rect()}")

    def drop(self, window, button, left, top, want):
        """Drops the window with its outer top-left corner on left, top; it must settle on
        want."""
        self.knows_position(window)
        self.mouse.drop_window_at(window, button, left, top, self.settle)
        wait.until(lambda: window.position() == want,
                   f"dropped at {left},{top} with button {button}, settles at {want} "
                   f"(now {window.position()})")
        self.knows_position(window)

    # -- the replace dialog --------------------------------------------------------------

    def open_replace_dialog(self):
        """Double-clicks the icon; waits until the dialog has the keyboard focus."""
        icon = self.icon()
        self.settle()
        self.click_window(icon, count=2)
        dialog = self.form("FrmReplace")
        wait.until(lambda: self.desktop.active_window() == dialog.id,
                   "the replace dialog has the focus")
        return dialog

    def enter(self, window, label, text):
        """Clicks into the field after the label and replaces its text by typing; fails
        unless the field then holds exactly the text."""
        self.mouse.click(*self.controls.field_after(window, self.pid, label).middle())
        self.keyboard.press("ctrl+a", "BackSpace")
        if text:
            self.keyboard.type(text)
        field = lambda: self.controls.field_after(window, self.pid, label).text
        wait.until(lambda: field() == text,
                   lambda: f"the field after {label} holds «{text}» (not «{field()}»)")

    def enter_replace(self, dialog, search, replacement):
        self.enter(dialog, "検索する文字列：", search)
        self.enter(dialog, "置換後の文字列：", replacement)

    def replace(self, dialog, search, replacement, says=None):
        """Types the strings, presses "置換" and confirms the count reported (or the refusal);
        with says, the message must be that text."""
        self.enter_replace(dialog, search, replacement)
        self.press(dialog, "置換")
        self.confirm_message_box(says)
