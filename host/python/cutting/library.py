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
from ._cutting import Library, check_retarget_settings, rank_design, rank_settings, retarget_design

__all__ = ["Library", "rank", "ranking", "rank_settings", "rank_design", "retarget", "retargets", "retarget_design"]


def _rank_batch(batch, settings):
    """Figures of (id, bytes) pairs: [(id, figures JSON, error)]. Runs on a worker."""
    from cutting._cutting import rank_design as rank_one
    return [(design_id, *rank_one(data, settings, f"design {design_id}")) for design_id, data in batch]


def _retarget_batch(batch, material, options):
    """Retarget results of (id, bytes, format, title) tuples. Runs on a worker."""
    from cutting._cutting import retarget_design as retarget_one
    return [retarget_one(data, design_id, fmt, title, material, **options) for design_id, data, fmt, title in batch]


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


def retarget(library, material, tilts="30:10", starts=2, evaluations=0, search_size=64, confirm_size=256,
             client=None, batch_size=1, retries=3, progress=None):
    """Optimise every design of `library` (a Library or a path) for `material`.

    A plug-in's stone has its parameters optimised, any other design its
    pavilion and crown tiers re-angled with the later tiers re-met; the
    retargeted design file (in the original's format) is stored beside the
    original with the gain. Designs already retargeted for the material are
    not done again. `client` is a dask.distributed.Client (or "local"); each
    design is a long optimisation, so batches are of one design by default.
    Returns the counts: designs, optimised, already_done, skipped (title and
    why), stopped.
    """
    if not isinstance(library, Library):
        library = Library(str(library))
    options = {"tilts": tilts, "starts": starts, "evaluations": evaluations, "search_size": search_size,
               "confirm_size": confirm_size}
    if client is None:
        return library.retarget_local(material, progress=progress, **options)

    check_retarget_settings(material, **options)  # refused here, before anything is sent
    todo = library.designs_to_retarget(material)
    total_designs = len(library.find())
    client, cluster = _client_for(client)
    try:
        from dask.distributed import as_completed
        batches = [[(i, library.design_bytes(i), fmt, title) for i, fmt, title in todo[at:at + batch_size]]
                   for at in range(0, len(todo), batch_size)]
        futures = [client.submit(_retarget_batch, batch, material, options, retries=retries, pure=False)
                   for batch in batches]
        optimised = 0
        done = 0
        skipped = []
        titles = {i: title for i, _, title in todo}
        stopped = False
        try:
            for future in as_completed(futures):
                for result in future.result():
                    done += 1
                    if result["skipped"]:
                        skipped.append({"title": titles[result["id"]], "why": result["skipped"]})
                        continue
                    library.store_retarget(result["id"], material, result["goal"], result["before"],
                                           result["after"], result["result"], result["file"], result["format"])
                    optimised += 1
                if progress is not None:
                    progress(done, len(todo))
        except KeyboardInterrupt:
            stopped = True
            client.cancel(futures)
        return {"designs": total_designs, "optimised": optimised, "already_done": total_designs - len(todo),
                "skipped": skipped, "stopped": stopped}
    finally:
        if cluster is not None:
            client.close()
            cluster.close()


def retargets(library, material):
    """The designs retargeted for `material`: id, title, goal, before, after, gain, the optimiser's result, and
    the retargeted design file's bytes and format."""
    if not isinstance(library, Library):
        library = Library(str(library))
    return library.retargets(material)
