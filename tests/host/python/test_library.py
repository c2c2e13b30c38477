"""The library from the command line and from Python: rank equals a direct
optics of each design, a second rank traces nothing, and Python sees what
the command line wrote."""
import json
import os

import pytest

import cutting
from conftest import LIBRARY_FIXTURES, host_json, run_host

SETTINGS = ["--material", "quartz", "--tilts", "-10:10:10", "--size", "32"]


def test_rank_equals_optics_on_each_design_and_a_second_rank_traces_nothing(tmp_path, design_folder):
    library = str(tmp_path / "lib.sqlite")
    added = host_json("library", "add", str(design_folder), "--library", library)
    assert (added["added"], added["known"], added["failed"]) == (3, 1, 0)

    first = host_json("library", "rank", "--library", library, *SETTINGS, "-o", str(tmp_path / "rank.html"))
    assert (first["traced"], first["cached"]) == (3, 0)
    for design in first["designs"]:
        direct = host_json("optics", design["paths"][0], *SETTINGS)["figures"]
        for name, value in design["figures"].items():
            assert value == pytest.approx(direct[name], abs=1e-9), (design["title"], name)
    isos = [design["figures"]["iso"] for design in first["designs"]]
    assert isos == sorted(isos, reverse=True)
    assert "<img" in (tmp_path / "rank.html").read_text()

    second = host_json("library", "rank", "--library", library, *SETTINGS)
    assert (second["traced"], second["cached"]) == (0, 3)
    assert second["designs"] == first["designs"]

    # Python reads the same file: the same ranking, found and sorted alike.
    ranked = cutting.library.ranking(library, "quartz", tilts="-10:10:10", size=32)
    assert [d["figures"] for d in ranked] == [d["figures"] for d in first["designs"]]
    found = host_json("library", "find", "--library", library, "--sort=-iso", *SETTINGS)
    assert [d["id"] for d in found] == [d["id"] for d in first["designs"]]
    python_found = cutting.library.Library(library).find(sort="iso", descending=True, material="quartz",
                                                         tilts="-10:10:10", size=32)
    assert [d["id"] for d in python_found] == [d["id"] for d in found]


def test_find_filters_by_text_shape_and_range(tmp_path, design_folder):
    library = str(tmp_path / "lib.sqlite")
    run_host("library", "add", str(design_folder), "--library", library)
    titles = lambda *args: [d["title"] for d in host_json("library", "find", "--library", library, *args)]
    assert titles("--text", "library TESTS") == ["Long block for the library tests", "Square step for the library tests"]
    assert titles("--range", "lw=1.2:1.6") == ["Long block for the library tests"]
    assert titles("--shape", "square") == ["Square step for the library tests"]
    facets = [d["facets"] for d in host_json("library", "find", "--library", library, "--sort", "facets",
                                             "--descending")]
    assert len(facets) == 3 and facets == sorted(facets, reverse=True)
    bad = run_host("library", "find", "--library", library, "--sort", "sparkle", check=False)
    assert bad.returncode == 2 and "unknown field 'sparkle'" in bad.stderr


def test_python_ranks_like_the_command_line(tmp_path, design_folder):
    lib = cutting.library.Library(str(tmp_path / "py.sqlite"))
    report = lib.add([str(design_folder)])
    assert (report["added"], report["known"], report["failed"]) == (3, 1, 0)
    counts = cutting.library.rank(lib, "quartz", tilts="-10:10:10", size=32)
    assert (counts["traced"], counts["cached"]) == (3, 0)
    cli_library = str(tmp_path / "cli.sqlite")
    run_host("library", "add", str(design_folder), "--library", cli_library)
    from_cli = host_json("library", "rank", "--library", cli_library, *SETTINGS)["designs"]
    by_sha = {d["sha256"]: d["figures"] for d in from_cli}
    for design in cutting.library.ranking(lib, "quartz", tilts="-10:10:10", size=32):
        assert design["figures"] == by_sha[design["sha256"]]
    opened = lib.open(from_cli[0]["id"])
    assert isinstance(opened, cutting.Stone) and opened.is_design


def test_retarget_optimises_both_kinds_and_stores_their_files(tmp_path, design_folder):
    oval = tmp_path / "oval.asc"
    run_host("export", "Lirento", "--set", "crown-angle=25deg", "-o", str(oval))
    library = str(tmp_path / "lib.sqlite")
    run_host("library", "add", str(oval), os.path.join(str(design_folder), "square-step.asc"), "--library", library)
    options = ["--library", library, "--material", "diamond", "--tilts", "0", "--starts", "1", "--evaluations", "12",
               "--size", "32"]
    saved = tmp_path / "retargeted"
    first = host_json("library", "retarget", *options, "--save", str(saved))
    assert (first["optimised"], first["skipped"]) == (2, [])
    by_title = {r["title"]: r for r in first["results"]}
    step = by_title["Square step for the library tests"]
    assert step["gain"] == pytest.approx(step["after"] - step["before"])
    # A search that does not beat the start keeps the design as it was.
    assert all(r["gain"] >= 0 for r in first["results"])
    assert step["result"]["set"].startswith("--tier ")
    assert all(r["result"]["set"] for r in first["results"])

    # The files saved are design files the workbench opens: the step cut
    # re-angled for diamond, its designer's tier names and notes kept.
    assert sorted(os.listdir(saved)) == ["oval-diamond.asc", "square-step-diamond.asc"]
    text = (saved / "square-step-diamond.asc").read_text(encoding="cp1252")
    assert "n C1 G meet G1" in text
    assert "cutting-host: re-angled" in text or "cutting-host: kept as it was" in text
    measured = host_json("measure", str(saved / "square-step-diamond.asc"))
    assert measured["measures"]["volume_mm3"] > 0
    oval_text = (saved / "oval-diamond.asc").read_text(encoding="cp1252")
    assert "re-optimised" in oval_text or "kept as it was" in oval_text

    # Stored beside the originals: a second run has nothing to optimise.
    again = host_json("library", "retarget", *options)
    assert (again["optimised"], again["already_done"]) == (0, 2)
    assert [r["result"] for r in again["results"]] == [r["result"] for r in first["results"]]

    # Python sees the same results and files.
    stored = cutting.library.retargets(library, "diamond")
    assert [(r["id"], r["after"]) for r in stored] == [(r["id"], r["after"]) for r in first["results"]]
    assert {r["format"] for r in stored} == {"asc"}
    assert [r["file"] for r in stored if r["title"] == step["title"]] == [
        (saved / "square-step-diamond.asc").read_bytes()]


def test_python_retargets_a_binary_design_and_keeps_it_binary(tmp_path):
    gem = tmp_path / "step.gem"
    cutting.open_design(os.path.join(LIBRARY_FIXTURES, "square-step.asc")).save_design(str(gem))
    lib = cutting.library.Library(str(tmp_path / "lib.sqlite"))
    lib.add([str(gem)])
    counts = cutting.library.retarget(lib, "diamond", tilts="0", starts=1, evaluations=12, search_size=32,
                                      confirm_size=32)
    assert (counts["optimised"], counts["skipped"]) == (1, [])
    (result,) = cutting.library.retargets(lib, "diamond")
    assert result["format"] == "gem" and not result["file"].startswith(b"GemCad")
    retargeted = cutting.design_from_text(result["file"], "step-diamond.gem")
    assert retargeted.is_design
    assert "re-angled" in retargeted.design_text() or "kept as it was" in retargeted.design_text()
    assert retargeted.measures()["volume_mm3"] > 0
    with pytest.raises(cutting.Error, match="unobtainium"):
        cutting.library.retarget(lib, "unobtainium")
