#!/usr/bin/env python3
"""How long the fleet report of many results files takes, and how large it is.

Usage: fleet_report_scale.py <program> [--from <results.json>] [--count 1000] [--rounds 3]

Makes <count> results files from a real one (without --from, a short real run writes one:
-t 0.01 -j 1 --repeat 3 --export-json), each with its own node name, start time, and scores
and kernel rates scaled by its own factor (a few kernels of a few machines far off, as
outliers), then times `--report <dir> -o <name>` (best of the rounds, wall clock) and prints
the sizes of the page and its text twin and the peak memory of the program. Aims: under 2 s
and a page under 2 MB for 1,000 files.
"""
import argparse
import copy
import json
import os
import random
import resource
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


def scale_block(block, factor):
    for key in ("score", "maximum", "average", "geometric", "harmonic", "minimum"):
        if isinstance(block.get(key), (int, float)):
            block[key] *= factor


def make_fleet(template, directory, count):
    generator = random.Random(1)
    base_overall = template.get("overall_result") or 0.0
    if not base_overall:  # a Manual run has no overall result: take its first job's score
        base_overall = template["jobs"][0]["score"] or 1.0
    for i in range(count):
        document = copy.deepcopy(template)
        factor = generator.lognormvariate(0.0, 0.08)
        node = f"node{i:04d}"
        document.setdefault("machine", {})["host"] = node
        document["run"]["scheduler"] = {"name": "slurm", "job_id": 1000, "node_name": node}
        document["run"]["start_time"] = f"2026-12-17T{8 + i // 3600 % 10:02d}:{i // 60 % 60:02d}:{i % 60:02d}Z"
        document["overall_result"] = base_overall * factor
        document["optimized_score"] = (document.get("optimized_score") or base_overall * 3) * factor
        for repetition in [document] + document.get("repetitions", []):
            for job in repetition.get("jobs", []):
                scale_block(job, factor)
                job.get("statistics") and scale_block(job["statistics"], factor)
                for rate in job["rates"]:
                    if isinstance(rate["mflops"], (int, float)):
                        off = 0.2 if generator.random() < 0.002 else 1.0
                        rate["mflops"] *= factor * off * generator.lognormvariate(0.0, 0.03)
        spread = document.get("spread")
        if spread:
            for score in ("overall_result", "optimized_score"):
                value = document[score]
                spread[score].update(median=value, min=value * 0.98, max=value * 1.03,
                                     mean=value, stddev=value * 0.02)
        with open(os.path.join(directory, node + ".json"), "w", encoding="utf-8") as f:
            json.dump(document, f, indent=2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--from", dest="source")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="morvanic-fleet-bench-")
    try:
        source = args.source or real_results_file(args.program, work)
        with open(source, encoding="utf-8") as f:
            template = json.load(f)
        fleet = os.path.join(work, "fleet")
        os.makedirs(fleet)
        make_fleet(template, fleet, args.count)
        input_bytes = sum(os.path.getsize(os.path.join(fleet, n)) for n in os.listdir(fleet))
        report = os.path.join(work, "fleet-report")
        times = []
        for _ in range(args.rounds):
            start = time.perf_counter()
            result = subprocess.run([args.program, "--report", fleet, "-o", report],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            times.append(time.perf_counter() - start)
            if result.returncode != 0:
                print(result.stderr.decode(errors="replace"), file=sys.stderr)
                return 1
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        page = os.path.getsize(report + ".html")
        text = os.path.getsize(report + ".txt")
        print(f"{args.count} results files, {input_bytes / 1e6:.1f} MB in all "
              f"({input_bytes / args.count / 1e3:.1f} kB each)")
        print(f"report time: best {min(times):.2f} s, worst {max(times):.2f} s "
              f"over {args.rounds} rounds (aim: under 2 s)")
        print(f"page: {page / 1e6:.2f} MB (aim: under 2 MB); text twin: {text / 1e6:.2f} MB")
        print(f"peak memory of the program: {peak_kib / 1024:.0f} MiB")
        return 0 if min(times) < 2.0 and page < 2e6 else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
