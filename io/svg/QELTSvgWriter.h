#ifndef QELT_SVG_WRITER_H
#define QELT_SVG_WRITER_H

// Draws each PMI body of a model as an SVG picture in the plane of its first
// text: x along that text's reading direction, y across it (pointing down,
// as SVG wants), the wires as lines, every text at its anchor in its own
// height and turned along its own reading direction. Reads the model through
// the interface headers only, so it draws any producer's model.

#include <string>
#include <vector>

#include "QELTIoExport.h"
#include "QELTResult.h"
#include "QELTWriteReport.h"

class QELTDocument;
class QELTVisualizationPMIBody;

// A font stack whose first fonts hold the symbols of geometric tolerances
// (U+2316 position, U+2300 diameter, U+24C2 circled M, U+23E5 flatness,
// U+2313 profile of a surface, U+27C2 perpendicularity): STIX in Debian's
// fonts-stix.
constexpr const char kQELTSvgFontStack[] = "STIXGeneral, STIX, 'DejaVu Sans', sans-serif";

struct QELTSvgWriterOptions {
  std::string fontFamily = kQELTSvgFontStack;
  // For a text without a font height when no text of its body has one, in
  // model units; otherwise such a text takes the body's first height.
  float defaultTextHeight = 3.5f;
  float margin = 3.0f;  // around the drawing, in model units
  // The picture's width and height are given in millimetres, the drawing's
  // own coordinates (its viewBox) in model units: this many millimetres per
  // model unit; 0 takes it from the document's unit (1 when it has none, and
  // in WriteBody, which has no document).
  double millimetresPerUnit = 0.0;
  // A small red dot at each text's anchor, to check where texts land.
  bool anchorDots = false;
};

// The lines of a body are drawn 1/14 of its text height wide (its first
// text's height, else defaultTextHeight), within 1/1000 and 1/20 of the
// picture's larger side.

class QELT_IO_API QELTSvgWriter {
 public:
  // Writes one SVG for every PMI body of the document's "Visualization"
  // representation that has at least one placed text, after
  // QELTVizUtils::PreProcess, into the existing folder `directory`, with the
  // wires of the wire body its node holds beside it (where a reader puts the
  // strokes of the annotation's symbols). A body that several nodes hold is
  // drawn once, with the first node's wire body. Each file is named FileStem(PID)
  // (repeats get "-2", "-3", ...) with ".svg". The scene is walked as every
  // consumer walks it (qelt_io::WalkScene): a cycle or a graph that expands
  // past its limit is refused with the walk's message before anything is
  // written. A body that cannot be written does not stop the others.
  // `paths` receives the files written, in tree order; report.warnings says
  // what was skipped and which files could not be written, one entry each.
  // Returns QELT_S_OK when every body with a text was written;
  // QELT_E_INVALID_ARGUMENT for a null `directory`, options that are not
  // finite sizes from 0 to 1e15 (defaultTextHeight above 0), or a scene the
  // walk refuses; QELT_E_NOT_FOUND when the document has no such representation
  // or scene; QELT_E_FAIL when preprocessing fails or a file could not be
  // written (report.error names the first; the others are written). The
  // document keeps what it holds.
  static QELTResult Write(QELTDocument& document, const char* directory, const QELTSvgWriterOptions& options,
                          std::vector<std::string>& paths, QELTWriteReport& report);

  // Draws one body into `path`, whole or not at all (qelt_io::PendingFile).
  // Line pieces with a point that is not finite, beyond 1e15 in the model's
  // unit (qelt_io::kLargestShownCoordinate) or outside its points block are
  // skipped, as are texts without placement or with an anchor, direction,
  // normal or height not finite or beyond 1e15; a warning counts them and
  // names the body (in Write, after the path of the node that holds it).
  // Returns QELT_S_OK; QELT_E_NOT_FOUND (nothing written) when no text can be
  // placed; QELT_E_INVALID_ARGUMENT for a null `path` or options Write
  // refuses; QELT_E_FAIL when the file cannot be written (report.error says
  // why).
  static QELTResult WriteBody(const QELTVisualizationPMIBody& body, const char* path,
                              const QELTSvgWriterOptions& options, QELTWriteReport& report);

  // Write and WriteBody with the error, or after a success the warnings, one
  // per line in `message`, for callers written before QELTWriteReport.
  static QELTResult Write(QELTDocument& document, const char* directory, const QELTSvgWriterOptions& options,
                          std::vector<std::string>& paths, std::string& message);
  static QELTResult WriteBody(const QELTVisualizationPMIBody& body, const char* path,
                              const QELTSvgWriterOptions& options, std::string& message);

  // The file name (without folder and extension) for a PID in UTF-8: its
  // letters, digits, '-', '_' and '.', anything else as '_' (a leading '.'
  // becomes '_', an empty PID "pmi"). A stem longer than 100 bytes is cut to
  // its first 80 and "-" and 16 hex digits of a hash of the whole PID, so that
  // every file name fits a file system's 255 bytes and long PIDs stay apart.
  static std::string FileStem(const std::string& pid);
};

#endif  // QELT_SVG_WRITER_H
