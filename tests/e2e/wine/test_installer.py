"""The installer under Wine: a silent per-user install into %LOCALAPPDATA%\\Programs\\yurane with a
Start-menu entry and an entry in the user's Apps list, the start at sign-in only when chosen
(/AUTOSTART); the installed program keeps its settings in %APPDATA%\\yurane; the silent uninstall
ends a running program as 終了 does, removes what was installed and keeps the settings unless
asked (/REMOVESETTINGS); a program that waits for the user in a dialog refuses to end, and then
the uninstall changes nothing."""

import os

import pytest

from harness import wait
from winprogram import OPTIONS_TITLE, Settings, WinProgram

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\yurane"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
ABORTED_BY_SCRIPT = 2  # NSIS's exit status


def windows_path(wine, path):
    return "C:\\" + os.path.relpath(path, os.path.join(wine.prefix, "drive_c")).replace("/", "\\")


class Installation:
    def __init__(self, wine, mouse, keyboard):
        # Wine makes the Start-menu entry's name, beyond ASCII, only in a UTF-8 locale.
        wine.env["LOCPATH"] = os.environ["YURANE_WINE_LOCALES"]
        self.wine = wine
        self.folder = wine.user_folder("AppData", "Local", "Programs", "yurane")
        self.exe = os.path.join(self.folder, "yurane.exe")
        self.uninstaller = os.path.join(self.folder, "uninstall.exe")
        self.shortcut = wine.user_folder("AppData", "Roaming", "Microsoft", "Windows",
                                         "Start Menu", "Programs", "ゆらね.lnk")
        self.settings = Settings(wine.user_folder("AppData", "Roaming", "yurane", "yurane.ini"))
        self.program = WinProgram.installed(wine, self.exe, mouse, keyboard)

    def install(self, *options):
        assert self.wine.run([os.environ["YURANE_SETUP"], "/S", *options]).returncode == 0
        wait.until(lambda: os.path.exists(self.uninstaller), "installed")
        wait.until(lambda: self.wine.run(["reg", "query", UNINSTALL_KEY]).returncode == 0,
                   "in the Apps list")

    def uninstall(self, *options):
        """The uninstaller copies itself away and returns at once: wait for its work."""
        assert self.wine.run([self.uninstaller, "/S", *options]).returncode == 0
        wait.until(lambda: not os.path.exists(self.folder), "uninstalled")
        wait.until(lambda: self.wine.run(["reg", "query", UNINSTALL_KEY]).returncode != 0,
                   "gone from the Apps list")

    def uninstall_in_place(self):
        """The uninstaller run where it lies, to its end: its exit status."""
        return self.wine.run([self.uninstaller, "/S",
                              "_?=" + windows_path(self.wine, self.folder)]).returncode

    def starts_at_sign_in(self):
        reply = self.wine.run(["reg", "query", RUN_KEY, "/v", "yurane"])
        return reply.stdout.decode(errors="replace") if reply.returncode == 0 else None


@pytest.fixture
def installation(wine, mouse, keyboard):
    return Installation(wine, mouse, keyboard)


def test_silent_install_then_uninstall_while_it_runs(installation):
    installation.install()
    assert os.path.exists(installation.exe)
    assert not os.path.exists(os.path.join(installation.folder, "yurane.ini")), "not portable"
    with open(installation.shortcut, "rb") as link:
        assert "yurane.exe".encode("utf-16-le") in link.read(), "the Start menu starts it"
    assert installation.starts_at_sign_in() is None, "not chosen"

    program = installation.program.start()
    program.icon()
    installation.uninstall()
    assert program.ended() == 0, "ended as 終了 ends it"
    assert installation.settings.value("Position", "MainTop"), "its settings saved and kept"
    assert not os.path.exists(installation.shortcut)


def test_start_at_sign_in_when_chosen_and_settings_removed_when_asked(installation):
    installation.install("/AUTOSTART")
    command = f'"{windows_path(installation.wine, installation.exe)}"'
    assert command.lower() in (installation.starts_at_sign_in() or "").lower()
    program = installation.program.start()
    program.icon()
    program.menu("x")
    assert program.ended() == 0
    assert installation.settings.value("Position", "MainTop")

    installation.uninstall("/REMOVESETTINGS")
    assert installation.starts_at_sign_in() is None
    assert not os.path.exists(os.path.dirname(installation.settings.path))


def test_uninstall_refused_while_a_dialog_waits(installation, wine):
    installation.install()
    program = installation.program.start()
    program.icon()
    program.menu("s")
    wine.settled_window(OPTIONS_TITLE)
    assert installation.uninstall_in_place() == ABORTED_BY_SCRIPT
    assert program.proc.poll() is None, "it goes on"
    assert os.path.exists(installation.exe)
    assert wine.run(["reg", "query", UNINSTALL_KEY]).returncode == 0
