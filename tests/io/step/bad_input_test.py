#!/usr/bin/env python3
"""Feeds `qeltviz info` STEP input that cannot be read, and checks that each
case ends with exit code 2 and one line naming the file and the step that
failed, never a crash of qeltviz itself. Open CASCADE crashes on some of
these files; qeltviz reads in a child process, so the crash still ends as a
clean exit 2.

Usage: bad_input_test.py PATH/TO/qeltviz PATH/TO/sample.stp
"""
import os
import random
import subprocess
import sys
import tempfile

QELTVIZ, SAMPLE = sys.argv[1], sys.argv[2]
failures = []

NO_SHAPE = """ISO-10303-21;
HEADER;
FILE_DESCRIPTION((''),'2;1');
FILE_NAME('no-shape','',(''),(''),'','','');
FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));
ENDSEC;
DATA;
#1=APPLICATION_CONTEXT('automotive design');
#2=PRODUCT_CONTEXT('',#1,'mechanical');
#3=PRODUCT('p','p','',(#2));
ENDSEC;
END-ISO-10303-21;
"""


def flipped(data, seed, count):
    """The sample with `count` bits flipped at positions drawn from `seed`."""
    rng = random.Random(seed)
    out = bytearray(data)
    for _ in range(count):
        out[rng.randrange(len(out))] ^= 1 << rng.randrange(8)
    return bytes(out)


def failure_lines(stderr):
    return [line for line in stderr.splitlines() if line and "warning:" not in line]


def run(path):
    result = subprocess.run([QELTVIZ, "info", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
    return result.returncode, result.stderr.decode("utf-8", "replace")


with open(SAMPLE, "rb") as handle:
    sample = handle.read()

with tempfile.TemporaryDirectory() as work:
    def write(name, content):
        path = os.path.join(work, name)
        with open(path, "wb") as handle:
            handle.write(content)
        return path

    # name, path, what the one line must say besides the file name
    cases = [
        ("missing file", os.path.join(work, "missing.stp"), "open"),
        ("empty file", write("empty.stp", b""), "empty"),
        ("text file", write("notes.step", b"a shopping list, not a model\n"), "not a STEP file"),
        ("cut in the middle", write("cut.stp", sample[: len(sample) // 2]), "read"),
        ("no shape", write("no-shape.p21", NO_SHAPE.encode()), "no shape"),
        ("upper-case extension", write("EMPTY.STP", b""), "empty"),
    ]
    for name, path, words in cases:
        code, stderr = run(path)
        lines = failure_lines(stderr)
        if code != 2:
            failures.append(f"{name}: exit code {code}, expected 2; stderr: {stderr!r}")
        elif len(lines) != 1 or os.path.basename(path) not in lines[0] or words not in lines[0]:
            failures.append(f"{name}: expected one line naming the file and '{words}', got {lines!r}")

    # Bits flipped at random: Open CASCADE reads some such files (exit 0, maybe
    # with warnings) and refuses or crashes on others (exit 2, one line).
    for seed in range(6):
        path = write(f"flipped-{seed}.stp", flipped(sample, seed, 200))
        code, stderr = run(path)
        lines = failure_lines(stderr)
        if code not in (0, 2):
            failures.append(f"flipped bits, seed {seed}: exit code {code}; stderr: {stderr[-2000:]!r}")
        elif code == 2 and (len(lines) != 1 or "flipped-" not in lines[0]):
            failures.append(f"flipped bits, seed {seed}: expected one line naming the file, got {lines!r}")

for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
