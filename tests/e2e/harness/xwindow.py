"""One X window's state, read through Xlib: properties, geometry, frame, map state."""

from Xlib import X, Xatom
from Xlib.error import XError

MOTIF_DECORATIONS_FLAG = 2


class Window:
    def __init__(self, x, xid):
        self.x = x
        self.id = xid
        self.xwin = x.create_resource_object("window", xid)

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def __repr__(self):
        return f"Window(0x{self.id:x} {self.role or self.title!r})"

    def prop(self, name, type=X.AnyPropertyType):
        """The property's value (a list of numbers, or bytes), None when it is not set."""
        reply = self.xwin.get_full_property(self.x.intern_atom(name), type)
        return None if reply is None else reply.value

    def text(self, name):
        value = self.prop(name)
        if value is None:
            return None
        return value.decode() if isinstance(value, bytes) else str(value)

    def atom_names(self, name):
        return {self.x.get_atom_name(atom) for atom in self.prop(name, Xatom.ATOM) or ()}

    @property
    def role(self):
        return self.text("WM_WINDOW_ROLE")

    @property
    def title(self):
        return self.text("_NET_WM_NAME")

    def wm_class(self):
        return tuple(self.text("WM_CLASS").rstrip("\0").split("\0"))

    def net_state(self):
        return self.atom_names("_NET_WM_STATE")

    def window_type(self):
        return self.atom_names("_NET_WM_WINDOW_TYPE")

    def motif_decorations(self):
        """The decorations asked for in _MOTIF_WM_HINTS, None when the hint leaves them open."""
        hints = self.prop("_MOTIF_WM_HINTS")
        return hints[2] if hints and hints[0] & MOTIF_DECORATIONS_FLAG else None

    def frame_extents(self):
        """(left, right, top, bottom) of the frame the window manager put around it."""
        return tuple(self.prop("_NET_FRAME_EXTENTS") or (0, 0, 0, 0))

    def override_redirect(self):
        return bool(self.xwin.get_attributes().override_redirect)

    def viewable(self):
        try:
            return self.xwin.get_attributes().map_state == X.IsViewable
        except XError:  # destroyed
            return False

    def gone(self):
        return not self.viewable()

    def client_rect(self):
        """(x, y, width, height) of the window's own area on the screen, inside its frame."""
        geometry = self.xwin.get_geometry()
        origin = self.xwin.translate_coords(self.x.screen().root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def geometry(self):
        """(x, y, width, height) of the outer rectangle, frame included."""
        x, y, width, height = self.client_rect()
        left, right, top, bottom = self.frame_extents()
        return (x - left, y - top, width + left + right, height + top + bottom)

    def move_to(self, x, y):
        """Asks the window manager to move the window, as a program may."""
        self.xwin.configure(x=x, y=y)
        self.x.sync()

    def position(self):
        return self.geometry()[:2]

    def size(self):
        return self.geometry()[2:]

    def middle(self):
        x, y, width, height = self.geometry()
        return (x + width // 2, y + height // 2)
