#include "ViewPageData.h"

#include "JsonWriter.h"
#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTSceneWalk.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationSceneGraphNode.h"

namespace qeltviz {

namespace {

// The PIDs of the model's PMI bodies, in scene order.
class PmiPids : public qelt_io::SceneVisitor {
 public:
  Next Enter(const qelt_io::SceneNode& node) override {
    QELTVisualizationPMIBody* body = nullptr;
    if (node.node->GetVisualizationPMIBody(body).IsSuccess() && body != nullptr) {
      QELTString pid;
      if (body->GetPID(pid).IsSuccess()) pids.push_back(qelt_io::ToUtf8(pid));
    }
    return Next::kChildren;
  }
  std::vector<std::string> pids;
};

}  // namespace

std::string ViewPageData(QELTImportedModel& model, const std::vector<std::string>& warnings,
                         const std::string& modelFile) {
  JsonWriter json;
  json.BeginObject();
  if (!modelFile.empty()) {
    json.Key("modelFile");
    json.String(modelFile);
  }
  json.Key("notices");
  json.BeginArray();
  for (const std::string& line : model.GetWarnings()) json.String(line);
  if (const long long dropped = model.GetCount("droppedGlyphTriangles"); dropped > 0) {
    json.String(std::to_string(dropped) + " filled glyph triangles dropped (the texts come from the annotations' meaning)");
  }
  for (const std::string& line : warnings) json.String(line);
  json.EndArray();
  json.Key("appliesTo");
  json.BeginObject();
  PmiPids visitor;
  std::string error;
  if (QELTVisualizationExporter* exporter = qelt_io::FindVisualization(model.GetDocument())) {
    QELTVisualizationSceneGraphNode* root = nullptr;
    if (exporter->GetSceneRoot(root).IsSuccess() && root != nullptr) qelt_io::WalkScene(root, visitor, error);
  }
  for (const std::string& pid : visitor.pids) {
    const std::vector<std::string>* items = model.FindAppliesTo(pid);
    if (items == nullptr || items->empty()) continue;
    json.Key(pid);
    json.BeginArray();
    for (const std::string& item : *items) json.String(item);
    json.EndArray();
  }
  json.EndObject();
  json.EndObject();
  return json.Text();
}

}  // namespace qeltviz
