"""The installer under Wine: a silent per-user install into %LOCALAPPDATA%\\Programs\\yurane with an
entry in the user's Apps list; the installed program keeps its settings
in %APPDATA%\\yurane; the silent uninstall removes what was installed and keeps the settings."""

import os

from harness import wait
from winprogram import Settings, WinProgram

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\yurane"


def test_silent_install_run_and_uninstall(wine, mouse, keyboard, tmp_path):
    assert wine.run([os.environ["YURANE_SETUP"], "/S"]).returncode == 0
    installed = wine.user_folder("AppData", "Local", "Programs", "yurane")
    wait.until(lambda: os.path.exists(os.path.join(installed, "uninstall.exe")), "installed")
    assert os.path.exists(os.path.join(installed, "yurane.exe"))
    assert not os.path.exists(os.path.join(installed, "yurane.ini")), "not a portable copy"
    wait.until(lambda: wine.run(["reg", "query", UNINSTALL_KEY]).returncode == 0,
               "in the Apps list")

    program = WinProgram.installed(wine, os.path.join(installed, "yurane.exe"), mouse, keyboard)
    program.start()
    program.icon()
    program.menu("x")
    assert program.ended() == 0
    settings = Settings(os.path.join(wine.user_folder("AppData", "Roaming", "yurane"),
                                     "yurane.ini"))
    assert settings.value("Position", "MainTop"), "the settings are in %APPDATA%\\yurane"

    assert wine.run([os.path.join(installed, "uninstall.exe"), "/S"]).returncode == 0
    wait.until(lambda: not os.path.exists(os.path.join(installed, "yurane.exe")), "uninstalled")
    wait.until(lambda: wine.run(["reg", "query", UNINSTALL_KEY]).returncode != 0,
               "gone from the Apps list")
    assert settings.value("Position", "MainTop"), "the settings stay"
