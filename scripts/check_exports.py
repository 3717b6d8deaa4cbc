#!/usr/bin/env python3
"""Checks the dynamic symbols of the shared library against its public headers.

The exported surface is what the headers of include/gadro mark GADRO_EXPORT: the classes
`class GADRO_EXPORT Name` (their members, type information and virtual tables) and the functions
`GADRO_EXPORT type Name(...)`. Type information of the other types those headers define (error
enumerations, records) may be exported too. Every other defined dynamic symbol is a fault, the
generator's (`GadroGenerator::`) above all; so is a marked function or class with no symbol.

usage: check_exports.py --library libgadro.so --include include/gadro [--nm nm]
"""
import argparse
import pathlib
import re
import subprocess
import sys

# Symbols the linker defines in every shared object.
LINKER_SYMBOLS = {"_init", "_fini", "_edata", "_end", "__bss_start"}
IDENT = r"[A-Za-z_]\w*"


def strip_comments_and_directives(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    return re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)


def documented_surface(include_dir):
    classes, functions, types = set(), set(), set()
    headers = sorted(pathlib.Path(include_dir).glob("*.h"))
    if not headers:
        sys.exit(f"check_exports: no headers in {include_dir}")
    for header in headers:
        text = strip_comments_and_directives(header.read_text())
        classes.update(re.findall(rf"\b(?:class|struct)\s+GADRO_EXPORT\s+({IDENT})", text))
        for declaration in re.findall(r"\bGADRO_EXPORT\s+([^;{}()]*?)\(", text):
            words = re.findall(IDENT, declaration)
            if words and words[0] not in ("class", "struct"):
                functions.add(words[-1])
        # Definitions only (a body or a base list follows the name), not forward declarations.
        types.update(re.findall(rf"\b(?:class|struct|enum)\s+(?:GADRO_EXPORT\s+)?({IDENT})\s*[:{{]", text))
    return classes, functions, types


def exported_symbols(nm, library):
    result = subprocess.run([nm, "-DC", "--defined-only", library], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"check_exports: {nm} -DC --defined-only {library} failed:\n{result.stderr}")
    symbols = []
    for line in result.stdout.splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3:
            symbols.append(parts[2])
    return symbols


def owner(symbol, prefixes=("typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ")):
    """The class or function a symbol belongs to, and whether it is type information."""
    for prefix in prefixes:
        if symbol.startswith(prefix):
            return symbol[len(prefix):], True
    return symbol, False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("--nm", default="nm")
    args = parser.parse_args()

    classes, functions, types = documented_surface(args.include)
    symbols = exported_symbols(args.nm, args.library)
    faults = []
    seen = set()
    for symbol in symbols:
        if symbol in LINKER_SYMBOLS:
            continue
        if "GadroGenerator::" in symbol or re.search(r"\bGadroGenerator\b(?!Interface)", symbol):
            faults.append(f"the generator's internals are exported: {symbol}")
            continue
        name, is_type_info = owner(symbol)
        if is_type_info:
            last = name.split("::")[-1]
            if name in classes or last in types:
                seen.add(name)
                continue
        else:
            head = re.match(rf"({IDENT})(::|\(|$)", name)
            if head and head.group(2) == "::" and head.group(1) in classes:
                seen.add(head.group(1))
                continue
            if head and head.group(2) != "::" and head.group(1) in functions:
                seen.add(head.group(1))
                continue
        faults.append(f"exported outside include/gadro's GADRO_EXPORT surface: {symbol}")
    for missing in sorted((classes | functions) - seen):
        faults.append(f"marked GADRO_EXPORT in include/gadro but not exported: {missing}")
    if faults:
        print(f"{args.library}: {len(faults)} fault(s) in the exported symbols", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"{args.library}: {len(symbols)} exported symbols, all of "
          f"{len(classes)} classes and {len(functions)} functions of include/gadro")
    return 0


if __name__ == "__main__":
    sys.exit(main())
