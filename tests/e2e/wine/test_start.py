"""Start: the icon where the settings say and in the top-most band, one instance at a time, and
the command line's answers on the console."""

import os

from harness import wait


def test_icon_opens_where_the_settings_say_and_stays_on_top(program):
    program.settings.write("[Position]", "MainTop=3000", "MainLeft=4500")
    program.start()
    assert program.icon()["rect"][:2] == [300, 200]
    # The window is shown, then put in the band, as the program starts.
    wait.until(lambda: program.icon()["topmost"], "the icon is in the top-most band")


def refuse_second_start(program, wine):
    program.icon()
    second = wine.spawn("second", [program.exe])
    box = wine.message_box()
    assert box["title"] == "ゆらね"
    assert box["text"] == "「 ゆらね 」は既に起動しています。"
    wine.press(box)
    wait.until(lambda: second.poll() is not None, "the second instance ends")
    assert second.returncode == 0
    assert program.proc.poll() is None, "the first goes on"


def test_a_second_start_says_so_and_ends(program, wine):
    refuse_second_start(program.start(), wine)


def test_a_lock_file_left_behind_refuses_nothing(program, wine):
    """Only a running instance holds the lock, whatever the file holds."""
    folder = wine.user_folder("AppData", "Local", "yurane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "yurane.lock"), "wb") as lock:
        lock.write(b"garbage\r\n\xff")
    refuse_second_start(program.start(), wine)


def test_help_and_version_answer_on_the_console(program):
    status, output = program.run("--version")
    assert (status, output.strip()) == (0, "yurane 1.02")
    status, output = program.run("--help")
    assert status == 0
    assert "ゆらね: replaces text on the clipboard." in output
