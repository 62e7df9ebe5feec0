"""A second start is refused with a message box while the first instance keeps running, and
the refused start leaves the settings file alone."""

import os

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
