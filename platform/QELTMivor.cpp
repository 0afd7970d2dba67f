#include "QELTMivor.h"

QELTRepType::QELTRepType(const char* name) : m_name(name ? name : "") {}
QELTRepType::QELTRepType(const QELTRepType& other) = default;
QELTRepType& QELTRepType::operator=(const QELTRepType& other) = default;
QELTRepType::~QELTRepType() = default;

const char* QELTRepType::GetName() const { return m_name.c_str(); }

bool QELTRepType::operator==(const QELTRepType& other) const { return m_name == other.m_name; }

QELTRepresentation::QELTRepresentation(QELTDocument* document) : QELTReferenceCount(0), m_document(document) {}
QELTRepresentation::~QELTRepresentation() = default;

bool QELTRepresentation::IsExporter() const { return false; }
QELTDocument* QELTRepresentation::GetDocument() const { return m_document; }
QELTConverter* QELTRepresentation::GetTranslationContext() const { return nullptr; }
QELTDocumentFactory* QELTRepresentation::GetDocumentFactory() const { return nullptr; }
QELTResult QELTRepresentation::InitializeOptions() { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTRepresentation::GetOptions(QELTOptions*& options) {
  options = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTRepresentation::SetOption(const QELTString&, const QELTValue&) { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTRepresentation::GetOption(QELTString, QELTOption*& option) {
  option = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTRepresentation::GetUserOption(const QELTString&, QELTOption*& option) {
  option = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTRepresentation::ProcessUserOptions() { return QELT_E_NOT_IMPLEMENTED; }
bool QELTRepresentation::IsThreadSafe() const { return false; }

QELTExportRepresentation::QELTExportRepresentation(QELTDocument& document) : QELTRepresentation(&document) {}
QELTExportRepresentation::QELTExportRepresentation(QELTDocument* document) : QELTRepresentation(document) {}
QELTExportRepresentation::~QELTExportRepresentation() = default;

QELTResult QELTExportRepresentation::GetRequiredOptions(QELTOptions&) { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTExportRepresentation::GetAttributeExporter(QELTAttributeExporter*& exporter) {
  exporter = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTExportRepresentation::GetPID(const QELTIdentifier&, QELTString&) { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTExportRepresentation::PreProcess() { return DoPreProcess(); }
QELTResult QELTExportRepresentation::DoPreProcess() { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTExportRepresentation::DoPostProcess() { return QELT_E_NOT_IMPLEMENTED; }

QELTImportRepresentation::QELTImportRepresentation(QELTDocument& document) : QELTRepresentation(&document) {}
QELTImportRepresentation::~QELTImportRepresentation() = default;

QELTResult QELTImportRepresentation::DeclareLinks(QELTExportRepresentation*, QELTRepLinker*) {
  return QELT_E_NOT_IMPLEMENTED;
}
QELTResult QELTImportRepresentation::GetEntitiesCreatedFrom(QELTIdentifier&, QELTIdentifiers&) {
  return QELT_E_NOT_IMPLEMENTED;
}
QELTResult QELTImportRepresentation::ProcessOptions(QELTExportRepresentation*) { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTImportRepresentation::GetSummary(QELTImporterSummary*& summary) {
  summary = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTImportRepresentation::SetRequiredOptions(const QELTOptions&) { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTImportRepresentation::SetExporterOptions(QELTExportRepresentation*) { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTImportRepresentation::DoImport(QELTExportRepresentation*) { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTImportRepresentation::SetUnit(QELTExportRepresentation*) { return QELT_E_NOT_IMPLEMENTED; }
QELTResult QELTImportRepresentation::DoPostProcess() { return QELT_E_NOT_IMPLEMENTED; }

QELTDocument::QELTDocument() : m_unitSet(false), m_unit(QELT_UNIT_NONE) {}
QELTDocument::~QELTDocument() = default;

void QELTDocument::SetUnit(QELTUnit unit) {
  m_unit = unit;
  m_unitSet = true;
}

QELTResult QELTDocument::GetUnit(QELTUnit& unit) {
  if (!m_unitSet) return QELT_E_FAIL;
  unit = m_unit;
  return QELT_S_OK;
}

void QELTDocument::SetExportRep(QELTExportRepresentation* rep) {
  if (!rep) return;
  const std::string name = rep->GetType().GetName();
  for (auto& entry : m_exportReps) {
    if (entry.first == name) {
      entry.second = rep;
      return;
    }
  }
  m_exportReps.emplace_back(name, rep);
}

QELTResult QELTDocument::GetExportRep(QELTRepType& type, QELTExportRepresentation*& rep) {
  rep = nullptr;
  const std::string name = type.GetName();
  for (const auto& entry : m_exportReps) {
    if (entry.first == name) {
      rep = entry.second;
      return QELT_S_OK;
    }
  }
  return QELT_E_NOT_FOUND;
}
