"""The clipboard on sway (wlroots), through its data control."""

from wayland_cases import *  # noqa: F401,F403

COMPOSITOR = "sway"
