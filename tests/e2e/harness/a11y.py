"""Controls as assistive technology finds them: Qt's accessibility bridge over AT-SPI gives
each control's role, name, screen rectangle and text, and a pop-up menu's items.

The AT-SPI library binds itself to the first session bus it meets, and every desktop has its
own bus, so the lookups run in a helper process per desktop (`python3 -m harness.a11y`),
which answers one JSON line per request: the showing accessible objects of a process."""

import json
import os
import subprocess
import sys

from harness import wait


class Node:
    def __init__(self, data, scale=1):
        self.role = data["role"]
        self.name = data["name"]
        self.rect = tuple(v * scale for v in data["rect"])
        self.text = data.get("text")
        self.depth = data["depth"]
        self.enabled = data["enabled"]
        self.checked = data.get("checked", False)
        self.focused = data.get("focused", False)
        self.description = data.get("description", "")
        self.labelled_by = data.get("labelled_by", [])

    def __repr__(self):
        return f"{self.role} {self.name!r} {self.rect}"

    def middle(self):
        x, y, width, height = self.rect
        return (x + width // 2, y + height // 2)


class Controls:
    """scale: Qt's scale factor of the program looked at; Qt reports rectangles in its logical
    pixels."""

    def __init__(self, desktop):
        self.scale = 1
        self.helper = desktop.processes.spawn(
            "a11y", [sys.executable, "-m", "harness.a11y"], desktop.env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

    def _nodes(self, pid):
        self.helper.stdin.write(f"{pid}\n".encode())
        self.helper.stdin.flush()
        line = self.helper.stdout.readline()
        if not line:
            raise RuntimeError("the accessibility helper ended")
        return [Node(data, self.scale) for data in json.loads(line)]

    def in_window(self, window, pid):
        """The showing objects inside a window, in the order of the accessibility tree: the
        top-level object whose rectangle is the window's own area, and those below it."""
        nodes = self._nodes(pid)
        rect = window.client_rect()
        for i, node in enumerate(nodes):
            # Scaled, a logical pixel stands for several of the screen's.
            if node.depth == 1 and all(abs(a - b) < self.scale for a, b in zip(node.rect, rect)):
                inside = [node]
                for below in nodes[i + 1:]:
                    if below.depth <= 1:
                        break
                    inside.append(below)
                return inside
        return []

    def find(self, window, pid, role, name):
        """Waits until the window shows a control of that role and name."""
        return wait.until(
            lambda: next((n for n in self.in_window(window, pid)
                          if n.role == role and n.name == name and n.rect[2] > 0), None),
            f"{window} shows a {role} named {name!r}")

    def field_after(self, window, pid, label, role="text"):
        """The first control of the role that follows a label: how a screen reader names an
        unnamed field."""
        def look():
            nodes = self.in_window(window, pid)
            names = [n.name for n in nodes]
            if label not in names:
                return None
            return next((n for n in nodes[names.index(label) + 1:] if n.role == role), None)

        return wait.until(look, f"{window} shows a {role} after the label {label!r}")


class MenuItem:
    def __init__(self, data):
        self.name = data["name"]
        self.enabled = data["enabled"]
        self.checked = data["checked"]

    def __repr__(self):
        return f"{self.name!r} enabled={self.enabled} checked={self.checked}"


def menu_items(desktop, pid, open_menu):
    """The items of the next pop-up menu the process shows, once open_menu() has opened it: Qt's
    menus are in no window's tree, but a menu that shows says so, and lists its items, check
    marks included."""
    helper = subprocess.Popen(
        [sys.executable, "-m", "harness.a11y", "menu", str(pid)], env=desktop.env,
        stdout=subprocess.PIPE, cwd=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    try:
        assert helper.stdout.readline() == b"ready\n", "the accessibility helper ended"
        open_menu()
        line = helper.stdout.readline()
    finally:
        helper.kill()
        helper.wait()
    assert line, "no pop-up menu showed"
    return {item.name: item for item in map(MenuItem, json.loads(line))}


def _watch_menu(pid):
    import pyatspi
    from gi.repository import GLib

    def shown(event):
        menu = event.source
        if (event.detail1 != 1 or menu.getRoleName() != "popup menu"
                or menu.get_process_id() != pid):
            return
        items = []
        for item in menu:
            if item is not None and item.getRoleName() == "menu item":
                state = item.getState()
                items.append({"name": item.name, "enabled": state.contains(pyatspi.STATE_ENABLED),
                              "checked": state.contains(pyatspi.STATE_CHECKED)})
        print(json.dumps(items), flush=True)
        pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    print("ready", flush=True)
    GLib.timeout_add_seconds(int(wait.TIMEOUT), pyatspi.Registry.stop)
    pyatspi.Registry.start()


def _dump(pid):
    import pyatspi

    nodes = []

    def walk(obj, depth):
        state = obj.getState()
        if depth > 0 and not state.contains(pyatspi.STATE_SHOWING):
            return
        extents = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) if depth else None
        node = {"role": obj.getRoleName(), "name": obj.name or "", "depth": depth,
                "rect": [extents.x, extents.y, extents.width, extents.height] if extents else
                [0, 0, 0, 0], "enabled": state.contains(pyatspi.STATE_ENABLED),
                "focused": state.contains(pyatspi.STATE_FOCUSED),
                "checked": state.contains(pyatspi.STATE_CHECKED),
                "description": obj.description or "",
                "labelled_by": [target.name for relation in obj.getRelationSet()
                                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                                for target in (relation.getTarget(i)
                                               for i in range(relation.getNTargets()))]}
        if node["role"] == "text":
            text = obj.queryText()
            node["text"] = text.getText(0, text.characterCount)
        nodes.append(node)
        for child in obj:
            if child is not None:
                walk(child, depth + 1)

    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            try:
                walk(app, 0)
            except Exception:  # a window closed during the walk: what was seen so far
                pass
    return nodes


def _serve():
    for line in sys.stdin:
        print(json.dumps(_dump(int(line))), flush=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["menu"]:
        _watch_menu(int(sys.argv[2]))
    else:
        _serve()
