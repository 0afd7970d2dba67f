/*
 * Checks how visualization exporters and importers identify themselves and how a document finds an
 * exporter by type. Two minimal subclasses stand beside the default and merging exporters, so the
 * tests exercise what the base classes supply: the shared type, the document pointer and the
 * reference count. The lookup test registers exporters with SetExportRep and reads them back
 * through GetExportRep. The exporters and documents live on the stack, and a document is declared
 * before the exporters that point to it, so it is destroyed after them.
 */
#include "QELTVisualizationExporter.h"

#include <gtest/gtest.h>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTPMIGeneratedBRepVizExporter.h"
#include "QELTVisualizationImporter.h"
#include "support/TestSupport.h"

namespace {

// The least a visualization exporter must add: the six queries, none of which finds
// anything.
class BareExporter : public QELTVisualizationExporter {
 public:
  explicit BareExporter(QELTDocument& document) : QELTVisualizationExporter(document) {}
  // A reference cannot stand for a missing document, so passing nullptr selects this overload.
  explicit BareExporter(QELTDocument* document) : QELTVisualizationExporter(document) {}

  QELTResult GetSceneRoot(QELTVisualizationSceneGraphNode*& root) override { return Nothing(root); }
  QELTResult GetDUV3DRep(QELTIdentifier&, bool&) override { return QELT_E_NOT_IMPLEMENTED; }
  QELTResult GetViews(QELTVisualizationViewArray*& views) override { return Nothing(views); }
  QELTResult GetCaptures(QELTVisualizationCaptureArray*& captures) override { return Nothing(captures); }
  QELTResult GetVisualizationUnit(QELTUnit& unit) override {
    unit = QELT_UNIT_NONE;
    return QELT_E_FAIL;
  }
  QELTResult GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) override {
    sharing = QELT_VIS_DATA_SHARING_NONE;
    return QELT_E_NOT_IMPLEMENTED;
  }

 private:
  // Deducing T from the out parameter lets one helper serve the scene root, the view array and the
  // capture array. The pointer is nulled so that no stale value is left beside the error code.
  template <typename T>
  static QELTResult Nothing(T*& out) {
    out = nullptr;
    return QELT_E_NOT_FOUND;
  }
};

class BareImporter : public QELTVisualizationImporter {
 public:
  explicit BareImporter(QELTDocument& document) : QELTVisualizationImporter(document) {}
};

TEST(VisualizationRepresentationTest, ExportersAndImporterHaveTheVisualizationType) {
  QELTDocument document;
  BareExporter byReference(document);
  BareExporter byPointer(&document);
  BareExporter withoutDocument(nullptr);
  QELTDefaultVisualizationExporter defaultExporter(document);
  QELTPMIGeneratedBRepVizExporter merging(&document, &byReference, &defaultExporter);
  BareImporter importer(document);
  const struct {
    const char* name;
    const QELTRepresentation* rep;
    const QELTDocument* document;
  } cases[] = {
      {"exporter on a document reference", &byReference, &document},
      {"exporter on a document pointer", &byPointer, &document},
      {"exporter without document", &withoutDocument, nullptr},
      {"default exporter", &defaultExporter, &document},
      {"merging exporter", &merging, &document},
      {"importer", &importer, &document},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.rep->GetType().GetName(), "Visualization") << "case " << c.name;
    EXPECT_EQ(c.rep->GetDocument(), c.document) << "case " << c.name;
    // The merging exporter already exists here and was given two of these objects, so a counted
    // reference taken on either would show up as a nonzero count.
    EXPECT_EQ(c.rep->GetReferenceCount(), 0u) << "case " << c.name;
  }
  // Exporters must share one object, hence the address comparison; the importer only has to hold
  // an equal type.
  EXPECT_EQ(&byReference.GetType(), &merging.GetType()) << "one type object for every exporter";
  EXPECT_TRUE(byReference.GetType() == importer.GetType());
}

TEST(VisualizationRepresentationTest, DocumentFindsTheExporterRegisteredUnderItsType) {
  QELTDocument document;
  // Built from the name alone, apart from the exporters, so the lookup has to match on an equal
  // type and not on a particular type object.
  QELTRepType visualization("Visualization");
  QELTRepType brep("BRep");
  QELTExportRepresentation* found = nullptr;
  EXPECT_EQ(document.GetExportRep(visualization, found), QELT_E_NOT_FOUND);
  EXPECT_EQ(found, nullptr);

  BareExporter first(document);
  document.SetExportRep(&first);
  ASSERT_EQ(document.GetExportRep(visualization, found), QELT_S_OK);
  EXPECT_EQ(found, &first);
  EXPECT_EQ(static_cast<QELTVisualizationExporter*>(found), &first);
  EXPECT_EQ(document.GetExportRep(brep, found), QELT_E_NOT_FOUND);

  BareExporter second(document);
  document.SetExportRep(&second);
  ASSERT_EQ(document.GetExportRep(visualization, found), QELT_S_OK);
  EXPECT_EQ(found, &second) << "a later exporter of the same type replaces the first";
}

TEST(VisualizationRepresentationTest, NoVisualizationExporterServesAnAssembly) {
  BareExporter bare(nullptr);
  QELTDefaultVisualizationExporter plain(nullptr);
  QELTPMIGeneratedBRepVizExporter merging(nullptr, &bare, &plain);
  QELTVisualizationBaseExporter* exporters[] = {&bare, &plain, &merging};
  for (QELTVisualizationBaseExporter* exporter : exporters) {
    // Starting from true makes the check below fail if the query reports success without writing
    // its result.
    bool isAssembly = true;
    EXPECT_EQ(exporter->GetIsAssemblyExporter(isAssembly), QELT_S_OK);
    EXPECT_FALSE(isAssembly);
  }
}

TEST(VisualizationRepresentationTest, BagWrapTypeName) {
  EXPECT_STREQ(QELTVisualizationExporter::QELTDUV3DBagWrapType, "QELTDUV3DBagWrapType");
}

}  // namespace
