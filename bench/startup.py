#!/usr/bin/env python3
"""Start-up to the world map's first frame: the desktop host run headless, timed from just before
it is started to its log line saying the loading scene has given way to the map (--route 0 opens
the map again once start-up is over; the run is stopped there).
  bench/startup.py [--build DIR] [--runs N] [--cpus 0,1]
Prints each run's seconds and their min, median and max."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

MARK = b"--route 0: opening it through the loading scene"


def one_run(cmd):
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    seconds = None
    for line in proc.stdout:
        if MARK in line:
            seconds = time.monotonic() - start
            break
    proc.kill()
    proc.wait()
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--cpus", default="0,1")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as data:
        cmd = [os.path.join(args.build, "desktop", "tovan"), "--headless", "--skip-videos",
               "--mute", "--route", "0", "--seconds", "30", "--data", data, "--config", data]
        if args.cpus:
            cmd = ["taskset", "-c", args.cpus] + cmd
        one_run(cmd)  # warm-up: the files into the page cache
        times = []
        for _ in range(args.runs):
            seconds = one_run(cmd)
            if seconds is None:
                sys.exit("no first map frame: " + " ".join(cmd))
            times.append(seconds)
    print("first map frame, s: " + " ".join(f"{t:.3f}" for t in times))
    print(f"min {min(times):.3f}  median {statistics.median(times):.3f}  max {max(times):.3f}")


if __name__ == "__main__":
    main()
