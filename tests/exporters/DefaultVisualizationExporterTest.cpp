/*
 * Checks the default exporter alone, without a real scene. The typed tests run once for each of
 * its three slots (scene root, views, captures) and follow an object's reference count as it is
 * set, set again, replaced and released with the exporter. The plain tests cover the framework
 * queries that are not implemented and the unit, which the exporter takes from its document.
 * Outputs are mostly filled with a telling value beforehand, so that a check also proves the
 * write.
 */
#include <gtest/gtest.h>

#include "ExporterTestSupport.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationViewArray.h"

namespace {

using exporter_test::CountOf;

// The three slots of the exporter, each with its setter and its interface getter.
struct SceneRootSlot {
  using Object = QELTDefaultVisualizationSceneGraphNode;
  using Interface = QELTVisualizationSceneGraphNode;
  // Set and Get have the same names and shapes in all three slot structs, so a typed test can call
  // TypeParam::Set without knowing which slot it works on.
  static QELTResult Set(QELTDefaultVisualizationExporter& e, Object* o) { return e.SetSceneRoot(o); }
  static QELTResult Get(QELTDefaultVisualizationExporter& e, Interface*& o) { return e.GetSceneRoot(o); }
};

struct ViewsSlot {
  using Object = QELTDefaultVisualizationViewArray;
  using Interface = QELTVisualizationViewArray;
  static QELTResult Set(QELTDefaultVisualizationExporter& e, Object* o) { return e.SetViews(o); }
  static QELTResult Get(QELTDefaultVisualizationExporter& e, Interface*& o) { return e.GetViews(o); }
};

struct CapturesSlot {
  using Object = QELTDefaultVisualizationCaptureArray;
  using Interface = QELTVisualizationCaptureArray;
  static QELTResult Set(QELTDefaultVisualizationExporter& e, Object* o) { return e.SetCaptures(o); }
  static QELTResult Get(QELTDefaultVisualizationExporter& e, Interface*& o) { return e.GetCaptures(o); }
};

template <typename Slot>
class DefaultExporterSlotTest : public ::testing::Test {
 protected:
  using Object = typename Slot::Object;
  using Interface = typename Slot::Interface;

  // Drops the result code and returns the borrowed pointer, or null where the getter delivers
  // none.
  static Interface* Served(QELTDefaultVisualizationExporter& exporter) {
    Interface* served = nullptr;
    Slot::Get(exporter, served);
    return served;
  }
};

using Slots = ::testing::Types<SceneRootSlot, ViewsSlot, CapturesSlot>;
// Instantiates each TYPED_TEST below for the three slots; a new slot needs only a struct like
// those above and an entry in the list.
TYPED_TEST_SUITE(DefaultExporterSlotTest, Slots);

TYPED_TEST(DefaultExporterSlotTest, EmptySlotIsNotFound) {
  QELTDefaultVisualizationExporter exporter(nullptr);
  int destroyed = 0;
  // Gives served a non-null start, so the null checked afterwards must come from the getter. The
  // exporter never receives this stack object.
  Counted<typename TestFixture::Object> stray(&destroyed);
  typename TestFixture::Interface* served = &stray;
  EXPECT_EQ(TypeParam::Get(exporter, served), QELT_E_NOT_FOUND);
  EXPECT_EQ(served, nullptr);
  EXPECT_EQ(TypeParam::Set(exporter, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(TypeParam::Get(exporter, served), QELT_E_NOT_FOUND);
}

TYPED_TEST(DefaultExporterSlotTest, HoldsOneReferenceUntilReplacedOrDestroyed) {
  // The counters live outside the inner block because the last check reads one after the exporter
  // has been destroyed.
  int firstDestroyed = 0;
  int secondDestroyed = 0;
  auto* first = new Counted<typename TestFixture::Object>(&firstDestroyed);
  auto* second = new Counted<typename TestFixture::Object>(&secondDestroyed);
  {
    QELTDefaultVisualizationExporter exporter(nullptr);
    ASSERT_EQ(TypeParam::Set(exporter, first), QELT_S_OK);
    EXPECT_EQ(CountOf(first), 1u);
    typename TestFixture::Interface* served = nullptr;
    EXPECT_EQ(TypeParam::Get(exporter, served), QELT_S_OK);
    EXPECT_EQ(served, first);
    EXPECT_EQ(CountOf(first), 1u) << "a getter hands out a borrowed pointer";

    // The slot already holds the only reference. Releasing the old object before taking the new
    // one would bring the count to 0 and destroy the object being set.
    EXPECT_EQ(TypeParam::Set(exporter, first), QELT_S_OK) << "setting the held object again";
    EXPECT_EQ(CountOf(first), 1u);
    EXPECT_EQ(firstDestroyed, 0);

    // Null is refused and not taken as a request to clear, so a filled slot can be replaced but
    // not emptied this way.
    EXPECT_EQ(TypeParam::Set(exporter, nullptr), QELT_E_INVALID_ARGUMENT);
    EXPECT_EQ(TestFixture::Served(exporter), first) << "a refused null keeps what is held";

    ASSERT_EQ(TypeParam::Set(exporter, second), QELT_S_OK);
    EXPECT_EQ(firstDestroyed, 1) << "the replaced object, held by nothing else, goes at once";
    EXPECT_EQ(TestFixture::Served(exporter), second);
    EXPECT_EQ(secondDestroyed, 0);
  }
  EXPECT_EQ(secondDestroyed, 1);
}

TYPED_TEST(DefaultExporterSlotTest, ObjectHeldElsewhereOutlivesTheExporter) {
  int destroyed = 0;
  auto* object = new Counted<typename TestFixture::Object>(&destroyed);
  // The test's own reference; the exporter's makes it 2, and 1 remains after the exporter is gone.
  object->RaiseReference();
  {
    QELTDefaultVisualizationExporter exporter(nullptr);
    TypeParam::Set(exporter, object);
    EXPECT_EQ(CountOf(object), 2u);
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(CountOf(object), 1u);
  // Lowering the count does not delete the object here, so the delete that follows is the only
  // destruction.
  object->LowerReference();
  delete object;
  EXPECT_EQ(destroyed, 1);
}

TEST(DefaultExporterTest, FrameworkQueriesAreNotImplemented) {
  QELTDocument document;
  QELTDefaultVisualizationExporter exporter(document);
  QELTOptions someOptions;
  QELTOption someOption;
  QELTAttributeExporter someAttributeExporter;

  // The four pointers start on real objects, so the nulls checked after the loop must have been
  // written by the queries.
  QELTOptions* options = &someOptions;
  QELTOption* option = &someOption;
  QELTOption* userOption = &someOption;
  QELTAttributeExporter* attributeExporter = &someAttributeExporter;
  QELTIdentifier id;
  bool flag = true;
  const QELTString name = exporter_test::Str("Tolerance");
  // The queries run while this array is being initialised, in the order listed. Their results are
  // kept here, and what they did to the output variables is checked after the loop.
  const struct {
    const char* name;
    long result;
  } cases[] = {
      {"InitializeOptions", exporter.InitializeOptions()},
      {"GetOptions", exporter.GetOptions(options)},
      {"SetOption", exporter.SetOption(name, QELTValue())},
      {"GetOption", exporter.GetOption(name, option)},
      {"GetUserOption", exporter.GetUserOption(name, userOption)},
      {"ProcessUserOptions", exporter.ProcessUserOptions()},
      {"GetRequiredOptions", exporter.GetRequiredOptions(someOptions)},
      {"GetAttributeExporter", exporter.GetAttributeExporter(attributeExporter)},
      {"GetDUV3DRep", exporter.GetDUV3DRep(id, flag)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, QELT_E_NOT_IMPLEMENTED) << "case " << c.name;
  EXPECT_EQ(options, nullptr);
  EXPECT_EQ(option, nullptr);
  EXPECT_EQ(userOption, nullptr);
  EXPECT_EQ(attributeExporter, nullptr);
  EXPECT_TRUE(flag) << "GetDUV3DRep leaves its arguments untouched";

  EXPECT_EQ(exporter.GetTranslationContext(), nullptr);
  EXPECT_EQ(exporter.GetDocumentFactory(), nullptr);
  EXPECT_EQ(exporter.GetDocument(), &document);
  EXPECT_EQ(exporter.PreProcess(), QELT_S_OK);

  // Starting from 5 shows that the getter writes NONE although it reports that it is not
  // implemented.
  QELTVisualizationExporter::QELTVisualizationDataSharing sharing =
      static_cast<QELTVisualizationExporter::QELTVisualizationDataSharing>(5);
  EXPECT_EQ(exporter.GetVisualizationDataSharing(sharing), QELT_E_NOT_IMPLEMENTED);
  EXPECT_EQ(sharing, QELTVisualizationExporter::QELT_VIS_DATA_SHARING_NONE);
}

// A document whose unit query writes a scripted unit and returns a scripted result.
class ScriptedUnitDocument : public QELTDocument {
 public:
  ScriptedUnitDocument(int unit, long result) : m_unit(unit), m_result(result) {}
  QELTResult GetUnit(QELTUnit& unit) override {
    // With 0 the caller's variable stays untouched, which imitates a document that answers without
    // writing a unit.
    if (m_unit != 0) unit = static_cast<QELTUnit>(m_unit);
    return m_result;
  }

 private:
  int m_unit;
  long m_result;
};

TEST(DefaultExporterTest, VisualizationUnitComesFromTheDocument) {
  // The unit decides, not the document's result code: unit 2 with a failure code is reported as
  // success, and success without a unit becomes QELT_E_FAIL with 0.
  const struct {
    const char* name;
    bool hasDocument;
    int documentUnit;  // 0: the document writes nothing
    long documentResult;
    long expectedResult;
    int expectedUnit;
  } cases[] = {
      {"no document", false, 0, QELT_S_OK, QELT_E_FAIL, 0},
      {"document without unit", true, 0, QELT_E_FAIL, QELT_E_FAIL, 0},
      {"document with unit", true, 4, QELT_S_OK, QELT_S_OK, 4},
      {"unit written with a failure code", true, 2, QELT_E_FAIL, QELT_S_OK, 2},
      {"success without a unit", true, 0, QELT_S_OK, QELT_E_FAIL, 0},
  };
  for (const auto& c : cases) {
    ScriptedUnitDocument document(c.documentUnit, c.documentResult);
    QELTDefaultVisualizationExporter exporter(c.hasDocument ? &document : nullptr);
    // The exporter must not pass this start value on. In the rows where the document writes
    // nothing, the expected 0 appears only if the exporter clears the unit itself.
    QELTUnit unit = QELT_UNIT_KILOMETER;
    EXPECT_EQ(exporter.GetVisualizationUnit(unit), c.expectedResult) << "case " << c.name;
    EXPECT_EQ(static_cast<int>(unit), c.expectedUnit) << "case " << c.name;
  }
}

TEST(DefaultExporterTest, FrameworkDocumentUnitIsReported) {
  QELTDocument withoutUnit;
  QELTDefaultVisualizationExporter first(withoutUnit);
  QELTUnit unit = QELT_UNIT_KILOMETER;
  EXPECT_EQ(first.GetVisualizationUnit(unit), QELT_E_FAIL);
  EXPECT_EQ(static_cast<int>(unit), 0);

  QELTDocument withUnit;
  withUnit.SetUnit(QELT_UNIT_MILLIMETER);
  QELTDefaultVisualizationExporter second(withUnit);
  EXPECT_EQ(second.GetVisualizationUnit(unit), QELT_S_OK);
  // The same number as in the scripted table: QELT_UNIT_MILLIMETER is 4.
  EXPECT_EQ(static_cast<int>(unit), 4);
}

}  // namespace
