#include "QELTMivor.h"
#include "support/TestSupport.h"

namespace {

class NamedExporter : public QELTExportRepresentation {
 public:
  NamedExporter(QELTDocument& document, const char* type) : QELTExportRepresentation(document), m_type(type) {}
  QELTRepType& GetType() const override { return m_type; }

  using QELTExportRepresentation::DoPostProcess;

 private:
  mutable QELTRepType m_type;
};

TEST(QELTDocumentTest, UnitIsUntouchedUntilSet) {
  QELTDocument document;
  QELTUnit unit = QELT_UNIT_INCH;
  EXPECT_FALSE(document.GetUnit(unit).IsSuccess());
  EXPECT_EQ(unit, QELT_UNIT_INCH);
  document.SetUnit(QELT_UNIT_MILLIMETER);
  EXPECT_TRUE(document.GetUnit(unit).IsSuccess());
  EXPECT_EQ(unit, 4);
}

TEST(QELTDocumentTest, ExportRepsAreFoundByTypeNameAndReplaced) {
  QELTDocument document;
  NamedExporter first(document, "Visualization");
  NamedExporter second(document, "Visualization");
  NamedExporter other(document, "PMI");
  QELTRepType visualization("Visualization");
  QELTExportRepresentation* found = &other;
  EXPECT_EQ(document.GetExportRep(visualization, found), QELT_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);

  document.SetExportRep(&first);
  document.SetExportRep(&other);
  document.SetExportRep(nullptr);
  ASSERT_TRUE(document.GetExportRep(visualization, found).IsSuccess());
  EXPECT_EQ(found, &first);
  document.SetExportRep(&second);
  ASSERT_TRUE(document.GetExportRep(visualization, found).IsSuccess());
  EXPECT_EQ(found, &second);
  QELTRepType pmi("PMI");
  ASSERT_TRUE(document.GetExportRep(pmi, found).IsSuccess());
  EXPECT_EQ(found, &other);
  EXPECT_EQ(first.GetReferenceCount(), 0u) << "registration takes no reference";
}

TEST(QELTRepresentationTest, DefaultAnswers) {
  QELTDocument document;
  NamedExporter rep(document, "Visualization");
  EXPECT_EQ(rep.GetDocument(), &document);
  EXPECT_FALSE(rep.IsExporter());
  EXPECT_FALSE(rep.IsThreadSafe());
  EXPECT_EQ(rep.GetTranslationContext(), nullptr);
  EXPECT_EQ(rep.GetDocumentFactory(), nullptr);
  EXPECT_EQ(rep.InitializeOptions(), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(rep.ProcessUserOptions(), QELT_E_NOT_IMPLEMENTED);
  QELTOptions storage;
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
  EXPECT_STREQ(QELTRepType(nullptr).GetName(), "");
}

}  // namespace
