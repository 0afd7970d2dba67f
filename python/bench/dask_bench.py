#!/usr/bin/env python3
"""200 copies of NIST CTC-01 to .glb on a local Dask cluster of 1, 2, 4 and 8
worker processes (one thread each, on 127.0.0.1) against `qeltviz convert
DIR --out-dir OUT --jobs N` at the same width, in one run. Each width: the
batch, then the cluster (started beforehand, not timed), REPEATS times in
turn; the medians are printed with files per second, the cluster's time over
the batch's, and each road's speed-up over its own width 1.

    PYTHONPATH=build/release/python python3 python/bench/dask_bench.py [FILES] [REPEATS]
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import qeltviz
import qeltviz.dask
from distributed import Client

HERE = os.path.dirname(os.path.abspath(__file__))
CTC01 = os.path.join(HERE, "..", "..", "data", "nist", "nist_ctc_01_asme1_ap242.stp")
WIDTHS = (1, 2, 4, 8)


def start_cluster(folder, workers):
    scheduler_file = os.path.join(folder, f"scheduler-{workers}.json")
    log = open(os.path.join(folder, f"cluster-{workers}.log"), "wb")
    processes = [subprocess.Popen([shutil.which("dask-scheduler"), "--host", "127.0.0.1", "--port", "0",
                                   "--scheduler-file", scheduler_file, "--no-dashboard"], stdout=log, stderr=log)]
    while not os.path.exists(scheduler_file):
        time.sleep(0.05)
    processes += [subprocess.Popen([shutil.which("dask-worker"), "--scheduler-file", scheduler_file, "--host",
                                    "127.0.0.1", "--nthreads", "1", "--no-nanny", "--no-dashboard",
                                    "--local-directory", os.path.join(folder, f"w{workers}-{i}")],
                                   stdout=log, stderr=log) for i in range(workers)]
    client = Client(scheduler_file=scheduler_file, timeout=60)
    client.wait_for_workers(workers, timeout=120)
    return client, processes, log


def stop_cluster(client, processes, log):
    client.close()
    for process in processes:
        process.send_signal(signal.SIGTERM)
    for process in processes:
        process.wait(timeout=60)
    log.close()


def timed(run, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    started = time.monotonic()
    run()
    return time.monotonic() - started


def main():
    files = int(sys.argv[1]) if len(sys.argv) > 1 else 200
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    with tempfile.TemporaryDirectory() as folder:
        inputs = os.path.join(folder, "in")
        os.makedirs(inputs)
        for i in range(files):
            shutil.copyfile(CTC01, os.path.join(inputs, f"part{i:03}.stp"))
        out = os.path.join(folder, "out")
        results = {}
        for width in WIDTHS:
            client, processes, log = start_cluster(folder, width)
            batch, cluster = [], []

            def run_batch():
                subprocess.run([qeltviz.executable(), "convert", inputs, "--out-dir", out, "--jobs", str(width),
                                "--quiet", "--report", os.devnull], check=True)

            def run_cluster():
                failed = [r for r in qeltviz.dask.convert([inputs], out, client) if r["exit_code"] != 0]
                if failed:
                    raise RuntimeError(f"{len(failed)} conversions failed, the first: {failed[0]['error']}")

            try:
                for _ in range(repeats):
                    batch.append(timed(run_batch, out))
                    cluster.append(timed(run_cluster, out))
            finally:  # no scheduler or worker outlives the run
                stop_cluster(client, processes, log)
            results[width] = statistics.median(batch), statistics.median(cluster)
        print(f"{files} copies of CTC-01, median of {repeats}; cpus {os.cpu_count()}, load {os.getloadavg()[0]:.1f}")
        print(f"{'width':>5} {'batch s':>9} {'files/s':>8} {'dask s':>9} {'files/s':>8} {'dask/batch':>10}"
              f" {'batch x':>8} {'dask x':>7}")
        for width, (batch, cluster) in results.items():
            print(f"{width:>5} {batch:>9.2f} {files / batch:>8.1f} {cluster:>9.2f} {files / cluster:>8.1f}"
                  f" {cluster / batch:>10.2f} {results[1][0] / batch:>8.2f} {results[1][1] / cluster:>7.2f}")


if __name__ == "__main__":
    main()
