#ifndef QELT_STEP_PRESENTATION_FILL_H
#define QELT_STEP_PRESENTATION_FILL_H

// The reader's steps for what Open CASCADE 7.6 drops from AP242 files: the
// file's own text is decoded once per read and its presentation, values,
// notes and tessellated geometry are added to what the other steps built.

#include <cstddef>
#include <string>
#include <vector>

#include "occt/QELTStepInternal.h"
#include "decoder/QELTStepPresentation.h"
#include "decoder/QELTStepProductStructure.h"
#include "decoder/QELTStepSemantics.h"
#include "decoder/QELTStepTessellation.h"

namespace qelt_step {

// What one read decoded from the file's text; held by the session.
struct PresentationRead {
  std::string failure;  // why the text could not be read or indexed; empty when it was
  bool stopped = false;  // the read was given up before the decoding ended
  // Freed once decoded (StepFile::Release): what is asked of it later is
  // decoded beside it.
  StepFile file;
  double lengthUnitMetres = 0.0;  // the file's length unit as its text names it
  // The presentation's lengths were brought to the document's unit
  // (InDocumentLengths); they are in the file's until then.
  bool inDocumentLengths = false;
  PresentationData presentation;
  std::vector<TessellatedGroup> tessellation;
  SemanticData semantics;  // the file's tolerances, dimensions and datums
  ProductStructure products;  // its assemblies, for the reader to place the instances
  std::size_t warningsReported = 0;  // the file's warnings already in the model
};

// Starts decoding the text of session.path on a second thread. The decoding
// works on its own copy of the path and its own objects only, so it runs
// beside Open CASCADE's parse of the same file; when no thread can be
// started it runs on first use instead.
void StartDecodingText(ReadSession& session);

// The decoded text, waiting for the decoding (or doing it, when it was not
// started) on first use; kept with the session. Null (with one warning in the
// model) when the text cannot be read or indexed, and null without one when
// session.stopDecoding stopped it.
PresentationRead* DecodedText(ReadSession& session);

// Brings the decoded drawings and cameras from the file's length unit to the
// document's, once: Open CASCADE gives the geometry in its own unit (an inch
// file's in millimetres), the file's text keeps the file's. Nothing changes
// when either unit is unknown. Call after the document's unit is set.
void InDocumentLengths(ReadSession& session, PresentationRead& read);

// After Open CASCADE refused the file: the longest string literal of its
// text, as far as the decoding found it. A file of up to 64 MiB is decoded to
// its end first (a few tens of milliseconds); the decoding of a larger one is
// stopped where it is, so that a refused file costs no whole read.
StepFile::LongestString LongestStringOfRefusedFile(ReadSession& session, long long fileBytes);

// True when the file gives geometry as tessellation (decoding the text on
// first use): a file without B-rep is then still one to read.
bool HasTessellatedGeometry(ReadSession& session);

// Metres per unit of the file's length unit as its own text names it; 0
// when it names none. For files Open CASCADE transfers nothing of.
double FileLengthUnitMetres(ReadSession& session);

// In FillGeometry: one node with a mesh body per tessellated solid or shell
// (and one for loose tessellated faces) under "Geometry".
void AddTessellatedGeometry(ReadSession& session);

// One annotation per dimension, geometric tolerance and datum of the file's
// own text, with the semantic objects its texts are composed from (values
// come later, from the presentation's measures). The reader's source of
// semantic PMI for every file; the second form decodes `file` first.
void AddFileSemantics(ReadSession& session, const SemanticData& semantics);
void AddFileSemantics(ReadSession& session, StepFile& file);

// The file's semantic annotations (AddFileSemantics, unless annotations were
// made before), then every annotation's drawing as wires (cell strokes in a
// wire body of the same node), its text placement in the drawing's plane, its
// values from the file's measures; the count of dropped glyph triangles; the
// decoder's warnings. A drawing shows in the bodies whose meaning gives its
// text, else in a text-less body that presents it; a drawing that no body
// presents becomes a note of its own (with its filled glyphs as a mesh body
// on the same node when it has no meaning). Counts the file's annotations
// ("fileAnnotations") and those shown ("annotationsShown"). Ties Open
// CASCADE's GD&T labels to the bodies by their entities, for the saved views
// that name them; needs the STEP model.
void ReadPresentation(ReadSession& session);

// One view and one capture per camera model of the file's text, in file
// order: its camera (origin, view direction, up, window, projection), its
// first section plane, the PIDs of the bodies that show the annotations its
// draughting model holds and of the parts it shows. None when the text could
// not be decoded. Needs ReadPresentation, WritePmiTexts and FillGeometry first.
void FillSavedViews(ReadSession& session);

}  // namespace qelt_step

#endif  // QELT_STEP_PRESENTATION_FILL_H
