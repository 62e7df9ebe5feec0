"""What `cmake --install` puts in place, and where a copy keeps its settings: an installed one in
the user's configuration folder, a portable one (a yurane.ini beside it) there."""

import gzip
import os
import struct
import subprocess

import pytest

from harness import wait
from harness.program import Program, Settings

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


@pytest.fixture
def prefix(tmp_path):
    build = os.environ.get("YURANE_BUILD_DIR", "")
    assert os.path.isdir(build), f"YURANE_BUILD_DIR is not a folder: {build or 'unset'}"
    root = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", build, "--prefix", str(root)], check=True,
                   capture_output=True)
    return root


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def test_installed_files(prefix):
    share = prefix / "share"
    assert os.access(prefix / "bin" / "yurane", os.X_OK)
    subprocess.run(["desktop-file-validate", str(share / "applications/yurane.desktop")],
                   check=True)
    subprocess.run(["appstreamcli", "validate", "--no-net",
                    str(share / "metainfo/yurane.metainfo.xml")], check=True, capture_output=True)
    assert "<screenshot" in (share / "metainfo/yurane.metainfo.xml").read_text()
    icons = share / "icons/hicolor"
    assert (icons / "scalable/apps/yurane.svg").read_text().lstrip().startswith("<?xml")
    for size in ICON_SIZES:
        assert png_size(icons / f"{size}x{size}/apps/yurane.png") == (size, size)
    assert gzip.open(share / "man/man1/yurane.1.gz", "rt").read().startswith(".TH YURANE 1")
    assert "MIT License" in (share / "doc/yurane/LICENSE").read_text()


def test_installed_copy_keeps_the_users_settings(prefix, desktop, controls, mouse, keyboard,
                                                 tmp_path):
    program = Program(str(prefix / "bin" / "yurane"), str(tmp_path / "user"), desktop,
                      controls, mouse, keyboard, copy=False)
    # The user's HOME with no XDG_CONFIG_HOME: the settings go to ~/.config/yurane/.
    user_env = {"XDG_CONFIG_HOME": None}
    settings = Settings(os.path.join(desktop.env["HOME"], ".config", "yurane", "yurane.ini"))
    app = program.start(env=user_env)
    icon = app.icon()
    icon.move_to(100, 150)
    wait.settled(icon.position, (100, 150), "the icon is moved to 100,150")
    app.knows_position(icon)
    assert app.quit() == 0
    assert (settings.value("Position", "MainLeft"), settings.value("Position", "MainTop")) == (
        "1500", "2250")
    assert sorted(os.listdir(prefix / "bin")) == ["yurane"], "nothing is written beside it"

    app = program.start(env=user_env)
    app.icon_settled_at((100, 150))
    assert app.quit() == 0


def test_portable_copy_keeps_its_settings_beside_it(program):
    program.portable_settings.write("[Options]", "ClipCheck=1")
    app = program.start()
    app.icon()
    assert app.quit() == 0
    assert program.portable_settings.value("Position", "MainTop") is not None
    assert not program.settings.exists(), "the user's folder is left alone"
