#!/usr/bin/env python3
"""The table of every window's first opening, as a user meets it once the
editor has started, beside the same window opened again and beside its plain
reference; run on a release build of the benchmarks (scripts/build-bench).

    bench/first_openings.py [--build build/bench] [--cpu 2] [--repetitions 5]
                            [--samples 5] [--filter Scene] [--json out.json]

Each binary runs alone, pinned to one core (taskset), with --repetitions
repetitions; a first opening's sample is a fresh process of its own
(--samples of them per repetition). Every figure is the median of the
repetitions, in milliseconds:

  first     BM_FirstOpen<name>: opened, bound, shown and painted in a fresh
            process whose main window is up
  again     the same a second time in that process
  reopened  BM_Open<name>: made, bound and painted in a process that opened
            it before
  ref first BM_FirstPlain<name>: the plain reference the same way as first
  ref       BM_Plain<name>: the plain reference made again, as reopened
  ratio     first / ref first, and reopened / ref
  bare      with --bare: first, without the editor's work after its main
            window's first paint (ZEL7A_BENCH_NO_STARTUP_WORK=1)

Compare ratios within one run: on a loaded machine the absolute figures
drift, the ratios much less.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys


def list_windows(binary):
    out = subprocess.run([binary, "--benchmark_list_tests"], capture_output=True, text=True,
                         env=bench_env(1)).stdout
    return [m.group(1) for m in re.finditer(r"^BM_FirstOpen(\w+)", out, re.M)]


def bench_env(samples, bare=False):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["ZEL7A_BENCH_FRESH_SAMPLES"] = str(samples)
    if bare:
        env["ZEL7A_BENCH_NO_STARTUP_WORK"] = "1"
    return env


def run(binary, name, args, kinds="FirstOpen|FirstPlain|Open|Plain", bare=False):
    pattern = "^BM_(%s)%s(/|$)" % (kinds, name)
    command = ["taskset", "-c", str(args.cpu), binary, "--benchmark_filter=" + pattern,
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_format=json"]
    result = subprocess.run(command, capture_output=True, text=True, env=bench_env(args.samples, bare))
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (binary, result.stderr))
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        kind = re.match(r"BM_(FirstOpen|FirstPlain|Open|Plain)", b["name"]).group(1)
        figures.setdefault(kind, []).append(b["real_time"])
        for counter, suffix in (("again_ms", "Again"), ("startup_work_ms", "Work"), ("startup_gui_ms", "WorkGui")):
            if counter in b:
                figures.setdefault(kind + suffix, []).append(b[counter])
    return {kind: statistics.median(values) for kind, values in figures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "bench"))
    parser.add_argument("--cpu", type=int, default=2)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--samples", type=int, default=5)
    parser.add_argument("--filter", default="", help="only windows whose name holds this")
    parser.add_argument("--part", default="1/1", help="K/N: every N-th window from the K-th, to share the "
                        "windows between runs on other cores")
    parser.add_argument("--json", help="also write the figures here")
    parser.add_argument("--bare", action="store_true",
                        help="also time the first openings without the editor's work after its first paint")
    args = parser.parse_args()

    folder = os.path.join(args.build, "bin")
    rows = []
    part, parts = (int(x) for x in args.part.split("/"))
    seen = 0
    print("| window |%s first | again | reopened | ref first | ref | first/ref first | reopened/ref | work (GUI) |"
          % (" bare first |" if args.bare else ""))
    print("|---|---|---|---|---|---|---|---|---|%s" % ("---|" if args.bare else ""))
    for entry in sorted(os.listdir(folder)):
        binary = os.path.join(folder, entry)
        if not entry.startswith("bench_") or not os.access(binary, os.X_OK):
            continue
        for name in list_windows(binary):
            if args.filter not in name:
                continue
            seen += 1
            if (seen - part) % parts != 0:
                continue
            f = run(binary, name, args)
            if args.bare:
                f["Bare"] = run(binary, name, args, "FirstOpen", bare=True)["FirstOpen"]
            row = {"window": name, "binary": entry, **f}
            rows.append(row)
            print("| %s |%s %.1f | %.1f | %.2f | %.1f | %.2f | %.2fx | %.2fx | %.0f (%.1f) |" % (
                name, (" %.1f |" % f["Bare"]) if args.bare else "", f["FirstOpen"], f["FirstOpenAgain"], f["Open"],
                f["FirstPlain"], f["Plain"], f["FirstOpen"] / f["FirstPlain"], f["Open"] / f["Plain"],
                f.get("FirstOpenWork", 0), f.get("FirstOpenWorkGui", 0)), flush=True)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=1)


if __name__ == "__main__":
    main()
