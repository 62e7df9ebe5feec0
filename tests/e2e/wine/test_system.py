"""The system's side under Wine: the end of the session and a close request from taskkill end
the program as 終了(&X) does."""

from harness import wait
from winprogram import TITLE


def test_end_of_session_saves_as_quit_does(program, wine):
    program.start()
    program.open_dialog()
    wine.run(["wineboot", "--end-session"])
    assert program.ended() is not None
    assert program.settings.value("Position", "ReplTop"), "the dialog's position is saved"
    assert program.settings.value("Position", "MainTop")


def test_taskkill_ends_the_program_with_its_dialog_open(program, wine):
    program.start()
    program.open_dialog()
    wine.window(TITLE)
    wine.run(["taskkill", "/im", "yurane.exe"])
    assert program.ended() == 0, "the close request ends the program, however many windows"
    assert program.settings.value("Position", "ReplTop")
