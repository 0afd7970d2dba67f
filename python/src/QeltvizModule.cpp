// The extension module qeltviz._qeltviz: a model read into this process, its
// scene, meshes, wires, PMI, views and captures as Python objects, and the
// writers. The pure-Python package (python/qeltviz) wraps it; docs/python.md
// describes the API.
//
// Every Python object below holds the model it came from (a shared Holder),
// so a node, a body or a numpy view stays valid after the Model object is
// gone. Reading and writing release the GIL; a model's own mutex keeps its
// writers (which preprocess the model) apart from queries on it.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ModelInfo.h"
#include "ModelRead.h"
#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTVisualizationRep.h"
#include "ReadModel.h"
#include "Strings.h"
#if QELT_PY_HAVE_STEP
#include "QELTStepReader.h"
#endif
#if QELT_PY_HAVE_MESH
#include "QELTMeshReader.h"
#endif
#if QELT_PY_HAVE_GLTF
#include "QELTGltfWriter.h"
#include "QELTViewerPage.h"
#endif
#if QELT_PY_HAVE_SVG
#include "QELTSvgWriter.h"
#endif

namespace py = pybind11;
namespace model = qeltviz::model;
using Node = QELTVisualizationSceneGraphNode;

namespace {

// A failure with the tool's one-line message; becomes ReadError or WriteError.
struct ReadFailure {
  // The whole line as the user sees it, already built by FailureLine. The translator in the module
  // definition turns it into the Python exception's text, so it needs no further prefix.
  std::string message;
};
struct WriteFailure {
  std::string message;
};

// Joins the parts into "qeltviz: a.stp: open: detail" and replaces each line break with a space.
// The loop runs over the joined line, so a break inside a file name or a reader's message cannot
// split it either.
std::string FailureLine(const std::string& file, const std::string& step, const std::string& detail) {
  std::string line = "qeltviz: " + file + ": " + step + ": " + detail;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

// The model and what every object taken from it shares.
struct Holder {
  // Owns the model. Faces, wires, bodies and nodes handed to Python carry plain pointers and raise
  // no reference count, so they rely on this Holder staying alive.
  std::unique_ptr<QELTImportedModel> model = std::make_unique<QELTImportedModel>();
  // Null until ReadWithReader has prepared it. ReadFile throws when that fails, so a Holder that
  // reaches Python has an exporter and the queries below dereference it without a test.
  QELTVisualizationExporter* exporter = nullptr;
  std::string file;
  std::mutex mutex;  // writers preprocess the model; queries wait for them
};
using HolderPtr = std::shared_ptr<Holder>;

// Runs a model query under the model's mutex; a failed query is a ReadError.
template <typename Query>
auto Locked(const HolderPtr& holder, Query query) {
  // The mutex is not recursive: a query passed here must not call another function that uses
  // Locked on the same holder, or the thread waits for itself. Callers wait here with the GIL
  // held, so a writer has to give up the mutex before it takes the GIL back.
  std::lock_guard<std::mutex> lock(holder->mutex);
  try {
    // The result is built before the lock is released. Because the return type is plain auto, a
    // query that yields a reference into the model gives the caller a copy.
    return query();
  } catch (const model::WalkFailure& failure) {
    throw ReadFailure{FailureLine(holder->file, "model", failure.what())};
  }
}

// A read-only numpy view of `count` rows of `columns` values at `data`,
// keeping the model alive for as long as the array (or a view of it) lives.
template <typename T>
py::array BlockView(const HolderPtr& holder, const T* data, py::ssize_t count, py::ssize_t columns) {
  // A heap copy of the shared pointer, which counts as one more owner of the model. The capsule
  // deletes it when numpy drops the array's base, and that may be what finally frees the model.
  auto* keep = new HolderPtr(holder);
  py::capsule base(keep, [](void* pointer) { delete static_cast<HolderPtr*>(pointer); });
  // Gives the array a non-null address when there is no data. Callers pass a count of 0 together
  // with null data, so this element is not read as a row.
  static const T kNothing[1] = {};
  // The strides describe tightly packed rows: for 3 floats a row is 12 bytes from the next and a
  // value 4 bytes from the next. Passing `base` makes numpy refer to the memory instead of copying
  // it.
  py::array_t<T> array({count, columns}, {static_cast<py::ssize_t>(sizeof(T)) * columns, py::ssize_t(sizeof(T))},
                       data != nullptr ? data : kNothing, base);
  // With a capsule as its base the array starts out writable, so the flag is cleared by hand.
  // Otherwise Python code could change the model's own coordinates through the view.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return std::move(array);
}

// Wraps values computed here, not stored in the model, as a read-only array of `columns` columns.
// The vector moves to the heap and the capsule frees it with the array, so the values are not
// copied again and the model is not kept alive by it.
template <typename T>
py::array Owned(std::vector<T> values, py::ssize_t columns) {
  auto* kept = new std::vector<T>(std::move(values));
  py::capsule base(kept, [](void* pointer) { delete static_cast<std::vector<T>*>(pointer); });
  // Whole rows only: 7 values in 3 columns would give 2 rows and leave the last value out of
  // reach.
  const py::ssize_t rows = static_cast<py::ssize_t>(kept->size()) / columns;
  py::array_t<T> array({rows, columns}, {static_cast<py::ssize_t>(sizeof(T)) * columns, py::ssize_t(sizeof(T))},
                       kept->data(), base);
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return std::move(array);
}

py::tuple Triple(const float* xyz) { return py::make_tuple(xyz[0], xyz[1], xyz[2]); }

// ---------------------------------------------------------------- reading

bool EndsWithOneOf(const std::string& extension, const std::vector<std::string>& known) {
  // Compares the whole extension, case included, so callers pass one that is already lower case
  // and has no dot.
  for (const std::string& candidate : known) {
    if (candidate == extension) return true;
  }
  return false;
}

// Returns a reference to one list built on first use. Initialization of a local static is
// thread-safe, which matters because files are read with the GIL released. Returning a reference
// also lets Extensions take begin and end from two separate calls.
const std::vector<std::string>& StepExtensions() {
  static const std::vector<std::string> extensions = {"stp", "step", "p21"};
  return extensions;
}

std::vector<std::string> Extensions() {
  std::vector<std::string> all;
#if QELT_PY_HAVE_STEP
  all.insert(all.end(), StepExtensions().begin(), StepExtensions().end());
#endif
#if QELT_PY_HAVE_MESH
  // Kept in a local so that begin and end belong to the same vector.
  const std::vector<std::string> mesh = QELTMeshReader::Extensions();
  all.insert(all.end(), mesh.begin(), mesh.end());
#endif
  return all;
}

// Reads with the reader the extension picks; "" or the failure line.
std::string ReadWithReader(Holder& holder) {
  const std::string& path = holder.file;
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file is accepted. Folders, pipes and
  // devices are turned away by the next test, before a reader opens them.
  if (stat(path.c_str(), &status) != 0) {
    return FailureLine(path, "open", std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return FailureLine(path, "open", "not a regular file");
  }
  const std::string extension = qeltviz::LowerExtension(path);
  std::string message;
  // Doubles as the mark that a reader was picked. Null after both tests means that no built-in
  // reader takes the extension, which is reported differently from a reader that ran and failed.
  const char* reader = nullptr;
  bool read = false;
#if QELT_PY_HAVE_STEP
  if (EndsWithOneOf(extension, StepExtensions())) {
    reader = "STEP";
    read = QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), *holder.model, message).IsSuccess();
  }
#endif
#if QELT_PY_HAVE_MESH
  // The null test gives STEP precedence: an extension found in both lists is read once, by the
  // STEP reader, and not read again into the same model.
  if (reader == nullptr && EndsWithOneOf(extension, QELTMeshReader::Extensions())) {
    reader = "mesh";
    read = QELTMeshReader::Read(path.c_str(), QELTMeshReaderOptions(), *holder.model, message).IsSuccess();
  }
#endif
  if (reader == nullptr) {
    return FailureLine(path, "read", qeltviz::NoReaderMessage(path));
  }
  if (!read) {
    return FailureLine(path, std::string("read (") + reader + " reader)",
                       message.empty() ? "the reader failed without a message" : message);
  }
  std::string failure;
  // The last step of a read, since it works on the filled model. A null exporter counts as a
  // failed read even though the reader succeeded.
  holder.exporter = qeltviz::PrepareExporter(*holder.model, failure);
  return holder.exporter == nullptr ? FailureLine(path, "read", failure) : "";
}

// Turns a path into a Holder or throws ReadFailure. No lock is taken: the new Holder is known to
// this thread alone until it is returned.
HolderPtr ReadFile(const std::string& path) {
  auto holder = std::make_shared<Holder>();
  holder->file = path;
  std::string failure;
  {
    // Lets other Python threads run during the read. Nothing in this block may touch a Python
    // object, so failures are gathered as a plain string and thrown after the block, once the GIL
    // is held again.
    py::gil_scoped_release released;
    try {
      failure = ReadWithReader(*holder);
    } catch (const std::bad_alloc&) {
      // std::bad_alloc derives from std::exception, so it has to be caught first to get its own
      // message.
      failure = FailureLine(path, "read", "ran out of memory");
    } catch (const std::exception& error) {
      failure = FailureLine(path, "read", std::string("unexpected failure: ") + error.what());
    }
  }
  if (!failure.empty()) {
    throw ReadFailure{failure};
  }
  return holder;
}

// ---------------------------------------------------------------- the scene

struct Face {
  HolderPtr holder;
  // Borrowed from the model; `holder` is what keeps it valid. The same holds for the pointers in
  // Wire, Body, SceneNode, View and Capture.
  QELTVisualizationMesh* mesh;
};

struct Wire {
  HolderPtr holder;
  QELTVisualizationWire* wire;
};

// Copied values with no link to the model, hence no holder.
struct Text {
  std::string text;
  py::tuple anchor, direction, normal;
  // A float, or None when the text carries no height.
  py::object height;
};

struct Body {
  HolderPtr holder;
  // Stored as the base class. `kind` tells which derived class it is, and the functions below
  // static_cast on the strength of it, so the two must be set together.
  QELTVisualizationBody* body;
  std::string kind;   // "mesh", "wire", "point", "pmi"
  std::string group;  // the name of the node above the body's node (PMI: "GeomTols", ...)
};

struct SceneNode {
  HolderPtr holder;
  Node* node;
  // Carried along because a PMI body reports the name of the node above its own node as its group.
  // It is empty for the root.
  std::string parentName;
};

// A copy of a capture's camera. CameraOf sets at most one of `zoom` and `viewAngle`, matching
// `projection`; the other stays None.
struct Camera {
  std::string name, projection;
  py::tuple eye, target, up;
  py::object zoom, viewAngle;
};

struct View {
  HolderPtr holder;
  QELTVisualizationView* view;
};

struct Capture {
  HolderPtr holder;
  QELTVisualizationCapture* capture;
};

// Asks the node for one body of each kind and lists those it has, in the order mesh, wire, point,
// PMI. A getter that fails or gives null means that the node has no such body, not that the query
// failed. PMI bodies alone get a group.
std::vector<Body> BodiesOf(const SceneNode& node) {
  return Locked(node.holder, [&] {
    std::vector<Body> bodies;
    QELTVisualizationMeshBody* mesh = nullptr;
    QELTVisualizationWireBody* wire = nullptr;
    QELTVisualizationPointBody* point = nullptr;
    QELTVisualizationPMIBody* pmi = nullptr;
    if (node.node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh)
      bodies.push_back({node.holder, mesh, "mesh", ""});
    if (node.node->GetVisualizationWireBody(wire).IsSuccess() && wire)
      bodies.push_back({node.holder, wire, "wire", ""});
    if (node.node->GetVisualizationPointBody(point).IsSuccess() && point)
      bodies.push_back({node.holder, point, "point", ""});
    if (node.node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi)
      bodies.push_back({node.holder, pmi, "pmi", node.parentName});
    return bodies;
  });
}

// Takes no lock itself: the caller must be inside Locked, which also turns a WalkFailure into a
// ReadError.
std::vector<Node*> ChildNodes(Node* node) {
  int count = 0;
  model::Require(node->GetChildCount(count), "GetChildCount");
  std::vector<Node*> children;
  for (int i = 0; i < count; ++i) {
    Node* child = nullptr;
    model::Require(node->GetChildAt(i, child), "GetChildAt");
    children.push_back(child);
  }
  return children;
}

std::vector<SceneNode> ChildrenOf(const SceneNode& node) {
  return Locked(node.holder, [&] {
    std::vector<SceneNode> children;
    // Read once and handed to each child as its parent name. A grandchild gets its own parent's
    // name when `children` is asked of that child.
    const std::string name = model::NodeName(node.node);
    for (Node* child : ChildNodes(node.node)) children.push_back({node.holder, child, name});
    return children;
  });
}

// The node's transform as a 4x4 matrix acting on column vectors; identity when it has none.
py::array TransformOf(const SceneNode& node) {
  // Row-major, so an element sits at row * 4 + column. The translation goes to indices 3, 7 and
  // 11, and the last row stays 0, 0, 0, 1. A node with no transform, or one whose getter fails,
  // leaves the identity as it is.
  std::vector<double> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Locked(node.holder, [&] {
    QELTVisualizationTransform* transform = nullptr;
    float rotation[3][3];
    float translation[3];
    if (node.node->GetTransform(transform).IsSuccess() && transform != nullptr &&
        transform->GetTransform(rotation, translation).IsSuccess()) {
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) matrix[row * 4 + column] = rotation[row][column];
        matrix[row * 4 + 3] = translation[row];
      }
    }
    return 0;
  });
  // An array with its own memory, filled from the copy. Unlike the views of model data it is
  // writable, and changing it does not affect the node.
  py::array_t<double> array({4, 4});
  std::copy(matrix.begin(), matrix.end(), array.mutable_data());
  return std::move(array);
}

// Collects the wires that `get` delivers for 0 to count - 1. One that fails or is null is left
// out, so the list can be shorter than `count` and a position in it need not equal the model's
// index. The caller holds the lock.
template <typename Getter>
std::vector<Wire> WiresOf(const HolderPtr& holder, int count, Getter get) {
  std::vector<Wire> wires;
  for (int i = 0; i < count; ++i) {
    QELTVisualizationWire* wire = nullptr;
    if (get(i, wire).IsSuccess() && wire != nullptr) wires.push_back({holder, wire});
  }
  return wires;
}

std::vector<Face> FacesOf(const Body& body) {
  return Locked(body.holder, [&] {
    // Valid only for a body of kind "mesh"; the `faces` property tests the kind before it calls
    // this function.
    auto* mesh = static_cast<QELTVisualizationMeshBody*>(body.body);
    int count = 0;
    model::Require(mesh->GetFaceCount(count), "GetFaceCount");
    std::vector<Face> faces;
    for (int i = 0; i < count; ++i) {
      QELTVisualizationMesh* face = nullptr;
      // A face that cannot be read fails the whole query, unlike edges and wires, which WiresOf
      // skips.
      model::Require(mesh->GetFace(i, face), "GetFace");
      faces.push_back({body.holder, face});
    }
    return faces;
  });
}

std::vector<Wire> EdgesOf(const Body& body) {
  return Locked(body.holder, [&] {
    auto* mesh = static_cast<QELTVisualizationMeshBody*>(body.body);
    int count = 0;
    model::Require(mesh->GetEdgeCount(count), "GetEdgeCount");
    return WiresOf(body.holder, count, [&](int i, QELTVisualizationWire*& wire) { return mesh->GetEdge(i, wire); });
  });
}

// Tests the kind itself and so can be bound for every body. Mesh and point bodies give an empty
// list; the curves of a mesh body come from EdgesOf.
std::vector<Wire> BodyWires(const Body& body) {
  return Locked(body.holder, [&] {
    int count = 0;
    if (body.kind == "wire") {
      auto* wires = static_cast<QELTVisualizationWireBody*>(body.body);
      model::Require(wires->GetWireCount(count), "GetWireCount");
      return WiresOf(body.holder, count, [&](int i, QELTVisualizationWire*& wire) { return wires->GetWire(i, wire); });
    }
    if (body.kind == "pmi") {
      auto* pmi = static_cast<QELTVisualizationPMIBody*>(body.body);
      model::Require(pmi->GetWireCount(count), "GetWireCount");
      return WiresOf(body.holder, count, [&](int i, QELTVisualizationWire*& wire) { return pmi->GetWire(i, wire); });
    }
    return std::vector<Wire>();
  });
}

// Copies the texts out under the lock and builds the Python tuples afterwards. The lock matters
// although this is a query: the first text query of a PMI body resolves its framed texts, which
// must not run beside another use of that body.
std::vector<Text> TextsOf(const Body& body) {
  std::vector<model::PlacedText> placed =
      Locked(body.holder, [&] { return model::ReadTexts(static_cast<QELTVisualizationPMIBody*>(body.body)); });
  std::vector<Text> texts;
  for (const model::PlacedText& text : placed) {
    texts.push_back({text.text, Triple(text.anchor), Triple(text.direction), Triple(text.normal),
                     text.hasHeight ? py::object(py::float_(text.height)) : py::object(py::none())});
  }
  return texts;
}

// A view straight into the model's coordinates, one row per point. If the face has no points,
// `data` stays null and the result is an array of 0 rows and 3 columns, not None. FaceNormals
// works the same way.
py::array FacePoints(const Face& face) {
  return Locked(face.holder, [&] {
    QELTVisualizationPointsArray* points = nullptr;
    const float* data = nullptr;
    int count = 0;
    if (face.mesh->GetPoints(points).IsSuccess() && points != nullptr) points->GetPoints(data, count);
    return BlockView(face.holder, data, data ? count : 0, 3);
  });
}

py::array FaceNormals(const Face& face) {
  return Locked(face.holder, [&] {
    QELTVisualizationNormalsArray* normals = nullptr;
    const float* data = nullptr;
    int count = 0;
    if (face.mesh->GetNormals(normals).IsSuccess() && normals != nullptr) normals->GetNormals(data, count);
    return BlockView(face.holder, data, data ? count : 0, 3);
  });
}

// The face's triangles as the model keeps them: coordinate offsets into the
// points block (3 floats a point; the same offsets index the normals). A view
// of the one index block when the face is one triangle list (as the readers
// write it), else the groups' triangles gathered into a new array.
py::array FaceTriangleOffsets(const Face& face) {
  return Locked(face.holder, [&] {
    QELTVisualizationTessellationArray* groups = nullptr;
    QELTVisualizationColor* color = nullptr;
    int count = 0;
    if (!face.mesh->GetMeshDefinition(groups, color).IsSuccess() || groups == nullptr) {
      // The type is named because it cannot be deduced from a null pointer.
      return BlockView<int>(face.holder, nullptr, 0, 3);
    }
    groups->GetTessellationCount(count);
    std::vector<int> gathered;
    for (int g = 0; g < count; ++g) {
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* indices = nullptr;
      int n = 0;
      // A group that cannot be read or has no indices is skipped; the triangles of the other
      // groups are still returned.
      if (!groups->GetTessellationData(g, format, indices, n).IsSuccess() || indices == nullptr) continue;
      // The one case where the model's index block already has the layout of the result, so a view
      // is enough. With several groups the triangles lie in separate blocks and have to be
      // gathered.
      if (count == 1 && format == qelt_io::kTessellationTriangleList) {
        return BlockView(face.holder, indices, n / 3, 3);
      }
      // A list advances by 3 indices, a strip or a fan by 1. The bound needs three indices from
      // `i` on, so an incomplete end is dropped: a list of 7 indices gives 2 triangles. A group in
      // another format adds nothing.
      for (int i = 0; i + 2 < n; i += format == qelt_io::kTessellationTriangleList ? 3 : 1) {
        if (format == qelt_io::kTessellationTriangleList) {
          gathered.insert(gathered.end(), {indices[i], indices[i + 1], indices[i + 2]});
        } else if (format == qelt_io::kTessellationTriangleStrip) {
          // Every second triangle of a strip runs the other way round, so its first two corners
          // are swapped to keep one orientation. Offsets 0, 3, 6, 9 give (0, 3, 6) and then (6, 3,
          // 9).
          const bool odd = (i % 2) == 1;
          gathered.insert(gathered.end(), {indices[i + (odd ? 1 : 0)], indices[i + (odd ? 0 : 1)], indices[i + 2]});
        } else if (format == qelt_io::kTessellationTriangleFan) {
          // Each triangle of a fan shares the first index: 0, 3, 6, 9 give (0, 3, 6) and (0, 6,
          // 9).
          gathered.insert(gathered.end(), {indices[0], indices[i + 1], indices[i + 2]});
        }
      }
    }
    return Owned(std::move(gathered), 3);
  });
}

// The triangles as indices of rows of `points` (offset / 3), in a new array.
py::array FaceTriangles(const Face& face) {
  // Called without Locked, because FaceTriangleOffsets takes the model's mutex itself and it
  // cannot be taken twice.
  py::array_t<int> offsets = FaceTriangleOffsets(face);
  const py::ssize_t size = offsets.size();
  std::vector<int> rows(static_cast<size_t>(size));
  const int* data = offsets.data();
  // Three floats make a point, so offset 9 is row 3. Reading `data` as one flat run works because
  // BlockView and Owned both make densely packed rows.
  for (py::ssize_t i = 0; i < size; ++i) rows[static_cast<size_t>(i)] = data[i] / 3;
  return Owned(std::move(rows), 3);
}

// The path is read into a vector of its own, which then moves into the array. The result therefore
// does not keep the model alive, unlike the points of a face.
py::array WirePoints(const Wire& wire) {
  model::WirePath path = Locked(wire.holder, [&] { return model::ReadWire(wire.wire); });
  return Owned(std::move(path.xyz), 3);
}

// Goes through the base pointer and so works for each kind of body. It takes the lock, so it must
// not be called from inside a Locked query.
std::string BodyText(const Body& body, bool pid) {
  return Locked(body.holder, [&] { return pid ? model::BodyPID(body.body) : model::BodyName(body.body); });
}

// The display name or the PID of a view or a capture.
template <typename Shown>
std::string DisplayName(const HolderPtr& holder, Shown* shown) {
  return Locked(holder, [&] {
    QELTString name;
    // The result code is not looked at: `name` starts empty, so a getter that sets nothing gives
    // "".
    shown->GetDisplayName(name);
    return qeltviz::Utf8(name);
  });
}

template <typename Shown>
std::string PidOf(const HolderPtr& holder, Shown* shown) {
  return Locked(holder, [&] {
    QELTString pid;
    shown->GetPID(pid);
    return qeltviz::Utf8(pid);
  });
}

py::object CameraOf(const Capture& capture) {
  // The return type is spelled out because the two returns, None and a cast Camera, have different
  // types.
  return Locked(capture.holder, [&]() -> py::object {
    QELTVisualizationCamera* camera = nullptr;
    if (!capture.capture->GetCamera(camera).IsSuccess() || camera == nullptr) return py::none();
    Camera result;
    // Stays "none" when the camera gives neither a zoom factor nor a view angle.
    result.projection = "none";
    QELTString name;
    if (camera->GetCameraName(name).IsSuccess()) result.name = qeltviz::Utf8(name);
    // Zeroed first, so a camera whose orientation cannot be read shows (0, 0, 0) for all three,
    // not leftover values.
    float eye[3] = {}, target[3] = {}, up[3] = {}, value = 0;
    camera->GetOrientation(eye, target, up);
    result.eye = Triple(eye);
    result.target = Triple(target);
    result.up = Triple(up);
    result.zoom = py::none();
    result.viewAngle = py::none();
    // The projection is found by trying: the getter that succeeds tells the kind. The orthographic
    // one is asked first and wins if both would answer.
    if (camera->GetOrthographicZoomFactor(value).IsSuccess()) {
      result.projection = "orthographic";
      result.zoom = py::float_(value);
    } else if (camera->GetPerspectiveViewAngle(value).IsSuccess()) {
      result.projection = "perspective";
      result.viewAngle = py::float_(value);
    }
    return py::cast(result);
  });
}

// Every distinct PMI body in the order of `info --json`'s walk, each with the
// name of its node's parent; a scene the walk refuses is a ReadError.
std::vector<Body> AllPmi(const HolderPtr& holder) {
  return Locked(holder, [&] {
    std::vector<Body> found;
    // A PMI body that hangs under several nodes is reported once, with the parent name from the
    // first place where the walk meets it.
    std::set<const void*> seen;
    model::WalkTree(
        model::SceneRoot(*holder->exporter),
        [&](const qelt_io::SceneNode& node, const std::string& parentName) {
          // `node` is a qelt_io::SceneNode here, not the SceneNode struct declared above.
          QELTVisualizationPMIBody* pmi = nullptr;
          // The insertion comes last in the condition, so a null pointer does not enter the set.
          // Its `second` is false for a body already seen.
          if (node.node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi != nullptr && seen.insert(pmi).second) {
            found.push_back({holder, pmi, "pmi", parentName});
          }
        },
        [] {});
    return found;
  });
}

// ---------------------------------------------------------------- writing

std::string TemporaryBeside(const std::string& final) {
  // The file lies in the target's own folder so that the later rename stays within one file
  // system. For "out/page.html" and process 41 the name is "out/.page.html.qeltviz-41-N.tmp",
  // where N is the address of this local variable; it differs between threads that write at the
  // same moment.
  const std::filesystem::path path(final);
  return (path.parent_path() / ("." + path.filename().string() + ".qeltviz-" + std::to_string(getpid()) + "-" +
                                std::to_string(reinterpret_cast<std::uintptr_t>(&path)) + ".tmp"))
      .string();
}

#if QELT_PY_HAVE_GLTF
// Leaves the container at the writer's default; callers that need a particular one set it
// afterwards.
QELTGltfWriterOptions GltfOptions(bool keepHidden) {
  QELTGltfWriterOptions options;
  options.keepHidden = keepHidden;
  return options;
}

// Writes the glTF; returns the writer's warnings.
std::vector<std::string> WriteGltf(const HolderPtr& holder, const std::string& path, bool keepHidden,
                                   bool separateBuffer) {
  // Both checks on the extension run before the GIL is released and the model is locked, so a
  // wrong file name fails at once without waiting for another writer.
  const std::string extension = qeltviz::LowerExtension(path);
  if (extension != "glb" && extension != "gltf") {
    throw WriteFailure{FailureLine(path, "write", "glTF is written as .glb or .gltf")};
  }
  if (separateBuffer && extension != "gltf") {
    throw WriteFailure{FailureLine(path, "write", "separate_buffer writes a .gltf and its .bin")};
  }
  QELTGltfWriterOptions options = GltfOptions(keepHidden);
  if (separateBuffer) options.container = QELTGltfWriterOptions::Container::TextSeparate;
  QELTWriteReport report;
  QELTResult written;
  {
    // The order of these two declarations matters. Destruction runs backwards, so the mutex is
    // unlocked before the GIL is taken back. The other way round, this thread would wait for the
    // GIL with the mutex held while a query holding the GIL waits for the mutex.
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> lock(holder->mutex);
    written = QELTGltfWriter::Write(holder->model->GetDocument(), path.c_str(), options, report);
  }
  if (!written.IsSuccess()) throw WriteFailure{FailureLine(path, "write", report.error)};
  return report.warnings;
}

py::bytes ToGlb(const HolderPtr& holder, bool keepHidden) {
  QELTGltfBytes bytes;
  QELTWriteReport report;
  QELTResult written;
  {
    py::gil_scoped_release released;
    std::lock_guard<std::mutex> lock(holder->mutex);
    written = QELTGltfWriter::WriteToMemory(holder->model->GetDocument(), GltfOptions(keepHidden), bytes, report);
  }
  // There is no output path here, so the message names the file the model was read from.
  if (!written.IsSuccess()) throw WriteFailure{FailureLine(holder->file, "glb", report.error)};
  // Creates a Python object, so it has to stand after the block that runs without the GIL.
  return py::bytes(bytes.file);
}

// Builds the model as binary glTF, composes the HTML page around it and puts the page in place by
// a rename. A reader of `path` thus sees the old page or the complete new one, and a failed write
// leaves an existing page as it was.
void WritePage(const HolderPtr& holder, const std::string& path) {
  if (!QELTViewerPage::IsAvailable()) {
    throw WriteFailure{FailureLine(path, "view", "built without the viewer page (npm ci --prefix viewer)")};
  }
  std::string failure;
  {
    py::gil_scoped_release released;
    QELTGltfBytes glb;
    QELTWriteReport report;
    QELTGltfWriterOptions options = GltfOptions(false);
    options.container = QELTGltfWriterOptions::Container::Binary;
    QELTResult written;
    {
      // Held only while the writer works on the model. Composing and writing the page use `glb`, a
      // separate copy, so queries need not wait for the disk.
      std::lock_guard<std::mutex> lock(holder->mutex);
      written = QELTGltfWriter::WriteToMemory(holder->model->GetDocument(), options, glb, report);
    }
    if (!written.IsSuccess()) {
      failure = FailureLine(holder->file, "view", "writing the model as glTF: " + report.error);
    } else {
      const std::string html =
          QELTViewerPage::Compose(reinterpret_cast<const unsigned char*>(glb.file.data()), glb.file.size());
      const std::string temporary = TemporaryBeside(path);
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(html.data(), static_cast<std::streamsize>(html.size()));
      // Closed before the test because buffered data may reach the disk only now. The single check
      // after it covers a failure to open, to write or to close.
      out.close();
      if (!out) {
        std::remove(temporary.c_str());
        failure = FailureLine(path, "view", "cannot write the page");
      } else if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is made before the temporary file is removed, since std::remove can change
        // errno.
        failure = FailureLine(path, "view", std::string("cannot move the page into place: ") + std::strerror(errno));
        std::remove(temporary.c_str());
      }
    }
  }
  if (!failure.empty()) throw WriteFailure{failure};
}
#endif

#if QELT_PY_HAVE_SVG
std::vector<std::string> WriteSvg(const HolderPtr& holder, const std::string& directory) {
  std::vector<std::string> paths;
  std::string failure;
  {
    py::gil_scoped_release released;
    // The std::filesystem calls that take an error_code report through it instead of throwing, so
    // failures here become the one-line message.
    std::error_code error;
    // The folder may exist already, and anything else of that name is an error. A missing folder
    // is created, but only its last level: for "a/b" the folder "a" must exist.
    if (std::filesystem::exists(directory, error) && !std::filesystem::is_directory(directory, error)) {
      failure = FailureLine(directory, "svg", "not a folder");
    } else if (!std::filesystem::is_directory(directory, error) &&
               !std::filesystem::create_directory(directory, error)) {
      failure = FailureLine(directory, "svg", "cannot make the folder: " + error.message());
    } else {
      std::string message;
      std::lock_guard<std::mutex> lock(holder->mutex);
      const QELTResult written =
          QELTSvgWriter::Write(holder->model->GetDocument(), directory.c_str(), QELTSvgWriterOptions(), paths, message);
      // Picks the name to blame: QELT_E_FAIL is reported against the output folder, any other
      // failure code against the file the model came from.
      if (!written.IsSuccess())
        failure = FailureLine(written == QELT_E_FAIL ? directory : holder->file, "svg", message);
    }
  }
  if (!failure.empty()) throw WriteFailure{failure};
  return paths;
}
#endif

// Locks directly instead of through Locked, because ModelJson reports a failure by its return
// value and `failure`, which becomes a ReadError here.
std::string InfoJson(const HolderPtr& holder) {
  std::lock_guard<std::mutex> lock(holder->mutex);
  std::string json, failure;
  if (!qeltviz::ModelJson(*holder->model, *holder->exporter, holder->file, json, failure)) {
    throw ReadFailure{FailureLine(holder->file, "info", failure)};
  }
  return json;
}

}  // namespace

// The unit a PMI body's values are written in ("mm", "in", "deg"); None for
// other bodies and a PMI body without values.
std::optional<std::string> PmiUnit(const Body& b) {
  if (b.kind != "pmi") return std::nullopt;
  // Fetched before Locked is entered: BodyText takes the same mutex, and calling it from inside
  // the query would block this thread for good.
  const std::string pid = BodyText(b, true);
  return Locked(b.holder, [&]() -> std::optional<std::string> {
    // The pointer refers to the model's own string or is null when there is no unit for this PID.
    // It is copied while the lock is still held.
    const std::string* unit = b.holder->model->FindPmiUnit(pid);
    return unit ? std::optional<std::string>(*unit) : std::nullopt;
  });
}

// The faces and edges a PMI body applies to, as their entity identifiers
// name them ("ADVANCED_FACE #123"); empty for other bodies.
std::vector<std::string> AppliesTo(const Body& b) {
  if (b.kind != "pmi") return {};
  // As in PmiUnit, the PID is read in a locked step of its own before the lookup takes the mutex
  // again.
  const std::string pid = BodyText(b, true);
  return Locked(b.holder, [&] {
    const std::vector<std::string>* items = b.holder->model->FindAppliesTo(pid);
    return items ? *items : std::vector<std::string>();
  });
}

PYBIND11_MODULE(_qeltviz, m) {
  m.doc() = "The visualization model read from CAD and mesh files (the qeltviz package wraps this module).";
  // Both other exceptions derive from Error, so catching Error in Python covers reading and
  // writing, and catching RuntimeError covers all three. They are static because the translator
  // below is a lambda without captures and has to reach them after this function has returned.
  static py::exception<ReadFailure> error(m, "Error", PyExc_RuntimeError);
  static py::exception<ReadFailure> readError(m, "ReadError", error.ptr());
  static py::exception<WriteFailure> writeError(m, "WriteError", error.ptr());
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // An exception of another type leaves the lambda again, and pybind11 passes it on to the
      // translators registered earlier.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const ReadFailure& failure) {
      PyErr_SetString(readError.ptr(), failure.message.c_str());
    } catch (const WriteFailure& failure) {
      PyErr_SetString(writeError.ptr(), failure.message.c_str());
    }
  });

  m.def("read", &ReadFile, py::arg("path"), "Reads the file into this process; ReadError with the tool's message.");
  m.def("extensions", &Extensions, "The file extensions the built-in readers take, lower case, without the dot.");

  // The shared pointer is named as the holder type so that the functions bound here receive the
  // HolderPtr itself. Nodes, bodies and arrays made from it then share ownership with the Python
  // Model object.
  py::class_<Holder, HolderPtr>(m, "Model")
      .def_property_readonly("file", [](const HolderPtr& h) { return h->file; })
      .def_property_readonly("unit",
                             [](const HolderPtr& h) {
                               return Locked(h, [&] { return qeltviz::UnitName(model::ReadUnit(*h->exporter)); });
                             })
      .def_property_readonly("root",
                             [](const HolderPtr& h) {
                               // The walk through `children` starts here, with an empty parent
                               // name because no node lies above the root.
                               return Locked(h, [&] { return SceneNode{h, model::SceneRoot(*h->exporter), ""}; });
                             })
      .def_property_readonly("warnings", [](const HolderPtr& h) { return h->model->GetWarnings(); })
      .def_property_readonly("pmi", &AllPmi)
      .def_property_readonly("views",
                             [](const HolderPtr& h) {
                               return Locked(h, [&] {
                                 std::vector<View> views;
                                 for (auto* view : model::ReadViews(*h->exporter)) views.push_back({h, view});
                                 return views;
                               });
                             })
      .def_property_readonly("captures",
                             [](const HolderPtr& h) {
                               return Locked(h, [&] {
                                 std::vector<Capture> captures;
                                 for (auto* capture : model::ReadCaptures(*h->exporter))
                                   captures.push_back({h, capture});
                                 return captures;
                               });
                             })
      .def("info_json", &InfoJson)
#if QELT_PY_HAVE_GLTF
      .def("write_gltf", &WriteGltf, py::arg("path"), py::arg("keep_hidden") = false,
           py::arg("separate_buffer") = false)
      .def("to_glb", &ToGlb, py::arg("keep_hidden") = false)
      .def("write_page", &WritePage, py::arg("path"))
#endif
#if QELT_PY_HAVE_SVG
      .def("write_svg", &WriteSvg, py::arg("folder"))
#endif
      ;

  py::class_<SceneNode>(m, "Node")
      .def_property_readonly(
          "name", [](const SceneNode& n) { return Locked(n.holder, [&] { return model::NodeName(n.node); }); })
      .def_property_readonly("children", &ChildrenOf)
      .def_property_readonly("transform", &TransformOf)
      .def_property_readonly("bodies", &BodiesOf)
      .def("__repr__", [](const SceneNode& n) {
        return "<qeltviz.Node " + Locked(n.holder, [&] { return model::NodeName(n.node); }) + ">";
      });

  // The `faces`, `edges` and `texts` properties test `kind` before they call their function, since
  // those functions cast the body without a check. For another kind they give an empty list, not
  // an error.
  py::class_<Body>(m, "Body")
      .def_property_readonly("kind", [](const Body& b) { return b.kind; })
      .def_property_readonly("name", [](const Body& b) { return BodyText(b, false); })
      .def_property_readonly("pid", [](const Body& b) { return BodyText(b, true); })
      .def_property_readonly("group", [](const Body& b) { return b.group; })
      .def_property_readonly("faces", [](const Body& b) { return b.kind == "mesh" ? FacesOf(b) : std::vector<Face>(); })
      .def_property_readonly("edges", [](const Body& b) { return b.kind == "mesh" ? EdgesOf(b) : std::vector<Wire>(); })
      .def_property_readonly("wires", &BodyWires)
      .def_property_readonly("texts", [](const Body& b) { return b.kind == "pmi" ? TextsOf(b) : std::vector<Text>(); })
      .def_property_readonly("unit", &PmiUnit)
      .def_property_readonly("applies_to", &AppliesTo)
      .def("__repr__", [](const Body& b) { return "<qeltviz.Body " + b.kind + " " + BodyText(b, true) + ">"; });

  // Each access builds a new array object. `points` and `normals` refer to the model's memory,
  // `triangles` is computed anew each time, and `triangle_offsets` is one or the other depending
  // on the face, so a loop should fetch them once.
  py::class_<Face>(m, "Face")
      .def_property_readonly("points", &FacePoints)
      .def_property_readonly("normals", &FaceNormals)
      .def_property_readonly("triangles", &FaceTriangles)
      .def_property_readonly("triangle_offsets", &FaceTriangleOffsets);

  py::class_<Wire>(m, "Wire").def_property_readonly("points", &WirePoints);

  py::class_<Text>(m, "Text")
      .def_readonly("text", &Text::text)
      .def_readonly("anchor", &Text::anchor)
      .def_readonly("direction", &Text::direction)
      .def_readonly("normal", &Text::normal)
      .def_readonly("height", &Text::height)
      .def("__repr__", [](const Text& t) { return "<qeltviz.Text " + t.text + ">"; });

  py::class_<Camera>(m, "Camera")
      .def_readonly("name", &Camera::name)
      .def_readonly("projection", &Camera::projection)
      .def_readonly("eye", &Camera::eye)
      .def_readonly("target", &Camera::target)
      .def_readonly("up", &Camera::up)
      .def_readonly("zoom", &Camera::zoom)
      .def_readonly("view_angle", &Camera::viewAngle);

  py::class_<View>(m, "View")
      .def_property_readonly("name", [](const View& v) { return DisplayName(v.holder, v.view); })
      .def_property_readonly("pid", [](const View& v) { return PidOf(v.holder, v.view); })
      .def_property_readonly("annotations", [](const View& v) {
        return Locked(v.holder, [&] { return model::ReadPIDs(model::AnnotationPIDs(v.view)); });
      });

  py::class_<Capture>(m, "Capture")
      .def_property_readonly("name", [](const Capture& c) { return DisplayName(c.holder, c.capture); })
      .def_property_readonly("pid", [](const Capture& c) { return PidOf(c.holder, c.capture); })
      .def_property_readonly("active",
                             [](const Capture& c) {
                               return Locked(c.holder, [&] {
                                 // Stays false when the capture cannot tell whether it is active.
                                 bool active = false;
                                 c.capture->GetIsActive(active);
                                 return active;
                               });
                             })
      .def_property_readonly("camera", &CameraOf)
      .def_property_readonly("annotations",
                             [](const Capture& c) {
                               return Locked(c.holder, [&] { return model::ReadCaptureLists(c.capture).annotations; });
                             })
      .def_property_readonly("bodies", [](const Capture& c) {
        return Locked(c.holder, [&] { return model::ReadCaptureLists(c.capture).bodies; });
      });
}
