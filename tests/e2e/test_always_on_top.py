""""常に手前に表示" in the icon's menu takes the icon out of the band above other windows and
puts it back. The item has no access key: from the menu's end it is three items up, past
"終了(&X)" and "ﾊﾞｰｼﾞｮﾝ情報(&A)" (separators are skipped)."""

from harness import wait

ABOVE = "_NET_WM_STATE_ABOVE"


def test_always_on_top_toggles(program):
    app = program.start()
    icon = app.icon()
    wait.until(lambda: ABOVE in icon.net_state(), "the icon starts above other windows")

    app.menu_choose("Up", "Up", "Up", "Return")
    wait.until(lambda: ABOVE not in icon.net_state(), "once: the icon is no longer above")
    assert icon.viewable(), "it stays in view"
    app.menu_choose("Up", "Up", "Up", "Return")
    wait.until(lambda: ABOVE in icon.net_state(), "again: the icon is above again")
    assert app.running()
