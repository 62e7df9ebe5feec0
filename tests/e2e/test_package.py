"""The Debian package CPack builds: it depends on what the program needs beyond its libraries,
lintian finds no error in it and none of the hardening Debian builds with is missing, and
unpacked into a scratch root its program runs."""

import subprocess

from harness.program import Program


def test_depends_on_the_qt_libraries(deb):
    depends = subprocess.run(["dpkg-deb", "--field", deb, "Depends"], check=True,
                             capture_output=True, text=True).stdout
    for library in ("libqt6core6", "libqt6gui6", "libqt6widgets6"):
        assert library in depends, depends


def test_depends_on_a_japanese_font_and_the_x11_plugin(deb):
    fields = {field: subprocess.run(["dpkg-deb", "--field", deb, field], check=True,
                                    capture_output=True, text=True).stdout.strip()
              for field in ("Depends", "Recommends")}
    depends = [alternatives.strip() for alternatives in fields["Depends"].split(",")]
    assert "qt6-qpa-plugins" in depends, fields
    assert ("fonts-noto-cjk | fonts-ipafont-gothic | fonts-vlgothic | fonts-takao-gothic"
            in depends), fields
    assert fields["Recommends"] == "qt6-translations-l10n", fields


def test_lintian_reports_no_error(deb):
    report = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True,
                            text=True)
    assert report.returncode == 0, report.stdout + report.stderr


def test_built_as_debian_builds_its_programs(deb):
    report = subprocess.run(["lintian", "-I", deb], capture_output=True, text=True).stdout
    for tag in ("hardening-no-bindnow", "hardening-no-fortify-functions",
                "hardening-no-relro", "binary-has-unneeded-section"):
        assert tag not in report, report


def test_unpacked_program_runs(deb, desktop, controls, mouse, keyboard, tmp_path):
    root = tmp_path / "root"
    subprocess.run(["dpkg-deb", "-x", deb, str(root)], check=True)
    program = Program(str(root / "usr" / "bin" / "yurane"), str(tmp_path / "user"), desktop,
                      controls, mouse, keyboard, copy=False)
    app = program.start()
    app.icon()
    assert app.quit() == 0
    assert program.settings.value("Position", "MainTop") is not None
