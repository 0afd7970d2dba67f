/*
 * Pins down what a PMI body promises its callers: how getters answer when nothing is stored or an
 * index is out of range, which setters refuse their input, and who keeps the stored objects alive.
 * Ownership is observed from outside through reference counts and through counters that rise when
 * a tracked object is destroyed. Such a counter has to outlive the body, since the body's
 * destructor gives up the references it still holds.
 */
#include "QELTDefaultVisualizationPMIBody.h"

#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationWire.h"
#include "pmi/PMITestSupport.h"

namespace {

using namespace pmitest;

TEST(PMIBody, NewBodyIsEmptyAndHasNoGeometryType) {
  QELTDefaultVisualizationPMIBody body;
  int count = -1;
  EXPECT_EQ(body.GetWireCount(count), QELT_S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(body.GetTextCount(count), QELT_S_OK);
  EXPECT_EQ(count, 0);
  QELTDefaultVisualizationText stale;
  // The pointer starts out non-null, so the null check below proves that a failing getter resets
  // its output instead of leaving the old value in place.
  QELTVisualizationText* text = &stale;
  EXPECT_EQ(body.GetText(0, text), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  QELTDefaultVisualizationWire staleWire;
  QELTVisualizationWire* wire = &staleWire;
  EXPECT_EQ(body.GetWire(0, wire), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(wire, nullptr);

  QELTString type;
  EXPECT_EQ(body.GetType(type), QELT_S_OK);
  EXPECT_EQ(type, Utf16("QELTVisualizationPMIBody"));
  EXPECT_EQ(body.GetGeometryType(), QELTVisualizationBody::VIZ_GEOMETRY_UNDEFINED);
  EXPECT_FALSE(body.IsPart());
  EXPECT_FALSE(body.IsConstruction());
  EXPECT_FALSE(body.IsZRACG());
  for (auto geometryType : {QELTVisualizationBody::VIZ_GEOMETRY_PART, QELTVisualizationBody::VIZ_GEOMETRY_ZRACG}) {
    // The setter refuses even valid geometry types, and the checks after the loop make sure the
    // refused value was not stored anyway.
    EXPECT_EQ(body.SetGeometryType(geometryType), QELT_E_FAIL);
  }
  EXPECT_EQ(body.GetGeometryType(), QELTVisualizationBody::VIZ_GEOMETRY_UNDEFINED);
  EXPECT_FALSE(body.IsPart());
  EXPECT_FALSE(body.IsZRACG());
}

TEST(PMIBody, NamesAndEntityIdentifier) {
  int destroyed = 0;  // outlives the body, which releases the identifier it holds
  QELTDefaultVisualizationPMIBody body;
  // Old content in the output makes the length check meaningful: a getter without a value must
  // fail and also clear the string.
  QELTString out = Utf16("stale");
  EXPECT_EQ(body.GetDisplayName(out), QELT_E_FAIL);
  EXPECT_EQ(out.length(), 0);
  out = Utf16("stale");
  EXPECT_EQ(body.GetPID(out), QELT_E_FAIL);
  EXPECT_EQ(out.length(), 0);
  EXPECT_EQ(body.SetDisplayName(Utf16("FCF 1")), QELT_S_OK);
  EXPECT_EQ(body.SetPID(Utf16("pid-7")), QELT_S_OK);
  EXPECT_EQ(body.GetDisplayName(out), QELT_S_OK);
  EXPECT_EQ(out, Utf16("FCF 1"));
  EXPECT_EQ(body.GetPID(out), QELT_S_OK);
  EXPECT_EQ(out, Utf16("pid-7"));
  // Setting a default-constructed string succeeds but puts the identifier back to its unset state,
  // so the next read fails as it did on a new body.
  EXPECT_EQ(body.SetPID(QELTString()), QELT_S_OK);
  EXPECT_EQ(body.GetPID(out), QELT_E_FAIL);

  auto* first = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  auto* second = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  QELTVisualizationEntityID* id = first;
  EXPECT_EQ(body.GetEntityID(id), QELT_E_FAIL);
  EXPECT_EQ(id, nullptr);
  EXPECT_EQ(body.SetEntityID(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(body.SetEntityID(first), QELT_S_OK);
  EXPECT_EQ(first->GetReferenceCount(), 1u);
  // Storing the held identifier again must not touch its net count. With a count of 1, releasing
  // the old pointer before referencing the new one would destroy the object being stored.
  EXPECT_EQ(body.SetEntityID(first), QELT_S_OK) << "the identifier already held";
  EXPECT_EQ(first->GetReferenceCount(), 1u);
  // A refused null leaves the held identifier in place, as the following read confirms.
  EXPECT_EQ(body.SetEntityID(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(body.GetEntityID(id), QELT_S_OK);
  EXPECT_EQ(id, first);
  EXPECT_EQ(body.SetEntityID(second), QELT_S_OK);
  EXPECT_EQ(destroyed, 1) << "the replaced identifier is released";
  EXPECT_EQ(second->GetReferenceCount(), 1u);
}

// The same object may be added twice and then counts as two entries with two references. New
// objects start at zero, so the count equals the number of entries.
TEST(PMIBody, ListsHoldOneReferencePerEntry) {
  int wiresDestroyed = 0, textsDestroyed = 0;
  auto* body = new QELTDefaultVisualizationPMIBody();
  auto* wire = new Counted<QELTDefaultVisualizationWire>(&wiresDestroyed);
  auto* text = new Counted<QELTDefaultVisualizationText>(&textsDestroyed);
  MakeText(text, Utf16("note"), MakeProperties({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));

  EXPECT_EQ(body->AddWire(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(body->AddText(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(body->AddWire(wire), QELT_S_OK);
  EXPECT_EQ(body->AddWire(wire), QELT_S_OK);
  EXPECT_EQ(body->AddText(text), QELT_S_OK);
  EXPECT_EQ(body->AddText(text), QELT_S_OK);
  EXPECT_EQ(wire->GetReferenceCount(), 2u);
  EXPECT_EQ(text->GetReferenceCount(), 2u);

  int count = 0;
  EXPECT_EQ(body->GetWireCount(count), QELT_S_OK);
  EXPECT_EQ(count, 2);
  QELTVisualizationWire* gotWire = nullptr;
  EXPECT_EQ(body->GetWire(1, gotWire), QELT_S_OK);
  EXPECT_EQ(gotWire, wire);
  // The preceding successful read left a non-null pointer, which the failing call has to reset.
  EXPECT_EQ(body->GetWire(-1, gotWire), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(gotWire, nullptr);
  // Index 2 equals the count and is the first one past the end.
  EXPECT_EQ(body->GetWire(2, gotWire), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(body->GetTextCount(count), QELT_S_OK);
  EXPECT_EQ(count, 2);
  QELTVisualizationText* gotText = nullptr;
  EXPECT_EQ(body->GetText(1, gotText), QELT_S_OK);
  EXPECT_EQ(gotText, text) << "a text without separator stays the one that was added";
  EXPECT_EQ(wire->GetReferenceCount(), 2u) << "getters never change counts";
  EXPECT_EQ(text->GetReferenceCount(), 2u);

  delete body;
  // Two references are dropped, but the object dies once, when the second takes its count from 2
  // to 0.
  EXPECT_EQ(wiresDestroyed, 1);
  EXPECT_EQ(textsDestroyed, 1);
}

TEST(PMIBody, TextReleasedByItsProducerLivesAsLongAsTheBody) {
  int destroyed = 0;
  auto* body = new QELTDefaultVisualizationPMIBody();
  {
    QELTDefaultVisualizationTextHandle producer(MakeText(new Counted<QELTDefaultVisualizationText>(&destroyed),
                                                         Utf16("held"),
                                                         MakeProperties({0, 0, 0}, {1, 0, 0}, {0, 0, 1})));
    // The handle gives up its reference at the end of this block, after which the body's reference
    // alone keeps the text alive.
    EXPECT_EQ(body->AddText(producer), QELT_S_OK);
  }
  EXPECT_EQ(destroyed, 0);
  int count = 0;
  // Reading replaces a framed text by its cells and destroys the original. This text has no
  // separator, so it has to survive the read.
  body->GetTextCount(count);
  EXPECT_EQ(destroyed, 0);
  delete body;
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
