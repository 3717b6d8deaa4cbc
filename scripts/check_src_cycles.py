#!/usr/bin/env python3
"""Prints every loop in the dependencies between the files of src/, and fails when there is one.

A unit is a header and its source file (src/svf/SvfFiles.h with src/svf/SvfFiles.cpp), or a lone
file. Unit A depends on unit B when
- a file of A includes a file of B (includes resolve from src/ and from the including file's folder;
  headers outside src/ are no units), or
- a file of A calls a free function that a header of src/ declares and a source file of B (not that
  header's own) defines, or
- a file of A calls a member function of a class declared in a header of src/, which a source file
  of B defines: `x.name(`, `x->name(`, or plainly `name(` inside a member of that same class. Only
  files that see the class's declaration (through their includes) are taken to call it.
A loop is a cycle of such dependencies. Each is printed with the include or the call behind each
step. A source file that defines members of a class declared in another folder's header is reported
too, and also fails: the class is then a piece of several folders rather than a module of one.

usage: check_src_cycles.py [SRC_DIR] [--loops-only] [--max-loops N]
"""
import argparse
import collections
import pathlib
import re
import sys

IDENT = r"[A-Za-z_]\w*"


def blank_comments_and_literals(text):
    """text with comments, string and character literals replaced by blanks (newlines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


class SourceFile:
    def __init__(self, root, path):
        self.path = path
        self.rel = path.relative_to(root).as_posix()
        self.raw = path.read_text(errors="replace")
        self.code = blank_comments_and_literals(self.raw)
        self.includes = []  # (included text, line)
        for m in re.finditer(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', self.raw, flags=re.M):
            self.includes.append((m.group(1), line_of(self.raw, m.start())))
        self.depth = self._brace_depths()

    def _brace_depths(self):
        """Depth of each position in braces that are not namespace or extern "C" braces."""
        depth = [0] * (len(self.code) + 1)
        stack = []
        level = 0
        for i, c in enumerate(self.code):
            if c == "{":
                before = self.code[max(0, i - 200):i]
                scope = re.search(rf"(\bnamespace(\s+{IDENT}(::{IDENT})*)?|\bextern\s+\"\s*\")\s*$", before)
                stack.append(scope is None)
                if scope is None:
                    level += 1
            elif c == "}" and stack:
                if stack.pop():
                    level -= 1
            depth[i] = level
        return depth

    def unit(self):
        return self.rel.rsplit(".", 1)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("src", nargs="?", default=str(pathlib.Path(__file__).resolve().parent.parent / "src"))
    parser.add_argument("--loops-only", action="store_true",
                        help="fail on loops only, reporting members defined in another folder without failing")
    parser.add_argument("--max-loops", type=int, default=100, help="loops printed per tangle of units")
    args = parser.parse_args()

    root = pathlib.Path(args.src).resolve()
    files = {}
    for path in sorted(root.rglob("*")):
        if path.suffix in (".h", ".hpp", ".cpp", ".cc") and path.is_file():
            f = SourceFile(root, path)
            files[f.rel] = f
    if not files:
        sys.exit(f"check_src_cycles: no sources under {root}")

    def resolve(f, included):
        for base in (pathlib.PurePosixPath(f.rel).parent, pathlib.PurePosixPath(".")):
            parts = []
            for part in (base / included).parts:
                if part == "..":
                    if parts:
                        parts.pop()
                elif part != ".":
                    parts.append(part)
            candidate = "/".join(parts)
            if candidate in files:
                return candidate
        return None

    # Include edges, and what each file sees through its includes.
    included_files = {rel: [] for rel in files}
    edges = collections.defaultdict(dict)  # unit -> unit -> reason
    for f in files.values():
        for text, line in f.includes:
            target = resolve(f, text)
            if target is None:
                continue
            included_files[f.rel].append(target)
            a, b = f.unit(), files[target].unit()
            if a != b:
                edges[a].setdefault(b, f"{f.rel}:{line} includes {target}")

    def seen_through_includes(rel):
        seen, todo = {rel}, [rel]
        while todo:
            for nxt in included_files[todo.pop()]:
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        return seen

    visible = {rel: seen_through_includes(rel) for rel in files}

    # Classes declared in headers, and where their member functions are defined.
    declared_in = {}
    for f in files.values():
        if f.path.suffix in (".h", ".hpp"):
            for m in re.finditer(rf"\b(?:class|struct)\s+({IDENT})(?:\s+final)?\s*(?::[^;{{]*)?{{", f.code):
                declared_in.setdefault(m.group(1), f.rel)
    definitions = collections.defaultdict(set)  # (class, member) -> source files
    defined_by = collections.defaultdict(lambda: collections.defaultdict(list))  # file -> class -> members
    for f in files.values():
        if f.path.suffix not in (".cpp", ".cc"):
            continue
        for m in re.finditer(rf"\b({IDENT})::(~?{IDENT})\s*\(", f.code):
            cls, member = m.group(1), m.group(2)
            if f.depth[m.start()] != 0 or cls not in declared_in:
                continue
            if f.code[:m.start()].rstrip().endswith(("::", ".", "->")) and \
                    not re.search(rf"(^|[\s*&>]){IDENT}::$", f.code[:m.start()].rstrip()[-len(cls) - 40:]):
                continue
            definitions[(cls, member.lstrip("~"))].add(f.rel)
            if member.lstrip("~") not in defined_by[f.rel][cls]:
                defined_by[f.rel][cls].append(member.lstrip("~"))

    # Call edges: a call of a member function that another unit's source file defines.
    members_of = collections.defaultdict(set)
    for cls, member in definitions:
        if member != cls:
            members_of[cls].add(member)
    for f in files.values():
        own_classes = set(defined_by.get(f.rel, {}))
        for cls, members in members_of.items():
            if declared_in[cls] not in visible[f.rel]:
                continue
            for m in re.finditer(rf"(\.|->|::)?\s*\b({IDENT})\s*\(", f.code):
                name = m.group(2)
                if name not in members or f.depth[m.start()] == 0:
                    continue
                qualifier = m.group(1)
                if qualifier == "::" or (qualifier is None and cls not in own_classes):
                    continue
                for target in definitions[(cls, name)]:
                    a, b = f.unit(), files[target].unit()
                    if a != b:
                        edges[a].setdefault(b, f"{f.rel}:{line_of(f.code, m.start(2))} calls {cls}::{name} "
                                               f"(defined in {target})")

    # Call edges of free functions that one header declares and another unit's source file defines
    # (several source files sharing one header of declarations).
    keywords = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype", "alignof", "static_assert"}
    free_definitions = collections.defaultdict(set)  # name -> source files
    for f in files.values():
        if f.path.suffix not in (".cpp", ".cc"):
            continue
        for m in re.finditer(rf"(?<![\w:.>~])({IDENT})\s*\(([^(){{}};]|\([^(){{}};]*\))*\)\s*(const\s*)?(noexcept\s*)?{{",
                             f.code):
            if f.depth[m.start()] == 0 and m.group(1) not in keywords:
                free_definitions[m.group(1)].add(f.rel)
    declared_free = collections.defaultdict(set)  # name -> headers declaring it outside any class
    for f in files.values():
        if f.path.suffix in (".h", ".hpp"):
            for m in re.finditer(rf"(?<![\w:.>~])({IDENT})\s*\(", f.code):
                if f.depth[m.start()] == 0 and m.group(1) in free_definitions:
                    declared_free[m.group(1)].add(f.rel)
    for f in files.values():
        for m in re.finditer(rf"(?<![\w:.>~])({IDENT})\s*\(", f.code):
            name = m.group(1)
            if name not in declared_free or f.depth[m.start()] == 0:
                continue
            if not any(h in visible[f.rel] for h in declared_free[name]):
                continue
            for target in free_definitions[name]:
                a, b = f.unit(), files[target].unit()
                if a != b and not any(files[h].unit() == b for h in declared_free[name]):
                    edges[a].setdefault(b, f"{f.rel}:{line_of(f.code, m.start(1))} calls {name} "
                                           f"(declared in {' '.join(sorted(declared_free[name]))}, defined in {target})")

    # Loops: the strongly connected sets of units, and the elementary cycles within each.
    units = sorted({f.unit() for f in files.values()})
    tangles = strongly_connected(units, edges)
    loop_count = 0
    for tangle in tangles:
        cycles, complete = elementary_cycles(sorted(tangle), edges, args.max_loops)
        loop_count += len(cycles)
        print(f"tangle of {len(tangle)} units: {' '.join(sorted(tangle))}")
        for cycle in cycles:
            print("  loop: " + " -> ".join(cycle + [cycle[0]]))
            for a, b in zip(cycle, cycle[1:] + [cycle[0]]):
                print(f"    {edges[a][b]}")
        if not complete:
            print(f"  ... more loops in this tangle than the {args.max_loops} printed")

    split = []
    for rel in sorted(defined_by):
        for cls, members in sorted(defined_by[rel].items()):
            header = declared_in[cls]
            if pathlib.PurePosixPath(header).parent != pathlib.PurePosixPath(rel).parent:
                split.append((rel, cls, header, members))
    for rel, cls, header, members in split:
        shown = ", ".join(members[:6]) + (f" and {len(members) - 6} more" if len(members) > 6 else "")
        print(f"{rel} defines {len(members)} members of {cls}, declared in another folder's {header}: {shown}")

    print(f"{len(units)} units, {len(tangles)} tangles, {loop_count}{'' if loop_count < 1 else ''} loops printed, "
          f"{len(split)} files defining members of another folder's class")
    failed = bool(tangles) or (bool(split) and not args.loops_only)
    return 1 if failed else 0


def strongly_connected(nodes, edges):
    """Tarjan's algorithm, iteratively: the sets of more than one unit that reach each other."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(edges.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.add(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(component)
    return sorted(result, key=lambda c: sorted(c))


def elementary_cycles(nodes, edges, limit):
    """The cycles within one tangle, each from its smallest unit, shortest first; at most limit."""
    members = set(nodes)
    cycles = []
    for start in nodes:
        allowed = {n for n in members if n >= start}
        # Depth-first over simple paths from start that stay within allowed.
        path, on_path = [start], {start}
        iters = [iter(sorted(b for b in edges.get(start, {}) if b in allowed))]
        while iters:
            nxt = next(iters[-1], None)
            if nxt is None:
                iters.pop()
                on_path.discard(path.pop())
                continue
            if nxt == start:
                cycles.append(list(path))
                if len(cycles) > 20 * limit:
                    return sorted(cycles, key=len)[:limit], False
            elif nxt not in on_path:
                path.append(nxt)
                on_path.add(nxt)
                iters.append(iter(sorted(b for b in edges.get(nxt, {}) if b in allowed)))
    cycles.sort(key=lambda c: (len(c), c))
    return cycles[:limit], len(cycles) <= limit


if __name__ == "__main__":
    sys.exit(main())
