"""What the package tests share: running a command that must succeed, and failing with a
reason."""
import glob
import subprocess
import sys


def run(*command):
    """Runs command; its standard output, or the test ends with what it printed."""
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed (%d):\n%s%s" % (" ".join(command), result.returncode,
                                            result.stdout, result.stderr))
    return result.stdout


def check(condition, problem):
    if not condition:
        sys.exit(problem)


def one(pattern):
    """The one file that matches pattern."""
    found = glob.glob(pattern)
    check(len(found) == 1, "expected one %s, found %s" % (pattern, found))
    return found[0]


def same_bytes(written, expected):
    with open(written, "rb") as a, open(expected, "rb") as b:
        check(a.read() == b.read(), "%s differs from %s" % (written, expected))
