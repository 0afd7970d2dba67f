"""Reading what qeltviz prints on a pseudo-terminal, for the tests that need
its terminal-only output (the progress line)."""
import os


def read_terminal(master, until=None):
    """Reads from the pseudo-terminal `master` until it closes (qeltviz has
    exited) or, given `until`, until those bytes have come; returns what was
    read."""
    text = b""
    while until is None or until not in text:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal is closed once qeltviz has exited
            break
        if not chunk:
            break
        text += chunk
    return text
