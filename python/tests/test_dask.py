"""qeltviz.dask on a real cluster on this machine: a scheduler and three
worker processes on the loopback address, 60 inputs with a crashing, a
hanging and an unreadable file among them, and one worker killed while it
converts. Every good input is converted once, whole; the three bad ones are
reported; nothing half-written and no process is left behind; a rerun skips
what is done."""
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import pytest

import qeltviz
from conftest import CRASH_WORDS, CRASHER_PLY, CTC01, SANITIZED, interpreter_env, needs, write_hanging_obj

distributed = pytest.importorskip("distributed")
import qeltviz.dask  # noqa: E402  (after the skip: it needs distributed)

pytestmark = [needs("stp"), needs("ply")]

GOOD = 57
# Long enough for CTC-01 on a loaded machine (and under the sanitizers); the
# hanging file costs it once.
TIMEOUT = 180 if SANITIZED else 60


def processes():
    """{pid: (parent pid, command line)} of every process."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    command = cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace")
                if fields[0] != "Z":
                    found[int(entry)] = (int(fields[1]), command)
            except OSError:
                pass
    return found


def descendants(pid, table):
    children = {p for p, (parent, _) in table.items() if parent == pid}
    for child in list(children):
        children |= descendants(child, table)
    return children


class Cluster:
    """A scheduler and workers started as their own processes, as on machines."""

    def __init__(self, folder, workers):
        self.folder = folder
        self.scheduler_file = str(folder / "scheduler.json")
        env = interpreter_env()
        self.log = open(folder / "cluster.log", "wb")
        common = ["--no-dashboard"]
        self.scheduler = subprocess.Popen(
            [shutil.which("dask-scheduler"), "--host", "127.0.0.1", "--port", "0", "--scheduler-file",
             self.scheduler_file, *common], stdout=self.log, stderr=self.log, env=env)
        self.workers = [
            subprocess.Popen([shutil.which("dask-worker"), "--scheduler-file", self.scheduler_file, "--host",
                              "127.0.0.1", "--nthreads", "1", "--no-nanny", "--name", f"worker{i}",
                              "--local-directory", str(folder / f"worker{i}"), "--death-timeout", "60", *common],
                             stdout=self.log, stderr=self.log, env=env) for i in range(workers)]
        deadline = time.monotonic() + 60
        while not os.path.exists(self.scheduler_file) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.client = distributed.Client(scheduler_file=self.scheduler_file, timeout=60)
        self.client.wait_for_workers(workers, timeout=120)

    def all_pids(self):
        return [self.scheduler.pid] + [worker.pid for worker in self.workers]

    def close(self):
        self.client.close()
        for process in self.workers + [self.scheduler]:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in self.workers + [self.scheduler]:
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()


def kill_when_converting(worker, killed):
    """Kills the worker as soon as a qeltviz conversion runs under it."""
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline and worker.poll() is None:
        table = processes()
        if any("qeltviz" in table[pid][1] and " convert " in table[pid][1]
               for pid in descendants(worker.pid, table) if pid in table):
            worker.kill()
            killed.set()
            return
        time.sleep(0.01)


@pytest.fixture(scope="module")
def converted(tmp_path_factory):
    folder = tmp_path_factory.mktemp("dask")
    good_dir = folder / "good"
    bad_dir = folder / "bad"
    good_dir.mkdir()
    bad_dir.mkdir()
    goods = []
    for i in range(GOOD):
        path = good_dir / f"part{i:02}.stp"
        shutil.copyfile(CTC01, path)
        goods.append(str(path))
    crasher = bad_dir / "crasher.ply"
    crasher.write_bytes(CRASHER_PLY)
    hanging = write_hanging_obj(str(bad_dir))
    unreadable = bad_dir / "unreadable.stp"
    unreadable.write_text("ISO-10303-21;\nthis is not a STEP exchange structure\n")
    inputs = goods[:20] + [str(crasher)] + goods[20:40] + [hanging] + goods[40:] + [str(unreadable)]
    out = folder / "out"
    cluster = Cluster(folder, 3)
    killed = threading.Event()
    killer = threading.Thread(target=kill_when_converting, args=(cluster.workers[0], killed))
    killer.start()
    started = time.monotonic()
    records = qeltviz.dask.convert(inputs, str(out), cluster.client, timeout=TIMEOUT)
    took = time.monotonic() - started
    killer.join()
    yield {"folder": folder, "inputs": inputs, "goods": goods, "out": out, "records": records, "cluster": cluster,
           "killed": killed.is_set(), "took": took,
           "bad": {"crash": str(crasher), "hang": hanging, "unreadable": str(unreadable)}}
    pids = cluster.all_pids()
    cluster.close()
    table = processes()
    left = [pid for pid in pids if pid in table] + [
        pid for pid, (_, command) in table.items() if str(folder) in command and pid != os.getpid()]
    assert left == [], f"processes left behind: {[table.get(pid) for pid in left]}"


def test_every_good_input_is_converted_once_and_whole(converted):
    records = converted["records"]
    assert converted["killed"], "no worker was killed while converting"
    assert [r["file"] for r in records] == [os.path.abspath(p) for p in converted["inputs"]]
    goods = [r for r in records if r["file"] in set(converted["goods"])]
    assert len(goods) == GOOD
    for record in goods:
        assert (record["exit_code"], record["status"], record["error"]) == (0, "converted", None), record
        assert record["counts"]["faces"] == 117 and record["counts"]["pmiBodies"] == 23
        assert qeltviz.dask.is_complete(record["output"], record["file"]), record["output"]
        with open(record["output"], "rb") as handle:
            glb = handle.read()
        assert json.loads(glb[20:20 + int.from_bytes(glb[12:16], "little")])["asset"]["version"] == "2.0"
    # The task of the killed worker ran again elsewhere: a second attempt,
    # and no file needed more than two.
    attempts = sorted(r["attempt"] for r in goods)
    assert attempts[-1] == 2 and set(attempts) <= {1, 2}, attempts
    assert len({r["worker"] for r in goods}) >= 2


def test_the_three_bad_inputs_are_reported(converted):
    by_file = {r["file"]: r for r in converted["records"]}
    cases = [("crash", "failed" if SANITIZED else "crashed", CRASH_WORDS),
             ("hang", "timed out", f"did not finish within {TIMEOUT} s"),
             ("unreadable", "failed", "STEP reader")]
    for name, status, words in cases:
        record = by_file[os.path.abspath(converted["bad"][name])]
        assert (record["exit_code"], record["status"]) == (2, status), record
        assert words in record["error"] and record["file"] in record["error"], record
        assert not os.path.exists(record["output"])


def test_nothing_half_written_and_the_report_on_disk(converted):
    out = converted["out"]
    hidden = [os.path.join(root, name) for root, folders, names in os.walk(out)
              for name in names + folders if name.startswith(".")]
    assert hidden == []
    with open(out / qeltviz.dask.REPORT_NAME) as handle:
        assert [json.loads(line) for line in handle] == converted["records"]


def test_a_rerun_skips_complete_outputs_newer_than_their_input(converted):
    touched = converted["goods"][3]
    later = time.time() + 5
    os.utime(touched, (later, later))
    command = [os.path.join(os.path.dirname(os.path.dirname(qeltviz.__file__)), "qeltviz-dask"),
               converted["cluster"].scheduler_file, str(converted["folder"] / "good"), "--out-dir",
               str(converted["out"]), "--report", str(converted["folder"] / "rerun.jsonl")]
    result = subprocess.run(command, capture_output=True, timeout=300, env=interpreter_env())
    assert result.returncode == 0, result.stderr
    with open(converted["folder"] / "rerun.jsonl") as handle:
        records = {r["file"]: r for r in map(json.loads, handle)}
    assert len(records) == GOOD
    assert records[os.path.abspath(touched)]["status"] == "converted"
    assert sum(r["status"] == "skipped" for r in records.values()) == GOOD - 1
    assert b"1 converted, 56 skipped, 0 failed" in result.stderr


def test_a_file_cut_off_twice_is_reported_not_retried(tmp_path):
    state = tmp_path / "state"
    state.mkdir()
    output = str(tmp_path / "x.glb")
    for _ in range(qeltviz.dask.MAX_ATTEMPTS):  # two attempts whose workers died
        qeltviz.dask._claim_attempt(str(state), qeltviz.dask.hashlib.sha1(output.encode()).hexdigest())
    record = qeltviz.dask.convert_one(CTC01, output, {}, str(state))
    assert (record["exit_code"], record["status"], record["attempt"]) == (2, "cut off", 2)
    assert "not tried again" in record["error"] and not os.path.exists(output)
