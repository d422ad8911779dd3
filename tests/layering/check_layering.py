#!/usr/bin/env python3
"""Checks the modules' dependency rule against the module table of docs/ARCHITECTURE.md.

The table's "Links" column names the modules each module links; a module may include its own headers
and those of every module it reaches through its links. The check reads every `#include "module/..."`
line of the sources under src/<module>/ (and of the tests under tests/<module>/) and reports

- an include of a module outside that reach,
- a module in the "Links" column that none of the module's sources includes (a link nothing uses),
- a module whose CMake `orvella_module(... DEPS ...)` links other modules than its row names.

Usage: check_layering.py [ROOT]   (ROOT defaults to the repository holding this script)
Exit status 0 when the tree keeps the rule, 1 with one line per fault otherwise.
"""

import pathlib
import re
import sys

TABLE_ROW = re.compile(r"^\|\s*`src/([^`]+)`\s*\|\s*`([^`]+)`\s*\|.*\|([^|]*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z0-9_]+)/')
MODULE_CALL = re.compile(r"orvella_module\(\s*(\w+)(.*?)\)", re.S)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}


def read_table(doc):
    """The module table: {module: set of linked modules}, and {module: source path} in table order."""
    rows = {}
    for line in doc.read_text(encoding="utf-8").splitlines():
        match = TABLE_ROW.match(line)
        if not match:
            continue
        folder, _target, links = match.groups()
        name = folder[:-4] if folder.endswith(".cpp") else folder
        links = re.sub(r"\([^)]*\)", "", links)
        rows[name] = (folder, [token.strip().strip("`") for token in links.split(",")])
    modules = set(rows)
    table = {name: {t for t in tokens if t in modules} for name, (_folder, tokens) in rows.items()}
    folders = {name: folder for name, (folder, _tokens) in rows.items()}
    return table, folders


def reach(table):
    """Every module each module may include: itself and all it reaches through its links."""
    result = {}
    for module in table:
        seen, todo = {module}, [module]
        while todo:
            for dep in table[todo.pop()]:
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        result[module] = seen
    return result


def sources(path):
    if path.is_file():
        yield path
    elif path.is_dir():
        for file in sorted(path.rglob("*")):
            if file.suffix in SOURCE_SUFFIXES and file.is_file():
                yield file


def includes(file, modules):
    for number, line in enumerate(file.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match and match.group(1) in modules:
            yield number, match.group(1), line.strip()


def cmake_links(root, module, modules):
    """The modules named by `orvella_module(<module> DEPS ...)`, or None when there is no such call."""
    lists = root / "src" / module / "CMakeLists.txt"
    if not lists.is_file():
        return None
    for match in MODULE_CALL.finditer(lists.read_text(encoding="utf-8")):
        if match.group(1) == module:
            return {t[len("orvella_"):] for t in match.group(2).split() if t[len("orvella_"):] in modules}
    return None


def check(root):
    root = pathlib.Path(root)
    doc = root / "docs" / "ARCHITECTURE.md"
    table, folders = read_table(doc)
    if not table:
        return [f"{doc}: no module table found"]
    allowed = reach(table)
    modules = set(table)
    faults = []
    for module, folder in folders.items():
        used = set()
        for tree, is_test in ((root / "src" / folder, False), (root / "tests" / folder, True)):
            for file in sources(tree):
                for number, target, text in includes(file, modules):
                    if target not in allowed[module]:
                        where = file.relative_to(root)
                        faults.append(f"{where}:{number}: {module} may not include {target} ({text})")
                    elif not is_test and target != module:
                        used.add(target)
        for dep in sorted(table[module] - used):
            faults.append(f"{doc.relative_to(root)}: {module} links {dep}, which none of its sources includes")
        linked = cmake_links(root, module, modules)
        if linked is not None and linked != table[module]:
            faults.append(
                f"src/{module}/CMakeLists.txt: {module} links {sorted(linked)}, the module table says "
                f"{sorted(table[module])}"
            )
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layering fault(s); the rule and the table are in docs/ARCHITECTURE.md")
        return 1
    print("The modules keep the dependency rule of docs/ARCHITECTURE.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
