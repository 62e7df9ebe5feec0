"""The system's ways of ending the program run what "終了(&X)" runs: SIGTERM, SIGINT, SIGHUP and
the X server going away end it with status 0 and its positions saved, also while it waits for
another program's clipboard, and whatever Qt is told to log. A second signal while it ends kills
it at once."""

import signal

import pytest

from harness import wait

POSITION_KEYS = ("MainTop", "MainLeft", "ReplTop", "ReplLeft", "ClipTop", "ClipLeft")


def moved_icon(app):
    """Moves the icon from 300,200 to 100,150 (as another program may; a drag would test the
    drag) and opens and closes the menu, which loads the viewer hidden: the quit command then
    saves all three forms."""
    icon = app.icon()
    icon.move_to(100, 150)
    wait.settled(icon.position, (100, 150), "the icon is moved to 100,150")
    app.knows_position(icon)
    app.open_menu()
    app.keyboard.press("Escape")
    wait.until(app.menu_closed, "the menu closes")


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["TERM", "INT", "HUP"])
def test_signal_saves_positions_and_exits_0(icon_at_300_200, settings, signum):
    app = icon_at_300_200
    moved_icon(app)
    app.proc.send_signal(signum)
    assert app.exit_status() == 0
    assert (settings.value("Position", "MainLeft"), settings.value("Position", "MainTop")) == (
        "1500", "2250")
    assert all(settings.value("Position", key) is not None for key in POSITION_KEYS)


def test_signal_while_the_options_dialog_is_open(icon_at_300_200, settings):
    # The quit command never meets the modal options dialog open; a signal may.
    app = icon_at_300_200
    app.menu_choose("s")
    app.form("FrmOpt")
    app.proc.send_signal(signal.SIGTERM)
    assert app.exit_status() == 0
    assert all(settings.value("Position", key) is not None for key in POSITION_KEYS)


def test_second_signal_kills_at_once(icon_at_300_200, settings):
    app = icon_at_300_200
    before = settings.raw()
    # Both arrive before the program can handle the first: the second finds it ending.
    app.proc.send_signal(signal.SIGSTOP)
    app.proc.send_signal(signal.SIGINT)
    app.proc.send_signal(signal.SIGTERM)
    app.proc.send_signal(signal.SIGCONT)
    status = app.exit_status()
    assert status in (-signal.SIGINT, -signal.SIGTERM), status
    assert settings.raw() == before, "nothing is saved"


@pytest.mark.parametrize("logging", [None, "default.warning=false"], ids=["logged", "silenced"])
def test_x_server_going_away_saves_positions(program, settings, desktop, logging):
    settings.write("[Position]", "MainTop=3000", "MainLeft=4500")
    app = program.start(env={"QT_LOGGING_RULES": logging})
    app.icon_settled_at((300, 200))
    moved_icon(app)
    desktop.end_x_server()
    assert app.exit_status() == 0
    assert settings.value("Position", "MainTop") == "2250"
    assert all(settings.value("Position", key) is not None for key in POSITION_KEYS)


def test_signal_while_another_programs_text_never_ends(icon_at_300_200, settings, clipboard):
    """The read waits for the owner's next piece outside the event loop: the signal ends the
    wait, and the program."""
    app = icon_at_300_200
    app.open_replace_dialog()
    offer = clipboard.offer("x", incr=1, endless=True, pace=0.2)
    wait.until(lambda: offer.pieces() >= 3, "the program reads the text")
    app.proc.send_signal(signal.SIGTERM)
    assert app.exit_status() == 0
    assert all(settings.value("Position", key) is not None for key in POSITION_KEYS)
