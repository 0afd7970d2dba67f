#!/usr/bin/env python3
"""Runs `qeltviz convert` the way a user does: the files it writes, its exit
codes and one-line failures for outputs that cannot be written, and that a
failed run leaves nothing behind.

Usage: convert_test.py PATH/TO/qeltviz STEP_FILE VALIDATE_MJS NODE_MODULES
The validator part runs when node is on PATH and the validator is installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

QELTVIZ, STEP_FILE, VALIDATE, MODULES = sys.argv[1:5]
failures = []


def run(*arguments):
    result = subprocess.run([QELTVIZ, *arguments], capture_output=True, timeout=300)
    return result.returncode, result.stderr.decode("utf-8", "replace")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


with tempfile.TemporaryDirectory() as work:
    written = []
    for name in ("part.glb", "part.gltf", "PART.GLB"):
        out = os.path.join(work, name)
        code, err = run("convert", STEP_FILE, out, "--quiet")
        check(name, code == 0 and os.path.getsize(out) > 0, f"exit {code}: {err!r}")
        written.append(out)
    with open(os.path.join(work, "part.glb"), "rb") as handle:
        check("glb magic", handle.read(4) == b"glTF")
    separate = os.path.join(work, "two files.gltf")
    code, err = run("convert", STEP_FILE, separate, "--separate-buffer", "--quiet")
    binary = os.path.join(work, "two files.bin")
    check("separate buffer", code == 0 and os.path.getsize(binary) > 0, f"exit {code}: {err!r}")
    with open(separate, encoding="utf-8") as handle:
        check("separate buffer uri", '"two%20files.bin"' in handle.read())
    written.append(separate)
    compressed = os.path.join(work, "compressed.glb")
    code, err = run("convert", STEP_FILE, compressed, "--compress", "--quiet")
    check("compressed", code == 0 and 0 < os.path.getsize(compressed) < os.path.getsize(written[0]),
          f"exit {code}: {err!r}")
    written.append(compressed)

    os.mkdir(os.path.join(work, "folder.glb"))
    locked = os.path.join(work, "locked")
    os.mkdir(locked)
    os.chmod(locked, 0o555)
    cases = [
        ("below a file", os.path.join(work, "part.gltf", "part.glb"), 3, "part.gltf/part.glb"),
        ("output is a folder", os.path.join(work, "folder.glb"), 3, "folder.glb"),
        ("not a glTF extension", os.path.join(work, "part.obj"), 1, ".glb or .gltf"),
    ]
    code, err = run("convert", STEP_FILE, os.path.join(work, "never.glb"), "--separate-buffer")
    check("separate buffer of a .glb", code == 1 and "--separate-buffer" in err, f"{code} {err!r}")
    code, err = run("convert", STEP_FILE, os.path.join(work, "never.gltf"), "--compress")
    check("compressed .gltf", code == 1 and "--compress" in err, f"{code} {err!r}")
    if os.geteuid() != 0:  # root writes through permission bits
        cases.append(("no write permission", os.path.join(locked, "part.glb"), 3, "Permission denied"))
    for name, out, expected, word in cases:
        code, err = run("convert", STEP_FILE, out)
        lines = [line for line in err.splitlines() if "warning:" not in line]
        check(name, code == expected, f"exit {code}, expected {expected}: {err!r}")
        check(name, len(lines) == 1 and word in lines[0], f"{err!r}")
        check(name, ".tmp" not in err, f"the temporary name leaked into {err!r}")
    code, err = run("convert", os.path.join(work, "missing.stp"), os.path.join(work, "never.glb"))
    check("missing input", code == 2 and not os.path.exists(os.path.join(work, "never.glb")), f"{code} {err!r}")
    code, err = run("convert", STEP_FILE)
    check("no OUT", code == 1, f"{code} {err!r}")
    # Missing folders are made for the output, and taken away again when the
    # input cannot be read.
    nested = os.path.join(work, "made", "for", "part.glb")
    code, err = run("convert", STEP_FILE, nested, "--quiet")
    check("into new folders", code == 0 and os.path.isfile(nested), f"{code} {err!r}")
    code, err = run("convert", os.path.join(work, "missing.stp"), os.path.join(work, "never", "made", "x.glb"))
    check("no folders left by a failed read", code == 2 and not os.path.exists(os.path.join(work, "never")),
          f"{code} {err!r}")
    os.chmod(locked, 0o755)

    left = sorted(name for name in os.listdir(work))
    check("nothing left behind",
          left == sorted(["part.glb", "part.gltf", "PART.GLB", "two files.gltf", "two files.bin", "compressed.glb",
                          "folder.glb", "locked", "made"]),
          f"{left}")

    node = shutil.which("node")
    if node and os.path.isdir(os.path.join(MODULES, "gltf-validator")):
        result = subprocess.run([node, VALIDATE, MODULES, *written], capture_output=True, timeout=300)
        check("validator", result.returncode == 0, result.stdout.decode() + result.stderr.decode())
    else:
        print("validator part skipped: node or gltf-validator missing (npm ci in viewer/)")

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
