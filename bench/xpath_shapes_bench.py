#!/usr/bin/env python3
"""Query shapes that select from many context nodes, beside xmllint.

Each case writes its document into the work folder and runs `velmora-xml xpath FILE EXPR`
and `xmllint --xpath EXPR FILE` in turn, several times; the table shows the median wall
time and the median peak memory (/usr/bin/time) of each, and checks that both give the
same number. A run that takes more than --limit seconds is stopped and shown as such; a
run that fails shows its exit status.

usage: xpath_shapes_bench.py VELMORA_XML WORK_FOLDER [--runs N] [--limit S] [--case NAME]...
"""
import argparse
import os
import re
import statistics
import subprocess


def siblings(count):
    return "<r>%s</r>" % ("<x/>" * count)


def groups(count):
    return "<r>%s</r>" % ("<g><h><i/><j/></h><h/></g>" * count)


def identified(count):
    return ("<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r>%s</r>"
            % "".join('<e id="e%d" a="%d"/>' % (i, i) for i in range(count)))


def id_union(count):
    return "count(%s)" % " | ".join("id('e%d')/@a" % i for i in range(count))


# name: (document, expression)
CASES = {
    "following_20000": (lambda: siblings(20000), "count(//x/following::x)"),
    "following_sibling_true_20000": (lambda: siblings(20000),
                                     "count(//x/following-sibling::x[true()])"),
    "preceding_sibling_empty_5000": (lambda: siblings(5000),
                                     "count(//x/preceding-sibling::*[.=\"\"])"),
    "preceding_of_groups_5000": (lambda: groups(5000), "count(//h/preceding::*)"),
    "id_attribute_union_5000": (lambda: identified(5000), id_union(5000)),
    "truth_of_path_50000": (lambda: siblings(50000), "count(//x[following-sibling::x])"),
}


def timed(command, limit):
    """Wall seconds, peak kilobytes and the number printed by one run; the number is None
    when the run was stopped at limit seconds."""
    result = subprocess.run(["/usr/bin/time", "-f", "%e %M", "timeout", str(limit), *command],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall, peak = result.stderr.strip().splitlines()[-1].split()
    if result.returncode == 124:
        return float(wall), int(peak), None
    if result.returncode != 0:
        return float(wall), int(peak), "exit %d" % result.returncode
    number = re.search(r"-?\d+(\.\d+)?", result.stdout)
    return float(wall), int(peak), number.group(0) if number else result.stdout.strip()


def measure(command, runs, limit):
    """Median seconds, median peak kilobytes and the number printed; a run stopped at the
    limit ends the measuring (its seconds shown as "> limit")."""
    samples = []
    for _ in range(runs):
        samples.append(timed(command, limit))
        if samples[-1][2] is None:
            return "> %d" % limit, samples[-1][1], None
        if samples[-1][2].startswith("exit"):
            return samples[-1][2], samples[-1][1], None  # it failed (libxml2's own limits)
    return ("%.3f" % statistics.median(s[0] for s in samples),
            statistics.median(s[1] for s in samples), samples[0][2])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("velmora_xml")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--case", action="append", choices=sorted(CASES))
    parser.add_argument("--limit", type=int, default=30, help="seconds a run may take")
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    print("%-30s %12s %12s %12s %12s %8s" % ("case", "velmora s", "velmora MB", "xmllint s",
                                            "xmllint MB", "same"))
    for name in options.case or CASES:
        document, expression = CASES[name]
        path = os.path.join(options.work, name + ".xml")
        with open(path, "w") as f:
            f.write(document())
        ours = measure([options.velmora_xml, "xpath", path, expression], options.runs,
                       options.limit)
        theirs = measure(["xmllint", "--xpath", expression, path], options.runs, options.limit)
        same = "-" if None in (ours[2], theirs[2]) else "yes" if ours[2] == theirs[2] else \
            "%s/%s" % (ours[2], theirs[2])
        print("%-30s %12s %12.1f %12s %12.1f %8s" % (
            name, ours[0], ours[1] / 1024, theirs[0], theirs[1] / 1024, same), flush=True)


if __name__ == "__main__":
    main()
