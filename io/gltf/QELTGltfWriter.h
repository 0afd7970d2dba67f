#ifndef QELT_GLTF_WRITER_H
#define QELT_GLTF_WRITER_H

// Writes the "Visualization" representation of a document as glTF 2.0: a
// binary .glb, or a .gltf with its buffer embedded or in a .bin beside it.
// The writer reads the model through its interfaces only, so it writes any
// producer's model. docs/gltf.md describes what lands where in the file (node
// layout, PMI extras, cameras, materials).

#include <functional>
#include <string>
#include <vector>

#include "QELTBase.h"
#include "QELTIoExport.h"
#include "QELTMivor.h"
#include "QELTProgress.h"
#include "QELTWriteReport.h"

struct QELTGltfWriterOptions {
  enum class Container {
    ByExtension,   // .glb: Binary; .gltf: TextEmbedded; any other extension is refused
    Binary,        // one .glb file
    TextEmbedded,  // one .gltf file, the buffer as a data URI
    TextSeparate,  // a .gltf file and <stem>.bin beside it
  };
  Container container = Container::ByExtension;
  // Hidden nodes (attribute set says hidden) are left out with their subtree;
  // with keepHidden they are written and marked with extras.hidden = true.
  bool keepHidden = false;
  // A mesh body without edges gets feature edges, drawn as its edges: where
  // its faces fold by more than 30 degrees and where they end.
  bool featureEdges = false;
  // TextSeparate: where the buffer is written (empty: beside the .gltf, named
  // after it with .bin for its last extension) and the file name the .gltf
  // refers to it by (empty: the buffer file's own name). The name is written
  // percent-encoded, as a URI.
  std::string bufferPath;
  std::string bufferName;
  // Binary container only: quantized, meshopt-compressed geometry
  // (KHR_mesh_quantization, EXT_meshopt_compression; GltfCompression.h says
  // what changes). A text container with compress set fails.
  bool compress = false;
  // The PMI texts also as line geometry: the outlines of their glyphs, placed
  // as the viewer page places the texts, in a child node of each PMI node
  // marked extras.qelt = "pmiText" (docs/gltf.md), so that a viewer that
  // reads only the geometry shows the values. Fails in a build without the
  // font outlines (Debian fonts-stix and fonttools when it was configured).
  bool textGeometry = false;
  // Told "writing" as the writer starts.
  QELTProgress progress;
  // What each PMI body applies to, by its PID: the identifiers of the faces
  // and edges it refers to ("ADVANCED_FACE #12", the number being the face's
  // entity identifier), written as the PMI node's extras.appliesTo; null
  // (or unset) for none. A reader's model gives them (FindAppliesTo).
  std::function<const std::vector<std::string>*(const std::string& pid)> pmiAppliesTo;
};

// A glTF written into memory: the .glb or .gltf bytes, and with TextSeparate
// the buffer's bytes, which the .gltf refers to by options.bufferName.
struct QELTGltfBytes {
  std::string file;
  std::string buffer;
};

class QELT_IO_API QELTGltfWriter {
 public:
  // Reaches the document's "Visualization" exporter, preprocesses it
  // (QELTVizUtils::PreProcess; the options steps may answer
  // QELT_E_NOT_IMPLEMENTED), and writes its scene root, captures and unit to
  // path.
  //
  // The file appears whole or not at all: it is written under a temporary
  // name in the same folder and renamed over path at the end.
  //
  // Returns QELT_S_OK when the file is written; report.warnings then names
  // what was skipped, one entry each: model values glTF cannot hold
  // (non-finite coordinates, indices outside the points block, unknown group
  // formats, empty groups and bodies), each naming the node. On failure
  // report.error says why and nothing is left at path:
  //   QELT_E_INVALID_ARGUMENT  path is null or empty; ByExtension and path ends in
  //                            neither .glb nor .gltf; or the scene graph breaks the
  //                            model's rules (a cycle) or expands past two million
  //                            nodes
  //   QELT_E_NOT_FOUND         no "Visualization" exporter, or it has no scene root
  //   QELT_E_FAIL              the file cannot be written (missing folder, no
  //                            permission, path is a folder, disk full)
  // An explicit container is written whatever the path's extension (callers
  // that write under a temporary name). With TextSeparate both files appear
  // whole or not at all.
  // No exception leaves this function.
  static QELTResult Write(QELTDocument& document, const char* path, const QELTGltfWriterOptions& options,
                          QELTWriteReport& report);

  // The same glTF into `bytes` instead of a file, for callers that send it on
  // (a page that embeds it, a Python caller): nothing is written to disk.
  // ByExtension writes Binary. TextSeparate needs options.bufferName, the
  // name the .gltf refers to its buffer by (bufferPath is not used); the
  // buffer's bytes go to bytes.buffer. Results as Write's, with
  // QELT_E_INVALID_ARGUMENT also for TextSeparate without a buffer name;
  // `bytes` is emptied first and holds the output only after QELT_S_OK.
  static QELTResult WriteToMemory(QELTDocument& document, const QELTGltfWriterOptions& options, QELTGltfBytes& bytes,
                                  QELTWriteReport& report);

  // Write with the error or, after a success, the warnings one per line in
  // `message`, for callers written before QELTWriteReport.
  static QELTResult Write(QELTDocument& document, const char* path, const QELTGltfWriterOptions& options,
                          std::string& message);
};

#endif  // QELT_GLTF_WRITER_H
