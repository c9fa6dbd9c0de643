#!/usr/bin/env python3
"""The table of every window's first opening as a user meets it who opens it
at once after the editor's main window is painted, beside the same window
opened after a wait, opened again, and beside its plain reference; then the
editor's resident memory. Run on a release build of the benchmarks
(scripts/build-bench).

    bench/first_openings.py [--build build/bench] [--cpu 2] [--repetitions 5]
                            [--samples 5] [--filter Scene] [--json out.json]

Each binary runs alone, pinned to one core (taskset): the editor's threads
share that core, as they share a quiet one. Every window benchmark's process
holds every add-on of the build, as the editor does. A first opening's sample
is a fresh process of its own (--samples of them per repetition). Every
figure is the median of the --repetitions repetitions, in milliseconds:

  first     BM_FirstOpen<name>: opened, bound, shown and painted at once
            after the main window's first paint
  finished  the same to the last frame the window painted in the 400 ms
            after that: its finished self (a rebuild after a wait, a pane
            that shifts come later than its first paint)
  faults    the pages first touched meanwhile
  again     the same a second time in that process
  waited    BM_FirstOpenWaited<name>: the same as first, once the user has
            waited 1 s
  reopened  BM_Open<name>: made, bound, framed, shown in the workspace and
            painted, as the host opens it, in a process that opened it before
  pictures  BM_Open<name> again, each opening after the pictures no window
            holds were let go (read again)
  given back the same after the editor's whole idle give-back (the pictures
            read again, the heap's pages faulted in again), with its faults
  ref first BM_FirstPlain<name>: the plain reference the same way as first,
            its pictures loaded inside the clock as the editor loads its own
  ref       BM_Plain<name>: the plain reference made again and shown, as
            reopened
  ratio     first / ref first, and reopened / ref
  missed    the goals the window misses: reopened under 50 ms ("reopen ms"),
            reopened within 2x its reference ("reopen ratio"), the first
            opening's finished frame under 100 ms ("finished ms")

Then the editor's resident memory (bench_editor_memory, in MB): idle after
start, with every window of the Windows menu open, once they are all closed,
once the editor, left alone, gave back what closing freed, after
malloc_trim(0), and once all are closed after the further cycles of
opening them all and closing them one by one (--cycles, 100 unless given);
with how long closing kept the event loop beyond the windows' own teardown. Last, the paint of 682 value labels following
moving values (bench_widgets_labels, ms of one frame), with their values
fitting, with their values drawn smaller to fit, and stock labels.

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

KINDS = "FirstOpenWaited|FirstOpen|FirstPlain|Open|Plain"


def list_windows(binary):
    # The memory benchmark is a program of its own: it would run whole.
    if os.path.basename(binary) == "bench_editor_memory":
        return []
    out = subprocess.run([binary, "--benchmark_list_tests"], capture_output=True, text=True,
                         env=bench_env(1)).stdout
    return [m.group(1) for m in re.finditer(r"^BM_FirstOpen(?!Waited)(\w+)", out, re.M)]


def bench_env(samples):
    env = dict(os.environ)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env["ZEL7A_BENCH_FRESH_SAMPLES"] = str(samples)
    return env


def run(binary, name, args, kinds=KINDS):
    pattern = "^BM_(%s)%s(/|$)" % (kinds, name)
    command = ["taskset", "-c", str(args.cpu), binary, "--benchmark_filter=" + pattern,
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_format=json"]
    result = subprocess.run(command, capture_output=True, text=True, env=bench_env(args.samples))
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (binary, result.stderr))
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        kind = re.match(r"BM_(%s)" % KINDS, b["name"]).group(1)
        figures.setdefault(kind, []).append(b["real_time"])
        for counter, suffix in (("again_ms", "Again"), ("faults", "Faults"), ("finished_ms", "Finished"),
                                ("pictures_again_ms", "PicturesAgain"), ("given_back_ms", "GivenBack"),
                                ("given_back_faults", "GivenBackFaults")):
            if counter in b:
                figures.setdefault(kind + suffix, []).append(b[counter])
    return {kind: statistics.median(values) for kind, values in figures.items()}


# The goals every window is held to (milliseconds, and reopened / ref).
REOPEN_MS = 50
REOPEN_RATIO = 2
FINISHED_MS = 100


def missed(f):
    """The goals the window's figures miss."""
    out = []
    if f["Open"] >= REOPEN_MS:
        out.append("reopen ms")
    if f["Open"] > REOPEN_RATIO * f["Plain"]:
        out.append("reopen ratio")
    if f.get("FirstOpenFinished", f["FirstOpen"]) >= FINISHED_MS:
        out.append("finished ms")
    return out


def editor_memory(args):
    """The editor's resident memory in MB, each figure the median of the repetitions."""
    binary = os.path.join(args.build, "bin", "bench_editor_memory")
    if not os.access(binary, os.X_OK):
        return None
    figures = {}
    env = bench_env(1)
    env["ZEL7A_BENCH_CYCLES"] = str(args.cycles)
    for _ in range(args.repetitions):
        result = subprocess.run(["taskset", "-c", str(args.cpu), binary], capture_output=True, text=True,
                                env=env)
        if result.returncode != 0:
            sys.exit("%s failed:\n%s" % (binary, result.stderr))
        for m in re.finditer(r"^editor memory: (idle|open|closed|given|trimmed|cycled) (\d+) (\d+) (\d+)$",
                             result.stdout, re.M):
            figures.setdefault(m.group(1), []).append([int(v) / 1024 for v in m.group(2, 3, 4)])
        cycles = [int(m.group(1)) / 1024
                  for m in re.finditer(r"^editor memory: cycle \d+ (\d+) \d+ \d+$", result.stdout, re.M)]
        if cycles:
            figures.setdefault("range", []).append([max(cycles) - min(cycles), 0, 0])
        for m in re.finditer(r"^editor holders: (\w+) pictures (\d+) unused (\d+) heap (\d+) free (\d+) "
                             r"free-blocks (\d+) pixmap-cache-limit (\d+)$", result.stdout, re.M):
            figures.setdefault("holders " + m.group(1), []).append(
                [int(v) / 1024 for v in m.group(2, 3, 4, 5)] + [int(m.group(6)), int(m.group(7)) / 1024])
        for m in re.finditer(r"^editor give-back: after (\d+) ms, took ([\d.]+) ms, processor ([\d.]+) ms$",
                             result.stdout, re.M):
            figures.setdefault("give-back", []).append([float(v) for v in m.group(1, 2, 3)])
        for m in re.finditer(r"^editor close: (all|one longest|top longest) ([\d.]+) ms, after it ([\d.]+) ms$",
                             result.stdout, re.M):
            figures.setdefault("close " + m.group(1), []).append([float(m.group(2)), float(m.group(3)), 0])
    return {stage: [statistics.median(v[i] for v in values) for i in range(len(values[0]))]
            for stage, values in figures.items()}


def value_labels(args):
    """Milliseconds of one frame of the value-label benchmarks: the median of the repetitions."""
    binary = os.path.join(args.build, "bin", "bench_widgets_labels")
    if not os.access(binary, os.X_OK):
        return None
    command = ["taskset", "-c", str(args.cpu), binary, "--benchmark_repetitions=%d" % args.repetitions,
               "--benchmark_format=json"]
    result = subprocess.run(command, capture_output=True, text=True, env=bench_env(1))
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (binary, result.stderr))
    figures = {}
    for b in json.loads(result.stdout)["benchmarks"]:
        if b.get("run_type") == "iteration":
            figures.setdefault(b["run_name"], []).append((b["real_time"], b["cpu_time"]))
    return {name: [statistics.median(v[i] for v in values) for i in range(2)] for name, values in figures.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "bench"))
    parser.add_argument("--cpu", type=int, default=2)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--samples", type=int, default=5)
    parser.add_argument("--cycles", type=int, default=100,
                        help="cycles of opening and closing every window for the memory over cycles")
    parser.add_argument("--filter", default="", help="only windows whose name holds this")
    parser.add_argument("--part", default="1/1", help="K/N: every N-th window from the K-th, to share the "
                        "windows between runs on other cores (the memory with the first part only)")
    parser.add_argument("--json", help="also write the figures here")
    parser.add_argument("--no-memory", action="store_true",
                        help="leave out the editor's memory and the value labels")
    args = parser.parse_args()

    folder = os.path.join(args.build, "bin")
    # The figures drift with what else the machine runs: its load goes with them.
    loads = [os.getloadavg()]
    print("load average at the start: %.2f %.2f %.2f" % loads[0])
    print()
    rows = []
    part, parts = (int(x) for x in args.part.split("/"))
    seen = 0
    print("| window | first | finished | faults | again | waited | reopened | pictures | given back | its faults | "
          "ref first | ref | first/ref first | reopened/ref | given back/ref | missed |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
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
            row = {"window": name, "binary": entry, **f}
            rows.append(row)
            row["missed"] = missed(f)
            print("| %s | %.1f | %.1f | %.0f | %.1f | %.1f | %.2f | %.2f | %.2f | %.0f | %.1f | %.2f | %.2fx | %.2fx | "
                  "%.2fx | %s |" % (
                name, f["FirstOpen"], f.get("FirstOpenFinished", 0), f["FirstOpenFaults"], f["FirstOpenAgain"],
                f["FirstOpenWaited"], f["Open"], f.get("OpenPicturesAgain", 0), f.get("OpenGivenBack", 0),
                f.get("OpenGivenBackFaults", 0), f["FirstPlain"], f["Plain"], f["FirstOpen"] / f["FirstPlain"],
                f["Open"] / f["Plain"], f.get("OpenGivenBack", 0) / f["Plain"], ", ".join(row["missed"]) or "-"),
                flush=True)
    memory = {}
    if not args.no_memory and part == 1:
        print()
        print("| editor memory (MB: total, anonymous, file) | idle | every window open | all closed | "
              "given back when idle | after malloc_trim(0) | all closed after the cycles |")
        print("|---|---|---|---|---|---|---|")
        memory = editor_memory(args)
        if memory is None:
            print("| no bench_editor_memory in %s |" % folder)
        else:
            print("| editor | %s |" % " | ".join(
                "%.1f (%.1f, %.1f)" % tuple(memory.get(stage, (0, 0, 0)))
                for stage in ("idle", "open", "closed", "given", "trimmed", "cycled")), flush=True)
            print()
            print("| what holds it (MB) | pictures read | of them no window's | heap in use | heap free | "
                  "free blocks (count) | pixmap cache limit |")
            print("|---|---|---|---|---|---|---|")
            for stage in ("idle", "closed", "given", "trimmed"):
                print("| %s | %s |" % (stage, " | ".join("%.1f" % v for v in memory.get("holders " + stage, ()))))
            print()
            print("idle give-back: %.0f ms after the last close, took %.1f ms (processor %.1f ms)"
                  % tuple(memory.get("give-back", (0, 0, 0))))
            print()
            print("| closing (ms) | teardown | after it |")
            print("|---|---|---|")
            for stage in ("close all", "close one longest", "close top longest"):
                print("| %s | %.1f | %.1f |" % ((stage,) + tuple(memory.get(stage, (0, 0))[:2])))
            print()
            print("all closed over %d cycles: range %.1f MB" % (args.cycles, memory.get("range", (0,))[0]),
                  flush=True)
    labels = {}
    if not args.no_memory and part == 1:
        labels = value_labels(args) or {}
        print()
        print("| 682 value labels, one frame (ms) | real | CPU |")
        print("|---|---|---|")
        for name, (real, cpu) in sorted(labels.items()):
            print("| %s | %.2f | %.2f |" % (name, real, cpu), flush=True)
    loads.append(os.getloadavg())
    print()
    print("load average at the end: %.2f %.2f %.2f" % loads[1])
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"windows": rows, "memory": memory, "labels": labels, "load": loads}, out, indent=1)


if __name__ == "__main__":
    main()
