"""The visualization model of CAD and mesh files, from Python.

    import qeltviz
    model = qeltviz.read("part.stp")
    for body in model.pmi:
        print(body.pid, [text.text for text in body.texts])
    model.write_gltf("part.glb")

docs/python.md describes the API. `read` reads in a child process first
(isolated=True), so a reader that crashes or hangs on a bad file raises
ReadError instead of taking the interpreter down.
"""
import json
import os
import subprocess

from . import _paths
from ._qeltviz import Capture, Camera, Body, Error, Face, Node, ReadError, Text, View, Wire, WriteError
from ._qeltviz import Model as _Model
from ._qeltviz import extensions
from ._qeltviz import read as _read_here

__all__ = ["read", "Model", "Node", "Body", "Face", "Wire", "Text", "View", "Capture", "Camera", "Error",
           "ReadError", "WriteError", "extensions", "executable"]


def executable():
    """The qeltviz program this package runs in child processes
    (QELTVIZ in the environment overrides it)."""
    return os.environ.get("QELTVIZ") or _paths.QELTVIZ


def _identity(path):
    status = os.stat(path)
    return status.st_dev, status.st_ino, status.st_size, status.st_mtime_ns


def _failure_line(stderr, path):
    """The tool's failure line: the last "qeltviz: " line that is not a warning."""
    lines = [line for line in stderr.splitlines() if line.startswith("qeltviz: ") and ": warning: " not in line]
    return lines[-1] if lines else f"qeltviz: {path}: read: failed without a message"


def _read_in_child(path, timeout, max_memory):
    """Reads the file with `qeltviz info` in a child process, under the time
    and memory limits; raises ReadError with the tool's line when it fails."""
    command = [executable(), "info", path, "--quiet"]
    if timeout is not None:
        command += ["--timeout", repr(float(timeout))]
    if max_memory is not None:
        command += ["--max-memory", repr(float(max_memory))]
    # The tool enforces the time limit; this one only guards against a tool
    # that cannot start its own.
    guard = (float(timeout) if timeout is not None else 600.0) + 60.0
    try:
        result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=guard)
    except OSError as error:
        raise ReadError(f"qeltviz: {path}: read: cannot start {command[0]}: {error.strerror}") from None
    except subprocess.TimeoutExpired:
        raise ReadError(f"qeltviz: {path}: read: did not finish within {guard:g} s") from None
    if result.returncode != 0:
        raise ReadError(_failure_line(result.stderr.decode("utf-8", "replace"), path))


def read(path, *, timeout=None, max_memory=None, isolated=True):
    """Reads a STEP or mesh file into a Model.

    isolated=True (the default) first reads the file in a child process
    (the qeltviz tool, with `timeout` in seconds and `max_memory` in
    megabytes as its --timeout and --max-memory), so that a reader which
    crashes, hangs or runs out of memory raises ReadError with the tool's
    message; once the child has read it whole, the file is read again into
    this process. A file that changes in between raises ReadError.
    isolated=False reads only in this process: faster, for trusted files, and
    a reader crash ends the interpreter; timeout and max_memory need
    isolated=True. The GIL is released while reading.
    """
    path = os.fspath(path)
    if not isolated:
        if timeout is not None or max_memory is not None:
            raise ValueError("timeout and max_memory limit the child process of isolated=True")
        return Model(_read_here(path))
    try:
        before = _identity(path)
    except OSError as error:
        raise ReadError(f"qeltviz: {path}: open: {error.strerror}") from None
    _read_in_child(path, timeout, max_memory)
    model = Model(_read_here(path))
    try:
        unchanged = _identity(path) == before
    except OSError:
        unchanged = False
    if not unchanged:
        raise ReadError(f"qeltviz: {path}: read: the file changed while it was read")
    return model


class Model:
    """A model read from a file. Every object taken from it (nodes, bodies,
    numpy views of its blocks) keeps the model alive on its own."""

    def __init__(self, native):
        self._native = native

    file = property(lambda self: self._native.file, doc="The path it was read from.")
    unit = property(lambda self: self._native.unit, doc='The document unit: "mm", "inch", ...')
    root = property(lambda self: self._native.root, doc="The scene root Node.")
    warnings = property(lambda self: self._native.warnings, doc="What the reader skipped past, one line each.")
    pmi = property(lambda self: self._native.pmi, doc="Every PMI body, once each, in scene order.")
    views = property(lambda self: self._native.views, doc="The saved views.")
    captures = property(lambda self: self._native.captures, doc="The captures, each with its camera.")

    def info(self):
        """The dict `qeltviz info --json FILE` prints (docs/qeltviz.md)."""
        return json.loads(self._native.info_json())

    def nodes(self):
        """Every node of the scene, depth first, the root first."""
        pending = [self.root]
        while pending:
            node = pending.pop()
            yield node
            pending.extend(reversed(node.children))

    def write_gltf(self, path, *, keep_hidden=False, separate_buffer=False):
        """Writes glTF 2.0: path.glb, or path.gltf with its buffer embedded (or
        in path.bin with separate_buffer). The options are qeltviz convert's.
        Returns the writer's warnings; WriteError when it cannot be written."""
        return self._native.write_gltf(os.fspath(path), keep_hidden, separate_buffer)

    def to_glb(self, *, keep_hidden=False):
        """The model as the bytes of a .glb, written in memory."""
        return self._native.to_glb(keep_hidden)

    def write_svg(self, folder):
        """One SVG per PMI body into folder (made when missing); returns the paths."""
        return self._native.write_svg(os.fspath(folder))

    def write_page(self, path):
        """The offline viewer page of the model, as qeltviz view writes it."""
        self._native.write_page(os.fspath(path))

    def __repr__(self):
        return f"<qeltviz.Model {self.file!r}>"
