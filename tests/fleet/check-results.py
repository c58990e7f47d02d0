#!/usr/bin/env python3
"""Checks results files against docs/results-json.schema.json.

check-results.py <schema> <file>... [--nodes n1,n2,...]

Every file must be valid; with --nodes, the files must come from exactly those Slurm nodes,
one file each (run.scheduler.node_name). Prints one line per problem; exit status 1 if any.
"""
import json
import sys

import jsonschema


def main(arguments):
    nodes = None
    if "--nodes" in arguments:
        at = arguments.index("--nodes")
        nodes = sorted(arguments[at + 1].split(","))
        arguments = arguments[:at] + arguments[at + 2:]
    schema_file, files = arguments[0], arguments[1:]
    with open(schema_file, encoding="utf-8") as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    problems = []
    seen = []
    for name in files:
        try:
            with open(name, encoding="utf-8") as f:
                document = json.load(f)
        except (OSError, ValueError) as error:
            problems.append(f"{name}: not a JSON document: {error}")
            continue
        for error in validator.iter_errors(document):
            where = "/".join(str(part) for part in error.absolute_path) or "(top)"
            problems.append(f"{name}: {where}: {error.message}")
        seen.append(document.get("run", {}).get("scheduler", {}).get("node_name", "(none)"))
    if not files:
        problems.append("no results files")
    if nodes is not None and sorted(seen) != nodes:
        problems.append(f"node names {sorted(seen)}, expected {nodes}")
    for problem in problems:
        print(f"check-results: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
