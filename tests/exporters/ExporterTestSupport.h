/*
 * Small helpers shared by the exporter tests: building strings and named nodes, reading reference
 * counts, and a source exporter whose answers a test sets through public fields. The scripted
 * exporter also counts its queries, so a test can check both what was used and whether it was
 * asked for.
 */
#ifndef QELT_EXPORTER_TEST_SUPPORT_H
#define QELT_EXPORTER_TEST_SUPPORT_H

#include <cstdint>
#include <string>

#include "QELTBase.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTMivor.h"
#include "support/TestSupport.h"

namespace exporter_test {

// A UTF-16 string from an ASCII literal.
inline QELTString Str(const char* ascii) {
  // Widens each char to one UTF-16 unit, which is right for ASCII only; a multi-byte character
  // would become several wrong units.
  std::u16string units(ascii, ascii + std::char_traits<char>::length(ascii));
  return QELTString(units.c_str());
}

inline std::uint64_t CountOf(const QELTReferenceCount* object) { return object->GetReferenceCount(); }

// The node comes back without a reference. The parent, exporter or handle that takes it becomes
// its first holder.
inline QELTDefaultVisualizationSceneGraphNode* NamedNode(const char* name) {
  auto* node = new QELTDefaultVisualizationSceneGraphNode();
  node->SetName(Str(name));
  return node;
}

// A source exporter with scripted unit and data-sharing answers that counts how
// often each is asked and how often it is preprocessed.
class ScriptedExporter : public QELTDefaultVisualizationExporter {
 public:
  explicit ScriptedExporter(QELTDocument* document = nullptr) : QELTDefaultVisualizationExporter(document) {}

  QELTResult GetVisualizationUnit(QELTUnit& unit) override {
    ++unitQueries;
    // The answer is written even when unitResult is a failure, so a test can show that a failing
    // source's unit is ignored.
    unit = unitAnswer;
    return unitResult;
  }

  QELTResult GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) override {
    ++sharingQueries;
    sharing = sharingAnswer;
    return sharingResult;
  }

  QELTUnit unitAnswer = QELT_UNIT_NONE;
  // Both queries fail until a test sets a result, so a plain ScriptedExporter acts as a source
  // that knows neither unit nor sharing.
  long unitResult = QELT_E_FAIL;
  QELTVisualizationDataSharing sharingAnswer = QELT_VIS_DATA_SHARING_NONE;
  long sharingResult = QELT_E_FAIL;
  int unitQueries = 0;
  int sharingQueries = 0;
  int preProcessRuns = 0;

 protected:
  QELTResult DoPreProcess() override {
    ++preProcessRuns;
    return QELT_S_OK;
  }
};

}  // namespace exporter_test

#endif
