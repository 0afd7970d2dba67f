"""Conversion of many files across the workers of a Dask cluster.

    from distributed import Client
    import qeltviz.dask
    records = qeltviz.dask.convert(["vault/"], "web/", Client("tcp://scheduler:8786"), timeout=300)

Every input becomes one task; a task runs `qeltviz convert INPUT --out-dir`
in a child process on its worker, so a file that crashes or hangs its reader
costs only that child, and the output appears whole (temporary name, then
rename) or not at all. The task's record is the tool's report line (file,
output, exit_code, status, seconds, counts, warnings, error) plus the worker
and the attempt. A worker that dies has its tasks rerun elsewhere by the
scheduler; a file whose conversion was cut off twice is reported as failed
and not tried again. A file whose output is already there, whole and newer
than the input, is skipped without a task. docs/python.md has more.
"""
import hashlib
import json
import os
import shutil
import socket
import subprocess
import time
import uuid

from . import executable

__all__ = ["convert", "find_inputs", "output_path", "is_complete"]

MAX_ATTEMPTS = 2
REPORT_NAME = "qeltviz-report.jsonl"
_STATE_DIR = ".qeltviz-dask"


def _readable_extensions():
    from . import extensions
    return set(extensions())


def find_inputs(inputs, out_dir, fmt="glb"):
    """(input, output) pairs: each file as given, and every file a reader
    takes under each folder at any depth, named as `qeltviz convert
    --out-dir` names them (the path below the folder, the extension fmt).
    ValueError when two inputs would write one output."""
    if isinstance(inputs, (str, os.PathLike)):
        inputs = [inputs]
    known = _readable_extensions()
    pairs, writers = [], {}
    for given in map(os.fspath, inputs):
        if os.path.isdir(given):
            found = []
            for root, folders, names in os.walk(given):
                folders.sort()
                for name in names:
                    if os.path.splitext(name)[1][1:].lower() in known:
                        path = os.path.join(root, name)
                        found.append((path, os.path.relpath(path, given)))
            found.sort()
        else:
            found = [(given, os.path.basename(given))]
        for path, relative in found:
            output = os.path.normpath(os.path.join(out_dir, os.path.splitext(relative)[0] + "." + fmt))
            if output in writers:
                raise ValueError(f"{writers[output]} and {path} would both be written to {output}")
            writers[output] = path
            pairs.append((path, output))
    return pairs


def output_path(input_path, out_dir, fmt="glb"):
    """Where the output of one file given by itself goes."""
    return os.path.join(out_dir, os.path.splitext(os.path.basename(input_path))[0] + "." + fmt)


def is_complete(output, input_path):
    """Whether output is there, whole and newer than the input: a .glb whose
    header length is its size, a .gltf that parses as JSON."""
    try:
        if os.stat(output).st_mtime_ns <= os.stat(input_path).st_mtime_ns:
            return False
        with open(output, "rb") as handle:
            if output.endswith(".glb"):
                header = handle.read(12)
                return (len(header) == 12 and header[:4] == b"glTF"
                        and int.from_bytes(header[8:12], "little") == os.path.getsize(output))
            json.load(handle)
            return True
    except (OSError, ValueError):
        return False


def _command(input_path, output, options):
    command = [options.get("qeltviz") or executable(), "convert", input_path, "--out-dir", os.path.dirname(output),
               "--jobs", "1", "--format", output.rsplit(".", 1)[1], "--quiet"]
    for name, flag in (("timeout", "--timeout"), ("max_memory", "--max-memory")):
        if options.get(name) is not None:
            command += [flag, repr(float(options[name]))]
    if options.get("keep_hidden"):
        command.append("--keep-hidden")
    # The conversion dies with the worker that started it, so a killed
    # worker leaves no conversion running (setpriv is in Debian's util-linux).
    setpriv = shutil.which("setpriv")
    return ([setpriv, "--pdeathsig", "KILL", "--"] if setpriv else []) + command


def _claim_attempt(state, key):
    """The number of this attempt at the file in this run (1, 2, ...)."""
    for attempt in range(1, 1000):
        try:
            os.close(os.open(os.path.join(state, f"{key}.attempt-{attempt}"), os.O_CREAT | os.O_EXCL | os.O_WRONLY))
            return attempt
        except FileExistsError:
            continue
    return 1000


def _write_whole(path, text):
    temporary = f"{path}.{os.getpid()}.tmp"
    with open(temporary, "w") as handle:
        handle.write(text)
    os.replace(temporary, path)


def _remove_stale_temporaries(output):
    folder, name = os.path.split(output)
    prefix = f".{name}.qeltviz-"
    try:
        for entry in os.listdir(folder or "."):
            if entry.startswith(prefix) and entry.endswith(".tmp"):
                os.remove(os.path.join(folder, entry))
    except OSError:
        pass


def _worker_address():
    try:
        from distributed import get_worker
        return get_worker().address
    except (ImportError, ValueError):
        return socket.gethostname()


def _failure(input_path, output, error, status="failed"):
    return {"file": input_path, "output": output, "exit_code": 2, "status": status, "seconds": 0.0,
            "counts": None, "warnings": [], "error": error}


def convert_one(input_path, output, options, state):
    """The task: converts one file in a child process; returns its record.
    `state` is the run's folder of attempt and done markers: a conversion
    that finished is not done again when the scheduler reruns the task (its
    worker died before the result was fetched), and a file whose attempts
    were cut off MAX_ATTEMPTS times is reported instead of tried again."""
    key = hashlib.sha1(output.encode()).hexdigest()
    done = os.path.join(state, key + ".done")
    if os.path.exists(done):
        with open(done) as handle:
            return json.load(handle)
    attempt = _claim_attempt(state, key)
    if attempt > MAX_ATTEMPTS:
        return dict(_failure(input_path, output, f"qeltviz: {input_path}: convert: cut off {attempt - 1} times "
                             "(its worker died each time); not tried again", "cut off"), attempt=attempt - 1)
    _remove_stale_temporaries(output)  # left by an attempt whose worker was killed
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    started = time.monotonic()
    guard = (float(options["timeout"]) if options.get("timeout") is not None else 600.0) + 120.0
    try:
        result = subprocess.run(_command(input_path, output, options), stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=guard)
        lines = result.stdout.decode("utf-8", "replace").splitlines()
        if result.returncode == 1 or not lines:
            record = _failure(input_path, output, result.stderr.decode("utf-8", "replace").strip()
                              or f"qeltviz: {input_path}: convert: exit code {result.returncode} without a report")
        else:
            record = json.loads(lines[-1])
    except (OSError, subprocess.TimeoutExpired, ValueError) as error:
        record = _failure(input_path, output, f"qeltviz: {input_path}: convert: {error}")
    record.update(file=input_path, output=output, attempt=attempt, worker=_worker_address(),
                  task_seconds=time.monotonic() - started)
    _write_whole(done, json.dumps(record))
    return record


def convert(inputs, out_dir, client, *, report=None, **options):
    """Converts every input (files and folders, as find_inputs) into out_dir
    on the cluster behind `client`, one task a file. Options as qeltviz
    convert's: format ("glb" or "gltf"), timeout (seconds), max_memory (MB),
    keep_hidden; qeltviz names the program on the workers (default: this
    package's). Returns the records, one per input in input order (skipped
    files with status "skipped"), and writes them as JSON lines to `report`
    (default out_dir/qeltviz-report.jsonl), whole at the end."""
    from distributed import as_completed

    fmt = options.pop("format", "glb")
    if fmt not in ("glb", "gltf"):
        raise ValueError(f'format is "glb" or "gltf", not {fmt!r}')
    unknown = set(options) - {"timeout", "max_memory", "keep_hidden", "qeltviz"}
    if unknown:
        raise TypeError(f"unknown options: {', '.join(sorted(unknown))}")
    out_dir = os.path.abspath(out_dir)
    pairs = [(os.path.abspath(i), o) for i, o in find_inputs(inputs, out_dir, fmt)]
    state = os.path.join(out_dir, _STATE_DIR, uuid.uuid4().hex)
    os.makedirs(state)
    records = {}
    try:
        futures = {}
        for input_path, output in pairs:
            if is_complete(output, input_path):
                records[output] = {"file": input_path, "output": output, "exit_code": 0, "status": "skipped",
                                   "seconds": 0.0, "counts": None, "warnings": [], "error": None}
                continue
            future = client.submit(convert_one, input_path, output, options, state, pure=False,
                                   key=f"qeltviz-convert-{uuid.uuid4().hex}")
            futures[future.key] = (future, input_path, output)
        for future in as_completed([f for f, _, _ in futures.values()]):
            _, input_path, output = futures.pop(future.key)
            try:
                records[output] = future.result()
            except Exception as error:  # KilledWorker: the scheduler gave up on it
                records[output] = _failure(input_path, output, f"qeltviz: {input_path}: convert: {error!r}",
                                           "cut off")
            future.release()  # its result leaves the worker: a worker lost later has nothing of it to redo
    finally:
        shutil.rmtree(state, ignore_errors=True)
        try:
            os.rmdir(os.path.dirname(state))
        except OSError:
            pass
    ordered = [records[output] for _, output in pairs]
    report = report or os.path.join(out_dir, REPORT_NAME)
    _write_whole(report, "".join(json.dumps(record) + "\n" for record in ordered))
    return ordered
