/*
 * Checks how a document stores its unit and its export representations, and what the
 * representation base classes answer when a subclass overrides next to nothing. Small subclasses
 * supply a type and republish inherited members so that the tests can call them. Representations
 * live on the stack and are registered by address; the document finds them by type name and takes
 * no reference. Operations without an implementation answer QELT_E_NOT_IMPLEMENTED, and those that
 * hand out a pointer also set it to null.
 */
#include "QELTMivor.h"
#include "support/TestSupport.h"

namespace {

// The type name is chosen per object, so one test can register several exporters with equal or
// different names.
class NamedExporter : public QELTExportRepresentation {
 public:
  NamedExporter(QELTDocument& document, const char* type) : QELTExportRepresentation(document), m_type(type) {}
  QELTRepType& GetType() const override { return m_type; }

  using QELTExportRepresentation::DoPostProcess;

 private:
  // Mutable because GetType is const yet returns a non-const reference.
  mutable QELTRepType m_type;
};

TEST(QELTDocumentTest, UnitIsUntouchedUntilSet) {
  QELTDocument document;
  QELTUnit unit = QELT_UNIT_INCH;
  EXPECT_FALSE(document.GetUnit(unit).IsSuccess());
  // A failed query leaves the caller's value alone, so a default set beforehand survives.
  EXPECT_EQ(unit, QELT_UNIT_INCH);
  document.SetUnit(QELT_UNIT_MILLIMETER);
  EXPECT_TRUE(document.GetUnit(unit).IsSuccess());
  // The literal also fixes the number behind QELT_UNIT_MILLIMETER.
  EXPECT_EQ(unit, 4);
}

TEST(QELTDocumentTest, ExportRepsAreFoundByTypeNameAndReplaced) {
  QELTDocument document;
  NamedExporter first(document, "Visualization");
  NamedExporter second(document, "Visualization");
  NamedExporter other(document, "PMI");
  QELTRepType visualization("Visualization");
  // Starts non-null, so the null below proves that a failed lookup clears the pointer, unlike
  // GetUnit.
  QELTExportRepresentation* found = &other;
  EXPECT_EQ(document.GetExportRep(visualization, found), QELT_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);

  document.SetExportRep(&first);
  document.SetExportRep(&other);
  // Registering null is harmless: the lookups below still find both earlier entries.
  document.SetExportRep(nullptr);
  ASSERT_TRUE(document.GetExportRep(visualization, found).IsSuccess());
  EXPECT_EQ(found, &first);
  // An equal type name replaces the entry, while the one registered as "PMI" stays.
  document.SetExportRep(&second);
  ASSERT_TRUE(document.GetExportRep(visualization, found).IsSuccess());
  EXPECT_EQ(found, &second);
  QELTRepType pmi("PMI");
  ASSERT_TRUE(document.GetExportRep(pmi, found).IsSuccess());
  EXPECT_EQ(found, &other);
  // With no reference held, whoever registers a representation must keep it alive for as long as
  // it may be looked up.
  EXPECT_EQ(first.GetReferenceCount(), 0u) << "registration takes no reference";
}

TEST(QELTRepresentationTest, DefaultAnswers) {
  QELTDocument document;
  NamedExporter rep(document, "Visualization");
  EXPECT_EQ(rep.GetDocument(), &document);
  // False even for a class derived from the export representation: the answer does not follow from
  // the base class.
  EXPECT_FALSE(rep.IsExporter());
  EXPECT_FALSE(rep.IsThreadSafe());
  EXPECT_EQ(rep.GetTranslationContext(), nullptr);
  EXPECT_EQ(rep.GetDocumentFactory(), nullptr);
  EXPECT_EQ(rep.InitializeOptions(), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.ProcessUserOptions(), QELT_E_NOT_IMPLEMENTED);
  QELTOptions storage;
  // Points at a real object first, so the null afterwards must come from the call.
  QELTOptions* options = &storage;
  EXPECT_EQ(rep.GetOptions(options), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(options, nullptr);
  QELTOption optionStorage;
  QELTOption* option = &optionStorage;
  EXPECT_EQ(rep.GetOption(QELTString(u"x"), option), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(option, nullptr);
  EXPECT_EQ(rep.PreProcess(), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.DoPostProcess(), QELT_E_NOT_IMPLEMENTED);
  EXPECT_TRUE(QELTRepType("A") == QELTRepType("A"));
  EXPECT_FALSE(QELTRepType("A") == QELTRepType("B"));
  // A null name reads back as an empty string, so callers can use GetName without a null check.
  EXPECT_STREQ(QELTRepType(nullptr).GetName(), "");
}

// PreProcess is the framework's entry; it must run the representation's own
// DoPreProcess and hand back exactly its result.
class PreparingExporter : public NamedExporter {
 public:
  PreparingExporter(QELTDocument& document, long answer) : NamedExporter(document, "Visualization"), m_answer(answer) {}
  int calls = 0;

 protected:
  // Counts its runs, so a PreProcess that skipped or repeated the hook would show.
  QELTResult DoPreProcess() override {
    ++calls;
    return m_answer;
  }

 private:
  long m_answer;
};

TEST(QELTRepresentationTest, PreProcessRunsTheOverrideAndPassesItsResultOn) {
  QELTDocument document;
  // One success and one failure rule out a PreProcess that returns a fixed code. Each round has a
  // fresh object, so the count starts at zero.
  for (const long answer : {QELT_S_OK, QELT_E_FAIL}) {
    PreparingExporter rep(document, answer);
    EXPECT_EQ(rep.PreProcess(), answer) << "case " << answer;
    EXPECT_EQ(rep.calls, 1) << "case " << answer;
  }
}

// Overrides GetType alone; the using declarations make the inherited steps callable from the test.
class PlainImporter : public QELTImportRepresentation {
 public:
  explicit PlainImporter(QELTDocument& document) : QELTImportRepresentation(document), m_type("Visualization") {}
  QELTRepType& GetType() const override { return m_type; }

  using QELTImportRepresentation::DoImport;
  using QELTImportRepresentation::DoPostProcess;
  using QELTImportRepresentation::SetExporterOptions;
  using QELTImportRepresentation::SetRequiredOptions;
  using QELTImportRepresentation::SetUnit;

 private:
  mutable QELTRepType m_type;
};

TEST(QELTRepresentationTest, ImporterDefaultAnswers) {
  QELTDocument document;
  PlainImporter rep(document);
  EXPECT_EQ(rep.GetDocument(), &document);
  EXPECT_EQ(rep.DeclareLinks(nullptr, nullptr), QELT_E_NOT_IMPLEMENTED);
  QELTIdentifier id;
  QELTIdentifiers ids;
  EXPECT_EQ(rep.GetEntitiesCreatedFrom(id, ids), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.ProcessOptions(nullptr), QELT_E_NOT_IMPLEMENTED);
  QELTImporterSummary storage;
  QELTImporterSummary* summary = &storage;
  EXPECT_EQ(rep.GetSummary(summary), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(summary, nullptr);
  EXPECT_EQ(rep.SetRequiredOptions(QELTOptions()), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.SetExporterOptions(nullptr), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.DoImport(nullptr), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.SetUnit(nullptr), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.DoPostProcess(), QELT_E_NOT_IMPLEMENTED);
  EXPECT_FALSE(rep.IsExporter());
}

}  // namespace
