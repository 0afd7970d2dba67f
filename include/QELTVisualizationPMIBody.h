#ifndef QELT_VISUALIZATION_PMI_BODY_H
#define QELT_VISUALIZATION_PMI_BODY_H

#include "QELTBase.h"
#include "QELTVisualizationBody.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationText;
class QELTVisualizationWire;

// The displayable form of one piece of product and manufacturing
// information: its wires (frame lines, leaders, symbol strokes) and its
// texts.
//
// The first text query (GetTextCount, or GetText with an index in range)
// splits every text whose string holds the cell separator U+25C6 into one
// text per cell of its frame, found among the body's own wires. This runs
// once in the life of the body and modifies it inside a const query, so a
// PMI body must not be read by two threads at once before its first text
// query. Besides the point set's generated trivial indices
// (QELTVisualizationPoints::GetPointData) this is the only state that a
// query computes; QELTReferenceCount.h states what may run concurrently.
//
// Cost: for each framed text the resolution reads every piece of every wire
// once and sorts the candidate borders (pieces across the reading direction
// within the text plane). That sort takes time quadratic in the number of
// candidates that share one position along the text (within 0.0001): a body
// with thousands of vertical strokes on one line, as a hatch or a dense
// symbol drawn stroke over stroke may give, makes the first text query take
// seconds (16,000 such pieces: over a second; four times as many take
// sixteen times as long). Spread candidates sort in n log n.
class QELT_VIS_API QELTVisualizationPMIBody : public QELTVisualizationBody {
 public:
  QELTVisualizationPMIBody();
  virtual ~QELTVisualizationPMIBody();

  // Number of wires; QELT_S_OK.
  virtual QELTResult GetWireCount(int& count) const = 0;
  // The wire at `index` (borrowed; `wire` is null first). An index below 0 or
  // not below the count gives QELT_E_INVALID_ARGUMENT; a null entry gives
  // QELT_E_FAIL.
  virtual QELTResult GetWire(int index, QELTVisualizationWire*& wire) const = 0;
  // Resolves the framed texts if that has not happened yet, then the number
  // of texts; QELT_S_OK.
  virtual QELTResult GetTextCount(int& count) const = 0;
  // The text at `index` (borrowed; `text` is null first). The index is
  // checked against the count before any resolution: out of range gives
  // QELT_E_INVALID_ARGUMENT and resolves nothing. Otherwise resolves the
  // framed texts if that has not happened yet and hands out the text now at
  // `index`, which may be the first cell's text that replaced a framed one;
  // QELT_E_FAIL for a null entry.
  virtual QELTResult GetText(int index, QELTVisualizationText*& text) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationPMIBodyHandle, QELTVisualizationPMIBody);

#endif  // QELT_VISUALIZATION_PMI_BODY_H
