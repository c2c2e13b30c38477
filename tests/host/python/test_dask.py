"""Ranks on a Dask LocalCluster of two worker processes: the same figures as
the serial rank, also when a worker is killed part-way."""
import os
import signal
import threading

import pytest

import cutting
from conftest import LIBRARY_FIXTURES, host_json, run_host

distributed = pytest.importorskip("dask.distributed")

SETTINGS = dict(material="quartz", tilts="-10:10:10", size=32)


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                                       silence_logs=40)
    with distributed.Client(cluster) as dask_client:
        yield dask_client
    cluster.close()


def figures_by_sha(lib):
    return {d["sha256"]: d["figures"] for d in cutting.library.ranking(lib, **SETTINGS)}


@pytest.fixture
def serial(tmp_path, design_folder):
    lib = cutting.library.Library(str(tmp_path / "serial.sqlite"))
    lib.add([str(design_folder)])
    cutting.library.rank(lib, threads=1, **SETTINGS)
    return figures_by_sha(lib)


def test_a_cluster_ranks_like_the_serial_rank(tmp_path, design_folder, client, serial):
    lib = cutting.library.Library(str(tmp_path / "dask.sqlite"))
    lib.add([str(design_folder)])
    counts = cutting.library.rank(lib, client=client, batch_size=1, **SETTINGS)
    assert (counts["traced"], counts["failed"]) == (3, 0)
    assert figures_by_sha(lib) == serial
    again = cutting.library.rank(lib, client=client, **SETTINGS)
    assert (again["traced"], again["cached"]) == (0, 3)


def test_a_worker_killed_part_way_loses_only_its_batch(tmp_path, design_folder, client, serial):
    lib = cutting.library.Library(str(tmp_path / "killed.sqlite"))
    lib.add([str(design_folder)])
    killed = threading.Event()
    pids = client.run(os.getpid)

    def kill_one_worker(done, total):
        # After the first batch, one worker process is killed; its nanny
        # starts another and the scheduler sends its batch again.
        if not killed.is_set():
            killed.set()
            os.kill(pids[sorted(pids)[0]], signal.SIGKILL)

    counts = cutting.library.rank(lib, client=client, batch_size=1, progress=kill_one_worker, **SETTINGS)
    assert killed.is_set()
    assert (counts["traced"], counts["failed"], counts["stopped"]) == (3, 0, False)
    assert figures_by_sha(lib) == serial


def test_the_command_line_ranks_on_a_local_cluster_like_the_serial_rank(tmp_path, design_folder, serial):
    library = str(tmp_path / "cli.sqlite")
    run_host("library", "add", str(design_folder), "--library", library)
    ranked = host_json("library", "rank", "--library", library, "--dask", "local", "--material", "quartz",
                       "--tilts", "-10:10:10", "--size", "32")
    assert (ranked["traced"], ranked["failed"]) == (3, 0)
    assert {d["sha256"]: d["figures"] for d in ranked["designs"]} == serial


def test_a_cluster_retargets_like_this_machine(tmp_path, client):
    options = dict(tilts="0", starts=1, evaluations=12, search_size=32, confirm_size=32)
    step = os.path.join(LIBRARY_FIXTURES, "square-step.asc")
    results = []
    for name, where in (("here", None), ("cluster", client)):
        lib = cutting.library.Library(str(tmp_path / f"{name}.sqlite"))
        lib.add([step])
        counts = cutting.library.retarget(lib, "diamond", client=where, **options)
        assert (counts["optimised"], counts["skipped"], counts["stopped"]) == (1, [], False)
        results.append([(r["after"], r["result"]["set"], r["file"]) for r in cutting.library.retargets(lib, "diamond")])
    assert results[0] == results[1]
