#!/usr/bin/env python3
"""An earlier result made from a real results file: every score scaled by a factor and the
start moved to a given time, as the fleet tests plant a machine's past.

    scaled-results.py <results.json> <out.json> <factor> <start time, e.g. 2026-01-01T00:00:00Z>
"""
import json
import sys

source, target, factor, start_time = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4]
with open(source, encoding="utf-8") as file:
    document = json.load(file)
document["run"]["start_time"] = start_time
for key in ("overall_result", "optimized_score"):
    if document.get(key):
        document[key] *= factor
for job in document["jobs"]:
    job["score"] *= factor
for variant in document.get("variants", {}).values():
    if variant.get("score"):
        variant["score"] *= factor
with open(target, "w", encoding="utf-8") as file:
    json.dump(document, file)
