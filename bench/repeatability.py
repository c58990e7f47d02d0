#!/usr/bin/env python3
"""How well runs of the benchmark repeat on this machine, beside a yardstick that shows
how much the machine itself moved.

Runs N rounds; each round runs every variant once with the given options, then the
yardstick (`sysbench cpu --threads=1` for a few seconds: a well-known single-threaded
processor test whose rate moves only when the machine does). Variants are LABEL=COMMAND
pairs (a program, or a prefix such as `setarch -R build/morvanic-benchmark`); without any,
the one program given by --program runs. The variants take turns within each round, so a
slow minute of a shared machine touches them alike.

Printed: every run's overall result and job scores, then for each variant the coefficient
of variation (standard deviation / mean) of each job's score and of the overall result, the
largest kernel CVs, the spread of the runs' own pass-spread figures when the results file
holds them, and the yardstick's events per second and CV, with the load average before and
after. Nothing is asserted: the figures are for a person to read.

    bench/repeatability.py [--runs 5] [--yardstick-seconds 8] [--program P] \
        [LABEL=COMMAND ...] -- -t 0.1 --mode full
"""

import argparse
import json
import math
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile


def cv_percent(values):
    values = [v for v in values if v is not None and math.isfinite(v)]
    if len(values) < 2 or statistics.mean(values) == 0:
        return float("nan")
    return 100.0 * statistics.stdev(values) / statistics.mean(values)


def run_benchmark(command, options, work):
    target = os.path.join(work, "run.json")
    if os.path.exists(target):
        os.remove(target)
    argv = shlex.split(command) + options + [
        "--no-progress", "-o", os.path.join(work, "report"), "--export-json", target]
    completed = subprocess.run(argv, capture_output=True, text=True)
    if completed.returncode != 0 or not os.path.exists(target):
        sys.exit(f"repeatability: {' '.join(argv)} failed ({completed.returncode}):\n"
                 f"{completed.stderr}")
    with open(target, encoding="utf-8") as file:
        document = json.load(file)
    warnings = [line for line in completed.stderr.splitlines() if line.strip()]
    return document, warnings


def run_yardstick(seconds):
    completed = subprocess.run(
        ["sysbench", "cpu", "--threads=1", f"--time={seconds}", "run"],
        capture_output=True, text=True, check=True)
    for line in completed.stdout.splitlines():
        if "events per second" in line:
            return float(line.split(":")[1])
    sys.exit("repeatability: no events per second in sysbench's output")


def job_name(job):
    return f"{job['type']} / {job['build_variant']}"


def load_average():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def summarise(label, runs):
    print(f"\n{label}:")
    overall = [document.get("overall_result") for document, _ in runs]
    if all(v is not None for v in overall):
        print(f"  overall result   CV {cv_percent(overall):5.1f} %   "
              + ", ".join(f"{v:.0f}" for v in overall))
    names = [job_name(job) for job in runs[0][0]["jobs"]]
    for index, name in enumerate(names):
        scores = [document["jobs"][index].get("score") for document, _ in runs]
        print(f"  {name:36} CV {cv_percent(scores):5.1f} %   "
              + ", ".join(f"{v:.0f}" for v in scores if v is not None))
    # Per kernel of every job: the kernels whose rate moved most between runs.
    kernel_cvs = []
    for index, name in enumerate(names):
        for kernel in range(24):
            rates = [document["jobs"][index]["rates"][kernel]["mflops"] for document, _ in runs]
            kernel_cvs.append((cv_percent(rates), name, kernel + 1))
    finite = sorted((c for c in kernel_cvs if math.isfinite(c[0])), reverse=True)
    if finite:
        print("  median kernel CV %.1f %%; largest: %s" % (
            statistics.median(c[0] for c in finite),
            "; ".join(f"{name} k{kernel} {cv:.1f} %" for cv, name, kernel in finite[:5])))
    # Each run's pass spread of each job (highest pass score over lowest, less one): a machine
    # that moved during one pass shows there.
    for index, name in enumerate(names):
        spreads = [document["jobs"][index].get("passes", {}).get("spread") for document, _ in runs]
        if all(spread is not None for spread in spreads):
            print(f"  pass spread of {name:22} " + ", ".join(f"{100 * s:.1f} %" for s in spreads))
    warned = sum(1 for _, warnings in runs if warnings)
    if warned:
        print(f"  runs that printed on stderr: {warned} of {len(runs)}")
    # Does the run say when it moved? The runs that said so against those that did not.
    moved = [any(kind in ("speed change", "speed_change") for kind in document["run"].get("warning_kinds", []))
             for document, _ in runs]
    if any(moved) and not all(moved):
        key = "overall_result" if overall[0] is not None else None
        def score(document):
            return document[key] if key else document["jobs"][0]["score"]
        steady = [score(document) for (document, _), m in zip(runs, moved) if not m]
        said = [score(document) for (document, _), m in zip(runs, moved) if m]
        print(f"  runs that said the machine moved: {len(said)} of {len(runs)} "
              f"({', '.join(f'{v:.0f}' for v in said)}); CV of the others {cv_percent(steady):.1f} %")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--yardstick-seconds", type=int, default=8)
    parser.add_argument("--program", default="build/morvanic-benchmark")
    parser.add_argument("--keep", metavar="DIR", help="keep each run's results file in DIR")
    parser.add_argument("variants", nargs="*", metavar="LABEL=COMMAND")
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    arguments = parser.parse_args(argv[:split])
    options = argv[split + 1:]
    variants = [v.split("=", 1) for v in arguments.variants] or [["program", arguments.program]]
    if shutil.which("sysbench") is None:
        sys.exit("repeatability: sysbench is missing (scripts/setup.sh --bench installs it)")

    print(f"load average before: {load_average()}; options: {' '.join(options)}")
    results = {label: [] for label, _ in variants}
    yardstick = []
    with tempfile.TemporaryDirectory() as work:
        for round_number in range(1, arguments.runs + 1):
            for label, command in variants:
                document, warnings = run_benchmark(command, options, work)
                results[label].append((document, warnings))
                jobs = ", ".join(f"{job.get('score', float('nan')):.0f}"
                                 for job in document["jobs"])
                overall = document.get("overall_result") or 0
                print(f"round {round_number} {label}: overall {overall:.0f}  jobs {jobs}",
                      flush=True)
                for line in warnings:
                    print(f"    stderr: {line}")
                if arguments.keep:
                    name = f"{label}-{round_number}.json"
                    with open(os.path.join(arguments.keep, name), "w", encoding="utf-8") as file:
                        json.dump(document, file)
            yardstick.append(run_yardstick(arguments.yardstick_seconds))
            print(f"round {round_number} yardstick: {yardstick[-1]:.0f} events/s", flush=True)
    for label, _ in variants:
        summarise(label, results[label])
    print(f"\nyardstick (sysbench cpu, 1 thread): CV {cv_percent(yardstick):.1f} %   "
          + ", ".join(f"{v:.0f}" for v in yardstick))
    print(f"load average after: {load_average()}")


if __name__ == "__main__":
    main()
