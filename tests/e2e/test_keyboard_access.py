"""Without the mouse: the icon window's keys, the focus after "置換" and "元に戻す", every form
read over AT-SPI, and the icon on every workspace, above the program's own windows."""

from Xlib import X
from Xlib.protocol import event

from harness import wait

# Roles that only hold controls; every other object must be named.
CONTAINERS = {"filler", "panel", "frame", "menu bar"}
WINDOWS = {"frame", "dialog"}


def unnamed(nodes):
    """The window (first node) must be a named frame or dialog; below it every control is
    named; a text box's own parts (scroll bars) are its own."""
    faults = []
    window = nodes[0]
    if window.role not in WINDOWS or not window.name:
        faults.append(window)
    inside_text = None
    for node in nodes[1:]:
        if inside_text is not None and node.depth > inside_text:
            continue
        inside_text = node.depth if node.role == "text" else None
        if not node.role or (node.role not in CONTAINERS and not node.name):
            faults.append(node)
    return faults


def test_icon_keys(program):
    app = program.start()
    icon = app.icon()
    program.desktop.activate(icon)
    for key in ("Menu", "shift+F10"):
        app.keyboard.press(key)
        menu = wait.until(app.popup_menu, f"{key} opens the menu")
        x, y, width, height = icon.geometry()
        assert abs(menu.geometry()[0] - x) <= 4, "at the icon, not at the pointer"
        app.keyboard.press("Escape")
        wait.until(app.menu_closed, "Escape closes it")
    program.desktop.activate(icon)
    app.keyboard.press("Return")
    app.form("FrmReplace")


def test_focus_stays_on_the_pressed_button(program, clipboard, keyboard):
    app = program.start()
    app.icon()
    clipboard.offer("abcabc")
    dialog = app.open_replace_dialog()
    keyboard.type("b")
    keyboard.press("Tab")
    keyboard.type("X")
    keyboard.press("Tab", "space")  # 置換
    app.confirm_message_box("2個置換しました。")
    focused = lambda caption: app.controls.find(dialog, app.pid, "push button", caption).focused
    wait.until(lambda: focused("置換"), "置換 keeps the focus after its run")
    keyboard.press("Tab", "space")  # 元に戻す, which is disabled once nothing is left to undo
    clipboard.holds("abcabc")
    wait.until(lambda: focused("置換"), "the focus goes back to 置換, not on to 閉じる")
    keyboard.press("space")
    app.confirm_message_box("2個置換しました。")
    assert dialog.viewable(), "Space, Enter, Space replaced twice and closed nothing"


def test_every_form_names_its_controls(program, clipboard):
    app = program.start()
    icon = app.icon()
    clipboard.offer("abc")
    dialog = app.open_replace_dialog()
    app.press(dialog, "表示")
    viewer = app.form("FrmClBord")
    forms = {"FrmMain": icon, "FrmReplace": dialog, "FrmClBord": viewer}
    for name, window in forms.items():
        nodes = wait.until(lambda: app.controls.in_window(window, app.pid), f"{name} is read")
        assert not unnamed(nodes), f"{name}: {unnamed(nodes)}"
    icon_image = app.controls.find(icon, app.pid, "image", "ゆらね")
    assert icon_image.description == "ゆらね　～ｸﾘｯﾌﾟﾎﾞｰﾄﾞ文字列置換～"
    combo = app.controls.find(dialog, app.pid, "combo box", "検索する文字列：")
    assert combo.labelled_by == ["検索する文字列："]
    for key, form in (("s", "FrmOpt"), ("a", "FrmAbout")):
        app.menu_choose(key)
        window = app.form(form)
        nodes = wait.until(lambda: app.controls.in_window(window, app.pid), f"{form} is read")
        assert not unnamed(nodes), f"{form}: {unnamed(nodes)}"
        app.press(window, "OK")
        wait.until(window.gone, f"{form} closes")


def switch_workspace(desktop, number):
    desktop.root.send_event(event.ClientMessage(
        window=desktop.root, client_type=desktop.x.intern_atom("_NET_CURRENT_DESKTOP"),
        data=(32, [number, X.CurrentTime, 0, 0, 0])),
        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    desktop.x.sync()
    wait.until(lambda: desktop.root_window.prop("_NET_CURRENT_DESKTOP")[0] == number,
               f"workspace {number + 1} is shown")


def test_icon_on_every_workspace_above_the_programs_windows(program, clipboard):
    app = program.start()
    icon = app.icon()
    assert list(icon.prop("_NET_WM_DESKTOP")) == [0xFFFFFFFF]
    switch_workspace(program.desktop, 1)
    wait.holds(icon.viewable, "the icon stays on the second workspace", 1)

    clipboard.offer("abc")
    dialog = app.open_replace_dialog()
    dialog.move_to(*icon.position())
    wait.until(lambda: dialog.geometry()[:2] == icon.position(), "the dialog covers the icon")
    stacking = program.desktop.root_window.prop("_NET_CLIENT_LIST_STACKING")
    assert stacking.index(icon.id) > stacking.index(dialog.id), "the icon stays above it"
