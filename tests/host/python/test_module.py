"""The module's stones, designs, figures and pictures, held to the command line."""
import os

import numpy as np
import pytest

import cutting
from conftest import DESIGN_FIXTURES, host_json, run_host

TOLKOWSKY = os.path.join(DESIGN_FIXTURES, "tolkowsky.asc")


@pytest.mark.parametrize("make, command", [
    (lambda: cutting.Stone("Lirento", set={"ratio": "1.5"}), ["Lirento", "--set", "ratio=1.5"]),
    (lambda: cutting.open_design(TOLKOWSKY), [TOLKOWSKY]),
])
def test_figures_and_measures_equal_the_command_lines(make, command):
    stone = make()
    figures = stone.light(size=48, material="quartz", tilts="-10:10:10")
    expected = host_json("optics", *command, "--size", "48", "--material", "quartz", "--tilts", "-10:10:10")
    assert figures == expected["figures"]
    assert stone.measures(material="quartz") == host_json("measure", *command, "--material", "quartz")["measures"]


def test_a_design_keeps_its_own_index_unless_a_material_is_named():
    design = cutting.open_design(TOLKOWSKY)
    assert design.is_design and design.accepted
    assert design.light(size=32, fire=False) == host_json("optics", TOLKOWSKY, "--size", "32", "--no-fire")["figures"]


def test_the_light_pictures_mean_is_the_iso_figure():
    stone = cutting.Stone("Lirento")
    picture = stone.picture(view="light", size=96)
    assert picture.shape == (96, 96, 3) and picture.dtype == np.uint8
    grey = (picture[..., 0] == picture[..., 1]) & (picture[..., 1] == picture[..., 2])
    levels = picture[..., 0][grey].astype(float) / 255.0
    # Levels carry a gamma of 1/2.2; the figure is the linear mean over the outline.
    mean = 100.0 * np.mean(levels ** 2.2)
    assert mean == pytest.approx(stone.light(size=96, fire=False)["iso"], abs=0.5)


def test_vertices_and_faces_make_the_measured_solid():
    stone = cutting.Stone("Tavolet")
    vertices, faces = stone.vertices, stone.faces
    assert vertices.shape == (8, 3) and len(faces) == 6
    # The divergence theorem over the faces' fans gives the volume measured.
    volume = 0.0
    for loop in faces:
        a = vertices[loop[0]]
        for b, c in zip(vertices[loop[1:-1]], vertices[loop[2:]]):
            volume += np.dot(a, np.cross(b, c)) / 6.0
    assert volume == pytest.approx(stone.measures()["volume_mm3"], rel=1e-9)


def test_a_design_written_reads_back_as_the_same_solid(tmp_path):
    stone = cutting.Stone("Lirento", set={"ratio": 1.3})
    path = tmp_path / "oval.asc"
    stone.save_design(str(path))
    again = cutting.open_design(str(path))
    assert again.measures()["volume_mm3"] == pytest.approx(stone.measures()["volume_mm3"], rel=1e-9)
    assert again.design_text() == path.read_bytes().decode()


@pytest.mark.parametrize("call, command", [
    (lambda bad: cutting.Stone("NoSuchCutting"), ["params", "NoSuchCutting"]),
    (lambda bad: cutting.Stone("Lirento", set={"sparkle": "3"}), ["params", "Lirento", "--set", "sparkle=3"]),
    (lambda bad: cutting.Stone("Lirento").light(material="unobtainium"),
     ["optics", "Lirento", "--material", "unobtainium"]),
    (lambda bad: cutting.open_design(bad), ["measure", "BAD"]),
])
def test_errors_raise_with_the_workbenchs_message(tmp_path, call, command):
    bad = tmp_path / "bad.asc"
    bad.write_text("GemCad 5.0\ng 96 0.0\ny 1 n\nI 1.54\na -45 zero 96 n P1\n")
    with pytest.raises(cutting.Error) as raised:
        call(str(bad))
    message = str(raised.value)
    command = [str(bad) if part == "BAD" else part for part in command]
    assert run_host(*command, check=False).stderr.strip() == f"cutting-host: {message}"


def test_a_rejected_stone_says_so():
    stone = cutting.Stone("Lirento", set={"square-table": "0.5"})
    if stone.accepted:
        pytest.skip("the plug-in accepts this set")
    with pytest.raises(cutting.Error, match="rejects"):
        stone.measures()


def test_a_designs_tier_edit_re_meets_as_the_command_line_does():
    edit = "P1:angle=42deg"
    for meet, flags in ((True, []), (False, ["--no-meet"])):
        edited = cutting.open_design(TOLKOWSKY, tiers=[edit], meet=meet)
        expected = host_json("measure", TOLKOWSKY, "--tier", edit, *flags)["measures"]
        assert edited.measures() == expected, meet
    assert cutting.open_design(TOLKOWSKY, tiers=[edit]).measures() != cutting.open_design(TOLKOWSKY).measures()
    with pytest.raises(cutting.Error, match="names no tier of the design"):
        cutting.open_design(TOLKOWSKY, tiers=["Q:angle=41"])


def test_a_binary_design_opens_as_its_text_does(tmp_path):
    gem = tmp_path / "tolkowsky.gem"
    run_host("export", TOLKOWSKY, "-o", str(gem))
    assert not gem.read_bytes().startswith(b"GemCad")
    assert cutting.open_design(str(gem)).measures() == cutting.open_design(TOLKOWSKY).measures()


def test_a_design_is_optimised_over_its_tiers_as_the_command_line_does(tmp_path):
    options = dict(vary=["P1"], material="sapphire", tilts="0", starts=1, evaluations=8, search_size=24,
                   confirm_size=32)
    report = cutting.open_design(TOLKOWSKY).optimize(**options)
    expected = host_json("optimize", TOLKOWSKY, "--retarget", "sapphire", "--vary", "P1", "--tilts", "0", "--starts",
                         "1", "--evaluations", "8", "--optics-size", "24", "--confirm-size", "32")
    assert report["set"] == expected["set"]
    assert report["merit"] == expected["merit"]
    design = report["design"]
    assert design.is_design and "re-angled" in design.design_text()
    assert design.light(size=32, material="sapphire", fire=False)["iso"] > 0
