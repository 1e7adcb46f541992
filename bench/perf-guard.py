#!/usr/bin/env python3
"""Fails when the headless game got much slower than its stored reference.

    bench/perf-guard.py [BUILD_DIR] [--rounds N] [--limit X] [--record]

Measures, on this machine and in this run, the whole headless autoplay
(velmo-headless --headless --autoplay, CPU time of the process per simulated
second of play) and a headless
GamePlay frame in the house (BM_GamePlayFrame/houses:1), each against the
reference workload (BM_ReferenceWorkload: fixed work that never changes with the
game), and compares the two ratios with the ones stored in
bench/perf-guard-reference.json. Exit status 1 when either ratio is more than
--limit (1.5) times its stored value, so that a walk of the scene in every frame
or a heap allocation per object cannot slip in again unseen.

Ratios, not times: the reference runs in each round beside the game, so a slower
or busier machine moves both. CPU time, not wall time, and medians of several
interleaved rounds, so that a loaded two-core machine does not fail it: what
other processes take of the cores is not counted, and a round disturbed by
them is outvoted.

--record measures and writes the stored ratios (after a change that makes the
game slower or faster on purpose, or a change of the reference workload).
"""
import argparse
import json
import pathlib
import re
import resource
import statistics
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
STORED = HERE / "perf-guard-reference.json"
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def bench_round(bench, repetitions):
    """CPU seconds of one reference iteration and one house frame, medians of the repetitions."""
    out = subprocess.run(
        [str(bench), "--benchmark_filter=^(BM_ReferenceWorkload|BM_GamePlayFrame/houses:1/)",
         f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    times = {"reference": [], "frame": []}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        if b.get("error_occurred"):
            sys.exit(f"perf guard: {b['name']} failed: {b.get('error_message', '')}")
        kind = "reference" if b["name"].startswith("BM_ReferenceWorkload") else "frame"
        times[kind].append(b["cpu_time"] * UNITS[b["time_unit"]])
    if not times["reference"] or not times["frame"]:
        sys.exit("perf guard: the benchmark binary lacks BM_ReferenceWorkload or BM_GamePlayFrame")
    return statistics.median(times["reference"]), statistics.median(times["frame"])


def autoplay_cpu(headless):
    """CPU seconds (user + system, every thread) of the whole headless autoplay per
    simulated second of play, so that levels added or re-timed do not read as slower."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run([str(headless), "--headless", "--autoplay", "--quiet", "--stats"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if run.returncode != 0:
        sys.exit(f"perf guard: the autoplay failed (exit {run.returncode}): {run.stderr[-500:]}")
    # velmo: 7064 frames, 117.733 s simulated, 0.471 s wall, peak memory 14.1 MB
    simulated = re.search(r"([0-9.]+) s simulated", run.stdout + run.stderr)
    if not simulated or float(simulated.group(1)) <= 0:
        sys.exit("perf guard: the autoplay printed no simulated time (--stats)")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu / float(simulated.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build/release")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--limit", type=float, default=1.5)
    parser.add_argument("--record", action="store_true")
    args = parser.parse_args()
    build = pathlib.Path(args.build)
    bench, headless = build / "velmo_bench", build / "velmo-headless"
    for binary in (bench, headless):
        if not binary.exists():
            sys.exit(f"perf guard: {binary} is missing (build the release preset first)")

    ratios = {"autoplay": [], "house_frame": []}
    for _ in range(args.rounds):
        reference, frame = bench_round(bench, 3)
        play = autoplay_cpu(headless)
        ratios["house_frame"].append(frame / reference)
        ratios["autoplay"].append(play / reference)
        # The reference once more after the autoplay, so the autoplay sits between two.
        reference_after, _ = bench_round(bench, 1)
        ratios["autoplay"][-1] = play / ((reference + reference_after) / 2)
    measured = {k: statistics.median(v) for k, v in ratios.items()}

    if args.record:
        STORED.write_text(json.dumps({
            "about": "perf-guard.py ratios: CPU time of the whole headless autoplay per simulated second and of one "
                     "headless GamePlay frame in the house, over one BM_ReferenceWorkload "
                     "iteration; medians of interleaved rounds",
            "autoplay": float(f"{measured['autoplay']:.4g}"),
            "house_frame": float(f"{measured['house_frame']:.4g}"),
        }, indent=2) + "\n")
        print(f"perf guard: stored {measured} in {STORED}")
        return 0

    stored = json.loads(STORED.read_text())
    failed = False
    for key, what in (("autoplay", "whole headless autoplay"),
                      ("house_frame", "headless GamePlay frame in the house")):
        ratio, base = measured[key], stored[key]
        verdict = "ok" if ratio <= args.limit * base else "TOO SLOW"
        failed = failed or verdict != "ok"
        spread = ", ".join(f"{r / base:.2f}" for r in sorted(ratios[key]))
        print(f"perf guard: {what}: {ratio / base:.2f} x its stored reference "
              f"(limit {args.limit}; rounds {spread}): {verdict}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
