"""Reading and writing release the GIL: threads read and convert at once."""
import threading

import pytest

import qeltviz
from conftest import CTC01, CTC02, needs

pytestmark = needs("stp")


def in_threads(*calls):
    results, errors = [None] * len(calls), []

    def run(i, call):
        try:
            results[i] = call()
        except Exception as error:  # reported below, not lost in the thread
            errors.append(error)

    threads = [threading.Thread(target=run, args=(i, call)) for i, call in enumerate(calls)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=300)
    assert errors == []
    return results


@pytest.mark.parametrize("isolated", [True, False])
def test_two_threads_read_two_files_at_once(isolated):
    alone = [qeltviz.read(path, isolated=False).info() for path in (CTC01, CTC02)]
    together = in_threads(*(lambda p=path: qeltviz.read(p, isolated=isolated).info() for path in (CTC01, CTC02)))
    assert together == alone


def test_python_runs_while_a_file_is_read():
    ticks = 0
    done = threading.Event()

    def read():
        qeltviz.read(CTC02, isolated=False)
        done.set()

    reader = threading.Thread(target=read)
    reader.start()
    while not done.is_set():
        ticks += 1
    reader.join()
    # Hundreds of thousands of ticks in the time of the read; with the GIL
    # held the loop would only run at the reader's switch points.
    assert ticks > 1000


def test_threads_write_one_model_at_once(tmp_path):
    model = qeltviz.read(CTC01, isolated=False)
    glbs = in_threads(model.to_glb, model.to_glb, lambda: model.write_gltf(tmp_path / "a.glb"),
                      lambda: [body.texts for body in model.pmi])
    assert glbs[0] == glbs[1] == (tmp_path / "a.glb").read_bytes()
