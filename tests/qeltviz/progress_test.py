#!/usr/bin/env python3
"""The progress line of qeltviz from the outside: with stderr on a terminal (a
pseudo-terminal here) a large input shows the stages on one line rewritten
with carriage returns and ended by a newline, while stdout and the exit code
stay as they are; a pipe, --quiet or a small input get no progress at all.
Given a STEP file, a copy padded past the size with a comment shows the STEP
reader's stages too (the reader is a plug-in: the callback crosses into it).

Usage: progress_test.py PATH/TO/qeltviz [FILE.stp]
"""
import os
import pty
import struct
import subprocess
import sys
import tempfile

from terminal import read_terminal

QELTVIZ = sys.argv[1]
STEP = sys.argv[2] if len(sys.argv) > 2 else None
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def write_stl(path, triangles):
    """A binary STL of a strip of separate triangles (50 bytes each)."""
    with open(path, "wb") as out:
        out.write(b"\0" * 80 + struct.pack("<I", triangles))
        for i in range(triangles):
            x = float(i)
            out.write(struct.pack("<12fH", 0, 0, 1, x, 0, 0, x + 1, 0, 0, x, 1, 0, 0))


def run(arguments, terminal):
    """Runs qeltviz with stderr on a pseudo-terminal or a pipe; returns the
    exit code, stdout and stderr as text."""
    if not terminal:
        result = subprocess.run([QELTVIZ, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return result.returncode, result.stdout.decode(), result.stderr.decode()
    master, slave = pty.openpty()
    process = subprocess.Popen([QELTVIZ, *arguments], stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = read_terminal(master)
    out = process.stdout.read()
    process.wait(timeout=300)
    os.close(master)
    return process.returncode, out.decode(), err.decode().replace("\r\n", "\n")


with tempfile.TemporaryDirectory() as work:
    large = os.path.join(work, "large.stl")
    small = os.path.join(work, "small.stl")
    write_stl(large, 90000)  # 4.5 MB, above the 4 MiB threshold
    write_stl(small, 10)

    code, out, err = run(["info", large], terminal=True)
    piped_code, piped_out, piped_err = run(["info", large], terminal=False)
    check("terminal: exit code", code == 0, f"{code}; stderr {err!r}")
    check("terminal: stdout unchanged", out == piped_out and piped_code == 0, f"{out!r} vs {piped_out!r}")
    for stage in ("reading", "filling the model"):
        check(f"terminal: stage {stage}", f"qeltviz: {large}: {stage}" in err, repr(err))
    check("terminal: one line rewritten in place", err.startswith("\r") and err.count("\n") == 1 and err.endswith("\n"),
          repr(err))
    check("pipe: no progress", piped_err == "", repr(piped_err))

    code, _, err = run(["convert", large, os.path.join(work, "large.glb")], terminal=True)
    check("convert: writing shown", code == 0 and f"qeltviz: {large}: writing" in err, f"{code} {err!r}")

    for name, arguments in (("quiet", ["info", large, "--quiet"]), ("small input", ["info", small])):
        code, _, err = run(arguments, terminal=True)
        check(f"{name}: no progress", code == 0 and err == "", f"{code} {err!r}")

    # A file where the folder should be: the write fails after the progress line.
    code, _, err = run(["convert", large, os.path.join(small, "out.glb")], terminal=True)
    failure = [line for line in err.split("\n") if "out.glb" in line]
    check("failure line starts its own line", code == 3 and failure and failure[0].startswith("qeltviz: "),
          f"{code} {err!r}")

    if STEP:
        padded = os.path.join(work, "padded.stp")
        with open(STEP) as source:
            text = source.read()
        end = text.rfind("ENDSEC;")
        with open(padded, "w") as out:
            out.write(text[:end] + "/* " + ("x" * 70 + "\n") * 60000 + "*/\n" + text[end:])
        code, _, err = run(["info", padded], terminal=True)
        for stage in ("reading", "transferring", "meshing 0%", "filling the model"):
            check(f"STEP: stage {stage}", code == 0 and f"qeltviz: {padded}: {stage}" in err, f"{code} {err!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("progress: all checks passed")
