#!/usr/bin/env python3
"""The window's export beside the command line's, on the 170 MB generated backup.

Runs bench_window_export (the real Qt window importing the backup, then exporting its last
backup; the same export as velmora-convert runs it in between) on the offscreen platform
and in a real X server (Xvfb), each pinned to one processor with --cpus.

usage: window_export_bench.py BENCH_WINDOW_EXPORT WORK_FOLDER [--rounds N] [--size 170]
                              [--cpus 0]
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_bench import backup_file  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bench")
    parser.add_argument("work")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size", default="170")
    parser.add_argument("--cpus", default=None)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    backup = backup_file(args.work, args.size)
    pinned = ["taskset", "-c", args.cpus] if args.cpus else []
    command = [*pinned, args.bench, backup, str(args.rounds)]
    runs = [("offscreen", {"QT_QPA_PLATFORM": "offscreen"}, command),
            ("Xvfb", {"QT_QPA_PLATFORM": "xcb"}, ["xvfb-run", "-a", *command])]
    for name, environment, line in runs:
        print(f"-- {name}", flush=True)
        result = subprocess.run(line, env={**os.environ, **environment})
        if result.returncode != 0:
            sys.exit(f"{name}: failed ({result.returncode})")


if __name__ == "__main__":
    main()
