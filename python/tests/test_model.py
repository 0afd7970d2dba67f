"""The model from Python against what qeltviz says of the same file, the
numpy views of the model's blocks, and the writers."""
import gc
import json
import os

import numpy as np
import pytest

import qeltviz
from conftest import CTC01, needs, tool

pytestmark = needs("stp")


@pytest.fixture(scope="module")
def ctc01():
    return qeltviz.read(CTC01)


@pytest.fixture(scope="module")
def tool_json():
    code, out, err = tool("info", CTC01, "--json", "--quiet")
    assert code == 0, err
    return json.loads(out)


def test_info_is_the_tools_json(ctc01, tool_json):
    assert ctc01.info() == tool_json
    assert ctc01.unit == tool_json["unit"] == "mm"


def identity_or(transform):
    matrix = np.identity(4)
    if transform is not None:
        matrix[:3, :3] = transform["matrix"]
        matrix[:3, 3] = transform["translation"]
    return matrix


def test_node_tree_matches_the_tools_json(ctc01, tool_json):
    (top,) = tool_json["tree"]
    pending = [(ctc01.root, top, "/")]
    visited = 0
    while pending:
        node, expected, where = pending.pop()
        visited += 1
        assert node.name == expected["name"], where
        assert node.transform.shape == (4, 4)
        np.testing.assert_allclose(node.transform, identity_or(expected["transform"]), atol=1e-6, err_msg=where)
        assert [(b.kind, b.pid, b.name) for b in node.bodies] == [
            (b["kind"], b["pid"], b["name"]) for b in expected["bodies"]
        ], where
        for body, described in zip(node.bodies, expected["bodies"]):
            if body.kind == "mesh":
                assert len(body.faces) == described["faces"] and len(body.edges) == described["edges"]
                assert sum(len(f.triangles) for f in body.faces) == described["triangles"]
        assert len(node.children) == len(expected["children"]), where
        pending.extend((child, described, where + child.name + "/")
                       for child, described in zip(node.children, expected["children"]))
    assert visited == tool_json["counts"]["nodes"]


def test_pmi_bodies_match_the_tools_json(ctc01, tool_json):
    bodies = ctc01.pmi
    assert [(b.pid, b.name, b.group) for b in bodies] == [(e["pid"], e["name"], e["group"]) for e in tool_json["pmi"]]
    assert [(b.unit, b.applies_to) for b in bodies] == [(e["unit"], e["appliesTo"]) for e in tool_json["pmi"]]
    assert any(b.applies_to for b in bodies)
    for body, entry in zip(bodies, tool_json["pmi"]):
        assert len(body.wires) == len(entry["wires"]), body.pid
        for wire, described in zip(body.wires, entry["wires"]):
            np.testing.assert_allclose(wire.points, np.array(described["points"]).reshape(-1, 3), rtol=1e-6)
        assert [t.text for t in body.texts] == [t["text"] for t in entry["texts"]], body.pid
        for text, described in zip(body.texts, entry["texts"]):
            for key in ("anchor", "direction", "normal"):
                np.testing.assert_allclose(getattr(text, key), described[key], rtol=1e-6, atol=1e-6)
            assert text.height == pytest.approx(described.get("height"), rel=1e-6)
    # CTC-01's feature control frames come back cell by cell.
    frame = next(b for b in bodies if b.pid == "PMI-GeomTol-1")
    assert [t.text for t in frame.texts] == ["⌖", "0.75", "A", "B", "C"]


def test_views_and_captures_match_the_tools_json(ctc01, tool_json):
    assert [(v.name, v.pid, v.annotations) for v in ctc01.views] == [
        (v["name"], v["pid"], v["annotationPIDs"]) for v in tool_json["views"]
    ]
    assert len(ctc01.captures) == len(tool_json["captures"]) == 1
    for capture, described in zip(ctc01.captures, tool_json["captures"]):
        assert (capture.name, capture.pid, capture.active) == (described["name"], described["pid"],
                                                               described["active"])
        assert capture.annotations == described["annotationPIDs"]
        camera, expected = capture.camera, described["camera"]
        assert (camera.name, camera.projection) == (expected["name"], expected["projection"])
        assert camera.zoom == pytest.approx(expected["zoom"], rel=1e-6)
        for key in ("eye", "target", "up"):
            np.testing.assert_allclose(getattr(camera, key), expected[key], rtol=1e-6)


def mesh_faces(model):
    return [face for node in model.nodes() for body in node.bodies if body.kind == "mesh" for face in body.faces]


@needs("obj")
def test_face_views_hold_the_file_mesh_and_outlive_the_model(tmp_path):
    obj = tmp_path / "square.obj"
    obj.write_text("o Square\nv 0 0 0\nv 2 0 0\nv 2 3 0\nv 0 3 0\nf 1 2 3\nf 1 3 4\n")
    model = qeltviz.read(obj)
    (face,) = mesh_faces(model)
    points, normals, triangles = face.points, face.normals, face.triangles
    assert points.dtype == np.float32 and points.shape == (4, 3)
    assert triangles.shape == (2, 3) and normals.shape == (4, 3)
    corners = {tuple(map(float, points[i])) for triangle in triangles for i in triangle}
    assert corners == {(0, 0, 0), (2, 0, 0), (2, 3, 0), (0, 3, 0)}
    drawn = {frozenset(tuple(map(float, points[i])) for i in triangle) for triangle in triangles}
    assert drawn == {frozenset({(0, 0, 0), (2, 0, 0), (2, 3, 0)}), frozenset({(0, 0, 0), (2, 3, 0), (0, 3, 0)})}
    np.testing.assert_allclose(np.abs(normals[:, 2]), 1)
    # The model's own index block: coordinate offsets, 3 a point.
    offsets = face.triangle_offsets
    np.testing.assert_array_equal(offsets, triangles * 3)
    assert face.triangle_offsets.__array_interface__["data"][0] == offsets.__array_interface__["data"][0]
    # Views of the model's own block: the same memory every time, not writable.
    assert face.points.__array_interface__["data"][0] == points.__array_interface__["data"][0]
    assert not points.flags.writeable and not points.flags.owndata
    with pytest.raises(ValueError):
        points[0, 0] = 5
    kept = points.copy(), normals.copy(), offsets.copy()
    del model, face
    gc.collect()
    qeltviz.read(obj)  # a new model where the old one's memory was
    gc.collect()
    for view, copy in zip((points, normals, offsets), kept):
        np.testing.assert_array_equal(view, copy)


def test_ctc01_faces_cover_the_counted_mesh(ctc01, tool_json):
    faces = mesh_faces(ctc01)
    assert len(faces) == tool_json["counts"]["faces"]
    assert sum(len(f.triangles) for f in faces) == tool_json["counts"]["triangles"]
    for face in faces:
        assert face.triangles.min() >= 0 and face.triangles.max() < len(face.points)
        assert face.normals.shape == face.points.shape


def test_writers(ctc01, tmp_path):
    glb = tmp_path / "ctc01.glb"
    assert ctc01.write_gltf(glb) == []
    assert glb.read_bytes() == ctc01.to_glb()
    assert glb.read_bytes()[:4] == b"glTF"
    separate = tmp_path / "separate.gltf"
    ctc01.write_gltf(separate, separate_buffer=True)
    assert json.loads(separate.read_text())["buffers"][0]["uri"] == "separate.bin"
    assert (tmp_path / "separate.bin").stat().st_size > 0
    svgs = ctc01.write_svg(tmp_path / "svg")
    assert svgs and all(os.path.isfile(path) and path.endswith(".svg") for path in svgs)
    page = tmp_path / "ctc01.html"
    try:
        ctc01.write_page(page)
        assert page.read_text().startswith("<!DOCTYPE html>")
    except qeltviz.WriteError as error:
        assert "viewer page" in str(error)  # a build without node and npm
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".")) == []


@pytest.mark.parametrize("name, words", [
    ("missing/out.glb", "write"),
    ("out.obj", ".glb or .gltf"),
])
def test_write_errors_name_the_file(ctc01, tmp_path, name, words):
    path = tmp_path / name
    with pytest.raises(qeltviz.WriteError) as raised:
        ctc01.write_gltf(path)
    message = str(raised.value)
    assert message.startswith(f"qeltviz: {path}: ") and words in message
    assert not path.exists()
