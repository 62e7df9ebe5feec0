"""The running program's local socket: only its user reaches it; a malformed or oversized
request is answered with an error and changes nothing; requests run one at a time, never while
a modal dialog waits for the user."""

import json
import os
import socket
import stat
import subprocess
import sys
import tempfile

from harness import wait

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
# A client of another user: sends a replace request, prints the answer or the connect error.
CLIENT = """
import json, socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
except OSError as e:
    print(json.dumps({"connect": e.__class__.__name__})); sys.exit()
try:
    s.sendall(b'{"yurane":1,"command":"replace","search":"b","replacement":"X"}\\n')
except (BrokenPipeError, ConnectionResetError):
    pass  # a refusal comes unasked and may close the socket first: its answer is there all the same
print(s.makefile("rb").readline().decode().strip())
"""


def ask(path, data):
    """Sends bytes on the socket and reads the answer line (None when there is none)."""
    with socket.socket(socket.AF_UNIX) as s:
        s.settimeout(60)
        s.connect(path)
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the program stopped reading: its answer is there all the same
        line = s.makefile("rb").readline()
    return json.loads(line) if line else None


def started(program, clipboard, text, env=None):
    app = program.start(env)
    app.icon()
    offer = clipboard.offer(text)
    wait.until(offer.pasted, "the program reads the copy")
    return app


def unchanged(program, clipboard, text):
    clipboard.holds(text)
    done = program.command("--undo")
    assert done.returncode == 1 and "nothing to undo" in done.stderr, done


def as_nobody(path):
    done = subprocess.run([*NOBODY, sys.executable, "-c", CLIENT, path], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done
    return json.loads(done.stdout)


def test_only_its_user_reaches_it(program, clipboard):
    app = started(program, clipboard, "abc")
    path = program.socket_path
    wait.until(lambda: os.path.exists(path), "the program listens")
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o600
    assert stat.S_IMODE(os.stat(program.runtime).st_mode) == 0o700
    assert as_nobody(path) == {"connect": "PermissionError"}
    unchanged(program, clipboard, "abc")
    assert app.running()


def test_a_peer_of_another_user_is_refused(program, clipboard):
    """Where the folder and the socket were opened to everyone, the peer's user id is checked."""
    runtime = tempfile.mkdtemp(prefix="yurane-open-")  # reachable by another user, unlike the
    try:                                              # test's own folders
        os.chmod(runtime, 0o700)
        app = started(program, clipboard, "abc", env={"XDG_RUNTIME_DIR": runtime})
        path = os.path.join(runtime, "yurane.socket")
        wait.until(lambda: os.path.exists(path), "the program listens")
        os.chmod(runtime, 0o711)
        os.chmod(path, 0o666)
        answer = as_nobody(path)
        assert answer["status"] == 1 and "another user" in answer["error"], answer
        clipboard.holds("abc")
        assert app.running()
        app.kill()
    finally:
        subprocess.run(["rm", "-rf", runtime])


def test_malformed_and_oversized_requests_change_nothing(program, clipboard):
    app = started(program, clipboard, "abc")
    path = program.socket_path
    wait.until(lambda: os.path.exists(path), "the program listens")
    for data, says in [
        (b"garbage\n", "malformed"),
        (b'{"yurane":1,"command":"replace","search":"b"}\n', "malformed"),
        (b'{"yurane":1,"command":"replace","search":"b","replacement":"' + b"x" * (1 << 21)
         + b'"}\n', "longer than 1 MiB"),
        (b"x" * (14 << 20), "too long"),  # no line end in sight
    ]:
        answer = ask(path, data)
        assert answer["status"] == 1 and says in answer["error"], answer
    unchanged(program, clipboard, "abc")
    assert ask(path, b'{"yurane":1,"command":"replace","search":"b","replacement":"X"}\n') == \
        {"status": 0, "output": "1", "error": ""}
    clipboard.holds("aXc")
    assert app.running()


def test_two_clients_run_one_after_the_other(program, clipboard):
    """Two replaces of a long text at once: each sees the other's result or none of it."""
    size = 8 << 20
    app = started(program, clipboard, "a" * size)
    first = program.command_in_background("--replace", "a", "b")
    second = program.command_in_background("--replace", "b", "c")
    counts = sorted(int(p.communicate(timeout=120)[0]) for p in (first, second))
    assert first.returncode == second.returncode == 0
    result = clipboard.text()
    if counts == [size, size]:  # "a" → "b", then "b" → "c"
        assert result == "c" * size
    else:  # "b" → "c" found nothing, then "a" → "b"
        assert counts == [0, size] and result == "b" * size
    assert app.running()


def test_refused_while_a_modal_dialog_waits_for_the_user(program, clipboard, keyboard):
    app = started(program, clipboard, "abc")
    app.menu_choose("s")  # 設定(&S): modal
    options = app.form("FrmOpt")
    done = program.command("--replace", "b", "X")
    assert done.returncode == 1 and "close its message box or dialog" in done.stderr, done
    clipboard.holds("abc")
    app.press(options, "ｷｬﾝｾﾙ")
    wait.until(options.gone, "the options dialog closes")
    done = program.command("--replace", "b", "X")
    assert done.returncode == 0 and done.stdout == "1\n", done
    clipboard.holds("aXc")
