#ifndef QELT_DEFAULT_VISUALIZATION_PMI_BODY_H
#define QELT_DEFAULT_VISUALIZATION_PMI_BODY_H

#include "QELTBase.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationLineSegment.h"
#include "QELTVisualizationPMIBody.h"

class QELTVisualizationText;
class QELTVisualizationTextProperties;
class QELTVisualizationWire;

// The PMI body that producers create and fill. It holds one reference on
// every wire and text in its lists and on its entity identifier; destroying
// it gives them all back.
//
// Framed texts are resolved on the first text query. A framed text is one
// string with U+25C6 between the cells, anchored in the first cell; its frame
// is drawn by the body's polylines. When the body finds exactly one border
// more than there are cells, the framed text is replaced in its position by
// the first cell's text, which shares the framed text's properties, and the
// texts of the later cells are appended in cell order, each with its own new
// properties: the framed text's reading direction and normal, no font, and
// the framed text's anchor moved along the reading direction by the distance
// from the first border to the cell's own left border. A text whose anchor,
// direction or normal is not set, or that cannot be matched with its frame,
// stays as it was, separators included.
class QELT_VIS_API QELTDefaultVisualizationPMIBody : public QELTVisualizationPMIBody {
 public:
  QELTDefaultVisualizationPMIBody();
  ~QELTDefaultVisualizationPMIBody() override;
  // A body holds counted raw pointers: copying one would share them uncounted.
  QELTDefaultVisualizationPMIBody(const QELTDefaultVisualizationPMIBody&) = delete;
  QELTDefaultVisualizationPMIBody& operator=(const QELTDefaultVisualizationPMIBody&) = delete;

  // QELTVisualizationBody::QELT_VIS_BODY_PMI; QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  // A copy of the display name; QELT_E_FAIL when it is empty.
  QELTResult GetDisplayName(QELTString& name) const override;
  // The held identifier (borrowed) or null; QELT_E_FAIL when none is held.
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  // A copy of the PID; QELT_E_FAIL when it is empty.
  QELTResult GetPID(QELTString& pid) const override;
  // Always VIZ_GEOMETRY_UNDEFINED: a PMI body has no geometry type.
  VizGeometryType_t GetGeometryType() const override;
  // Always false.
  bool IsPart() const override;
  bool IsConstruction() const override;
  bool IsZRACG() const override;

  QELTResult GetWireCount(int& count) const override;
  QELTResult GetWire(int index, QELTVisualizationWire*& wire) const override;
  QELTResult GetTextCount(int& count) const override;
  QELTResult GetText(int index, QELTVisualizationText*& text) const override;

  // Stores a copy (an empty string is accepted); QELT_S_OK.
  virtual QELTResult SetDisplayName(const QELTString& name);
  // Holds `id` from now on and lets go of the previous identifier (passing
  // the one already held keeps it). Null gives QELT_E_INVALID_ARGUMENT and
  // changes nothing.
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Appends `wire` and takes a reference on it (repeats are appended again).
  // Null gives QELT_E_INVALID_ARGUMENT; a list that cannot grow gives
  // QELT_E_FAIL and takes no reference.
  virtual QELTResult AddWire(QELTVisualizationWire* wire);
  // As AddWire, for texts. Neither runs nor re-arms the text resolution: a
  // text added after the first text query is never resolved.
  virtual QELTResult AddText(QELTVisualizationText* text);
  // Stores a copy (an empty string is accepted); QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);
  // Stores nothing: always QELT_E_FAIL.
  virtual QELTResult SetGeometryType(VizGeometryType_t type);

 private:
  void CleanUpWires();
  void CleanUpTexts();
  void CleanUpEntityID();
  void CleanUpLineSegments();

  void ResolveText();
  unsigned short GetSeparatorChar();
  void FindOrthogonalLineSegments(float* const anchorPoint, float* const direction, float* const normal);
  void FindOrthogonalLineSegment(float* const direction, float* const normal, const float* points, int first,
                                 int second);
  void GetPoints(QELTVisualizationWire* wire, const float*& points, int& count);
  void GetLineIndices(QELTVisualizationWire* wire,
                      QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat& format, const int*& indices,
                      int& count);
  void RemoveExtraneousLineSegments(float* const anchorPoint);
  int FindClosestSegment(const QELTPoint3D& point);
  void GetSubStringMargins(const QELTPoint3D& point, float& alongReference, float& alongLine);
  void ReplaceStringWithSubString(QELTVisualizationText* text, QELTVisualizationTextProperties* properties, int index,
                                  const QELTString& subString);
  void AppendResolvedSubStrings(const QELTStringTokenizer& tokenizer, float* const anchorPoint, float* const direction,
                                float* const normal);

  QELTDynamicArray<QELTVisualizationWire*> m_wires;
  // The texts, the resolved flag and the border list are the cached state of
  // the text resolution, which the const text queries run once.
  mutable QELTDynamicArray<QELTVisualizationText*> m_texts;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  QELTString m_displayName;
  mutable bool m_textsResolved;
  // Borders of the frame of the text being resolved, ordered along its
  // reading direction.
  mutable QELTDynamicArray<QELTVisualizationLineSegment> m_lineSegments;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPMIBodyHandle, QELTDefaultVisualizationPMIBody);

#endif  // QELT_DEFAULT_VISUALIZATION_PMI_BODY_H
