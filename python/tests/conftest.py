"""Fixtures of the qeltviz package's tests. ctest runs them with the build
tree's package on PYTHONPATH and QELT_SAMPLE_DIR naming data/nist."""
import os
import subprocess

import pytest

import qeltviz

# Under AddressSanitizer the interpreter runs without the leak check; the
# qeltviz children it starts get theirs back (python/CMakeLists.txt).
SANITIZED = "QELT_CHILD_ASAN_OPTIONS" in os.environ
if SANITIZED:
    os.environ["ASAN_OPTIONS"] = os.environ["QELT_CHILD_ASAN_OPTIONS"]
# A crash as the tool reports it; under AddressSanitizer the sanitizer's
# report ends the child with its own exit status instead of the signal.
CRASH_WORDS = ": read: " if SANITIZED else ": read: crashed (signal"



def interpreter_env():
    """The environment for another Python process the tests start (a Dask
    scheduler or worker, qeltviz-dask): under AddressSanitizer it too runs
    without the leak check, as this one does."""
    env = dict(os.environ)
    if SANITIZED:
        env["ASAN_OPTIONS"] = os.environ["QELT_CHILD_ASAN_OPTIONS"] + ":detect_leaks=0"
    return env


SAMPLES = os.environ.get("QELT_SAMPLE_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "data", "nist"))
CTC01 = os.path.join(SAMPLES, "nist_ctc_01_asme1_ap242.stp")
CTC02 = os.path.join(SAMPLES, "nist_ctc_02_asme1_ap242-e1.stp")

TRIANGLE_OBJ = "o T\nv 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\n"
# This PLY header makes the mesh reader read far past its buffer: a crash.
CRASHER_PLY = b"ply\nformat ascii 1.0\nelement vertex 99999999999\n\x00\xff garbage"


def needs(extension):
    return pytest.mark.skipif(extension not in qeltviz.extensions(), reason=f"no reader for .{extension} built")


def tool(*arguments):
    """Runs the qeltviz program; returns (exit code, stdout, stderr)."""
    result = subprocess.run([qeltviz.executable(), *arguments], capture_output=True, timeout=300)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def write_hanging_obj(folder):
    """An OBJ whose material library is a FIFO that nobody writes: the mesh
    reader blocks for ever opening it."""
    os.mkfifo(os.path.join(folder, "blocked.mtl"))
    path = os.path.join(folder, "hang.obj")
    with open(path, "w") as handle:
        handle.write("mtllib blocked.mtl\n" + TRIANGLE_OBJ.replace("f ", "usemtl m\nf ", 1))
    return path
