"""The pointer on the icon: its tooltip shows while another program is active, and a drag
follows from where the button went down, however late the program handles the press."""

import os
import signal

from harness import wait


def test_tooltip_shows_while_another_program_is_active(icon_at_300_200, desktop, mouse):
    app = icon_at_300_200
    other = desktop.open_window((600, 400, 200, 150))
    desktop.activate(other)
    x, y = app.icon().middle()
    mouse.move(x - 4, y - 4)
    mouse.glide(x, y)  # comes to rest on the icon
    wait.until(app.tooltip, "the icon's tooltip shows")


def test_quick_drag_follows_from_the_press(icon_at_300_200, mouse):
    app = icon_at_300_200
    icon = app.icon()
    x, y = icon.middle()
    mouse.move(x, y)
    # The program is held up, as under load: the whole drag is over before it sees the press.
    os.kill(app.pid, signal.SIGSTOP)
    try:
        mouse.press(1)
        mouse.glide(x + 100, y + 80)
        mouse.release(1)
    finally:
        os.kill(app.pid, signal.SIGCONT)
    wait.settled(icon.position, (400, 280), "the icon lands where the drag took it")
