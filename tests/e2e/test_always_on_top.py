""""常に手前に表示" in the icon's menu takes the icon out of the band above other windows and
puts it back; its check mark says which. The item has no access key: from the menu's end it is
three items up, past "終了(&X)" and "ﾊﾞｰｼﾞｮﾝ情報(&A)" (separators are skipped)."""

from harness import wait

ABOVE = "_NET_WM_STATE_ABOVE"
TOP = "常に手前に表示"


def choose_top(app, keyboard):
    """Opens the menu, chooses the item and returns it as the menu showed it."""
    item = app.menu_items()[TOP]
    assert item.enabled, "the window manager keeps windows above: the switch is offered"
    keyboard.press("Up", "Up", "Up", "Return")
    wait.until(app.menu_closed, "the menu closes")
    return item


def test_always_on_top_toggles(program, keyboard):
    app = program.start()
    icon = app.icon()
    wait.until(lambda: ABOVE in icon.net_state(), "the icon starts above other windows")

    assert choose_top(app, keyboard).checked, "it starts checked"
    wait.until(lambda: ABOVE not in icon.net_state(), "once: the icon is no longer above")
    assert icon.viewable(), "it stays in view"
    assert not choose_top(app, keyboard).checked, "the check mark went with it"
    wait.until(lambda: ABOVE in icon.net_state(), "again: the icon is above again")
    assert app.menu_items()[TOP].checked
    keyboard.press("Escape")
    assert app.running()
