"""Ranks on a Dask LocalCluster of two worker processes: the same figures as
the serial rank, also when a worker is killed part-way."""
import os
import threading

import pytest

import cutting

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

    def kill_one_worker(done, total):
        # After the first batch, one worker process ends abruptly; its
        # nanny starts another and the scheduler sends its batch again.
        if not killed.is_set():
            killed.set()
            victim = sorted(client.scheduler_info()["workers"])[0]
            client.run(os._exit, 1, workers=[victim], wait=False)

    counts = cutting.library.rank(lib, client=client, batch_size=1, progress=kill_one_worker, **SETTINGS)
    assert killed.is_set()
    assert (counts["traced"], counts["failed"], counts["stopped"]) == (3, 0, False)
    assert figures_by_sha(lib) == serial
