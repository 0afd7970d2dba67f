#!/usr/bin/env python3
"""Names from a STEP file reach the terminal escaped: a copy of CTC-01 whose
product name and one callout's name hold escape sequences and an encoded line
break is read with `qeltviz info`, and neither its text output nor its warnings
carry a raw control character or a line the file forged. Exits 77 (skipped)
when qeltviz has no STEP reader.

Usage: terminal_text_test.py PATH/TO/qeltviz PATH/TO/ctc01.stp
"""
import os
import subprocess
import sys
import tempfile

QELTVIZ, CTC01 = sys.argv[1], sys.argv[2]
failures = []


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


help_text = subprocess.run([QELTVIZ, "--help"], capture_output=True, timeout=60).stdout.decode()
if "STEP" not in help_text or not os.path.exists(CTC01):
    print("skipped: qeltviz has no STEP reader or CTC-01 is missing")
    sys.exit(77)

# \X\1B is ESC and \X2\000A\X0\ a line feed in the file's string encoding.
HOSTILE = "\\X\\1B[2J\\X\\1B[31m\\X2\\000A\\X0\\qeltviz: forged"
with open(CTC01, encoding="latin-1") as handle:
    text = handle.read()
text = text.replace("'NIST Complex Test Case 1'", "'Product" + HOSTILE + "'")
end = text.rindex("ENDSEC;")
# A callout that draws nothing and presents nothing: two warnings name it.
text = text[:end] + "#999999=DRAUGHTING_CALLOUT('Callout" + HOSTILE + "',());\n" + text[end:]

with tempfile.TemporaryDirectory() as work:
    hostile = os.path.join(work, "hostile.stp")
    with open(hostile, "w", encoding="latin-1") as handle:
        handle.write(text)
    result = subprocess.run([QELTVIZ, "info", hostile], capture_output=True, timeout=120)
    out, err = result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")
    check("info reads the file", result.returncode == 0, f"exit {result.returncode}: {err!r}")
    for stream, printed in (("text output", out), ("warnings", err)):
        raw = sorted({c for c in printed if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F})
        check(stream + ": no raw control character", not raw, repr(raw))
        forged = [line for line in printed.splitlines() if line.startswith("qeltviz: forged")]
        check(stream + ": no forged line", not forged, repr(forged))
    check("the product name, escaped", "Product\\u001b[2J\\u001b[31m\\nqeltviz: forged" in out, repr(out[:400]))
    check("the callout name in a warning, escaped",
          "callout 'Callout\\u001b[2J\\u001b[31m\\nqeltviz: forged' draws nothing" in err, repr(err))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("names on the terminal: all checks passed")
