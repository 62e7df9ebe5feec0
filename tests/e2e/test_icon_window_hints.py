"""The icon window has no frame, stays above other windows and keeps out of the task bar."""

from harness import wait


def test_icon_window_hints(program):
    icon = program.start().icon()
    assert icon.motif_decorations() == 0, "asks for no decorations (_MOTIF_WM_HINTS)"
    assert icon.frame_extents() == (0, 0, 0, 0), "the window manager added no frame"
    assert icon.wm_class()[0] == "yurane"
    for state in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"):
        wait.until(lambda: state in icon.net_state(), f"the icon has {state}")
