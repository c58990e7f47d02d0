#!/usr/bin/env python3
"""How the fleet report's cost grows with its input: fleets with their earlier results.

Usage: fleet_history_scale.py <program> [--from <results.json>] [--sizes 2500,5000,10000]
                              [--months 12] [--month-machines 1000] [--rule "<options>"]

Makes, from one real results file (without --from, a short real run writes one), fleets of
each size with as many earlier files a month before (one folder each), and one fleet of
--month-machines machines with --months earlier monthly folders; each node has its own start
times and scores. Then runs `--report <fleet> --previous <folders> --fail-below-history 0.9
--verdict <file>` (--rule sets the validation) once per fleet and prints its user CPU, wall time and peak memory, and for
the sizes the ratio of each to the size before. Aims, on a quiet machine: 10,000 machines with
10,000 earlier files under 3 s of CPU and 300 MB; doubling the input at most x2.2 the time;
1,000 machines x 12 months under 3 s.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time


def real_results_file(program, directory):
    path = os.path.join(directory, "real.json")
    subprocess.run([program, "-t", "0.01", "-j", "1", "--repeat", "3", "-o",
                    os.path.join(directory, "real-report"), "--export-json", path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return path


class Template:
    """The real file, with the places a node's own name, time and factor go."""

    def __init__(self, document):
        self.document = document
        self.scaled = []  # (container, key, value in the real file)
        for key in ("overall_result", "optimized_score"):
            if isinstance(document.get(key), (int, float)):
                self.scaled.append((document, key, document[key]))
        for repetition in [document] + document.get("repetitions", []):
            for job in repetition.get("jobs", []):
                for block in (job, job.get("statistics") or {}):
                    for key in ("score", "maximum", "average", "geometric", "harmonic",
                                "minimum"):
                        if isinstance(block.get(key), (int, float)):
                            self.scaled.append((block, key, block[key]))
                for rate in job.get("rates", []):
                    if isinstance(rate.get("mflops"), (int, float)):
                        self.scaled.append((rate, "mflops", rate["mflops"]))
        spread = document.get("spread") or {}
        for score in ("overall_result", "optimized_score"):
            for key in ("median", "min", "max", "mean", "stddev"):
                if isinstance((spread.get(score) or {}).get(key), (int, float)):
                    self.scaled.append((spread[score], key, spread[score][key]))

    def write(self, path, node, start_time, factor):
        document = self.document
        for container, key, value in self.scaled:
            container[key] = value * factor
        document.setdefault("machine", {})["host"] = node
        document["run"]["scheduler"] = {"name": "slurm", "job_id": 1000, "node_name": node}
        document["run"]["start_time"] = start_time
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document, f)


def month_start(months_back, i):
    """A start time months_back months before December 2026, spread over the day by node."""
    month = 12 - months_back
    year = 2026 + (month - 1) // 12
    month = (month - 1) % 12 + 1
    return f"{year:04d}-{month:02d}-17T{8 + i // 3600 % 10:02d}:{i // 60 % 60:02d}:{i % 60:02d}Z"


def make_month(template, directory, machines, months_back, generator, factors):
    os.makedirs(directory)
    for i in range(machines):
        node = f"node{i:05d}"
        factor = factors[i] * generator.lognormvariate(0.0, 0.01)
        template.write(os.path.join(directory, node + ".json"), node,
                       month_start(months_back, i), factor)


def make_fleet(template, directory, machines, months):
    """The current fleet and one folder of earlier results per month; their names."""
    generator = random.Random(machines * 100 + months)
    factors = [generator.lognormvariate(0.0, 0.08) for _ in range(machines)]
    current = os.path.join(directory, "current")
    make_month(template, current, machines, 0, generator, factors)
    earlier = []
    for back in range(1, months + 1):
        folder = os.path.join(directory, f"month-{back:02d}")
        make_month(template, folder, machines, back, generator, factors)
        earlier.append(folder)
    return current, earlier


def measure(program, current, earlier, work, rule):
    """User CPU seconds, wall seconds and peak memory in MiB of one fleet report."""
    command = [program, "--report", current, "--previous", *earlier, *rule.split(), "--verdict", os.path.join(work, "verdicts.json"), "-o",
               os.path.join(work, "fleet-report")]
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode not in (0, 1):  # 1: some machine fails, which a generated fleet may
        sys.stderr.write(stderr.decode(errors="replace"))
        raise SystemExit(f"the fleet report ended with status {child.returncode}")
    return usage.ru_utime, wall, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--from", dest="source")
    parser.add_argument("--sizes", default="2500,5000,10000")
    parser.add_argument("--months", type=int, default=12)
    parser.add_argument("--month-machines", type=int, default=1000)
    parser.add_argument("--rule", default="--fail-below-history 0.9",
                        help="the validation asked for (an older program: --fail-below-previous 0.9)")
    args = parser.parse_args()
    sizes = [int(size) for size in args.sizes.split(",") if size]

    work = tempfile.mkdtemp(prefix="morvanic-fleet-history-bench-")
    try:
        source = args.source or real_results_file(os.path.abspath(args.program), work)
        with open(source, encoding="utf-8") as f:
            template = Template(json.load(f))
        with open("/proc/loadavg", encoding="ascii") as f:
            print(f"load average before: {' '.join(f.read().split()[:3])}")
        print(f"{'fleet':>28} {'user CPU':>9} {'wall':>8} {'peak':>8} {'CPU ratio':>10}")
        fine = True
        before = None
        runs = [(size, 1) for size in sizes] + [(args.month_machines, args.months)]
        for machines, months in runs:
            fleet = os.path.join(work, f"fleet-{machines}-{months}")
            current, earlier = make_fleet(template, fleet, machines, months)
            cpu, wall, peak = measure(args.program, current, earlier, fleet, args.rule)
            name = f"{machines} machines x {months + 1} months"
            ratio = ""
            if months == 1 and before is not None:
                ratio = f"x{cpu / before[1]:.2f}" if before[1] > 0 else "-"
                # Aims: doubling the input at most x2.2 the time.
                fine = fine and (before[1] <= 0 or cpu / before[1] <= 2.2 * machines / before[0] / 2)
            print(f"{name:>28} {cpu:8.2f}s {wall:7.2f}s {peak:6.0f}MiB {ratio:>10}")
            if months == 1:
                before = (machines, cpu)
            if machines >= 10000 and months == 1:
                fine = fine and cpu < 3.0 and peak < 300
            if months > 1:
                fine = fine and cpu < 3.0
            shutil.rmtree(fleet, ignore_errors=True)
        with open("/proc/loadavg", encoding="ascii") as f:
            print(f"load average after: {' '.join(f.read().split()[:3])}")
        print("aims met" if fine else "aims missed")
        return 0 if fine else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
