#ifndef QELT_SVG_WRITER_H
#define QELT_SVG_WRITER_H

// Draws each PMI body of a model as an SVG picture in the plane of its first
// text: x along that text's reading direction, y across it (pointing down,
// as SVG wants), the wires as lines, every text at its anchor in its own
// height and turned along its own reading direction. Reads the model through
// the interface headers only, so it draws any producer's model.

#include <string>
#include <vector>

#include "QELTResult.h"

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
  float margin = 3.0f;          // around the drawing, in model units
  float pixelsPerUnit = 10.0f;  // the picture's width and height attributes
};

class QELTSvgWriter {
 public:
  // Writes one SVG for every PMI body of the document's "Visualization"
  // representation that has at least one placed text, after
  // QELTVizUtils::PreProcess, into the existing folder `directory`. A body
  // that several nodes hold is drawn once. Each file is named after the
  // body's PID, reduced to letters, digits, '-', '_' and '.' (a leading '.'
  // becomes '_'; an empty name becomes "pmi"; repeats get "-2", "-3", ...),
  // with ".svg". `paths` receives the files written, in tree order, and
  // `message` says what was skipped. Returns QELT_S_OK;
  // QELT_E_INVALID_ARGUMENT for a null `directory`; QELT_E_NOT_FOUND when the
  // document has no such representation or scene; QELT_E_FAIL when
  // preprocessing fails or a file cannot be written (the message names it;
  // files written before stay). The document keeps what it holds.
  static QELTResult Write(QELTDocument& document, const char* directory, const QELTSvgWriterOptions& options,
                          std::vector<std::string>& paths, std::string& message);

  // Draws one body into `path`, written under a temporary name and renamed,
  // so no half-written file is left. Wire points that are not finite or
  // indices outside their points block are skipped, as are texts without
  // placement; `message` counts them. Returns QELT_S_OK; QELT_E_NOT_FOUND
  // (nothing written) when no text can be placed; QELT_E_INVALID_ARGUMENT for
  // a null `path`; QELT_E_FAIL when the file cannot be written.
  static QELTResult WriteBody(const QELTVisualizationPMIBody& body, const char* path,
                              const QELTSvgWriterOptions& options, std::string& message);

  // The file name (without folder) for a PID in UTF-8, as Write names files.
  static std::string FileStem(const std::string& pid);
};

#endif  // QELT_SVG_WRITER_H
