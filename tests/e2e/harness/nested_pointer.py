"""The pointer of the X server on DISPLAY, moved and pressed through XTEST, for a compositor
nested in that server, which takes the server's pointer as its seat's. One line a step:
`move X Y`, `press B` and `release B` answer `ok` once the server has them, `where` answers
`X Y`. A process of its own: python-xlib cannot hold connections to two servers whose
extensions differ."""

import sys

from Xlib import X, display
from Xlib.ext import xtest


def main():
    x = display.Display()
    root = x.screen().root
    geometry = root.get_geometry()
    # The compositor follows the motions from where its own pointer started, and keeps that
    # pointer on its output: at both corners the two come to agree.
    for corner in ((0, 0), (geometry.width - 1, geometry.height - 1)):
        xtest.fake_input(x, X.MotionNotify, x=corner[0], y=corner[1])
        x.sync()
    for line in sys.stdin:
        word, *numbers = line.split()
        if word == "where":
            pointer = root.query_pointer()
            print(pointer.root_x, pointer.root_y, flush=True)
            continue
        if word == "move":
            xtest.fake_input(x, X.MotionNotify, x=int(numbers[0]), y=int(numbers[1]))
        else:
            xtest.fake_input(x, X.ButtonPress if word == "press" else X.ButtonRelease,
                             int(numbers[0]))
        x.sync()
        print("ok", flush=True)


if __name__ == "__main__":
    main()
