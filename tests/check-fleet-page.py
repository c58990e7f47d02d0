#!/usr/bin/env python3
"""The fleet report's page as the program writes it: well-formed XML as a whole (so every SVG
part is), self-contained (no script, nothing loaded from anywhere), for the hand-made fleet (a
chart line per machine) and fleets of 3, 40, 300 and 1,000 machines validated with
--fail-below 0.9: what needs attention comes before any chart, every failing machine's row
comes before every passing one, and its ratio is text beside its mark, outside any hover text.
With --render also drawn by headless Chromium at 1400 x 900 through scripts/screenshot-page.py,
the screenshots kept in the work directory. A fleet with six monthly folders of earlier results
(--previous, --fail-below-history 0.9), one node declining 3 % a month and one with earlier
runs of other settings: the page has the fleet's median per month and a chart of each
declining node's score over time, its values at both ends written as text, the runs of other
settings as rings.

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


def history_fleet(data, work):
    """A folder of results now and one per earlier month, made from a real results file: n1
    loses 3 % a month, n2 stays, n3 ran its two oldest months with 1 thread and is at half of
    its usual score now. The --previous arguments."""
    directory = os.path.join(work, "history")
    shutil.rmtree(directory, ignore_errors=True)
    with open(os.path.join(data, "fleet-real", "n2.json"), encoding="utf-8") as f:
        template = json.load(f)

    def plant(folder, node, month, factor, threads=None):
        document = copy.deepcopy(template)
        document["run"]["start_time"] = f"2026-{12 - month:02d}-17T10:00:00Z"
        document["run"]["scheduler"]["node_name"] = node
        document["machine"]["host"] = node
        for key in ("overall_result", "optimized_score"):
            document[key] *= factor
        for job in document["jobs"]:
            job["score"] *= factor
        if threads:
            document["run"]["thread_count"] = threads
        os.makedirs(os.path.join(directory, folder), exist_ok=True)
        with open(os.path.join(directory, folder, node + ".json"), "w", encoding="utf-8") as f:
            json.dump(document, f)

    previous = []
    for month in range(6, -1, -1):
        folder = "now" if month == 0 else f"month-{month}"
        plant(folder, "n1", month, 0.97 ** (6 - month))
        plant(folder, "n2", month, 1.0)
        plant(folder, "n3", month, 0.5 if month == 0 else 1.0, 1 if month >= 5 else None)
        if month:
            previous += ["--previous", os.path.join(directory, folder)]
    return [os.path.join(directory, "now"), *previous, "--fail-below-history", "0.9"]


def check_history(page):
    """The history charts: the fleet's median per month, and n1 and n3 (below their usual
    score) each with the values at both ends as text and n3's runs of other settings as rings;
    n2, which passes, has none."""
    with open(page, "rb") as f:
        text = f.read().decode("utf-8")
    root = ElementTree.fromstring(text)
    if "<h2>History</h2>" not in text or text.find("<h2>History</h2>") > text.find("<h2>Summary</h2>"):
        fail(f"{page}: no History section before the summary")
    charts = {chart.get("aria-label", ""): chart for chart in root.iter(SVG)}
    if "The fleet's median score per month" not in charts:
        fail(f"{page}: no chart of the fleet's median per month")
    for node, rings in (("n1", 0), ("n3", 2)):
        label = f"Score of {node} over time, with its group's median per month"
        if label not in charts:
            fail(f"{page}: no history chart of {node}")
        chart = charts[label]
        numbers = [t.text for t in chart.iter(SVG_NS + "text")
                   if (t.get("class") or "").startswith("number")]
        if len(numbers) != 2 or not all(re.fullmatch(r"\d+(\.\d+)?", n or "") for n in numbers):
            fail(f"{page}: {node}'s chart does not write its first and last value: {numbers}")
        dots = [c for c in chart.iter(SVG_NS + "circle") if c.get("class") == "dot"]
        found = [c for c in chart.iter(SVG_NS + "circle") if c.get("class") == "ring"]
        if len(dots) != 7 - rings or len(found) != rings:
            fail(f"{page}: {node}'s chart has {len(dots)} dots and {len(found)} rings")
        heading = "".join(t.text or "" for t in chart.iter(SVG_NS + "text") if t.get("class") == "heading")
        if "below-history" not in heading:
            fail(f"{page}: {node}'s chart heading does not name its verdict: {heading}")
    if any("Score of n2" in label for label in charts):
        fail(f"{page}: n2 passes but has a history chart")
    print(f"check-fleet-page: {page}: history charts of n1 and n3 and the fleet's median")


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
    history = draw(program, history_fleet(data, work), "fleet-history", work, status=1)
    check_page(history, {"box", "line c0 d0"})
    check_history(history)
    pages.append((history, "009E73"))  # the green of the medians per month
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
