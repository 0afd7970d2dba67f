#ifndef QELT_MIVOR_H
#define QELT_MIVOR_H

// The translation framework: documents, their representations (one per
// representation type) and representation types. Operations that a
// representation does not override answer QELT_E_NOT_IMPLEMENTED, null or
// false.

#include <string>
#include <utility>
#include <vector>

#include "QELTBase.h"
#include "QELTMivorExport.h"

class QELTDocument;

// Types that appear in framework signatures only; nothing looks into them.
class QELT_MIVOR_API QELTOptions {};
class QELT_MIVOR_API QELTOption {};
class QELT_MIVOR_API QELTValue {};
class QELT_MIVOR_API QELTIdentifier {};
class QELT_MIVOR_API QELTIdentifiers {};
class QELT_MIVOR_API QELTConverter {};
class QELT_MIVOR_API QELTDocumentFactory {};
class QELT_MIVOR_API QELTAttributeExporter {};
class QELT_MIVOR_API QELTImporterSummary {};
class QELT_MIVOR_API QELTRepLinker {};

// A representation type, identified by its name.
class QELT_MIVOR_API QELTRepType {
 public:
  // Copies `name`; null gives the empty name.
  explicit QELTRepType(const char* name);
  QELTRepType(const QELTRepType& other);
  QELTRepType& operator=(const QELTRepType& other);
  virtual ~QELTRepType();

  const char* GetName() const;
  // Two types are the same when their names are.
  bool operator==(const QELTRepType& other) const;

 private:
  std::string m_name;
};

// One representation of a document's data. The document is recorded at
// construction and never owned.
class QELT_MIVOR_API QELTRepresentation : public QELTReferenceCount {
 public:
  ~QELTRepresentation() override;

  virtual QELTRepType& GetType() const = 0;
  virtual bool IsExporter() const;
  virtual QELTDocument* GetDocument() const;
  virtual QELTConverter* GetTranslationContext() const;
  virtual QELTDocumentFactory* GetDocumentFactory() const;
  virtual QELTResult InitializeOptions();
  virtual QELTResult GetOptions(QELTOptions*& options);
  virtual QELTResult SetOption(const QELTString& name, const QELTValue& value);
  virtual QELTResult GetOption(QELTString name, QELTOption*& option);
  virtual QELTResult GetUserOption(const QELTString& name, QELTOption*& option);
  virtual QELTResult ProcessUserOptions();
  virtual bool IsThreadSafe() const;

 protected:
  explicit QELTRepresentation(QELTDocument* document);

 private:
  QELTDocument* m_document;
};

// A representation that offers a document's data to writers.
class QELT_MIVOR_API QELTExportRepresentation : public QELTRepresentation {
 public:
  ~QELTExportRepresentation() override;

  virtual QELTResult GetRequiredOptions(QELTOptions& options);
  virtual QELTResult GetAttributeExporter(QELTAttributeExporter*& exporter);
  virtual QELTResult GetPID(const QELTIdentifier& id, QELTString& pid);

  // Prepares the representation for reading: runs DoPreProcess and returns
  // its result.
  QELTResult PreProcess();

 protected:
  explicit QELTExportRepresentation(QELTDocument& document);
  explicit QELTExportRepresentation(QELTDocument* document);

  virtual QELTResult DoPreProcess();
  virtual QELTResult DoPostProcess();
};

// A representation that receives data from an export representation.
class QELT_MIVOR_API QELTImportRepresentation : public QELTRepresentation {
 public:
  ~QELTImportRepresentation() override;

  virtual QELTResult DeclareLinks(QELTExportRepresentation* exporter, QELTRepLinker* linker);
  virtual QELTResult GetEntitiesCreatedFrom(QELTIdentifier& id, QELTIdentifiers& ids);
  virtual QELTResult ProcessOptions(QELTExportRepresentation* exporter);
  virtual QELTResult GetSummary(QELTImporterSummary*& summary);

 protected:
  explicit QELTImportRepresentation(QELTDocument& document);

  virtual QELTResult SetRequiredOptions(const QELTOptions& options);
  virtual QELTResult SetExporterOptions(QELTExportRepresentation* exporter);
  virtual QELTResult DoImport(QELTExportRepresentation* exporter);
  virtual QELTResult SetUnit(QELTExportRepresentation* exporter);
  virtual QELTResult DoPostProcess();
};

// A document: its length unit and its export representations, one per
// representation type name. The document never owns a representation.
class QELT_MIVOR_API QELTDocument {
 public:
  QELTDocument();
  virtual ~QELTDocument();

  void SetUnit(QELTUnit unit);
  // QELT_S_OK and the unit when one was set; otherwise QELT_E_FAIL and `unit`
  // untouched.
  virtual QELTResult GetUnit(QELTUnit& unit);

  // Registers `rep` under the name of its type, replacing an earlier one of
  // that name. Null is ignored. The caller keeps ownership and keeps `rep`
  // alive while it is registered.
  void SetExportRep(QELTExportRepresentation* rep);
  // QELT_S_OK and the borrowed pointer when a representation is registered
  // under the name of `type`; otherwise QELT_E_NOT_FOUND and null.
  QELTResult GetExportRep(QELTRepType& type, QELTExportRepresentation*& rep);

 private:
  QELTDocument(const QELTDocument&) = delete;
  QELTDocument& operator=(const QELTDocument&) = delete;

  bool m_unitSet;
  QELTUnit m_unit;
  std::vector<std::pair<std::string, QELTExportRepresentation*>> m_exportReps;
};

#endif  // QELT_MIVOR_H
