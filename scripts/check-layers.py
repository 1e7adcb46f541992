#!/usr/bin/env python3
"""Checks every include of the game's sources against the table of layers.

    scripts/check-layers.py [source root] [table]

The table (cmake/layers.txt under the root unless named) says which folders
make up each module and which modules each one may include; the build reads
the same table for its libraries. Reported, each with its file and line, and
then the exit status is 1:
  - an include of a folder that is not below the includer's module;
  - a project header included with <...> (they are included with "..."), in
    the outside folders (tests/, bench/, fuzz/) too;
  - a .h or .cpp in a folder the table does not know (it would be built into
    no library and checked by no rule). Build trees (a CMakeCache.txt), npm's
    node_modules and hidden folders are not read;
  - a fault of the table itself (a name used but not defined, a folder in two
    modules, a module that reaches itself through the modules it uses).
The build runs this before it compiles anything.
"""
import os
import pathlib
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Table:
    """The modules of the table: their folders and the folders they may include."""

    def __init__(self, path):
        self.path = path
        self.faults = []
        self.folders = {}  # module -> its folders
        self.module_of = {}  # folder -> its module
        self.outside = []
        uses = {}  # module -> (line, the names it uses)
        for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            words = raw.split("#", 1)[0].replace(":", " : ").split()
            if not words:
                continue
            where = f"{path}:{number}"
            if words[0] == "outside":
                self.outside += words[1:]
                continue
            if len(words) < 2:
                self.faults.append(f"{where}: expected NAME LIBRARY FOLDER... [: USES...]")
                continue
            name, rest = words[0], words[2:]
            if name in self.folders:
                self.faults.append(f"{where}: module '{name}' is defined twice")
                continue
            folders, used = (rest[:rest.index(":")], rest[rest.index(":") + 1:]) \
                if ":" in rest else (rest, [])
            self.folders[name] = folders
            uses[name] = (number, used)
            for folder in folders:
                if folder in self.module_of:
                    self.faults.append(f"{where}: folder {folder}/ is already in module "
                                       f"'{self.module_of[folder]}'")
                self.module_of[folder] = name
        # A name in USES is a module, or a folder standing for its module.
        self.uses = {}
        for name, (number, used) in uses.items():
            resolved = []
            for word in used:
                module = word if word in self.folders else self.module_of.get(word)
                if module is None:
                    self.faults.append(f"{path}:{number}: '{name}' uses '{word}', which is "
                                       "neither a module nor a folder of the table")
                else:
                    resolved.append(module)
            self.uses[name] = resolved
        self.below = {name: self._below(name, uses) for name in self.folders}

    def _below(self, name, uses):
        """Every module that `name` reaches through what it uses, itself not included."""
        seen, todo = set(), list(self.uses[name])
        while todo:
            module = todo.pop()
            if module in seen:
                continue
            seen.add(module)
            todo += self.uses[module]
        if name in seen:
            self.faults.append(f"{self.path}:{uses[name][0]}: '{name}' reaches itself through "
                               "the modules it uses: the layers must point one way")
        return seen

    def may_include(self, folder, target_folder):
        module, target = self.module_of[folder], self.module_of[target_folder]
        return module == target or target in self.below[module]

    def folder_of(self, path):
        """The table's folder that holds `path` (a path relative to the root), or None."""
        parent = pathlib.PurePosixPath(path).parent.as_posix()
        return parent if parent in self.module_of else None


def sources(root):
    """Every C++ file under the root, root-relative, but in build trees (a CMakeCache.txt),
    npm's packages and hidden folders."""
    for here, dirs, files in os.walk(root):
        if "CMakeCache.txt" in files:
            dirs[:] = []
            continue
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "node_modules")
        rel = pathlib.Path(here).relative_to(root)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield pathlib.PurePosixPath((rel / name).as_posix())


def check(root, table):
    """The faults of the tree under `root`, one line each."""
    if table.faults:
        return list(table.faults)
    faults = []
    tops = {folder.split("/")[0] for folder in table.module_of}
    outside = tuple(folder + "/" for folder in table.outside)
    for rel in sources(root):
        folder = rel.parent.as_posix()
        ruled = not rel.as_posix().startswith(outside)
        if ruled and folder not in table.module_of:
            place = "the top of the tree" if folder == "." else f"{folder}/"
            faults.append(f"{rel}: {place} is a folder the table of layers ({table.path.name}) "
                          "does not know: put it in a module, or among the outside folders")
            continue
        text = (root / rel).read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, name = match.groups()
            if bracket == "<":
                if name.split("/")[0] in tops or (root / name).is_file():
                    faults.append(f"{rel}:{number}: <{name}> is a project header: include it "
                                  f'as "{name}"')
                continue
            if not ruled:
                continue
            # Beside the includer first, as a compiler looks, then from the root.
            beside = os.path.normpath(rel.parent / name)
            target = beside if (root / beside).is_file() else os.path.normpath(name)
            target_folder = table.folder_of(target)
            if target_folder is None or table.may_include(folder, target_folder):
                continue
            faults.append(f"{rel}:{number}: {folder}/ may not include {name} "
                          f"({target_folder}/ is not below it)")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    table_path = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "cmake" / "layers.txt"
    if not table_path.is_file():
        print(f"{table_path}: no table of layers there", file=sys.stderr)
        return 1
    faults = check(root, Table(table_path))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
