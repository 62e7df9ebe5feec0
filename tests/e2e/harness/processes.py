"""Child processes with their output in log files, ended in reverse order of their start."""

import os
import resource
import signal
import subprocess
import time


class Processes:
    def __init__(self, log_dir):
        self.log_dir = log_dir
        os.makedirs(log_dir, exist_ok=True)
        self._started = []

    def log_path(self, name):
        path = os.path.join(self.log_dir, f"{name}.log")
        n = 1
        while os.path.exists(path):
            n += 1
            path = os.path.join(self.log_dir, f"{name}-{n}.log")
        return path

    def spawn(self, name, argv, env, **kwargs):
        """The process's log_path is where its output goes."""
        path = self.log_path(name)
        log = open(path, "wb")
        kwargs.setdefault("stdout", log)
        proc = subprocess.Popen(argv, env=env, stderr=log, stdin=kwargs.pop("stdin", subprocess.DEVNULL),
                                **kwargs)
        log.close()
        proc.log_path = path
        self._started.append(proc)
        return proc

    def stop_all(self):
        for proc in reversed(self._started):
            stop(proc)
        self._started.clear()

    def dump_logs(self):
        for name in sorted(os.listdir(self.log_dir)):
            with open(os.path.join(self.log_dir, name), errors="replace") as log:
                text = log.read()
            if text.strip():
                print(f"--- {name} ---\n{text}")


def stop(proc, grace=5.0):
    """SIGTERM, then SIGKILL if the process does not end within the grace time."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def ended(proc, timeout):
    """Waits for the process to end; returns its exit status, or None while it still runs."""
    deadline = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    return proc.poll()


def limit_address_space(pid, room):
    """Lets the running process take only `room` more bytes of address space than it holds now,
    as a system short of memory would."""
    with open(f"/proc/{pid}/status") as status:
        size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
    resource.prlimit(pid, resource.RLIMIT_AS, (size + room, resource.RLIM_INFINITY))
