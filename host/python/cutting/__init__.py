"""The cutting workbench as a Python module.

    import cutting
    stone = cutting.Stone("Lirento", set={"ratio": "1.5"})
    stone.measures()["volume_mm3"]
    stone.light(size=256, material="quartz")["iso"]
    stone.picture(view="light", size=256)          # numpy, height x width x 3, uint8

    design = cutting.open_design("design.asc")     # a design is a stone too

    lib = cutting.library.Library("designs.sqlite")
    lib.add(["designs/"])
    cutting.library.rank(lib, material="quartz")   # client=dask.distributed.Client(...) for a cluster

Every error of the workbench raises cutting.Error with its message.
"""
import os as _os


def _add_plugin_folders():
    """Bare plug-in names find the plug-ins built beside this package (a
    build tree's plugins/) or installed with it (lib/cutting-plugins/),
    after those of CUTTING_PLUGIN_PATH."""
    here = _os.path.dirname(_os.path.abspath(__file__))
    folders = [_os.path.join(here, "..", "..", "plugins"), _os.path.join(here, "..", "..", "..", "cutting-plugins")]
    found = [_os.path.normpath(f) for f in folders if _os.path.isdir(f)]
    if found:
        given = _os.environ.get("CUTTING_PLUGIN_PATH", "")
        _os.environ["CUTTING_PLUGIN_PATH"] = _os.pathsep.join(([given] if given else []) + found)


_add_plugin_folders()

from ._cutting import Error, Stone, open_design, design_from_text
from . import library

__all__ = ["Error", "Stone", "open_design", "design_from_text", "library"]
