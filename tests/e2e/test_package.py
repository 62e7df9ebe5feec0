"""The Debian package CPack builds: lintian finds no error in it, and unpacked into a scratch
root its program runs."""

import glob
import os
import subprocess

import pytest

from harness.program import Program


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    build = os.environ.get("YURANE_BUILD_DIR", "")
    assert os.path.isdir(build), f"YURANE_BUILD_DIR is not a folder: {build or 'unset'}"
    out = tmp_path_factory.mktemp("package")
    subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
                    "-B", str(out)], check=True, capture_output=True)
    [package] = glob.glob(str(out / "yurane_*.deb"))
    return package


def test_depends_on_the_qt_libraries(deb):
    depends = subprocess.run(["dpkg-deb", "--field", deb, "Depends"], check=True,
                             capture_output=True, text=True).stdout
    for library in ("libqt6core6", "libqt6gui6", "libqt6widgets6"):
        assert library in depends, depends


def test_lintian_reports_no_error(deb):
    report = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True,
                            text=True)
    assert report.returncode == 0, report.stdout + report.stderr


def test_unpacked_program_runs(deb, desktop, controls, mouse, keyboard, tmp_path):
    root = tmp_path / "root"
    subprocess.run(["dpkg-deb", "-x", deb, str(root)], check=True)
    program = Program(str(root / "usr" / "bin" / "yurane"), str(tmp_path / "user"), desktop,
                      controls, mouse, keyboard, copy=False)
    app = program.start()
    app.icon()
    assert app.quit() == 0
    assert program.settings.value("Position", "MainTop") is not None
