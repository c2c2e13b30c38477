"""Design libraries: one SQLite file of designs, ranked on this machine's
cores or on the workers of a Dask cluster.

On a cluster, the designs still to rank are sent in batches; each worker
computes the figures of its batch from the designs' bytes (a worker needs
the `cutting` module installed, not the library file) and the results are
written back into the library here, batch by batch, so a run stopped or
broken part-way keeps what is done. Dask retries a batch whose worker dies.
A design's figures are computed by the same function wherever it runs, on
one thread, so they are identical alone, on threads or on a cluster.
"""
from ._cutting import Library, rank_design, rank_settings

__all__ = ["Library", "rank", "ranking", "rank_settings", "rank_design"]


def _rank_batch(batch, settings):
    """Figures of (id, bytes) pairs: [(id, figures JSON, error)]. Runs on a worker."""
    from cutting._cutting import rank_design as rank_one
    return [(design_id, *rank_one(data, settings, f"design {design_id}")) for design_id, data in batch]


def _client_for(client):
    if client != "local":
        return client, None
    from dask.distributed import Client, LocalCluster
    cluster = LocalCluster(processes=True, threads_per_worker=1, dashboard_address=":0")
    return Client(cluster), cluster


def rank(library, material, tilts="", size=256, fire=True, client=None, threads=0, batch_size=8, retries=3,
         progress=None):
    """Rank every design of `library` (a Library or a path) for `material`.

    Figures already cached under the same settings are not traced again.
    `client` is a dask.distributed.Client (or "local" for a LocalCluster of
    this machine); without one the designs run on `threads` threads here.
    `progress(done, total)` is called as designs complete. Returns the
    counts: designs, traced, cached, failed, stopped.
    """
    if not isinstance(library, Library):
        library = Library(str(library))
    settings = rank_settings(material, tilts, size, fire)
    if client is None:
        return library.rank_local(settings, threads, progress)

    client, cluster = _client_for(client)
    try:
        from dask.distributed import as_completed
        todo = library.to_rank(settings)
        total_designs = len(library.find())
        cached = total_designs - len(todo)
        batches = [[(i, library.design_bytes(i)) for i in todo[at:at + batch_size]]
                   for at in range(0, len(todo), batch_size)]
        futures = [client.submit(_rank_batch, batch, settings, retries=retries, pure=False) for batch in batches]
        traced = 0
        stopped = False
        try:
            for future in as_completed(futures):
                for design_id, figures, error in future.result():
                    library.store_figures(design_id, settings, figures, error)
                    traced += 1
                if progress is not None:
                    progress(traced, len(todo))
        except KeyboardInterrupt:
            stopped = True
            client.cancel(futures)
        failed = sum(1 for row in library.ranking(settings) if "error" in row)
        return {"designs": total_designs, "traced": traced, "cached": cached, "failed": failed, "stopped": stopped}
    finally:
        if cluster is not None:
            client.close()
            cluster.close()


def ranking(library, material, tilts="", size=256, fire=True):
    """Every design with its figures under the settings, brightest (ISO) first."""
    if not isinstance(library, Library):
        library = Library(str(library))
    return library.ranking(rank_settings(material, tilts, size, fire))
