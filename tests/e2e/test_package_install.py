"""The Debian package installed by apt on a fresh Debian with no font at all (a debootstrap
chroot, without recommended packages): what it depends on is enough for the program to open its
windows, and its captions are drawn in a Japanese font, not left as empty boxes. Needs root (the
chroot) and Debian's archive; the archive's packages the machine has already are taken from its
own cache."""

import os
import shutil
import subprocess

import pytest

from harness import wait
from harness.program import Program

SUITE = "bookworm"
ROOT_TIMEOUT = 240  # seconds for the chroot and the install, most of them downloads
# The chroot's own font setup less every font that has Japanese: the captions as they look
# without a Japanese font, and otherwise drawn alike.
WITHOUT_JAPANESE = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>/etc/fonts/fonts.conf</include>
  <selectfont>
    <rejectfont><pattern><patelt name="lang"><string>ja</string></patelt></pattern></rejectfont>
  </selectfont>
</fontconfig>
"""


def archive():
    """The first Debian archive the machine's own apt uses."""
    with open("/etc/apt/sources.list.d/debian.sources") as sources:
        for line in sources:
            if line.startswith("URIs:"):
                return line.split()[1]
    raise RuntimeError("no Debian archive in the machine's apt sources")


def run_in(root, script, timeout=ROOT_TIMEOUT):
    """Runs a shell script in the chroot, with /proc, /dev and the X servers' sockets mounted
    in a mount namespace of its own: nothing stays mounted after it."""
    mounts = (f"mount -t proc proc {root}/proc && mount --rbind /dev {root}/dev && "
              f"mkdir -p {root}/tmp/.X11-unix && mount --bind /tmp/.X11-unix {root}/tmp/.X11-unix")
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                           f"{mounts} && exec chroot {root} sh -c \"$0\"", script],
                          capture_output=True, text=True, timeout=timeout,
                          env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8",
                               "DEBIAN_FRONTEND": "noninteractive"})


@pytest.fixture(scope="module")
def root(deb, tmp_path_factory):
    if os.geteuid() != 0 or shutil.which("debootstrap") is None:
        pytest.skip("needs root and debootstrap")
    root = tmp_path_factory.mktemp("debian") / "root"
    subprocess.run(["debootstrap", "--variant=minbase", SUITE, str(root), archive()],
                   check=True, capture_output=True, timeout=ROOT_TIMEOUT)
    assert not (root / "usr/share/fonts").exists(), "a fresh Debian has no font"
    # The packages the machine has downloaded already, as links: apt takes them from there.
    cache = root / "var/cache/apt/archives"
    for name in os.listdir("/var/cache/apt/archives"):
        if name.endswith(".deb") and not (cache / name).exists():
            os.link(os.path.join("/var/cache/apt/archives", name), cache / name)
    shutil.copy(deb, root / "tmp/yurane.deb")
    installed = run_in(root, "apt-get update -q && "
                             "apt-get install -y -q --no-install-recommends /tmp/yurane.deb")
    assert installed.returncode == 0, installed.stdout[-3000:] + installed.stderr[-3000:]
    (root / "tmp/without-japanese.conf").write_text(WITHOUT_JAPANESE)
    yield root
    shutil.rmtree(root)


def refused_start_box(program, desktop, root, fonts):
    """The box of a second start, refused while the first runs, as the user sees it; fonts: a
    fontconfig file in the chroot, or None for the installed setup."""
    env = {"HOME": "/root", "XDG_CONFIG_HOME": None, "XDG_CACHE_HOME": None,
           "XDG_DATA_HOME": None, "XDG_RUNTIME_DIR": "/tmp/runtime", "TMPDIR": None,
           "DBUS_SESSION_BUS_ADDRESS": None, "AT_SPI_BUS_ADDRESS": None,
           "FONTCONFIG_FILE": fonts}
    (root / "tmp/runtime").mkdir(mode=0o700, exist_ok=True)
    wrapper = ("unshare", "--mount", "--propagation", "private", "sh", "-c",
               f"mkdir -p {root}/tmp/.X11-unix && "
               f"mount --bind /tmp/.X11-unix {root}/tmp/.X11-unix && "
               f"mount -t proc proc {root}/proc && exec chroot {root} \"$0\"")
    first = program.start(env=env, wrapper=wrapper)
    first.icon()
    second = program.start(env=env, wrapper=wrapper)
    box = second.wait_message_box()
    x, y, width, height = box.geometry()
    wait.settled(box.geometry, (x, y, width, height), "the box settles")
    picture = desktop.screenshot((x, y, width, height))
    second.kill()
    first.kill()
    return picture


def test_captions_are_drawn_in_a_japanese_font(root, desktop, controls, mouse, keyboard,
                                               tmp_path):
    program = Program("/usr/bin/yurane", str(tmp_path / "user"), desktop, controls, mouse,
                      keyboard, copy=False)
    without = refused_start_box(program, desktop, root, "/tmp/without-japanese.conf")
    installed = refused_start_box(program, desktop, root, None)
    without.save(tmp_path / "without-japanese.png")
    installed.save(tmp_path / "installed.png")
    # Without a Japanese font each character of 「 ゆらね 」は既に起動しています。 is the same
    # empty box; the package's own fonts draw them, so the two pictures differ.
    drawn_alike = installed.tobytes() == without.tobytes()
    assert not drawn_alike, "the installed fonts draw no Japanese (pictures in the test's folder)"
