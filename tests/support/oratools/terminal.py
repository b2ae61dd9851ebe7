#!/usr/bin/env python3
"""Stand-in of a terminal emulator (x-terminal-emulator, xterm): records the run (record.py) and
runs the command after "-e" with its arguments, as the terminal would in its window, ending
with its status."""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import record  # noqa: E402

if __name__ == "__main__":
    record.record()
    command = sys.argv[sys.argv.index("-e") + 1:] if "-e" in sys.argv else []
    sys.exit(subprocess.call(command, stdin=subprocess.DEVNULL) if command else 1)
