#!/usr/bin/env python3
"""Runs `qeltviz view` and `qeltviz svg` on CTC-01 as a user does: their usage
errors, output paths that cannot be written (exit 3, nothing left behind) and
the files they write. Exits 77 (skipped) when qeltviz has no STEP reader.

Usage: view_svg_cli_test.py PATH/TO/qeltviz PATH/TO/ctc01.stp
"""
import os
import subprocess
import sys
import tempfile

QELTVIZ, CTC01 = sys.argv[1], sys.argv[2]
failures = []


def run(*arguments):
    result = subprocess.run([QELTVIZ, *arguments], capture_output=True, timeout=120)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


help_code, help_text, _ = run("--help")
if "STEP" not in help_text or not os.path.exists(CTC01):
    print("skipped: qeltviz has no STEP reader or CTC-01 is missing")
    sys.exit(77)
if "view" not in help_text or "svg" not in help_text:
    print("qeltviz lists no view or svg command")
    sys.exit(1)
_, _, probe = run("view", CTC01, "a.html", "b.html")
if "built without" in probe:
    print("skipped: " + probe.strip())
    sys.exit(77)

with tempfile.TemporaryDirectory() as work:
    plain_file = os.path.join(work, "plain.txt")
    with open(plain_file, "w") as handle:
        handle.write("x\n")
    folder_named_html = os.path.join(work, "folder.html")
    os.mkdir(folder_named_html)
    # Where `view --separate` would put the .glb of taken.html.
    folder_named_glb = os.path.join(work, "taken.glb")
    os.mkdir(folder_named_glb)
    below_file = os.path.join(plain_file, "deeper")

    cases = [
        # name, arguments, exit code, words in the one failure line
        ("view without OUT", ["view", CTC01], 1, ["OUT.html"]),
        ("view to another extension", ["view", CTC01, os.path.join(work, "page.txt")], 1, [".html"]),
        ("view with two outputs", ["view", CTC01, "a.html", "b.html"], 1, ["OUT.html"]),
        ("svg without DIR", ["svg", CTC01], 1, ["DIR"]),
        ("view below a file", ["view", CTC01, os.path.join(below_file, "page.html")], 3, ["page.html"]),
        ("view onto a folder", ["view", CTC01, folder_named_html], 3, ["folder.html"]),
        # The page is not left without its model.
        ("view --separate with its .glb onto a folder", ["view", CTC01, os.path.join(work, "taken.html"), "--separate"],
         3, ["taken.glb"]),
        ("svg into a file", ["svg", CTC01, plain_file], 3, ["plain.txt", "not a folder"]),
        ("svg below a file", ["svg", CTC01, below_file], 3, ["deeper"]),
        # The folders made for the output go again when the input cannot be read.
        ("view of a missing file into new folders", ["view", CTC01 + ".none", os.path.join(work, "new", "a.html")],
         2, [".none"]),
    ]
    for name, arguments, code, words in cases:
        got, out, err = run(*arguments)
        check(name, got == code, f"exit code {got}, expected {code}; stderr: {err!r}")
        lines = [line for line in err.splitlines() if "warning:" not in line]
        check(name, len(lines) == 1, f"expected one failure line, got {err!r}")
        for word in words:
            check(name, word in err, f"{word!r} not in {err!r}")
    left = sorted(os.listdir(work))
    check("nothing half-written", left == ["folder.html", "plain.txt", "taken.glb"], left)
    check("the folder stays empty", os.listdir(folder_named_html) == [], os.listdir(folder_named_html))

    page = os.path.join(work, "ctc01.html")
    got, out, err = run("view", CTC01, page)
    check("view", got == 0, f"exit {got}: {err!r}")
    if got == 0:
        with open(page, encoding="utf-8") as handle:
            html = handle.read()
        check("page", html.startswith("<!DOCTYPE html>") and "Z2xURg" in html, html[:200])
        check("view leaves only the page",
              sorted(os.listdir(work)) == ["ctc01.html", "folder.html", "plain.txt", "taken.glb"], os.listdir(work))

    # Folders that do not exist yet are made, for the page and for the drawings.
    nested_page = os.path.join(work, "made", "for", "page.html")
    got, out, err = run("view", CTC01, nested_page)
    check("view into new folders", got == 0 and os.path.isfile(nested_page), f"exit {got}: {err!r}")
    nested_drawings = os.path.join(work, "made", "for", "svg", "here")
    got, out, err = run("svg", CTC01, nested_drawings)
    check("svg into new folders", got == 0 and len(os.listdir(nested_drawings)) > 0, f"exit {got}: {err!r}")

    drawings = os.path.join(work, "svg")
    got, out, err = run("svg", CTC01, drawings)
    check("svg", got == 0 and os.path.isdir(drawings), f"exit {got}: {err!r}")
    listed = out.split()
    check("svg lists what it wrote", sorted(listed) == sorted(os.path.join(drawings, f) for f in os.listdir(drawings)),
          f"{listed} vs {os.listdir(drawings)}")
    drawn = {}
    for path in listed:
        with open(path, encoding="utf-8") as handle:
            drawn[os.path.basename(path)] = handle.read()
        check(path, drawn[os.path.basename(path)].startswith("<svg "), path)
    check("svg draws no anchor dots unless asked", all("<circle" not in svg for svg in drawn.values()))

    dotted = os.path.join(work, "svg-dotted")
    got, out, err = run("svg", CTC01, dotted, "--anchor-dots")
    check("svg --anchor-dots", got == 0 and sorted(os.listdir(dotted)) == sorted(drawn), f"exit {got}: {err!r}")
    for name in os.listdir(dotted):
        with open(os.path.join(dotted, name), encoding="utf-8") as handle:
            svg = handle.read()
        check(f"{name}: a dot at each text", svg.count("<circle") == svg.count("<text") > 0,
              f"{svg.count('<circle')} dots, {svg.count('<text')} texts")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("qeltviz view and svg: all checks passed")
