#!/usr/bin/env python3
"""Runs the qeltviz executable the way a user does and checks its exit codes,
its one-line failure messages and, when a mesh reader is built in, the JSON of
`info --json` on a small OBJ file written here.

Usage: cli_test.py PATH/TO/qeltviz
"""
import json
import os
import subprocess
import sys
import tempfile

QELTVIZ = sys.argv[1]
failures = []


def run(*arguments, stdout=subprocess.PIPE):
    result = subprocess.run([QELTVIZ, *arguments], stdout=stdout, stderr=subprocess.PIPE, timeout=60)
    out = result.stdout.decode("utf-8", "replace") if result.stdout is not None else ""
    return result.returncode, out, result.stderr.decode("utf-8", "replace")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def check_failure(name, arguments, code, *words, stdout=subprocess.PIPE):
    got, out, err = run(*arguments, stdout=stdout)
    check(name, got == code, f"exit code {got}, expected {code}; stderr: {err!r}")
    # A sanitizer or the library under a reader may print lines of its own.
    lines = [line for line in err.splitlines() if line.startswith("qeltviz:") and "warning:" not in line]
    check(name, len(lines) == 1, f"expected one failure line, got {err!r}")
    for word in words:
        check(name, word in err, f"{word!r} not in {err!r}")
    return out


with tempfile.TemporaryDirectory() as work:
    text_file = os.path.join(work, "notes.txt")
    with open(text_file, "w") as handle:
        handle.write("not a model\n")
    missing = os.path.join(work, "missing.obj")

    got, out, err = run("--help")
    check("help", got == 0 and "info FILE" in out and "exit codes" in out, f"{got} {out!r}")
    got, out, err = run()
    check("no arguments", got == 1 and "usage:" in err, f"{got} {err!r}")

    usage_cases = [
        ("unknown command", ["frobnicate", text_file], ["frobnicate"]),
        ("missing FILE", ["info"], ["missing FILE"]),
        ("two files", ["info", text_file, text_file], ["one FILE"]),
        ("unknown option", ["info", text_file, "--colour"], ["--colour"]),
        ("flag given a value", ["info", text_file, "--json=yes"], ["--json"]),
        ("option without its value", ["info", text_file, "--timeout"], ["--timeout"]),
        ("timeout not a number", ["info", text_file, "--timeout", "soon"], ["--timeout", "soon"]),
        ("timeout not positive", ["info", text_file, "--timeout", "0"], ["--timeout"]),
        ("memory not positive", ["info", text_file, "--max-memory=-5"], ["--max-memory"]),
        ("timeout beyond what the clock holds", ["info", text_file, "--timeout", "1e10"], ["--timeout", "1e9"]),
        ("memory beyond what the limit holds", ["info", text_file, "--max-memory", "1e10"], ["--max-memory", "1e9"]),
    ]
    for name, arguments, words in usage_cases:
        check_failure(name, arguments, 1, *words)

    input_cases = [
        ("missing file", [missing], [missing, "open"]),
        ("directory", [work], [work, "not a regular file"]),
        ("extension no reader takes", [text_file], [text_file, "no reader"]),
    ]
    for name, arguments, words in input_cases:
        check_failure(name, ["info", *arguments], 2, *words)
        check_failure(name + " (--json)", ["info", *arguments, "--json"], 2, *words)

    got, help_text, err = run("--help")
    if "mesh" in help_text:
        obj = os.path.join(work, "two triangles.obj")
        with open(obj, "w") as handle:
            handle.write("o Square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n")
        got, out, err = run("info", obj, "--json")
        check("info --json", got == 0, f"exit {got}: {err!r}")
        if got == 0:
            document = json.loads(out)
            check("json keys", list(document) == ["file", "unit", "counts", "tree", "pmi", "views", "captures"],
                  list(document))
            check("json file", document["file"] == obj, document["file"])
            check("json counts", document["counts"]["triangles"] == 2 and document["counts"]["points"] == 4,
                  document["counts"])
        got, out, err = run("info", obj)
        check("info text", got == 0 and "mesh body" in out, f"exit {got}: {out!r} {err!r}")
        check_failure("a memory limit below what the reader needs", ["info", obj, "--max-memory", "5"], 2,
                      "limit 5 MB", "--max-memory")
        # This header makes Assimp read far past its buffer: the child crashes, qeltviz reports it.
        crasher = os.path.join(work, "crasher.ply")
        with open(crasher, "wb") as handle:
            handle.write(b"ply\nformat ascii 1.0\nelement vertex 99999999999\n\x00\xff garbage")
        if "convert" in help_text:
            never = os.path.join(work, "never.glb")
            check_failure("a mesh file that crashes Assimp", ["convert", crasher, never], 2, crasher, ": read: ")
            check("nothing written for the crasher", not os.path.exists(never))
        else:
            check_failure("a mesh file that crashes Assimp", ["info", crasher], 2, crasher, ": read: ")
        broken = os.path.join(work, "broken.ply")
        with open(broken, "wb") as handle:
            handle.write(b"ply\nformat ascii 1.0\nend_header\n")
        check_failure("a mesh file Assimp cannot read", ["info", broken, "--json"], 2, broken, "mesh reader")
        with open("/dev/full", "w") as full:
            check_failure("stdout cannot be written", ["info", obj, "--json"], 3, "stdout", stdout=full)
    else:
        print("no mesh reader built in: the checks on a readable file are skipped")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("qeltviz command line: all checks passed")
