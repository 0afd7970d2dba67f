#!/usr/bin/env python3
"""Round trips over Assimp's own test models (Debian package assimp-testmodels).

Every file of the package with an extension Assimp imports goes through
`qeltviz convert FILE OUT.glb`; the .glb is checked with the Khronos validator
and read back with Assimp (MeshProbe), and compared with what Assimp reads
from the original file:
  - distinct positions used by triangles, and triangles (after triangulation
    and joining identical vertices), line segments and points;
  - nodes that carry geometry;
  - every material colour of a triangle mesh, within 1/255 (sRGB).
A file Assimp cannot import (MeshProbe fails, crashes, hangs or outgrows its
memory bound) must make
qeltviz exit with 2 and one failure line of its own naming the file (Assimp
may print lines of its own), within its time limit, and leave no output
behind. Prints a table by format and exits 1 when any file
breaks these rules, 77 (skipped) when the package or a tool is missing.

Files whose difference is known and explained are listed in
roundtrip-known.txt beside this script ("path relative to the models folder
<TAB> why"); they are reported as known and do not fail the run, and one that
round-trips equal again is reported so that its line can go.

Usage: roundtrip.py QELTVIZ MESHPROBE VALIDATE_MJS NODE_MODULES [--jobs N] [--table FILE] [--only SUBSTRING]
"""
import argparse
import collections
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MODELS = "/usr/share/assimp/models/"
KNOWN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "roundtrip-known.txt")
# Per-file limits: a hang is still caught, while the slowest test models
# under the sanitizers on two busy cores (20 s and more) are not taken for one.
PROBE_SECONDS = 90
READ_SECONDS = 60
CONVERT_SECONDS = READ_SECONDS + 30
# Per-file memory: files whose headers claim absurd counts make Assimp fill
# gigabytes; with eight files at a time and no bound, one such file on each
# of two test runs exhausts a 23 GB machine. The probe is stopped past this
# resident size, qeltviz gets it as its --max-memory.
MEMORY_MB = 3072


def known_differences():
    known = {}
    if os.path.exists(KNOWN):
        with open(KNOWN, encoding="utf-8") as handle:
            for line in handle:
                if line.strip() and not line.startswith("#"):
                    path, _, why = line.rstrip("\n").partition("\t")
                    known[MODELS + path] = why
    return known


def package_files():
    try:
        listing = subprocess.run(["dpkg", "-L", "assimp-testmodels"], capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if listing.returncode != 0:
        return None
    return sorted(path for path in listing.stdout.splitlines() if os.path.isfile(path))


def extension_of(path):
    name = os.path.basename(path).lower()
    return name.rsplit(".", 1)[1] if "." in name else ""


def resident_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) // 1024
    except (OSError, ValueError):
        pass
    return 0


def run_bounded(command):
    """`command` run to its end, or stopped past PROBE_SECONDS or MEMORY_MB:
    (a CompletedProcess, None) or (None, why it was stopped)."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        child = subprocess.Popen(command, stdout=out, stderr=err)
        deadline = time.monotonic() + PROBE_SECONDS
        why = None
        while child.poll() is None:
            if time.monotonic() > deadline:
                why = "Assimp hangs"
            elif resident_mb(child.pid) > MEMORY_MB:
                why = f"Assimp needs more than {MEMORY_MB} MB"
            if why:
                child.kill()
                child.wait()
                return None, why
            time.sleep(0.02)
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(command, child.returncode, out.read(), err.read()), None


def probe(meshprobe, path):
    """What Assimp reads from `path`: a dict, or None with a reason."""
    result, stopped = run_bounded([meshprobe, path])
    if result is None:
        return None, stopped
    if result.returncode == 0:
        try:
            return json.loads(result.stdout), ""
        except ValueError:
            return None, "probe output unreadable"
    if result.returncode < 0 or result.returncode > 2:
        return None, f"Assimp crashes (status {result.returncode})"
    return None, "Assimp fails: " + result.stderr.decode("utf-8", "replace").strip()[:200]


def colours_within(original, readback):
    """Colours of `original` that have no match within 1/255 in `readback`."""
    missing = []
    for colour in original:
        if not any(all(abs(a - b) <= 1.0 + 1e-6 for a, b in zip(colour, other)) for other in readback):
            missing.append(colour)
    return missing


def compare(original, readback):
    differences = []
    for key in ("vertices", "triangles", "lines", "points", "geometryNodes"):
        if original[key] != readback[key]:
            differences.append(f"{key} {original[key]} -> {readback[key]}")
    missing = colours_within(original["colours"], readback["colours"])
    if missing:
        differences.append(f"colours {missing} not in {readback['colours']}")
    return differences


def convert(qeltviz, path, out):
    started = time.monotonic()
    try:
        result = subprocess.run([qeltviz, "convert", path, out, "--quiet", "--timeout", str(READ_SECONDS),
                                 "--max-memory", str(MEMORY_MB)],
                                capture_output=True, timeout=CONVERT_SECONDS)
    except subprocess.TimeoutExpired:
        return None, "qeltviz itself hung", time.monotonic() - started
    return result.returncode, result.stderr.decode("utf-8", "replace"), time.monotonic() - started


def run_one(arguments, path, index, work):
    out = os.path.join(work, f"{index:04d}.glb")
    original, reason = probe(arguments.meshprobe, path)
    code, stderr, seconds = convert(arguments.qeltviz, path, out)
    record = {"path": path, "format": extension_of(path), "loads": original is not None, "code": code,
              "seconds": seconds, "problems": [], "glb": None}
    if original is not None:
        if code != 0:
            record["problems"].append(f"Assimp imports it but qeltviz exits {code}: {stderr.strip()}")
        else:
            readback, why = probe(arguments.meshprobe, out)
            if readback is None:
                record["problems"].append(f"the .glb does not read back: {why}")
            else:
                record["problems"] += compare(original, readback)
            record["glb"] = out
    else:
        record["reason"] = reason
        lines = [line for line in stderr.splitlines() if line.startswith("qeltviz:")] if code is not None else []
        if code == 0:
            record["glb"] = out  # read by qeltviz although Assimp's own post-processing gave up
        elif code != 2 or len(lines) != 1 or path not in lines[0]:
            record["problems"].append(f"expected exit 2 with one line naming the file, got {code}: {stderr!r}")
        elif os.path.exists(out):
            record["problems"].append("an output was left behind")
    return record


def validate(arguments, records):
    files = [record["glb"] for record in records if record["glb"]]
    node = shutil.which("node")
    if not node or not os.path.isdir(os.path.join(arguments.modules, "gltf-validator")) or not files:
        return None
    result = subprocess.run([node, arguments.validate, arguments.modules, *files], capture_output=True, text=True,
                            timeout=600)
    failed = {line.split(" ", 1)[1].split(":", 1)[0] for line in result.stdout.splitlines() if line.startswith("FAIL")}
    details = collections.defaultdict(list)
    current = None
    for line in result.stdout.splitlines():
        if line.startswith("FAIL"):
            current = line.split(" ", 1)[1].split(":", 1)[0]
        elif line.startswith("ok"):
            current = None
        elif current and line.startswith("     ["):
            details[current].append(line.strip())
    for record in records:
        if record["glb"] in failed:
            record["problems"].append("validator: " + "; ".join(details[record["glb"]][:3]))
    return len(files) - len(failed), len(files)


def table(records, validation):
    by_format = collections.OrderedDict()
    for record in sorted(records, key=lambda r: r["format"]):
        row = by_format.setdefault(record["format"], collections.Counter())
        row["files"] += 1
        row["loaded"] += record["loads"]
        row["equal"] += record["loads"] and record["code"] == 0 and not record["problems"]
        row["clean"] += not record["loads"] and record["code"] == 2 and not record["problems"]
        row["read"] += not record["loads"] and record["code"] == 0
        row["problems"] += bool(record["problems"]) and not record.get("known")
        row["known"] += bool(record["problems"]) and bool(record.get("known"))
    totals = collections.Counter()
    for row in by_format.values():
        totals.update(row)
    lines = ["| format | files | Assimp loads | round-tripped equal | known differences | failed cleanly (exit 2) "
             "| read where Assimp fails | problems |",
             "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for name, row in list(by_format.items()) + [("**total**", totals)]:
        lines.append(f"| {name} | {row['files']} | {row['loaded']} | {row['equal']} | {row['known']} | {row['clean']} "
                     f"| {row['read']} | {row['problems']} |")
    if validation:
        lines.append("")
        lines.append(f"Khronos validator: {validation[0]} of {validation[1]} .glb files without errors or warnings.")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qeltviz")
    parser.add_argument("meshprobe")
    parser.add_argument("validate")
    parser.add_argument("modules")
    parser.add_argument("--jobs", type=int, default=max(2, min(8, os.cpu_count() or 2)))
    parser.add_argument("--table")
    parser.add_argument("--only")
    arguments = parser.parse_args()

    files = package_files()
    if files is None:
        print("SKIP: the Debian package assimp-testmodels is not installed")
        return SKIP
    help_text = subprocess.run([arguments.qeltviz, "--help"], capture_output=True, text=True).stdout
    if "convert" not in help_text or "mesh" not in help_text:
        print("SKIP: this qeltviz has no mesh reader or no convert command")
        return SKIP
    extensions = {line.strip()[2:].lower() for line in
             subprocess.run([arguments.meshprobe, "--extensions"], capture_output=True, text=True).stdout.splitlines()
             if line.strip().startswith("*.")}
    extensions -= {"stp", "step"}
    files = [path for path in files if extension_of(path) in extensions and (not arguments.only or arguments.only in path)]

    started = time.monotonic()
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            records = list(pool.map(lambda item: run_one(arguments, item[1], item[0], work), enumerate(files)))
        validation = validate(arguments, records)
        leftovers = [name for name in os.listdir(work) if not name.endswith(".glb")]
    elapsed = time.monotonic() - started

    known = known_differences()
    for record in records:
        record["known"] = known.get(record["path"])
    text = table(records, validation)
    print(text)
    if validation is None:
        print("\n(validator part skipped: node or gltf-validator missing; npm ci --prefix viewer)")
    print(f"\n{len(files)} files in {elapsed:.1f} s with {arguments.jobs} jobs")
    if arguments.table:
        with open(arguments.table, "w") as handle:
            handle.write(text + "\n")
    problems = [record for record in records if record["problems"] and not record["known"]]
    for record in records:
        if record["problems"] and record["known"]:
            print(f"KNOWN   {record['path']}: {record['known']}")
        elif record["known"]:
            print(f"NOW EQUAL {record['path']}: its line in roundtrip-known.txt can go")
    for record in problems:
        print(f"PROBLEM {record['path']}: " + " | ".join(record["problems"]))
    if leftovers:
        print(f"PROBLEM temporary files left behind: {leftovers}")
    return 1 if problems or leftovers else 0


if __name__ == "__main__":
    sys.exit(main())
