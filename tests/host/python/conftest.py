import json
import os
import shutil
import subprocess

import pytest

HOST = os.environ["CUTTING_HOST"]
LIBRARY_FIXTURES = os.environ["LIBRARY_FIXTURES"]
DESIGN_FIXTURES = os.environ["DESIGN_FIXTURES"]


def run_host(*arguments, check=True):
    """cutting-host's exit code, stdout and stderr."""
    result = subprocess.run([HOST, *arguments], capture_output=True, text=True, timeout=240)
    if check and result.returncode != 0:
        raise AssertionError(f"cutting-host {' '.join(arguments)} exited {result.returncode}: {result.stderr}")
    return result


def host_json(*arguments):
    return json.loads(run_host(*arguments, "--json").stdout)


@pytest.fixture
def design_folder(tmp_path):
    """Three designs, one of them twice."""
    folder = tmp_path / "designs"
    (folder / "nested").mkdir(parents=True)
    shutil.copy(os.path.join(LIBRARY_FIXTURES, "square-step.asc"), folder)
    shutil.copy(os.path.join(LIBRARY_FIXTURES, "long-block.asc"), folder / "nested")
    shutil.copy(os.path.join(DESIGN_FIXTURES, "tolkowsky.asc"), folder)
    shutil.copy(os.path.join(DESIGN_FIXTURES, "tolkowsky.asc"), folder / "nested" / "again.asc")
    return folder
