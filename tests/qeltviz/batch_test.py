#!/usr/bin/env python3
"""qeltviz convert over many inputs (--out-dir), from the outside.

Among good files, one that crashes the reader, one that hangs it (its OBJ
names a material library that is a FIFO nobody writes to) and one that needs
more memory than --max-memory: each fails alone with its own record and
failure line, the good ones are converted, nothing half-written is left and
the exit code says that files failed. Then how inputs are found (folders at
any depth, a list file) and named, usage errors, an output folder that cannot
be written, the progress line on a terminal and a stop by SIGTERM, which
kills every child and leaves no temporary behind.

Usage: batch_test.py PATH/TO/qeltviz [FILE.stp] [--sanitized]
(--sanitized: a build under AddressSanitizer, whose children hold too much
memory for a limit that tells the files apart and end a crash with the
sanitizer's report and exit status)
"""
import json
import os
import pty
import signal
import subprocess
import sys
import tempfile
import time

QELTVIZ = sys.argv[1]
STEP = next((a for a in sys.argv[2:] if not a.startswith("--")), None)
SANITIZED = "--sanitized" in sys.argv
TIMEOUT = 30 if SANITIZED else 10  # seconds: well above a small file's time, also under the sanitizers
failures = []

TRIANGLE = "o T\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"
CRASHER = b"ply\nformat ascii 1.0\nelement vertex 99999999999\n\x00\xff garbage"


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(text if isinstance(text, bytes) else text.encode())


def write_grid(path, n):
    """An OBJ of a n x n grid of squares, 2 n^2 triangles."""
    lines = [f"v {i} {j} 0" for i in range(n + 1) for j in range(n + 1)]
    for i in range(n):
        for j in range(n):
            a = i * (n + 1) + j + 1
            lines += [f"f {a} {a + 1} {a + n + 2}", f"f {a} {a + n + 2} {a + n + 1}"]
    write(path, "\n".join(lines) + "\n")


def write_hanging(folder, name):
    """An OBJ whose material library is a FIFO: the reader blocks opening it."""
    os.mkfifo(os.path.join(folder, name + ".mtl"))
    write(os.path.join(folder, name + ".obj"), f"mtllib {name}.mtl\n" + TRIANGLE.replace("f ", "usemtl m\nf ", 1))


def run(*arguments, timeout=120):
    result = subprocess.run([QELTVIZ, "convert", *arguments], capture_output=True, timeout=timeout)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def records_of(report_text):
    return {record["file"]: record for record in map(json.loads, report_text.splitlines())}


def leftovers(folder):
    """Hidden temporaries anywhere under the folder."""
    return [os.path.join(root, name) for root, _, names in os.walk(folder) for name in names if name.startswith(".")]


def check_bad_among_good(work):
    inputs = os.path.join(work, "mixed")
    out = os.path.join(work, "mixed-out")
    goods = [os.path.join(inputs, f"good{i}.obj") for i in range(4)]
    for good in goods:
        write(good, TRIANGLE)
    write(os.path.join(inputs, "crash.ply"), CRASHER)
    write_hanging(inputs, "hang")
    if not SANITIZED:  # no memory limit there, and slow enough to meet the time limit
        write_grid(os.path.join(inputs, "huge.obj"), 400)  # 320k triangles: about 90 MB resident, a triangle 25 MB
    started = time.monotonic()
    # Under the sanitizers a tiny file alone is above the limit the huge one passes.
    limit = [] if SANITIZED else ["--max-memory", "60"]
    code, report, err = run(inputs, "--out-dir", out, "--jobs", "3", "--timeout", str(TIMEOUT), *limit)
    took = time.monotonic() - started
    records = records_of(report)
    check("mixed: exit code says files failed", code == 2, f"{code}: {err!r}")
    count = 6 if SANITIZED else 7
    check("mixed: one record per input", len(records) == count and len(report.splitlines()) == count, report)
    check("mixed: the hang costs its own time-out only", took < 2 * TIMEOUT + 10, f"{took:.1f} s")
    for good in goods:
        record = records.get(good, {})
        output = os.path.join(out, os.path.basename(good)[:-4] + ".glb")
        check(f"mixed: {good} converted", record.get("exit_code") == 0 and record.get("status") == "converted",
              record)
        check(f"mixed: {good} counts", (record.get("counts") or {}).get("triangles") == 1, record)
        check(f"mixed: {good} written whole", os.path.isfile(output) and open(output, "rb").read(4) == b"glTF")
    bad_cases = [
        ("crash.ply", None, ": read: ") if SANITIZED else ("crash.ply", "crashed", ": read: crashed (signal"),
        ("hang.obj", "timed out", f"did not finish within {TIMEOUT} s"),
    ]
    if not SANITIZED:
        bad_cases.append(("huge.obj", "out of memory", "ran out of memory (limit 60 MB, --max-memory)"))
    for name, status, words in bad_cases:
        record = records.get(os.path.join(inputs, name), {})
        check(f"mixed: {name} fails with code 2", record.get("exit_code") == 2, record)
        check(f"mixed: {name} status", status is None or record.get("status") == status, record)
        check(f"mixed: {name} says why", words in (record.get("error") or ""), record)
        check(f"mixed: {name} failure line printed", (record.get("error") or "?") in err, err)
        check(f"mixed: {name} no output", not os.path.exists(os.path.join(out, name[:-4] + ".glb")))
    check("mixed: no temporary left", leftovers(out) == [], leftovers(out))
    check("mixed: summary line", f"4 of {count} files converted, {count - 4} failed" in err, err)


def check_inputs_and_names(work):
    tree = os.path.join(work, "tree")
    write(os.path.join(tree, "a.obj"), TRIANGLE)
    write(os.path.join(tree, "sub", "deeper", "b.obj"), TRIANGLE)
    write(os.path.join(tree, "notes.txt"), "not a model")
    listed = os.path.join(work, "listed.obj")
    write(listed, TRIANGLE)
    list_file = os.path.join(work, "inputs.txt")
    write(list_file, f"# one path a line\n\n{listed}\n")
    if STEP:
        write(list_file, f"{listed}\n{STEP}\n")
    out = os.path.join(work, "tree-out")
    report_file = os.path.join(work, "report.jsonl")
    code, stdout, err = run(tree, "--list", list_file, "--out-dir", out, "--report", report_file, "--jobs", "2")
    check("tree: exit code", code == 0, f"{code}: {err!r}")
    check("tree: report in the file, not on stdout", stdout == "", stdout)
    records = records_of(open(report_file).read()) if os.path.exists(report_file) else {}
    expected = {
        os.path.join(tree, "a.obj"): os.path.join(out, "a.glb"),
        os.path.join(tree, "sub", "deeper", "b.obj"): os.path.join(out, "sub", "deeper", "b.glb"),
        listed: os.path.join(out, "listed.glb"),
    }
    if STEP:
        expected[STEP] = os.path.join(out, os.path.basename(STEP)[:-4] + ".glb")
    check("tree: the files a reader takes, and the listed ones", set(records) == set(expected), sorted(records))
    for source, output in expected.items():
        check(f"tree: {source} written as {output}", os.path.isfile(output) and records[source]["output"] == output,
              records.get(source))
    if STEP:
        counts = records[STEP]["counts"] or {}
        check("tree: STEP counts as info --json", counts.get("faces") == 117 and counts.get("pmiBodies") == 23, counts)
    code, _, err = run(tree, "--out-dir", out, "--format", "gltf", "--quiet")
    check("tree: --format gltf", code == 0 and os.path.isfile(os.path.join(out, "a.gltf")), f"{code} {err!r}")
    check("tree: --quiet prints nothing when all went well", err == "", err)

    same_name = [os.path.join(work, "x", "part.obj"), os.path.join(work, "y", "part.obj")]
    for path in same_name:
        write(path, TRIANGLE)
    empty = os.path.join(work, "empty")
    write(os.path.join(empty, "readme.txt"), "no models here")
    blocked = os.path.join(work, "a-file")
    write(blocked, "in the way")
    usage_cases = [
        ("two inputs, one output name", [*same_name, "--out-dir", out], "would both be written to"),
        ("--jobs not a number", [tree, "--out-dir", out, "--jobs", "many"], "--jobs"),
        ("--jobs zero", [tree, "--out-dir", out, "--jobs", "0"], "--jobs"),
        ("unknown format", [tree, "--out-dir", out, "--format", "obj"], "--format"),
        ("no inputs", ["--out-dir", out], "no input files"),
        ("a folder without models", [empty, "--out-dir", out], "no input files"),
        ("list without --out-dir", ["--list", list_file], "--out-dir"),
        ("missing list", [tree, "--out-dir", out, "--list", os.path.join(work, "none.txt")], "none.txt"),
    ]
    for name, arguments, words in usage_cases:
        code, _, err = run(*arguments)
        check(f"usage: {name}", code == 1 and words in err, f"{code}: {err!r}")
    code, report, err = run(tree, "--out-dir", os.path.join(blocked, "out"))
    records = records_of(report)
    check("unwritable out-dir: exit 3", code == 3, f"{code}: {err!r}")
    check("unwritable out-dir: every file reported", len(records) == 2 and all(
        r["exit_code"] == 3 for r in records.values()), report)


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[1]) == pid:
                    found.append(int(entry))
            except OSError:
                pass
    return found


def check_stop(work):
    folder = os.path.join(work, "stop")
    os.makedirs(folder)
    for i in range(3):
        write_hanging(folder, f"hang{i}")
    out = os.path.join(work, "stop-out")
    process = subprocess.Popen([QELTVIZ, "convert", folder, "--out-dir", out, "--jobs", "3"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 30
    while len(children_of(process.pid)) < 3 and time.monotonic() < deadline:
        time.sleep(0.05)
    children = children_of(process.pid)
    process.send_signal(signal.SIGTERM)
    _, err = process.communicate(timeout=30)
    check("stop: three children ran", len(children) == 3, children)
    check("stop: exit code of the signal", process.returncode == 128 + signal.SIGTERM, process.returncode)
    check("stop: says it was interrupted", b"interrupted" in err, err)
    alive = [pid for pid in children if os.path.exists(f"/proc/{pid}") and "Z" not in open(f"/proc/{pid}/stat").read()
             .rsplit(")", 1)[1].split()[0]]
    check("stop: no child left", alive == [], alive)
    check("stop: no temporary left", not os.path.exists(out) or leftovers(out) == [], leftovers(out))


def check_progress(work):
    folder = os.path.join(work, "progress")
    for i in range(3):
        write(os.path.join(folder, f"p{i}.obj"), TRIANGLE)
    master, slave = pty.openpty()
    process = subprocess.Popen([QELTVIZ, "convert", folder, "--out-dir", folder + "-out", "--jobs", "1"],
                               stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        err += chunk
    process.communicate(timeout=60)
    os.close(master)
    text = err.decode()
    check("progress: one line rewritten on a terminal", "\r" in text and "3/3 files, 0 failed" in text, repr(text))
    _, _, piped = run(folder, "--out-dir", folder + "-out")
    check("progress: none in a pipe", "\r" not in piped, repr(piped))


with tempfile.TemporaryDirectory() as work:
    check_bad_among_good(work)
    check_inputs_and_names(work)
    check_stop(work)
    check_progress(work)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("qeltviz convert over many inputs: all checks passed")
