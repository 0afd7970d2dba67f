// Saved views: the bodies a view shows, from the shapes its draughting model
// names (QELTStepViewsFill.cpp builds the views and captures from the file's
// camera models).

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <TDF_LabelSequence.hxx>
#include <TopExp_Explorer.hxx>

#include "QELTStepInternal.h"

namespace qelt_step {
namespace {

void AddOnce(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& pid) {
  if (!pid.empty() && seen.insert(pid).second) list.push_back(pid);
}

// The PIDs of the bodies of every prototype the shape labels reach: through
// instances, assemblies and from sub-shapes to their part.
std::vector<std::string> BodyPids(const ReadSession& session, const TDF_LabelSequence& shapes) {
  std::vector<std::string> pids;
  std::set<std::string> seen;
  std::vector<TDF_Label> pending;
  for (int i = shapes.Length(); i >= 1; --i) pending.push_back(shapes.Value(i));
  while (!pending.empty()) {
    TDF_Label label = pending.back();
    pending.pop_back();
    TDF_Label referred;
    if (XCAFDoc_ShapeTool::IsReference(label) && XCAFDoc_ShapeTool::GetReferredShape(label, referred)) {
      pending.push_back(referred);
    } else if (XCAFDoc_ShapeTool::IsAssembly(label)) {
      TDF_LabelSequence components;
      XCAFDoc_ShapeTool::GetComponents(label, components, false);
      for (int i = components.Length(); i >= 1; --i) pending.push_back(components.Value(i));
    } else if (XCAFDoc_ShapeTool::IsSubShape(label)) {
      pending.push_back(label.Father());
    } else if (const PartBodies* part = session.bodies.Seek(label)) {
      if (part->mesh.IsValid()) AddOnce(pids, seen, part->pid);
      if (part->wires.IsValid()) AddOnce(pids, seen, part->WiresPid());
    }
  }
  return pids;
}

}  // namespace

std::vector<std::string> ShapeBodyPids(const ReadSession& session, const std::vector<long long>& entities) {
  TDF_LabelSequence labels;
  if (session.shapeTool.IsNull()) return {};
  for (long long entity : entities) {
    auto found = entity > 0 && entity <= INT_MAX ? session.entityShapes.find(static_cast<int>(entity))
                                                 : session.entityShapes.end();
    if (found == session.entityShapes.end()) continue;
    TDF_Label label;
    if (session.shapeTool->Search(found->second, label)) {
      labels.Append(label);
      continue;
    }
    // A product's transferred shape can be a compound the document does
    // not hold as such: its solids (else shells, else faces) name its parts.
    for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE}) {
      bool any = false;
      for (TopExp_Explorer part(found->second, kind); part.More(); part.Next()) {
        if (session.shapeTool->Search(part.Current(), label)) labels.Append(label);
        any = true;
        if (kind == TopAbs_FACE) break;  // loose faces: the first names their part
      }
      if (any) break;
    }
  }
  return BodyPids(session, labels);
}

}  // namespace qelt_step
