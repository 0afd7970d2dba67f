#!/usr/bin/env python3
"""Runs the qeltviz executable the way a user does and checks its exit codes,
its one-line failure messages, its help, version, formats, man page and bash
completion and, when a mesh reader is built in, `info` over several files and
folders and the JSON of `info --json` (against docs/qeltviz-info.schema.json)
on small OBJ files written here; with a STEP file, its JSON too.

Usage: cli_test.py PATH/TO/qeltviz [STEP-FILE]
"""
import json
import os
import subprocess
import sys
import tempfile

from json_schema import errors as schema_errors

QELTVIZ = sys.argv[1]
STEP_FILE = sys.argv[2] if len(sys.argv) > 2 else ""
SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "qeltviz-info.schema.json")
with open(SCHEMA_PATH, encoding="utf-8") as schema_file:
    SCHEMA = json.load(schema_file)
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

    got, help_text, err = run("--help")
    check("help", got == 0 and "info FILE" in help_text and "exit codes" in help_text, f"{got} {help_text!r}")
    got, out, err = run()
    check("no arguments", got == 1 and "usage:" in err, f"{got} {err!r}")
    has_mesh = "mesh (" in help_text
    has_step = "STEP (" in help_text
    commands = [line.split()[1] for line in help_text.splitlines() if line.startswith("  qeltviz ")]

    # Every way of asking for help prints it on stdout and exits 0, before
    # anything is read (the files named need not exist).
    help_cases = [
        (["-h"], "usage: qeltviz COMMAND"),
        (["help"], "usage: qeltviz COMMAND"),
        (["help", "info"], "usage: qeltviz info FILE..."),
        (["info", "--help"], "usage: qeltviz info FILE..."),
        (["info", "-h"], "usage: qeltviz info FILE..."),
        (["info", "no-such.obj", "--json", "-h"], "usage: qeltviz info FILE..."),
    ] + [([name, "--help"], f"usage: qeltviz {name} ") for name in commands if not name.startswith("-")
         and name != "formats"]
    for arguments, expected in help_cases:
        got, out, err = run(*arguments)
        check(f"help {arguments}", got == 0 and out.startswith(expected) and err == "", f"{got} {out[:80]!r} {err!r}")
    got, out, err = run("info", "--help")
    check("command help lists the options of every command", "--max-memory MB" in out and "--json" in out, out)

    usage_cases = [
        ("unknown command", ["frobnicate", text_file], ["frobnicate"]),
        ("missing FILE", ["info"], ["missing FILE"]),
        ("unknown option", ["info", text_file, "--colour"], ["--colour"]),
        ("flag given a value", ["info", text_file, "--json=yes"], ["--json"]),
        ("option without its value", ["info", text_file, "--timeout"], ["--timeout"]),
        ("timeout not a number", ["info", text_file, "--timeout", "soon"], ["--timeout", "soon"]),
        ("timeout not positive", ["info", text_file, "--timeout", "0"], ["--timeout"]),
        ("memory not positive", ["info", text_file, "--max-memory=-5"], ["--max-memory"]),
        ("timeout beyond what the clock holds", ["info", text_file, "--timeout", "1e10"], ["--timeout", "1e9"]),
        ("memory beyond what the limit holds", ["info", text_file, "--max-memory", "1e10"], ["--max-memory", "1e9"]),
        ("formats with an argument", ["formats", text_file], ["formats takes no arguments"]),
        ("version with an argument", ["--version", "x"], ["--version takes no arguments"]),
        ("help of an unknown command", ["help", "frobnicate"], ["frobnicate"]),
        # Unknown without a mesh reader, a value outside y|z with one: a usage error either way.
        ("up axis not y or z", ["info", text_file, "--up", "x"], ["--up"]),
    ]
    for name, arguments, words in usage_cases:
        check_failure(name, arguments, 1, *words)

    # What these print goes to stdout; a stdout that takes nothing is exit code 3.
    with open("/dev/full", "w") as full:
        for arguments in (["--help"], ["info", "--help"], ["formats"], ["--version"], ["--man-page"]):
            check_failure(f"{arguments} into a full stdout", arguments, 3, "stdout", stdout=full)

    got, out, err = run("--version")
    lines = out.splitlines()
    check("version", got == 0 and lines and lines[0].startswith("qeltviz ") and "readers:" in lines
          and "writers:" in lines, f"{got} {out!r} {err!r}")
    for present, line_start in ((has_step, "  STEP         Open CASCADE 7."), (has_mesh, "  mesh         Assimp ")):
        if present:
            check(f"version names {line_start.split()[0]} and its library", any(l.startswith(line_start) for l in lines),
                  out)

    got, out, err = run("formats")
    rows = [line.split(None, 2) for line in out.splitlines() if line.startswith(".")]
    extensions = [row[0] for row in rows]
    check("formats", got == 0 and rows and all(len(row) == 3 for row in rows), f"{got} {out!r}")
    check("formats lists each extension once, sorted", extensions == sorted(set(extensions)), extensions)
    expected_rows = ([[".stp", "STEP"], [".step", "STEP"], [".p21", "STEP"]] if has_step else []) + \
                    ([[".obj", "mesh"], [".stl", "mesh"], [".glb", "mesh"]] if has_mesh else [])
    for row in expected_rows:
        check(f"formats: {row[0]} read by {row[1]}", any(r[:2] == row for r in rows), out)

    empty_folder = os.path.join(work, "empty")
    os.mkdir(empty_folder)
    input_cases = [
        ("missing file", [missing], [missing, "open"]),
        ("folder without a readable file", [empty_folder], [empty_folder, "no file in this folder"]),
        ("extension no reader takes", [text_file], [text_file, "no reader for .txt", "qeltviz formats lists"]),
    ]
    for name, arguments, words in input_cases:
        check_failure(name, ["info", *arguments], 2, *words)
        check_failure(name + " (--json)", ["info", *arguments, "--json"], 2, *words)

    check_failure("a file named -h after --", ["info", "--", "-h"], 2, "-h: open")
    if os.geteuid() != 0:  # root lists any folder
        locked = os.path.join(work, "locked")
        os.mkdir(locked, 0o000)
        check_failure("a folder that cannot be listed", ["info", locked], 2, "locked: open: Permission denied")
        os.chmod(locked, 0o755)
    if not has_mesh:
        unread = os.path.join(work, "unread.obj")
        with open(unread, "w") as handle:
            handle.write("v 0 0 0\n")
        check_failure("an OBJ file without the mesh reader", ["info", unread], 2, "mesh reader", "libassimp-dev")
    if has_mesh:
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
            check("json schema", not schema_errors(document, SCHEMA), schema_errors(document, SCHEMA)[:5])
        got, out, err = run("info", obj)
        check("info text", got == 0 and "mesh body" in out, f"exit {got}: {out!r} {err!r}")
        check_failure("a memory limit below what the reader needs", ["info", obj, "--max-memory", "5"], 2,
                      "limit 5 MB", "--max-memory")
        check("no empty fields in the text", "PID -" not in out and '""' not in out and "views and captures:\n  none" in out,
              out)

        # Several files and folders: each read on its own, the worst exit code.
        folder = os.path.join(work, "models")
        os.mkdir(folder)
        for name in ("b.obj", "a.obj"):
            with open(os.path.join(folder, name), "w") as handle:
                handle.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        with open(os.path.join(folder, "readme.txt"), "w") as handle:
            handle.write("not a model\n")
        first, second = os.path.join(folder, "a.obj"), os.path.join(folder, "b.obj")
        got, out, err = run("info", folder)
        check("info FOLDER: its files in order", got == 0 and out.startswith(f"== {first}\n")
              and f"\n\n== {second}\n" in out, f"{got} {out!r}")
        check("info FOLDER: says what it left out", "1 entry that no reader takes left out" in err, err)
        got, out, err = run("info", folder, "--quiet")
        check("info FOLDER --quiet", got == 0 and err == "", err)
        # A name from the folder reaches the terminal with its control characters escaped.
        odd = os.path.join(work, "odd")
        os.mkdir(odd)
        with open(os.path.join(odd, "red\x1b[31m.obj"), "w") as handle:
            handle.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        with open(os.path.join(odd, "plain.obj"), "w") as handle:
            handle.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
        got, out, err = run("info", odd)
        check("info FOLDER: names escaped", got == 0 and "\x1b" not in out and "red\\u001b[31m.obj" in out,
              f"{got} {out!r}")
        got, out, err = run("info", obj, missing, second, "--json")
        documents = [json.loads(line) for line in out.splitlines()]
        check("info FILE... --json: one object per line for each file read",
              got == 2 and [d["file"] for d in documents] == [obj, second], f"{got} {out!r}")
        check("info FILE...: the missing one named", err.count("qeltviz:") == 1 and missing in err, err)

        # --up: the file's up axis; OBJ and STL files state none, so +Z unless told.
        stl = os.path.join(work, "facet.stl")
        with open(stl, "w") as handle:
            handle.write("solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                         "endloop\nendfacet\nendsolid s\n")
        turned = [[1, 0, 0], [0, 0, -1], [0, 1, 0]]
        for model_file in (obj, stl):
            for arguments, expected in (([], None), (["--up", "z"], None), (["--up=y"], turned)):
                got, out, err = run("info", model_file, "--json", *arguments)
                transform = json.loads(out)["tree"][0]["children"][0]["transform"] if got == 0 else "failed"
                check(f"up axis of {os.path.basename(model_file)} {arguments}",
                      (transform or {}).get("matrix") == expected if expected else transform is None,
                      f"{got} {transform} {err!r}")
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

    if has_step and STEP_FILE:
        got, out, err = run("info", STEP_FILE, "--json", "--quiet")
        check("STEP json schema", got == 0 and not schema_errors(json.loads(out), SCHEMA),
              schema_errors(json.loads(out), SCHEMA)[:5] if got == 0 else err)
        got, out, err = run("info", STEP_FILE, "--quiet")
        capture_lines = [line for line in out.splitlines() if line.startswith("    annotations")]
        check("STEP capture line without empty lists", capture_lines and all(
            not line.endswith(" ") and "; bodies ;" not in line for line in capture_lines), capture_lines)
        # CTC-01 draws 23 annotations (its DRAUGHTING_CALLOUTs); each shows in a PMI body.
        check("STEP annotation counts", "annotations: 23 in the file, 23 shown in PMI bodies" in out.splitlines(),
              [line for line in out.splitlines() if line.startswith("annotations")])

    # The man page and the completion come from the same table as --help.
    got, man, err = run("--man-page")
    check("man page", got == 0 and man.startswith(".TH QELTVIZ 1") and ".SH EXIT STATUS" in man, man[:200])
    for name in commands:
        check(f"man page names {name}", f".B {name.replace('-', chr(92) + '-')}" in man, name)
    check("man page has convert's options over many inputs", ".B \\-\\-jobs N" in man,
          [line for line in man.splitlines() if "jobs" in line])
    got, completion, err = run("--bash-completion")
    check("bash completion", got == 0 and "complete -F _qeltviz qeltviz" in completion, completion[-200:])
    script = os.path.join(work, "completion.bash")
    with open(script, "w") as handle:
        handle.write(completion)
    completion_cases = [
        (["qeltviz", "in"], ["info"]),
        (["qeltviz", "--v"], ["--version"]),
        (["qeltviz", "info", "x.obj", "--js"], ["--json"]),
        (["qeltviz", "convert", "x.obj", "--jo"], ["--jobs"]),
        (["qeltviz", "info", "x.obj", "--jo"], []),
        (["qeltviz", "info", "--timeout", ""], []),
    ] + ([(["qeltviz", "info", "x.obj", "--up", ""], ["y", "z"])] if has_mesh else [])
    for words, expected in completion_cases:
        line = " ".join(f"'{w}'" for w in words)
        program = (f"source {script}; COMP_WORDS=({line}); COMP_CWORD={len(words) - 1}; _qeltviz; "
                   'printf "%s\\n" "${COMPREPLY[@]}"')
        result = subprocess.run(["bash", "-c", program], capture_output=True, text=True, timeout=30, cwd=work)
        offered = [w for w in result.stdout.split("\n") if w]
        check(f"completion of {words}", result.returncode == 0 and offered == expected,
              f"{offered} {result.stderr!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("qeltviz command line: all checks passed")
