#ifndef QELT_IMPORTED_MODEL_H
#define QELT_IMPORTED_MODEL_H

// What a reader hands back: a document and the default visualization exporter
// registered with it as its "Visualization" representation. Consumers reach
// the exporter only through GetDocument().GetExportRep, as they would for any
// producer's model.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTMivor.h"

class QELTImportedModel {
 public:
  QELTImportedModel()
      : m_document(new QELTDocument), m_exporter(new QELTDefaultVisualizationExporter(m_document.get())) {
    m_document->SetExportRep(m_exporter.get());
  }
  QELTImportedModel(const QELTImportedModel&) = delete;
  QELTImportedModel& operator=(const QELTImportedModel&) = delete;
  // The exporter (and with it every object of the model nothing else holds)
  // goes before the document it is registered with; then the destructor waits
  // for the reader's pending release, if any, and hands the freed heap back
  // to the system.
  ~QELTImportedModel() {
    m_exporter.reset();
    m_document.reset();
    if (m_release.valid()) m_release.wait();
    ReturnFreedHeap();
  }

  // The C library gives freed heap back on its own only from the top of each
  // heap, so one small block still in use above a freed model keeps all of it
  // resident (a 1M-triangle model left 230 MiB behind a loop of reads). Its
  // trim returns the free pages wherever they lie: tens of milliseconds after
  // a large model, next to nothing after a small one.
  static void ReturnFreedHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }

  // Work a reader left running when it returned: freeing what it read the
  // file with, which holds nothing of this model. The model keeps it so that
  // the caller's scope ends with it (the destructor waits for it); a second
  // one waits for the first.
  void KeepPendingRelease(std::future<void> release) {
    if (m_release.valid()) m_release.wait();
    m_release = std::move(release);
  }

  QELTDocument& GetDocument() { return *m_document; }
  // The exporter the reader fills; owned by this object.
  QELTDefaultVisualizationExporter& GetExporter() { return *m_exporter; }

  // Problems the reader skipped past (a malformed entity, a face without
  // triangles), one line each, in the order met.
  void AddWarning(std::string warning) { m_warnings.push_back(std::move(warning)); }
  const std::vector<std::string>& GetWarnings() const { return m_warnings; }

  // The texts of a PMI body as the producer sent them, before the body splits
  // framed texts into cells on the first text query (which cannot be undone),
  // keyed by the body's PID, UTF-8, in the order sent.
  void AddSentText(const std::string& pid, std::string text) { m_sentTexts[pid].push_back(std::move(text)); }
  const std::vector<std::string>* FindSentTexts(const std::string& pid) const {
    auto found = m_sentTexts.find(pid);
    return found == m_sentTexts.end() ? nullptr : &found->second;
  }

  // PMI bodies whose texts stand at the annotation's position rather than in
  // its drawing (the reader did not read the drawing), by PID.
  void MarkApproximateTextPlacement(const std::string& pid) { m_approximateTexts.insert(pid); }
  void ClearApproximateTextPlacement(const std::string& pid) { m_approximateTexts.erase(pid); }
  bool IsTextPlacementApproximate(const std::string& pid) const { return m_approximateTexts.count(pid) != 0; }

  // The layers a body (by its PID) is on, in the order met; the model itself
  // has no place for layer names.
  void AddLayer(const std::string& pid, std::string layer) { m_layers[pid].push_back(std::move(layer)); }
  const std::vector<std::string>* FindLayers(const std::string& pid) const {
    auto found = m_layers.find(pid);
    return found == m_layers.end() ? nullptr : &found->second;
  }

  // The unit the values of a PMI body (by its PID) are written in, as the
  // tool names units ("mm", "in", "deg"); none for a body without values.
  void SetPmiUnit(const std::string& pid, std::string unit) { m_pmiUnits[pid] = std::move(unit); }
  const std::string* FindPmiUnit(const std::string& pid) const {
    auto found = m_pmiUnits.find(pid);
    return found == m_pmiUnits.end() ? nullptr : &found->second;
  }

  // What a PMI body (by its PID) applies to: the identifiers of the faces and
  // edges of the geometry it refers to, as their entity identifiers name them
  // ("ADVANCED_FACE #123"), in the order the file gives them, each once.
  void SetAppliesTo(const std::string& pid, std::vector<std::string> items) { m_appliesTo[pid] = std::move(items); }
  const std::vector<std::string>* FindAppliesTo(const std::string& pid) const {
    auto found = m_appliesTo.find(pid);
    return found == m_appliesTo.end() ? nullptr : &found->second;
  }

  // What the reader counted but the model has no place for, by name (for
  // example "droppedGlyphTriangles"); a name never counted reads 0.
  void AddToCount(const std::string& name, long long amount) { m_counts[name] += amount; }
  long long GetCount(const std::string& name) const {
    auto found = m_counts.find(name);
    return found == m_counts.end() ? 0 : found->second;
  }

 private:
  std::unique_ptr<QELTDocument> m_document;
  std::unique_ptr<QELTDefaultVisualizationExporter> m_exporter;
  std::vector<std::string> m_warnings;
  std::map<std::string, std::vector<std::string>> m_sentTexts;
  std::map<std::string, long long> m_counts;
  std::set<std::string> m_approximateTexts;
  std::map<std::string, std::vector<std::string>> m_layers;
  std::map<std::string, std::string> m_pmiUnits;
  std::map<std::string, std::vector<std::string>> m_appliesTo;
  std::future<void> m_release;
};

#endif  // QELT_IMPORTED_MODEL_H
