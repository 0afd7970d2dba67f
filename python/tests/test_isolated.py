"""Reads in a child process: a reader that crashes or hangs raises ReadError
with the tool's own line, and the interpreter carries on."""
import os
import subprocess
import sys
import time

import pytest

import qeltviz
from conftest import CRASH_WORDS, CRASHER_PLY, CTC01, TRIANGLE_OBJ, needs, tool, write_hanging_obj

pytestmark = needs("ply")


def tool_failure(path):
    code, _, err = tool("info", path, "--quiet")
    assert code == 2
    (line,) = [line for line in err.splitlines() if line.startswith("qeltviz: ")]
    return line


def test_a_reader_crash_raises_read_error_with_the_tools_line(tmp_path):
    crasher = tmp_path / "crasher.ply"
    crasher.write_bytes(CRASHER_PLY)
    with pytest.raises(qeltviz.ReadError) as raised:
        qeltviz.read(crasher)
    assert str(raised.value) == tool_failure(str(crasher))
    assert CRASH_WORDS in str(raised.value)
    # The interpreter lives on and reads the next file.
    good = tmp_path / "good.obj"
    good.write_text(TRIANGLE_OBJ)
    assert qeltviz.read(good).info()["counts"]["triangles"] == 1


def test_the_same_crash_without_isolation_ends_the_interpreter(tmp_path):
    crasher = tmp_path / "crasher.ply"
    crasher.write_bytes(CRASHER_PLY)
    script = f"import qeltviz; qeltviz.read({str(crasher)!r}, isolated=False); print('survived')"
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=120)
    assert result.returncode != 0 and b"survived" not in result.stdout


def test_a_hanging_reader_raises_read_error_at_the_timeout(tmp_path):
    hanging = write_hanging_obj(str(tmp_path))
    started = time.monotonic()
    with pytest.raises(qeltviz.ReadError) as raised:
        qeltviz.read(hanging, timeout=1)
    assert time.monotonic() - started < 30
    assert str(raised.value) == f"qeltviz: {hanging}: read: did not finish within 1 s (--timeout)"


@pytest.mark.parametrize("name, words", [
    ("missing.obj", ": open: No such file or directory"),
    ("notes.txt", ": read: no reader for .txt"),
    ("broken.ply", ": read (mesh reader): "),
])
@pytest.mark.parametrize("isolated", [True, False])
def test_unreadable_files_raise_read_error(tmp_path, name, words, isolated):
    path = tmp_path / name
    if name == "notes.txt":
        path.write_text("not a model\n")
    elif name == "broken.ply":
        path.write_bytes(b"ply\nformat ascii 1.0\nend_header\n")
    with pytest.raises(qeltviz.ReadError) as raised:
        qeltviz.read(path, isolated=isolated)
    assert str(raised.value).startswith(f"qeltviz: {path}") and words in str(raised.value)


def test_limits_belong_to_the_child(tmp_path):
    with pytest.raises(ValueError):
        qeltviz.read(CTC01, timeout=5, isolated=False)


def test_read_error_is_a_qeltviz_error():
    assert issubclass(qeltviz.ReadError, qeltviz.Error) and issubclass(qeltviz.WriteError, qeltviz.Error)
    assert issubclass(qeltviz.Error, RuntimeError)
