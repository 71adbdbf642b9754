#!/usr/bin/env python3
"""Measures every figure of the performance budget in one run and prints a table.

Run through scripts/perf.sh, which builds the release binaries and gives a virtual X display
when there is none. --smoke measures each figure briefly and fails only where one is three times
past its budget (start-up five times): a step for CI that catches gross regressions, never noise.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CONSENT = "pref-set Bool int 1\npref-set npa int 0\n"
MENU_SCRIPT = CONSENT + "wait 2\n"
RIDE_SCRIPT = CONSENT + """wait 1.5
expect scene 02_MainMenu
press EnablePanel_Garage
wait 3
press PlayButton
wait 4
expect scene 03_GameplayScene
hold throttle 1
wait {ride}
"""
# The interstitial that opens a ride would be measured instead of the riding.
NO_ADS = ["--ads", "enabled=0"]
HEADLESS_SCRIPT = "hold throttle 1\nwait {seconds}\n"

TIMING = re.compile(r"timing: (\S+) first frame at ([\d.]+) s \(wall clock (\d+) us\).*?([\d.]+) ms beyond")
TOTAL = re.compile(r"timing: 03_GameplayScene: all (\d+) frames took ([\d.]+) ms")
SETTLED = re.compile(r"timing: (\S+) after its first second: frames (\d+): p50 ([\d.]+) ms, p95 ([\d.]+) ms, "
                     r"p99 ([\d.]+) ms, max ([\d.]+) ms")


class Runner:
    def __init__(self, build, cpus, workdir):
        self.game = os.path.join(build, "pellacourt")
        self.bench = os.path.join(build, "pellacourt_bench")
        self.cpus = cpus
        self.workdir = workdir
        self.runs = 0
        help_text = subprocess.run([self.game, "--help"], capture_output=True, text=True).stdout
        self.has_quality = "--quality" in help_text

    def prefix(self, cpus=None):
        cpus = cpus or self.cpus
        return ["taskset", "-c", cpus] if cpus else []

    def game_run(self, script, args=(), cpus=None, timeout=600, profile=None):
        """Runs the game on a fresh profile, or on a copy of the one given; returns (stderr, peak RSS
        in MiB, wall seconds, launch time)."""
        self.runs += 1
        data = self.profile_of_run(self.runs)
        if profile:
            shutil.copytree(profile, data)
        path = os.path.join(self.workdir, f"script{self.runs}.txt")
        rss = os.path.join(self.workdir, f"rss{self.runs}")
        with open(path, "w") as f:
            f.write(script)
        cmd = ["/usr/bin/time", "-f", "%M", "-o", rss] + self.prefix(cpus) + [
            self.game, "--data-dir", data, "--script", path, "--scene-timings"] + list(args)
        env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        launched = time.time()
        p = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=timeout)
        wall = time.time() - launched
        if p.returncode != 0:
            sys.stderr.write(p.stderr[-3000:])
            raise SystemExit(f"perf: {' '.join(cmd)} exited with {p.returncode}")
        with open(rss) as f:
            peak = int(f.read().split()[-1]) / 1024
        return p.stderr, peak, wall, launched

    def returning_profile(self, args=()):
        """The profile a first run leaves: the consent answered, the menu seen once."""
        self.game_run(MENU_SCRIPT, args)
        return self.profile_of_run(self.runs)

    def profile_of_run(self, run):
        return os.path.join(self.workdir, f"data{run}")

    def bench_counters(self, name, cpus=None):
        out = os.path.join(self.workdir, f"{name.replace('/', '_')}.json")
        cmd = self.prefix(cpus) + [self.bench, f"--benchmark_filter=^{name}(/|$)", f"--benchmark_out={out}",
                                   "--benchmark_out_format=json"]
        p = subprocess.run(cmd, capture_output=True, text=True, timeout=900)
        if p.returncode != 0:
            sys.stderr.write(p.stderr[-3000:])
            raise SystemExit(f"perf: {' '.join(cmd)} failed")
        with open(out) as f:
            rows = [b for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
        return rows[0] if rows else {}


def first_frame(log, scene):
    for m in TIMING.finditer(log):
        if m.group(1) == scene:
            return float(m.group(2)), int(m.group(3)) / 1e6, float(m.group(4))
    raise SystemExit(f"perf: no first frame of {scene} in the log:\n{log[-2000:]}")


def load_frames(log, scene):
    """The frames of a load up to and with the scene's first, in milliseconds."""
    m = re.search(rf"timing: {re.escape(scene)} first frame at .*?the load's frames ([\d. ]+) ms", log)
    if not m:
        raise SystemExit(f"perf: no load frames of {scene} in the log:\n{log[-2000:]}")
    return [float(x) for x in m.group(1).split()]


def settled(log, scene):
    for m in SETTLED.finditer(log):
        if m.group(1) == scene:
            return {"frames": int(m.group(2)), "p50": float(m.group(3)), "p99": float(m.group(5)),
                    "max": float(m.group(6))}
    raise SystemExit(f"perf: no settled frame times of {scene} in the log:\n{log[-2000:]}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build-release")
    ap.add_argument("--cpus", default="", help="run everything under taskset -c CPUS (e.g. 0,1)")
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    rounds = 3 if args.smoke else 5
    ride = 3 if args.smoke else 10
    work = tempfile.mkdtemp(prefix="pellacourt-perf-")
    r = Runner(args.build, args.cpus, work)
    one_core = (args.cpus.split(",")[0].split("-")[0]) if args.cpus else "0"
    rows = []  # (figure, value text, value, budget text, limit, larger_is_better, smoke factor)

    # The smoke fails three times past a budget; start-up, which is not inside its budget yet
    # and swings most with a loaded machine, five times.
    def row(figure, value, unit, budget, larger_is_better=False, note="", smoke=3):
        text = f"{value:.3f} {unit}" if value < 10 else f"{value:.1f} {unit}"
        bound = f"{'≥' if larger_is_better else '≤'} {budget:g} {unit}"
        rows.append((figure, text + (f" ({note})" if note else ""), value, bound, budget, larger_is_better, smoke))
        print(f"perf: {figure}: {rows[-1][1]} (budget {bound})", file=sys.stderr, flush=True)

    for mode, extra in (("windowed", []), ("off-screen", ["--offscreen"])):
        # The budget's start is a returning player's, whose consent is answered.
        returning = r.returning_profile(extra)
        starts, since_main, menu_rss = [], [], []
        for _ in range(rounds):
            log, peak, _, launched = r.game_run(MENU_SCRIPT, extra, profile=returning)
            at, wall, _ = first_frame(log, "02_MainMenu")
            starts.append(wall - launched)
            since_main.append(at)
            menu_rss.append(peak)
        row(f"start → first menu frame, {mode}, returning player (median of {rounds})",
            statistics.median(starts), "s", 0.11, note=f"{statistics.median(since_main):.3f} s after main", smoke=5)
        log, ride_rss, _, _ = r.game_run(RIDE_SCRIPT.format(ride=ride), extra + NO_ADS)
        _, _, play = first_frame(log, "03_GameplayScene")
        frames = settled(log, "03_GameplayScene")
        row(f"menu PLAY → first riding frame, work beyond the waits, {mode}", play, "ms", 150)
        row(f"peak RSS at the menu, {mode}", max(menu_rss), "MiB", 100)
        row(f"peak RSS riding, {mode}", ride_rss, "MiB", 140)
        row(f"riding frame p99 after the first second, {mode}", frames["p99"], "ms", 16.7,
            note=f"p50 {frames['p50']:.2f}, {frames['frames']} frames")
        row(f"riding frame max after the first second, {mode}", frames["max"], "ms", 33)

    # Started straight in the gameplay scene there is no loading screen to hide its build behind.
    # Drawn, it is built and made ready in a frame before its own first one; the longest of those
    # is the hitch a player would feel, against the budget of any frame.
    # One run is a single sample of a loaded machine: the median of three is what is judged.
    starts = []
    for _ in range(3):
        log, _, _, _ = r.game_run("frames 30\n", ["--scene", "03_GameplayScene"] + NO_ADS)
        _, _, direct = first_frame(log, "03_GameplayScene")
        frames = load_frames(log, "03_GameplayScene")
        starts.append((max(frames), frames, direct))
    longest, frames, direct = sorted(starts, key=lambda s: s[0])[1]
    row("gameplay scene started directly: its longest frame, windowed (median of 3)", longest, "ms", 33,
        note=f"frames {' + '.join(f'{f:.1f}' for f in frames)} = {direct:.1f} ms")

    quality = ["--quality", "low"] if r.has_quality else []
    log, _, _, _ = r.game_run(RIDE_SCRIPT.format(ride=ride), quality + NO_ADS, cpus=one_core)
    frames = settled(log, "03_GameplayScene")
    row(f"riding frame p99 on 1 core (cpu {one_core}){', low quality' if quality else ''}", frames["p99"], "ms", 33,
        note=f"p50 {frames['p50']:.2f}, max {frames['max']:.2f}")

    city = r.bench_counters("BM_RenderCityWithHud")
    if city:
        row("render bench 3,000-box city p99 (off-screen)", city["p99_ms"], "ms", 16.7,
            note=f"p50 {city['p50_ms']:.2f}, max {city['max_ms']:.2f}")

    # The full city is not built yet: the benchmark's 3,000 boxes stand in for it.
    low = r.bench_counters("BM_RenderCityAtQuality/0", cpus=one_core) if r.has_quality else {}
    if low:
        row(f"render bench city on 1 core (cpu {one_core}), low quality, p99", low["p99_ms"], "ms", 33,
            note=f"p50 {low['p50_ms']:.2f}, max {low['max_ms']:.2f}")

    # Riding, not building: the scene's first frame builds it (models, the city), and how long
    # that takes swings by a quarter from run to run. The load's own frames are taken off the
    # same run's total, so that swing does not reach the minute.
    minute = 60
    runs = []
    for _ in range(3):
        headless = ["--headless", "--scene", "03_GameplayScene"] + NO_ADS
        log, _, _, _ = r.game_run(HEADLESS_SCRIPT.format(seconds=minute), headless)
        m, load = TOTAL.search(log), load_frames(log, "03_GameplayScene")
        ridden_frames = int(m.group(1)) - len(load) if m else 0
        if ridden_frames <= 0:
            raise SystemExit(f"perf: no ridden frames in the headless log:\n{log[-2000:]}")
        ridden = (float(m.group(2)) - sum(load)) / 1000
        runs.append(ridden * 3600 / ridden_frames)
    row("headless riding, one minute of play (current scene)", statistics.median(runs), "s", 0.06,
        note="the scene's frames, start-up left out")

    prefs = r.bench_counters("BM_PreferenceWriteLatency")
    if prefs:
        # The p99 is read off 0.1 ms steps; the slowest write shows what a frame may feel.
        row("a preference write, p99", prefs["p99_us"] / 1000, "ms", 1, note=f"max {prefs['max_us'] / 1000:.2f} ms")

    width = max(len(x[0]) for x in rows)
    vwidth = max(len(x[1]) for x in rows)
    cpus = f"taskset -c {args.cpus}" if args.cpus else f"all {os.cpu_count()} cores"
    print(f"\nperf ({'smoke, ' if args.smoke else ''}{cpus}, {args.build})")
    print(f"| {'figure':<{width}} | {'value':<{vwidth}} | budget |")
    print(f"|{'-' * (width + 2)}|{'-' * (vwidth + 2)}|--------|")
    gross = []
    for figure, text, value, bound, limit, larger, smoke in rows:
        over = value < limit if larger else value > limit
        print(f"| {figure:<{width}} | {text:<{vwidth}} | {bound}{'  OVER' if over else ''} |")
        if (larger and value < limit / smoke) or (not larger and value > limit * smoke):
            gross.append(figure)
    shutil.rmtree(work, ignore_errors=True)
    if args.smoke and gross:
        print(f"\nperf smoke: far past the budget: {'; '.join(gross)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
