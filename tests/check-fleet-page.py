#!/usr/bin/env python3
"""The fleet report's page as the program writes it: well-formed XML as a whole (so every SVG
part is), self-contained (no script, nothing loaded from anywhere), for a small fleet (a chart
line per machine) and a large one (distributions); with --render also drawn by headless
Chromium through scripts/screenshot-page.py, the screenshots kept in the work directory.

Usage: check-fleet-page.py <program> <tests/data> <work directory> [--render <screenshot script>]
"""
import copy
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}svg"
XHTML = "{http://www.w3.org/1999/xhtml}"


def fail(message):
    print("check-fleet-page: " + message)
    sys.exit(1)


def draw(program, arguments, name, work):
    result = subprocess.run([program, "--report", *arguments, "-o", os.path.join(work, name)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"--report {' '.join(arguments)} exited with {result.returncode}: {result.stderr}")
    return os.path.join(work, name + ".html")


def check_page(page, kernel_marks):
    with open(page, "rb") as f:
        text = f.read().decode("utf-8")
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        fail(f"{page} is not well-formed: {error}")
    if root.tag != XHTML + "html":
        fail(f"{page}: the root is {root.tag}")
    charts = list(root.iter(SVG))
    if len(charts) < 2:
        fail(f"{page}: {len(charts)} SVG charts")
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        if tag in ("script", "link", "img", "iframe", "object", "embed", "image", "use"):
            fail(f"{page}: a <{tag}> element")
        for attribute in element.attrib:
            if attribute in ("src", "href") or attribute.endswith("}href") or attribute.startswith("on"):
                fail(f"{page}: attribute {attribute} on <{tag}>")
    if re.search(r"url\(|@import", text):
        fail(f"{page}: the style sheet loads something")
    found = sum(1 for chart in charts for e in chart.iter() if e.get("class") in kernel_marks)
    if found == 0:
        fail(f"{page}: no {kernel_marks} in the kernel chart")
    print(f"check-fleet-page: {page}: well-formed, {len(charts)} SVG charts, {len(text)} bytes")


def many_files(data, work, count):
    """count results files made from a hand-made one, each with its own name and numbers."""
    directory = os.path.join(work, "many")
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    with open(os.path.join(data, "fleet", "node-2.json"), encoding="utf-8") as f:
        template = json.load(f)
    for i in range(count):
        document = copy.deepcopy(template)
        factor = 0.8 + 0.4 * ((i * 37) % 100) / 100.0
        document["run"]["scheduler"]["node_name"] = f"node{i:03d}"
        for score in ("overall_result", "optimized_score"):
            document[score] *= factor
            for figure in ("median", "min", "max", "mean", "stddev"):
                document["spread"][score][figure] *= factor
        for job in document["jobs"]:
            for k, rate in enumerate(job["rates"]):
                if rate["mflops"] is not None:
                    rate["mflops"] *= factor * (0.3 if (i, k) == (5, 3) else 1.0)
        with open(os.path.join(directory, f"node{i:03d}.json"), "w", encoding="utf-8") as f:
            json.dump(document, f)
    return directory


def main():
    if len(sys.argv) not in (4, 6):
        print(__doc__)
        return 2
    program, data, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    small = draw(program, [os.path.join(data, "fleet"), "--baseline",
                           os.path.join(data, "fleet-baseline", "reference.json")],
                 "fleet-small", work)
    check_page(small, {"line c0 d0"})
    large = draw(program, [many_files(data, work, 40)], "fleet-large", work)
    check_page(large, {"box"})
    if len(sys.argv) == 6 and sys.argv[4] == "--render":
        status = 0
        for page in (small, large):
            screenshot = page[:-len(".html")] + "-screenshot.png"
            result = subprocess.run([sys.executable, sys.argv[5], page, screenshot,
                                     "--expect-colour", "0072B2"])
            if result.returncode != 0:
                status = result.returncode
        return status
    return 0


if __name__ == "__main__":
    sys.exit(main())
