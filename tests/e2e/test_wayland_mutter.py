"""The clipboard on mutter (GNOME), through Xwayland: it offers no data control."""

from wayland_cases import *  # noqa: F401,F403

COMPOSITOR = "mutter"
