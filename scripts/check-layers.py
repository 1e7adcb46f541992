#!/usr/bin/env python3
"""Checks that every include of the game's sources points down the layers.

    scripts/check-layers.py [source root]

Each folder may include only the folders listed for it (and itself); a file
that reaches up (a game file including a back end, the engine layer including
the game, physics including the renderer) is reported with its line, and the
exit status is 1. The build runs this before it compiles anything.
"""
import pathlib
import re
import sys

ENGINE = ["platform/core", "platform/scene", "platform/physics", "platform/render",
          "platform/animation", "platform/audio", "platform/ui", "platform/input",
          "platform/firstperson", "platform/adnetworks"]
GAME = ["gameplay", "tasks", "progress", "ui", "services", "camera", "ads"]
BACK_ENDS = ["platform/headless", "platform/gl", "platform/desktop", "platform/web"]

# What each folder may include besides itself.
ALLOWED = {
    "platform/core": [],
    "platform/scene": ["platform/core"],
    "platform/physics": ["platform/core", "platform/scene"],
    "platform/render": ["platform/core", "platform/scene", "platform/physics"],
    "platform/audio": ["platform/core", "platform/scene"],
    "platform/input": ["platform/core", "platform/scene"],
    # The draw list holds the text images it rasterised (RgbaImage).
    "platform/ui": ["platform/core", "platform/scene", "platform/input", "platform/render"],
    # Fades and blinking images are animated widgets.
    "platform/animation": ["platform/core", "platform/scene", "platform/ui"],
    "platform/firstperson": ["platform/core", "platform/scene", "platform/physics",
                             "platform/input"],
    # The advert overlay lays its adverts out among the canvases and draws into the UI draw list.
    "platform/adnetworks": ["platform/core", "platform/scene", "platform/ui"],
    "platform/headless": ENGINE,
    "platform/gl": ENGINE,
    "platform/desktop": ENGINE + ["platform/gl"],
    "platform/web": ENGINE + ["platform/gl"],
}
for folder in GAME:
    ALLOWED[folder] = ENGINE + GAME
ALLOWED["app/autoplay"] = ENGINE + GAME + ["platform/headless", "app"]
ALLOWED["app"] = ENGINE + GAME + BACK_ENDS + ["app/autoplay"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The longest known folder that holds the path, or None."""
    parent = str(pathlib.PurePosixPath(path).parent)
    return parent if parent in ALLOWED else None


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    for folder in ALLOWED:
        for source in sorted((root / folder).glob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            rel = source.relative_to(root).as_posix()
            for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = folder_of(match.group(1))
                if target is None or target == folder or target in ALLOWED[folder]:
                    continue
                faults.append(f"{rel}:{number}: {folder}/ may not include {match.group(1)} "
                              f"({target}/ is not below it)")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
