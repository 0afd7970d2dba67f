#include "occt/QELTStepAssemblyPlacement.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <BRep_Builder.hxx>
#include <Geom_Axis2Placement.hxx>
#include <STEPControl_ActorRead.hxx>
#include <Standard_Failure.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <StepRepr_Representation.hxx>
#include <StepToGeom.hxx>
#include <TopoDS_Compound.hxx>
#include <TransferBRep.hxx>
#include <TransferBRep_ShapeBinder.hxx>
#include <XSControl_TransferReader.hxx>
#include <XSControl_WorkSession.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "bridge/QELTStepPresentationFill.h"
#include "decoder/QELTStepProductStructure.h"

namespace qelt_step {
namespace {

// Open CASCADE's entities of the numbers the structure names, found in one
// pass over its model.
class EntityTable {
 public:
  EntityTable(const Handle(StepData_StepModel) & model, const ProductStructure& structure) {
    for (long long part : structure.parts) m_entities.emplace(part, nullptr);
    for (long long assembly : structure.assemblies) m_entities.emplace(assembly, nullptr);
    for (const AssemblyUsage& usage : structure.usages) {
      for (long long id : {usage.id, usage.origin, usage.target, usage.originRepresentation,
                           usage.targetRepresentation}) {
        m_entities.emplace(id, nullptr);
      }
    }
    for (int i = 1; i <= model->NbEntities(); ++i) {
      const Handle(Standard_Transient)& entity = model->Value(i);
      auto found = m_entities.find(model->IdentLabel(entity));
      if (found != m_entities.end()) found->second = entity;
    }
  }

  // The entity #id as a T; null when Open CASCADE has none of that type.
  template <class T>
  Handle(T) Get(long long id) const {
    auto found = m_entities.find(id);
    return found == m_entities.end() ? Handle(T)() : Handle(T)::DownCast(found->second);
  }

 private:
  std::unordered_map<long long, Handle(Standard_Transient)> m_entities;
};

// What Open CASCADE's assembly transfer would make of one usage: the move of
// `origin` (in its representation's units) onto `target` (in its own),
// inverted for a relationship written from the assembly to the component.
// The units are those the actor sets for each representation, so the
// result is the one its own placement search computes.
bool UsagePlacement(STEPControl_ActorRead& actor, const Handle(Transfer_TransientProcess) & process,
                    const EntityTable& entities, const AssemblyUsage& usage, gp_Trsf& placement) {
  const auto origin = entities.Get<StepGeom_Axis2Placement3d>(usage.origin);
  const auto target = entities.Get<StepGeom_Axis2Placement3d>(usage.target);
  const auto originRepresentation = entities.Get<StepRepr_Representation>(usage.originRepresentation);
  const auto targetRepresentation = entities.Get<StepRepr_Representation>(usage.targetRepresentation);
  if (origin.IsNull() || target.IsNull() || originRepresentation.IsNull() || targetRepresentation.IsNull()) {
    return false;
  }
  actor.PrepareUnits(originRepresentation, process);
  const Handle(Geom_Axis2Placement) from = StepToGeom::MakeAxis2Placement(origin);
  actor.PrepareUnits(targetRepresentation, process);
  const Handle(Geom_Axis2Placement) to = StepToGeom::MakeAxis2Placement(target);
  if (from.IsNull() || to.IsNull()) return false;
  placement.SetTransformation(gp_Ax3(to->Ax2()), gp_Ax3(from->Ax2()));
  if (usage.reversed) placement.Invert();
  return true;
}

// The transferred shape bound to `entity`; null when none.
TopoDS_Shape BoundShape(const Handle(Transfer_TransientProcess) & process, const Handle(Standard_Transient) & entity) {
  return TransferBRep::ShapeResult(process, process->Find(entity));
}

class Placer {
 public:
  Placer(ReadSession& session, const ProductStructure& structure)
      : m_structure(structure), m_entities(session.stepModel, structure) {
    Handle(XSControl_WorkSession) work = session.reader->ChangeReader().WS();
    m_transfer = work.IsNull() ? Handle(XSControl_TransferReader)() : work->TransferReader();
  }

  bool Place(std::string& why) {
    if (m_transfer.IsNull() || !m_transfer->BeginTransfer()) return Refuse(why, "Open CASCADE has no transfer");
    m_process = m_transfer->TransientProcess();
    m_actor = Handle(STEPControl_ActorRead)::DownCast(m_transfer->Actor());
    if (m_process.IsNull() || m_actor.IsNull()) return Refuse(why, "Open CASCADE has no STEP transfer");
    bool placed = false;
    try {
      placed = TransferParts(why) && ComputePlacements(why);
      if (placed) BindAssemblies();
    } catch (const Standard_Failure& failure) {
      // Open CASCADE's own transfer meets the same entities under its error
      // handling, which keeps the rest of the file.
      placed = false;
      why = std::string("Open CASCADE failed: ") + failure.DynamicType()->Name();
    }
    // Without the whole assembly, what was transferred and bound goes: the
    // transfer starts afresh.
    if (!placed) m_process->Clear();
    return placed;
  }

 private:
  static bool Refuse(std::string& why, const std::string& reason) {
    why = reason;
    return false;
  }

  bool TransferParts(std::string& why) {
    for (long long part : m_structure.parts) {
      const auto definition = m_entities.Get<StepBasic_ProductDefinition>(part);
      if (definition.IsNull()) return Refuse(why, "Open CASCADE has no product definition " + Label(part));
      m_transfer->TransferOne(definition, Standard_False);
      const TopoDS_Shape shape = BoundShape(m_process, definition);
      if (shape.IsNull()) return Refuse(why, "part " + Label(part) + " has no shape");
      m_shapes.emplace(part, shape);
    }
    return true;
  }

  bool ComputePlacements(std::string& why) {
    m_placements.resize(m_structure.usages.size());
    for (std::size_t i = 0; i < m_structure.usages.size(); ++i) {
      const AssemblyUsage& usage = m_structure.usages[i];
      if (m_entities.Get<StepRepr_NextAssemblyUsageOccurrence>(usage.id).IsNull() ||
          !UsagePlacement(*m_actor, m_process, m_entities, usage, m_placements[i])) {
        return Refuse(why, "usage " + Label(usage.id) + " cannot be placed");
      }
    }
    return true;
  }

  // Each assembly after its sub-assemblies: a compound of its components,
  // each the component's shape moved to its place, in the order of the
  // usages in the file, as Open CASCADE's transfer gathers them.
  void BindAssemblies() {
    std::unordered_map<long long, std::vector<std::size_t>> usagesOf;
    for (std::size_t i = 0; i < m_structure.usages.size(); ++i) usagesOf[m_structure.usages[i].parent].push_back(i);
    BRep_Builder builder;
    for (long long assembly : m_structure.assemblies) {
      TopoDS_Compound compound;
      builder.MakeCompound(compound);
      for (std::size_t i : usagesOf[assembly]) {
        const AssemblyUsage& usage = m_structure.usages[i];
        TopoDS_Shape component = m_shapes.at(usage.child);
        if (m_placements[i].Form() != gp_Identity) component.Move(TopLoc_Location(m_placements[i]));
        m_process->Bind(m_entities.Get<StepRepr_NextAssemblyUsageOccurrence>(usage.id),
                        new TransferBRep_ShapeBinder(component));
        builder.Add(compound, component);
      }
      m_process->Bind(m_entities.Get<StepBasic_ProductDefinition>(assembly), new TransferBRep_ShapeBinder(compound));
      m_shapes.emplace(assembly, compound);
    }
  }

  const ProductStructure& m_structure;
  EntityTable m_entities;
  Handle(XSControl_TransferReader) m_transfer;
  Handle(Transfer_TransientProcess) m_process;
  Handle(STEPControl_ActorRead) m_actor;
  std::unordered_map<long long, TopoDS_Shape> m_shapes;  // by product definition
  std::vector<gp_Trsf> m_placements;                     // by usage
};

bool HasAssemblyUsage(const Handle(StepData_StepModel) & model) {
  for (int i = 1; i <= model->NbEntities(); ++i) {
    if (model->Value(i)->IsKind(STANDARD_TYPE(StepRepr_NextAssemblyUsageOccurrence))) return true;
  }
  return false;
}

}  // namespace

bool PlaceAssemblyInstances(ReadSession& session, const ProductStructure& structure, std::string& why) {
  if (!structure.IsPlaceable()) {
    why = structure.unsupported.empty() ? "no assembly" : structure.unsupported;
    return false;
  }
  // Every assembly must be one the decoder read: one it did not is Open
  // CASCADE's (or malformed), and the model would be half placed.
  const Handle(StepData_StepModel)& model = session.stepModel;
  std::unordered_set<long long> assemblies(structure.assemblies.begin(), structure.assemblies.end());
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const auto usage = Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(model->Value(i));
    if (!usage.IsNull() && !assemblies.count(model->IdentLabel(usage->RelatingProductDefinition()))) {
      why = "usage " + Label(model->IdentLabel(usage)) + " of an assembly the file's text does not give";
      return false;
    }
  }
  if (!Placer(session, structure).Place(why)) return false;
  session.model.AddToCount("assemblyUsagesPlaced", static_cast<long long>(structure.usages.size()));
  return true;
}

bool PlaceAssemblyInstances(ReadSession& session) {
  if (!session.options.readAssemblyStructure || session.stepModel.IsNull() || !HasAssemblyUsage(session.stepModel)) {
    return false;
  }
  PresentationRead* text = DecodedText(session);
  if (!text) return false;
  std::string why;
  return PlaceAssemblyInstances(session, text->products, why);
}

}  // namespace qelt_step
