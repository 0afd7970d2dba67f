#!/usr/bin/env python3
"""Outputs of qeltviz appear whole or not at all, however the run ends: a
conversion stopped while it writes a large output (Ctrl-C, SIGTERM, the
--timeout, its reading child killed) leaves the output folder as it was, and
so does a buffer that cannot be put in place; names up to the file system's
limit are written.

Usage: stop_test.py PATH/TO/qeltviz
"""
import os
import pty
import signal
import struct
import subprocess
import sys
import tempfile
import time

from terminal import read_terminal

QELTVIZ = sys.argv[1]
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def write_stl(path, triangles):
    """A binary STL of a grid of separate triangles (50 bytes each)."""
    record = struct.Struct("<12fH")
    with open(path, "wb") as out:
        out.write(b"\0" * 80 + struct.pack("<I", triangles))
        for i in range(triangles):
            x, y = float(i % 1000), float(i // 1000)
            out.write(record.pack(0, 0, 1, x, y, 0, x + 1, y, 0, x, y + 1, 0, 0))


def child_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children", encoding="ascii") as handle:
            children = handle.read().split()
    except OSError:
        return None
    return int(children[0]) if children else None


def output_begun(pids, folder):
    """True once a file in `folder` that one of `pids` holds open has bytes,
    or a name other than old.glb appears there."""
    if set(os.listdir(folder)) - {"old.glb"}:
        return True
    for pid in pids:
        try:
            descriptors = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for fd in descriptors:
            try:
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
                if target.startswith(folder + "/") and os.stat(f"/proc/{pid}/fd/{fd}").st_size > 0:
                    return True
            except OSError:
                pass
    return False


def freeze(pid):
    """Stops `pid` with SIGSTOP; False when it had ended already."""
    try:
        os.kill(pid, signal.SIGSTOP)
        for _ in range(1000):
            with open(f"/proc/{pid}/stat", encoding="ascii") as handle:
                state = handle.read().rsplit(")", 1)[1].split()[0]
            if state in ("T", "t"):
                return True
            if state in ("Z", "X"):
                return False
            time.sleep(0.001)
    except (ProcessLookupError, FileNotFoundError):
        pass
    return False


def run_and_stop(arguments, folder, stop, wait_for_bytes=True):
    """Runs qeltviz with stderr on a pseudo-terminal (so it shows its stages);
    once it writes, and (with wait_for_bytes) its output in `folder` has
    bytes, freezes the reading child there (SIGSTOP) and calls stop(process,
    child). Returns the exit code, whether it was stopped, and what it
    printed."""
    master, slave = pty.openpty()
    process = subprocess.Popen([QELTVIZ, *arguments], stdout=subprocess.DEVNULL, stderr=slave,
                               start_new_session=True)
    os.close(slave)
    text, stopped = read_terminal(master, until=b": writing"), False
    child = child_of(process.pid)
    while child is not None and process.poll() is None:
        if not wait_for_bytes or output_begun([process.pid, child], folder):
            if not freeze(child):  # it had just finished: too late to stop
                break
            stop(process, child)
            stopped = True
            break
    text += read_terminal(master)
    process.wait(timeout=300)
    os.close(master)
    return process.returncode, stopped, text.decode("utf-8", "replace")


def interrupt(process, _):
    os.killpg(process.pid, signal.SIGINT)  # as Ctrl-C reaches the whole group


def terminate(process, _):
    process.send_signal(signal.SIGTERM)


def kill_child(_, child):
    os.kill(child, signal.SIGKILL)


def wait_for_timeout(*_):
    pass


def listing(folder):
    return sorted(os.listdir(folder))


with tempfile.TemporaryDirectory() as work:
    big = os.path.join(work, "big.stl")
    write_stl(big, 600_000)
    out = os.path.join(work, "out")
    os.mkdir(out)

    # How long a whole run takes: the time-out ends a run whose child is
    # frozen while writing a second after that.
    start = time.monotonic()
    result = subprocess.run([QELTVIZ, "convert", big, os.path.join(out, "whole.glb")], capture_output=True,
                            timeout=300)
    timeout = time.monotonic() - start + 1.0
    check("a whole run", result.returncode == 0, result.stderr.decode("utf-8", "replace"))
    os.remove(os.path.join(out, "whole.glb"))

    stops = [
        ("Ctrl-C", interrupt, [], 128 + signal.SIGINT, "interrupted"),
        ("SIGTERM", terminate, [], 128 + signal.SIGTERM, "interrupted"),
        ("SIGTERM with a separate buffer", terminate, ["--separate-buffer"], 128 + signal.SIGTERM, "interrupted"),
        ("the reading child killed", kill_child, [], 2, "crashed"),
        ("--timeout", wait_for_timeout, ["--timeout", f"{timeout:.3f}"], 2, "did not finish"),
    ]
    for name, stop, options, expected, said in stops:
        with open(os.path.join(out, "old.glb"), "wb") as handle:
            handle.write(b"old")
        target = os.path.join(out, "pair.gltf" if "--separate-buffer" in options else "old.glb")
        # A run whose output was in place before it could be stopped proves
        # nothing; it is tried again, the last time stopped as soon as it
        # starts writing (on a busy machine the bytes may go by unseen).
        for attempt in range(4):
            code, stopped, text = run_and_stop(["convert", big, target, *options], out, stop, attempt < 3)
            if stopped:
                break
            for name_left in set(listing(out)) - {"old.glb"}:
                os.remove(os.path.join(out, name_left))
            with open(os.path.join(out, "old.glb"), "wb") as handle:
                handle.write(b"old")
        check(name, stopped and code == expected, f"exit {code}, expected {expected}: {text!r}")
        check(name, f": convert: {said}" in text, f"{text!r}")
        check(name, listing(out) == ["old.glb"], f"left {listing(out)}")
        with open(os.path.join(out, "old.glb"), "rb") as handle:
            check(name, handle.read() == b"old", "the old file changed")

    # Names as long as the file system takes: the temporary does not carry them.
    small = os.path.join(work, "small.stl")
    write_stl(small, 10)
    for length in (250, 255):
        name = "n" * (length - 4) + ".glb"
        result = subprocess.run([QELTVIZ, "convert", small, os.path.join(out, name)], capture_output=True, timeout=300)
        check(f"a {length}-character name", result.returncode == 0, result.stderr.decode("utf-8", "replace"))
        check(f"a {length}-character name", os.path.exists(os.path.join(out, name)), f"{listing(out)}")
        os.remove(os.path.join(out, name))

    # A buffer that cannot be put in place: no .gltf without it.
    os.makedirs(os.path.join(out, "pair.bin", "inside"))
    result = subprocess.run([QELTVIZ, "convert", small, os.path.join(out, "pair.gltf"), "--separate-buffer"],
                            capture_output=True, timeout=300)
    err = result.stderr.decode("utf-8", "replace")
    check("a blocked buffer", result.returncode == 3 and "pair.bin" in err, f"exit {result.returncode}: {err!r}")
    check("a blocked buffer", listing(out) == ["old.glb", "pair.bin"], f"left {listing(out)}")

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
