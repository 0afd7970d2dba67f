// The face reader: the triangles each group format draws, with their
// winding, and what it leaves out and counts.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GltfTestModels.h"
#include "QELTFaceReader.h"
#include "QELTIoConventions.h"

namespace {

using Triangles = std::vector<std::array<int, 3>>;

// Five points on a line; which ones does not matter, only their numbers.
const std::vector<float> kFivePoints = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};

// An offset counts floats, not points, so offset / 3 is the point number: the list 0, 3, 6 draws
// points 0, 1, 2. In the bad-index case 15 lies just past the 15 floats and 4 is no multiple of 3,
// so two of its three triangles are left out and only 0, 1, 2 remains.
TEST(FaceReaderTest, EachFormatGivesItsTrianglesAndLeavesOutBadIndices) {
  struct Case {
    const char* name;
    int format;
    std::vector<int> offsets;
    Triangles triangles;
    // Counts the triangles left out, not the offsets at fault; the sum with the drawn triangles
    // below relies on that. A leftover offset, such as the seventh of the list case, is not
    // counted.
    long long badIndices;
    long long unknownFormats;
  };
  const Case cases[] = {
      {"list, a last index short of a triangle", qelt_io::kTessellationTriangleList, {0, 3, 6, 6, 9, 12, 3}, {{0, 1, 2}, {2, 3, 4}}, 0, 0},
      {"strip turns every second triangle", qelt_io::kTessellationTriangleStrip, {0, 3, 6, 9, 12},
       {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}, 0, 0},
      {"fan around the first point", qelt_io::kTessellationTriangleFan, {0, 3, 6, 9}, {{0, 1, 2}, {0, 2, 3}}, 0, 0},
      // (the model's own arrays refuse negative indices before any reader sees them)
      {"past the block, not a point", qelt_io::kTessellationTriangleList, {0, 3, 15, 0, 4, 6, 0, 3, 6}, {{0, 1, 2}},
       2, 0},
      {"unknown format", 9, {0, 3, 6}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QELTDefaultVisualizationMeshHandle face = gltf_test::Face(kFivePoints, c.format, c.offsets);
    qelt_io::FaceBlocks blocks;
    ASSERT_TRUE(qelt_io::ReadFaceBlocks(*face, blocks)) << c.name;
    EXPECT_EQ(blocks.pointCount, 5) << c.name;
    Triangles triangles;
    qelt_io::FaceTriangleCounts counts;
    qelt_io::ReadFaceTriangles(blocks, triangles, counts);
    EXPECT_EQ(triangles, c.triangles) << c.name;
    EXPECT_EQ(counts.badIndices, c.badIndices) << c.name;
    EXPECT_EQ(counts.unknownFormats, c.unknownFormats) << c.name;
    // The predicted count looks only at the format and the number of offsets, so it includes
    // triangles that reading later drops: 9 list offsets give 3, which is 1 drawn plus 2 bad. An
    // unknown format gives -1, not 0.
    const long long expected = c.unknownFormats > 0 ? -1 : static_cast<long long>(c.triangles.size() + c.badIndices);
    EXPECT_EQ(qelt_io::GroupTriangleCount(c.format, static_cast<int>(c.offsets.size())), expected) << c.name;
  }
}

// Four points need 12 normal floats. With 9 the read still succeeds but the normals pointer is
// null, so a caller must test it before use.
TEST(FaceReaderTest, NormalsAreHandedOutOnlyOnePerPoint) {
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<int> offsets = {0, 3, 6, 0, 6, 9};
  const std::vector<float> four(12, 1.0f), three(9, 1.0f);
  struct Case {
    const char* name;
    std::vector<float> normals;
    bool handedOut;
  };
  const Case cases[] = {{"one per point", four, true}, {"fewer than the points", three, false}, {"none", {}, false}};
  for (const Case& c : cases) {
    QELTDefaultVisualizationMeshHandle face =
        gltf_test::Face(square, qelt_io::kTessellationTriangleList, offsets, nullptr, c.normals);
    qelt_io::FaceBlocks blocks;
    ASSERT_TRUE(qelt_io::ReadFaceBlocks(*face, blocks)) << c.name;
    EXPECT_EQ(blocks.normals != nullptr, c.handedOut) << c.name;
  }
  // With nothing to draw the read itself returns false, unlike a face that merely lacks normals.
  QELTDefaultVisualizationMesh empty;  // no points, no tessellation
  qelt_io::FaceBlocks blocks;
  EXPECT_FALSE(qelt_io::ReadFaceBlocks(empty, blocks));
}

}  // namespace
