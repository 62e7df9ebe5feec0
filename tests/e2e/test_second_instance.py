"""A second start is refused with a message box while the first instance keeps running, and
the refused start leaves the settings file alone. Only a running instance refuses it: neither a
lock file left behind nor folders another user made first decide it."""

import os
import pwd
import subprocess

import pytest

from harness.program import DIALOG_TITLE


def refuse_second_start(program, first):
    icon = first.icon()
    second = program.start()
    box = second.wait_message_box()
    assert box.title == DIALOG_TITLE
    assert second.windows() == [box], "the second start shows nothing else"
    second.desktop.activate(box)
    second.keyboard.press("Return")
    assert second.exit_status() == 0, "the second start ends when OK is pressed"
    assert first.running() and icon.viewable(), "the first instance keeps running"


def test_without_settings_none_created(program, settings):
    refuse_second_start(program, program.start())
    assert not settings.exists()


def test_settings_file_untouched(program, settings):
    settings.write("[Position]", "MainTop=3000", "MainLeft=4500", "[Options]", "ClipCheck=0")
    before = settings.raw()
    os.utime(settings.path, (978307200, 978307200))  # 2001-01-01
    refuse_second_start(program, program.start())
    assert settings.raw() == before
    assert os.stat(settings.path).st_mtime == 978307200, "it was not rewritten"


@pytest.mark.parametrize("content", [b"", b"garbage\n\xff"], ids=["empty", "garbage"])
def test_a_lock_file_left_behind_refuses_nothing(program, content):
    with open(os.path.join(program.runtime, "yurane.lock"), "wb") as lock:
        lock.write(content)
    first = program.start()
    first.icon()
    assert first.message_box() is None
    refuse_second_start(program, first)


@pytest.fixture
def temp_taken_by_another_user(tmp_path):
    """A shared temporary folder where another user has made the folders the program and Qt
    would make there, as anyone can in a sticky /tmp."""
    if os.getuid() != 0:
        pytest.skip("making another user's folders needs root")
    temp = tmp_path / "tmp"
    temp.mkdir()
    temp.chmod(0o1777)
    for name in (f"yurane-{os.getuid()}", f"runtime-{pwd.getpwuid(os.getuid()).pw_name}"):
        (temp / name).mkdir(mode=0o700)
        os.chown(temp / name, 65534, 65534)
    return temp


def test_folders_another_user_made_first_keep_one_instance(program, temp_taken_by_another_user,
                                                           tmp_path):
    env = {"XDG_RUNTIME_DIR": None, "TMPDIR": str(temp_taken_by_another_user)}
    places = [tmp_path / "here", tmp_path / "there"]
    for place in places:
        place.mkdir()
    first = program.start(env=env, cwd=places[0])
    first.icon()
    second = program.start(env=env, cwd=places[1])
    second.confirm_message_box()  # "「 ゆらね 」は既に起動しています。"
    assert second.exit_status() == 0
    assert first.running()
    assert not any((place / "yurane.lock").exists() for place in places)


def test_without_any_private_folder_one_line_and_status_1(program, temp_taken_by_another_user,
                                                          tmp_path):
    cache = tmp_path / "cache"
    (cache / "yurane").mkdir(parents=True)
    os.chown(cache / "yurane", 65534, 65534)
    env = program.environment({"XDG_RUNTIME_DIR": None, "XDG_CACHE_HOME": str(cache),
                               "TMPDIR": str(temp_taken_by_another_user)})
    done = subprocess.run([program.exe], env=env, capture_output=True, text=True, timeout=30)
    assert (done.returncode, done.stderr) == (1, "ゆらね: no private folder for the instance lock\n")
