"""With panels along the edges (openbox margins: top 20, bottom 40, left 30, right 50) the
work area is 30,20 to 974,728 and a drop snaps into it rather than into the whole screen."""

import pytest

# The icon is 32 x 33: inside the work area its left is 30 to 942 and its top 20 to 695.
DROPS = [
    (1, (941, 300), (941, 300)),  # one pixel short of the right panel
    (1, (960, 300), (942, 300)),  # onto the right panel
    (1, (1000, 700), (942, 695)),  # onto the bottom-right corner
    (1, (400, 720), (400, 695)),  # onto the bottom panel
    (1, (30, 300), (30, 300)),  # left edge on the left panel's edge
    (1, (29, 300), (30, 300)),  # one pixel onto the left panel
    (1, (5, 300), (30, 300)),  # onto the left panel
    (1, (400, 20), (400, 20)),  # top edge on the top panel's edge
    (1, (400, 5), (400, 20)),  # onto the top panel
    (1, (0, 0), (30, 20)),  # into the top-left corner of the screen
    (2, (400, 740), (400, 695)),  # middle drag onto the bottom panel
]


@pytest.mark.desktop(margins=(20, 40, 30, 50))
def test_drops_snap_into_the_work_area(icon_at_300_200):
    app = icon_at_300_200
    icon = app.icon()
    for button, at, want in DROPS:
        app.drop(icon, button, *at, want)
    assert app.running()
