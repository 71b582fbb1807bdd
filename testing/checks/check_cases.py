"""Runs a check over the tree itself on small trees and compares its verdicts with a table."""
import subprocess
import sys
import tempfile


def run_cases(check, cases, build):
    """For each case, `build(root, case)` writes a tree into the empty folder `root` and
    returns (what the case is, whether the check must refuse it); the check runs as
    `python check root`. Prints each unexpected verdict and returns the exit status."""
    failures = []
    for case in cases:
        with tempfile.TemporaryDirectory() as root:
            what, refused = build(root, case)
            result = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
            if (result.returncode != 0) != refused:
                expected = "refusal" if refused else "pass"
                failures.append(f"{what}: expected {expected}, got:\n{result.stdout}")
    for failure in failures:
        print(failure)
    print(f"{len(cases) - len(failures)} of {len(cases)} cases as expected")
    return 1 if failures else 0
