#!/usr/bin/env python3
"""Frame times of the desktop host, in a window under a virtual X server (no GPU) and headless
with every frame drawn: for the map and each stage, the work of a frame (update, draw and
present, the host's --stats column) at the 50th and 99th percentiles, the frame rate from the
steps between frames, and the process's CPU in percent of one core, all over the frames after a
warm-up.
  bench/window_frames.py [--build DIR] [--cpus 12,13] [--codes 0,1,...] [--seconds 10]
                         [--warmup 4] [--modes window,headless] [--renderer software|auto]
                         [--display N]
The X server (Xvfb, 24-bit) runs on the same cores as the game, as it would share a machine's
cores with it. Codes default to every routing code."""
import argparse
import os
import select
import signal
import subprocess
import sys
import tempfile
import time


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    k = (len(ordered) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def start_xvfb(display, cpus, size):
    """Starts the X server and returns it with its display number. Without a number asked for,
    the server takes the first free one itself (-displayfd), so two runs side by side never
    pick the same; it writes the number once it accepts clients."""
    ready, told = os.pipe()
    cmd = ["Xvfb"] + ([f":{display}"] if display else []) + [
        "-displayfd", str(told), "-screen", "0", f"{size}x24", "-nolisten", "tcp"]
    if cpus:
        cmd = ["taskset", "-c", cpus] + cmd
    server = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              pass_fds=(told,))
    os.close(told)
    answer = b""
    while not answer.endswith(b"\n") and select.select([ready], [], [], 10)[0]:
        chunk = os.read(ready, 16)
        if not chunk:
            break
        answer += chunk
    os.close(ready)
    if not answer.strip().isdigit():
        server.kill()
        server.wait()
        sys.exit("Xvfb did not start")
    return server, int(answer)


def run(args, code, mode, display, data, seconds=None):
    seconds = args.seconds if seconds is None else seconds
    stats = os.path.join(data, f"stats-{mode}-{code}.txt")
    cmd = [os.path.join(args.build, "desktop", "tovan"), "--skip-videos", "--mute", "--route",
           str(code), "--seconds", str(seconds), "--stats", stats, "--data", data,
           "--config", data, "--window", args.size]
    env = dict(os.environ)
    if mode == "headless":
        cmd.append("--headless")
        env.pop("DISPLAY", None)
    else:
        cmd += ["--renderer", args.renderer]
        env["DISPLAY"] = f":{display}"
    if args.cpus:
        cmd = ["taskset", "-c", args.cpus] + cmd
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # CPU over the steady part: read at the warm-up's end and just before the run ends.
    start = time.monotonic()
    cpu0 = wall0 = cpu1 = wall1 = None
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        now = time.monotonic() - start
        try:
            if cpu0 is None and now >= args.warmup:
                cpu0, wall0 = cpu_seconds(proc.pid), time.monotonic()
            if cpu0 is not None:
                cpu1, wall1 = cpu_seconds(proc.pid), time.monotonic()
        except (FileNotFoundError, ProcessLookupError, ValueError, IndexError):
            pass
        time.sleep(0.1)
    if not os.path.exists(stats):
        sys.exit(f"no frame statistics (exit status {status}): " + " ".join(cmd))
    frames = []
    with open(stats) as f:
        for line in f:
            if line.startswith("#"):
                continue
            frame, step, work = line.split()[:3]
            frames.append((int(frame), float(step), float(work)))
    # Frames after the warm-up, counted in game time.
    elapsed, kept = 0.0, []
    for frame, step, work in frames:
        elapsed += step / 1000
        if elapsed >= args.warmup:
            kept.append((step, work))
    works = [w for _, w in kept]
    steps = [s for s, _ in kept]
    fps = 1000 * len(steps) / sum(steps) if steps else float("nan")
    cpu = None
    if mode != "headless" and cpu0 is not None and wall1 > wall0:
        cpu = 100 * (cpu1 - cpu0) / (wall1 - wall0)
    if mode == "headless" and seconds > args.warmup:
        # Headless frames run back to back: the CPU of the frames after the warm-up, from a
        # second run that stops at the warm-up, per game second (one core at 60 frames a second).
        short = run(args, code, mode, display, data, args.warmup)
        cpu = 100 * (usage.ru_utime + usage.ru_stime - short["cpu_total"]) / (seconds - args.warmup)
    return {"cpu_total": usage.ru_utime + usage.ru_stime, "frames": len(kept), "p50": percentile(works, 50), "p99": percentile(works, 99),
            "step_p99": percentile(steps, 99), "fps": fps, "cpu": cpu}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--cpus", default="12,13")
    parser.add_argument("--codes", default="0,1,2,3,4,5,6,7,8,9,10")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--warmup", type=float, default=4)
    parser.add_argument("--modes", default="window,headless")
    parser.add_argument("--renderer", default="software")
    parser.add_argument("--size", default="1363x768")
    parser.add_argument("--display", type=int, default=0)
    args = parser.parse_args()
    modes = args.modes.split(",")
    # Stopped from outside, the X server is still taken down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    server, display = None, args.display
    if "window" in modes:
        server, display = start_xvfb(args.display, args.cpus, args.size)
    try:
        print(f"load average {os.getloadavg()[0]:.1f}, cores {args.cpus}, {args.size}, "
              f"renderer {args.renderer}")
        print(f"{'code':>4} {'mode':>8} {'frames':>6} {'p50 ms':>7} {'p99 ms':>7} "
              f"{'step p99':>8} {'fps':>6} {'cpu %':>6}")
        with tempfile.TemporaryDirectory() as data:
            for code in args.codes.split(","):
                for mode in modes:
                    r = run(args, int(code), mode, display, data)
                    cpu = f"{r['cpu']:6.1f}" if r["cpu"] is not None else "     -"
                    print(f"{code:>4} {mode:>8} {r['frames']:6d} {r['p50']:7.2f} {r['p99']:7.2f} "
                          f"{r['step_p99']:8.2f} {r['fps']:6.2f} {cpu}", flush=True)
        print(f"load average {os.getloadavg()[0]:.1f}")
    finally:
        if server:
            server.terminate()
            server.wait()


if __name__ == "__main__":
    main()
