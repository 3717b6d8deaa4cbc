#!/usr/bin/env python3
"""scripts/check_src_cycles.py over small source trees: each way two units can close a loop is
found and named, and a tree without one passes."""
import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_src_cycles.py"

# name -> (files, expected exit status, texts the report must hold, texts it must not hold)
CASES = {
    "layered tree": (
        {
            "a/A.h": "#pragma once\nint a();\n",
            "a/A.cpp": '#include "a/A.h"\n#include "b/B.h"\nint a() { return b(); }\n',
            "b/B.h": "#pragma once\nint b();\n",
            "b/B.cpp": '#include "b/B.h"\nint b() { return 1; }\n',
        },
        0, ["0 loops"], ["loop:"]),
    "includes both ways, one through the source file": (
        {
            "a/A.h": '#pragma once\n#include "b/B.h"\n',
            "b/B.h": "#pragma once\n",
            "b/B.cpp": '#include "B.h"\n#include "../a/A.h"\n',
        },
        1, ["loop: a/A -> b/B -> a/A", "b/B.cpp:2 includes a/A.h", "a/A.h:2 includes b/B.h"], []),
    "members of one class defined in two folders that call each other": (
        {
            "Gen.h": "#pragma once\nclass Gen {\n public:\n  int one();\n  int two();\n};\n",
            "x/One.cpp": '#include "Gen.h"\nint Gen::one() { return two(); }\n',
            "y/Two.cpp": '#include "Gen.h"\nint Gen::two() {\n  // one() in a comment is no call\n'
                         '  return one() + 1;\n}\n',
        },
        1, ["loop: x/One -> y/Two -> x/One", "x/One.cpp:2 calls Gen::two (defined in y/Two.cpp)",
            "y/Two.cpp:4 calls Gen::one (defined in x/One.cpp)",
            "x/One.cpp defines 1 members of Gen, declared in another folder's Gen.h: one"], []),
    "free functions of one header defined in two files that call each other": (
        {
            "s/Steps.h": "#pragma once\nvoid first();\nvoid second();\n",
            "s/First.cpp": '#include "s/Steps.h"\nvoid first() { second(); }\n',
            "s/Second.cpp": '#include "s/Steps.h"\nvoid second() {\n  if (false) first();\n}\n',
        },
        1, ["loop: s/First -> s/Second -> s/First", "s/Second.cpp:3 calls first (declared in s/Steps.h"], []),
    "a call of a same-named function of a header the caller does not see": (
        {
            "p/P.h": "#pragma once\nvoid run();\n",
            "p/P.cpp": '#include "p/P.h"\n#include "q/Q.h"\nvoid run() { helper(); }\n',
            "q/Q.h": "#pragma once\nvoid helper();\n",
            "q/Q.cpp": '#include "q/Q.h"\nnamespace {\nvoid run() {}\n}\nvoid helper() { run(); }\n',
        },
        0, ["0 loops"], ["loop:"]),
}


def main():
    failures = []
    for name, (tree, status, wanted, unwanted) in CASES.items():
        with tempfile.TemporaryDirectory() as work:
            root = pathlib.Path(work) / "src"
            for rel, text in tree.items():
                (root / rel).parent.mkdir(parents=True, exist_ok=True)
                (root / rel).write_text(text)
            run = subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)
        report = run.stdout + run.stderr
        if run.returncode != status:
            failures.append(f"{name}: exit status {run.returncode}, expected {status}\n{report}")
        for text in wanted:
            if text not in report:
                failures.append(f"{name}: the report lacks {text!r}\n{report}")
        for text in unwanted:
            if text in report:
                failures.append(f"{name}: the report holds {text!r}\n{report}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(CASES)} trees, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
