// The reader registry decides which reader takes an extension that several
// readers offer: the higher priority, then the reader added first.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QELTReaderRegistry.h"

namespace {

QELTReaderDescription Reader(const char* name, std::vector<QELTReaderExtension> extensions) {
  QELTReaderDescription reader;
  reader.name = name;
  reader.extensions = std::move(extensions);
  return reader;
}

class ReaderRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two generic readers that overlap, and one made for STEP that a generic one also offers.
    registry.Add(Reader("generic", {{"obj", kQELTReaderPriorityGeneric}, {"stp", kQELTReaderPriorityGeneric}}));
    registry.Add(Reader("STEP", {{"stp", kQELTReaderPriorityDedicated}, {"step", kQELTReaderPriorityDedicated}}));
    registry.Add(Reader("late", {{"obj", kQELTReaderPriorityGeneric}, {"ply", kQELTReaderPriorityGeneric}}));
  }

  QELTReaderRegistry registry;
};

TEST_F(ReaderRegistryTest, FindGivesTheHigherPriorityThenTheFirstAdded) {
  const std::pair<const char*, const char*> cases[] = {
      {"stp", "STEP"},     // dedicated beats generic, although added later
      {"obj", "generic"},  // equal priorities: the first added
      {"ply", "late"},     // only one offers it
      {"step", "STEP"},
  };
  for (const auto& [extension, expected] : cases) {
    const QELTReaderDescription* found = registry.Find(extension);
    ASSERT_NE(found, nullptr) << extension;
    EXPECT_EQ(found->name, expected) << extension;
  }
  EXPECT_EQ(registry.Find("txt"), nullptr);
  EXPECT_EQ(registry.Find(""), nullptr);
}

TEST_F(ReaderRegistryTest, ExtensionsListsEachOnceSortedWithTheReaderFindGives) {
  const auto extensions = registry.Extensions();
  std::vector<std::string> names;
  for (const auto& [extension, reader] : extensions) {
    names.push_back(extension);
    EXPECT_EQ(reader, registry.Find(extension)) << extension;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"obj", "ply", "step", "stp"}));
}

}  // namespace
