#ifndef QELT_STEP_READER_H
#define QELT_STEP_READER_H

// Reads a STEP file (AP203, AP214, AP242) into a visualization model.
//
// What a successful Read leaves in the model:
// - The document unit: the file's length unit (QELTDocument::SetUnit); lengths
//   everywhere below are in that unit.
// - The scene root "Root" with two children, "Geometry" and "PMI" (either may
//   have no children). Views and captures are set on the exporter even when
//   the file has none (empty arrays).
// - Geometry: one node per assembly instance, named by the instance, or by
//   its prototype when the instance is unnamed; every node carries its own
//   transform (its placement relative to its parent). A part is a leaf with
//   a mesh body (faces and edges), a wire body (its free edges) or both; one
//   body per prototype, shared by every instance of it. Parts without any
//   geometry are left out. Faces: one QELTDefaultVisualizationMesh per face
//   with points, normals (coordinate offsets in a triangle-list group) and the
//   face colour in sRGB; edges: polylines that share the points array of one
//   adjacent face, seams and degenerated edges left out. A node whose
//   instance, part or layer is invisible in the file gets a hidden attribute,
//   an instance with a colour of its own a colour attribute; layer names are
//   kept with the model by body PID (QELTImportedModel::FindLayers).
//   Entity identifiers hold the STEP entity numbers (#n) of what each object
//   came from: the part's shape item (a MANIFOLD_SOLID_BREP, for example) for
//   bodies, the ADVANCED_FACE or EDGE_CURVE for faces and edges, where
//   Open CASCADE's transfer keeps the link.
// - PMI: one PMI body per semantic annotation under a group node of its kind
//   ("Dimensions", "GeomTols", "Datums", "Notes"), in a leaf named by the
//   annotation's kind (for example "PositionGeomTol"). The body's PID is
//   "PMI-<kind>-<n>" (for example "PMI-GeomTol-3"), its display name the
//   annotation's text on one line. A feature control frame is one text whose
//   cells are separated by U+25C6; every text is also kept as sent
//   (QELTImportedModel::FindSentTexts). Texts without a known presentation
//   are anchored at the annotation's position and listed by
//   QELTImportedModel::IsTextPlacementApproximate.
// - AP242 presentation, read from the file's own text where Open CASCADE 7.6
//   drops it (tessellated callouts, older polyline callouts): each body gets
//   its callout's curves as polylines, in the callout's placement; strokes
//   inside a feature control frame's cells go to a wire body of the same node
//   instead (the cell split would take them for borders); the text is
//   anchored in the frame's first cell (else at the callout's glyphs) in the
//   callout's plane, so the first text query splits it cell by cell. Values
//   Open CASCADE reads as 0 (tolerances) or not at all (dimensions) come from
//   the file's measures, all around from its shape aspect; notes given only
//   as presentation get a body under "Notes". Filled glyph triangles are not
//   kept: their number is the model's count "droppedGlyphTriangles".
//   Malformed presentation instances are skipped with a warning.
// - Tessellated geometry (TRIANGULATED_FACE, COMPLEX_TRIANGULATED_FACE and
//   their surface sets, grouped by TESSELLATED_SOLID / TESSELLATED_SHELL):
//   one node with a mesh body per solid or shell under "Geometry", faces as
//   the file triangulates them (strips and fans as triangle lists) with their
//   styled colours; a file with no B-rep but tessellated geometry reads.
//   Open CASCADE reads no GD&T of such a file: its geometric tolerances,
//   dimensions and datums are then read from the file's own text into the
//   same PMI bodies (groups, PIDs, names, texts) and linked to their callouts
//   the same way; malformed or dangling ones are left out with a warning.
// - Saved views: each as a QELTDefaultVisualizationView and a capture with
//   its camera, clipping plane and the PIDs of the annotations and bodies it
//   shows.
//
// Read never throws and never prints: failures of the underlying library are
// caught and reported through the result and `message`. Open CASCADE itself
// can crash on a malformed file (bits flipped in a valid one are enough):
// read files you do not trust in a child process, as qeltviz does. Reads on
// several threads run one after the other (Open CASCADE's reader settings are
// process-wide).
//
// Read runs Open CASCADE (parse, transfer) on the caller's thread. A second
// thread decodes the file's own text meanwhile, once its first bytes show it
// is STEP, and stops when the read fails. Open CASCADE's reader is freed before the parts are meshed
// (with its thread pool when parallelMeshing is set), where a read peaks.
// After Read has returned, a thread frees what is left of what Open
// CASCADE read the file into (the document with its shapes and triangles)
// while the caller goes on with the model, writing it for example. The
// release holds nothing of the model and not the options; the model's
// destructor waits for it, and so does the next Read. Progress is reported
// from the caller's thread, only while Read runs. When no thread can be
// started, all of it runs on the caller's thread.
//
// A file larger than the memory limit of the process (the smaller of its
// RLIMIT_RSS and RLIMIT_AS, when set) is refused before any of it is read,
// with a message that names the limit; so is, with a message that names it,
// a file whose string literal is longer than Open CASCADE can read.

#include <string>
#include <vector>

#include "QELTBase.h"
#include "QELTIoExport.h"
#include "QELTProgress.h"
#include "QELTReaderRegistry.h"

class QELTImportedModel;

struct QELT_IO_API QELTStepReaderOptions {
  // Largest distance between a face and its triangles, as a fraction of the
  // diagonal of the part's bounding box.
  double relativeDeflection = 0.001;
  // Largest angle between neighbouring triangle normals, in radians.
  double angularDeflection = 0.5;
  // Mesh the faces of one part on several threads.
  bool parallelMeshing = true;
  bool readPmi = true;
  bool readViews = true;
  // Place assembly instances from the reader's own reading of the file's
  // product structure, each distinct part transferred once by Open CASCADE;
  // false: Open CASCADE's assembly transfer, whose time grows with the
  // square of the instances. The model is the same either way, and a file
  // whose structure the reader does not take goes Open CASCADE's way. The
  // model's count "assemblyUsagesPlaced" says how many instances the reader
  // placed itself.
  bool readAssemblyStructure = true;
  // Told "reading", "transferring", "meshing" (with the fraction of parts
  // meshed, at most ten times a second) and "filling the model" as each
  // begins.
  QELTProgress progress;
};

class QELT_IO_API QELTStepReader {
 public:
  // Reads `path` into `model`, which must be new (nothing read into it yet).
  // Returns QELT_S_OK and leaves `message` empty on success (problems skipped
  // past are in model.GetWarnings()). Returns QELT_E_INVALID_ARGUMENT for a
  // null or empty path or options outside (0, 1) and (0, pi];
  // QELT_E_NOT_FOUND when the file cannot be opened; QELT_E_FAIL when it is
  // not STEP, holds no shape, or the reader fails. On failure `message` holds
  // one line naming the file and the step that failed, and the model may be
  // partly filled (release it).
  static QELTResult Read(const char* path, const QELTStepReaderOptions& options, QELTImportedModel& model,
                         std::string& message);

  // The file extensions of STEP, lower case without the dot. Inline, so a
  // program can match names against them without loading the reader.
  static std::vector<std::string> Extensions() { return {"stp", "step", "p21"}; }

  // The reader as a program's reader registry takes it: "STEP", Open
  // CASCADE and its version, Extensions() at the dedicated priority, no
  // options (Read through it uses the default QELTStepReaderOptions).
  static QELTReaderDescription Description();
};

#endif  // QELT_STEP_READER_H
