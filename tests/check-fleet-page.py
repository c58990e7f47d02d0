#!/usr/bin/env python3
"""The fleet report's page as the program writes it: well-formed XML as a whole (so every SVG
part is), self-contained (no script, nothing loaded from anywhere), for the hand-made fleet (a
chart line per machine) and fleets of 3, 40, 300 and 1,000 machines validated with
--fail-below 0.9: what needs attention comes before any chart, every failing machine's row
comes before every passing one, and its ratio is text beside its mark, outside any hover text.
With --render also drawn by headless Chromium at 1400 x 900 through scripts/screenshot-page.py,
the screenshots kept in the work directory.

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

SVG_NS = "{http://www.w3.org/2000/svg}"
SVG = SVG_NS + "svg"
XHTML = "{http://www.w3.org/1999/xhtml}"


def fail(message):
    print("check-fleet-page: " + message)
    sys.exit(1)


def draw(program, arguments, name, work, status=0):
    result = subprocess.run([program, "--report", *arguments, "-o", os.path.join(work, name)],
                            capture_output=True, text=True)
    if result.returncode != status:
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


def check_failing_first(page):
    """The attention table precedes the first chart; in the machine chart every row of a failing
    machine precedes every passing one, and its ratio is visible text, not only a hover text."""
    with open(page, "rb") as f:
        text = f.read().decode("utf-8")
    root = ElementTree.fromstring(text)
    attention = text.find("<h2>Needs attention</h2>")
    if attention < 0 or attention > text.find("<svg"):
        fail(f"{page}: what needs attention is not before the first chart")
    rows = []
    for chart in root.iter(SVG):
        if not chart.get("aria-label", "").startswith("Scores and ratios per machine"):
            continue
        for row in chart.iter(SVG_NS + "g"):
            failed = [t for t in row.findall(SVG_NS + "text")
                      if t.get("class") == "number failed"]
            rows.append((bool(failed), failed[0].text if failed else None))
    if not rows or not rows[0][0]:
        fail(f"{page}: the first machine row is not a failing one")
    first_passing = next((i for i, (failed, _) in enumerate(rows) if not failed), len(rows))
    if any(failed for failed, _ in rows[first_passing:]):
        fail(f"{page}: a failing machine comes after a passing one")
    if not re.fullmatch(r"\d+\.\d\d", rows[0][1] or ""):
        fail(f"{page}: the first failing machine's ratio is not printed beside its mark")
    print(f"check-fleet-page: {page}: {first_passing} failing machines first of {len(rows)}, "
          f"the first at ratio {rows[0][1]}")


def many_files(data, work, count):
    """count results files made from a hand-made one, each with its own name and numbers."""
    directory = os.path.join(work, f"many-{count}")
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
    pages = [(small, "0072B2")]
    for count in (3, 40, 300, 1000):
        page = draw(program, [many_files(data, work, count), "--fail-below", "0.9"],
                    f"fleet-{count}", work, status=1)
        check_page(page, {"line c0 d0"} if count <= 20 else {"box"})
        check_failing_first(page)
        pages.append((page, "fbe3d6"))  # the shading of failing machines at the top
    if len(sys.argv) == 6 and sys.argv[4] == "--render":
        status = 0
        for page, colour in pages:
            screenshot = page[:-len(".html")] + "-screenshot.png"
            result = subprocess.run([sys.executable, sys.argv[5], page, screenshot,
                                     "--window-size", "1400,900", "--expect-colour", colour])
            if result.returncode != 0:
                status = result.returncode
        return status
    return 0


if __name__ == "__main__":
    sys.exit(main())
