"""What `cmake --install` puts in place, and where a copy keeps its settings: an installed one in
the user's configuration folder, a portable one (a yurane.ini beside it) there."""

import gzip
import os
import pathlib
import pwd
import shutil
import struct
import subprocess
import tempfile

import pytest

from harness import wait
from harness.program import Program, Settings

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def shared_folder(prefix):
    """A folder every user may enter, unlike the test's own (pytest makes those private)."""
    folder = tempfile.mkdtemp(prefix=prefix)
    os.chmod(folder, 0o755)
    return pathlib.Path(folder)


@pytest.fixture
def prefix():
    build = os.environ.get("YURANE_BUILD_DIR", "")
    assert os.path.isdir(build), f"YURANE_BUILD_DIR is not a folder: {build or 'unset'}"
    root = shared_folder("yurane-prefix-")
    subprocess.run(["cmake", "--install", build, "--prefix", str(root)], check=True,
                   capture_output=True)
    yield root
    shutil.rmtree(root)


@pytest.fixture
def user():
    """Who runs the installed copy: root runs it as nobody, who can write nothing where it is
    installed; anyone else is such a user already. Returns the wrapper command and a home."""
    home = shared_folder("yurane-home-")
    wrapper = ()
    if os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        os.chown(home, nobody.pw_uid, nobody.pw_gid)
        wrapper = ("setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--")
    yield wrapper, home
    shutil.rmtree(home)


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def test_installed_files(prefix):
    share = prefix / "share"
    assert os.access(prefix / "bin" / "yurane", os.X_OK)
    entry = share / "applications/yurane.desktop"
    subprocess.run(["desktop-file-validate", str(entry)], check=True)
    # An English menu says what the program is; a copy left in autostart after the program is
    # gone is skipped.
    lines = entry.read_text().splitlines()
    for line in ("TryExec=yurane", "GenericName=Clipboard Text Replacer",
                 "Comment=Search and replace in the text on the clipboard"):
        assert line in lines, line
    subprocess.run(["appstreamcli", "validate", "--no-net",
                    str(share / "metainfo/yurane.metainfo.xml")], check=True, capture_output=True)
    assert "<screenshot" in (share / "metainfo/yurane.metainfo.xml").read_text()
    icons = share / "icons/hicolor"
    assert (icons / "scalable/apps/yurane.svg").read_text().lstrip().startswith("<?xml")
    for size in ICON_SIZES:
        assert png_size(icons / f"{size}x{size}/apps/yurane.png") == (size, size)
    assert gzip.open(share / "man/man1/yurane.1.gz", "rt").read().startswith(".TH YURANE 1")
    assert "MIT License" in (share / "doc/yurane/LICENSE").read_text()


def test_installed_copy_keeps_the_users_settings(prefix, user, desktop, controls, mouse,
                                                 keyboard, tmp_path):
    wrapper, home = user
    program = Program(str(prefix / "bin" / "yurane"), str(tmp_path / "user"), desktop,
                      controls, mouse, keyboard, copy=False)
    # Only HOME: the settings go to ~/.config/yurane/, the lock to a private folder of its own.
    env = {"HOME": str(home), "XDG_CONFIG_HOME": None, "XDG_RUNTIME_DIR": None,
           "TMPDIR": str(home)}
    settings = Settings(str(home / ".config" / "yurane" / "yurane.ini"))
    app = program.start(env=env, wrapper=wrapper)
    icon = app.icon()
    icon.move_to(100, 150)
    wait.settled(icon.position, (100, 150), "the icon is moved to 100,150")
    assert app.quit() == 0
    assert (settings.value("Position", "MainLeft"), settings.value("Position", "MainTop")) == (
        "1500", "2250")
    assert sorted(os.listdir(prefix / "bin")) == ["yurane"], "nothing is written beside it"
    assert os.stat(settings.path).st_uid == os.stat(home).st_uid, "written by the user"

    app = program.start(env=env, wrapper=wrapper)
    app.icon_settled_at((100, 150))
    assert app.quit() == 0


def test_portable_copy_keeps_its_settings_beside_it(program):
    program.portable_settings.write("[Options]", "ClipCheck=1")
    app = program.start()
    app.icon()
    assert app.quit() == 0
    assert program.portable_settings.value("Position", "MainTop") is not None
    assert not program.settings.exists(), "the user's folder is left alone"
