// A long-lived program that reads, writes and frees one large model after
// another gives the memory of each back: its resident memory after every
// model is within twice what it was before the first one.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "QELTGltfWriter.h"
#include "QELTImportedModel.h"
#include "QELTMeshReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long long size = 0;
  unsigned long long resident = 0;
  const int read = std::fscanf(statm, "%llu %llu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// A binary PLY grid of side x side points, two triangles per cell.
void WriteGrid(const fs::path& path, int side) {
  std::ofstream out(path, std::ios::binary);
  const int cells = (side - 1) * (side - 1);
  out << "ply\nformat binary_little_endian 1.0\nelement vertex " << side * side
      << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << 2 * cells
      << "\nproperty list uchar int vertex_indices\nend_header\n";
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const float point[3] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>((i * j) % 7)};
      out.write(reinterpret_cast<const char*>(point), sizeof point);
    }
  }
  const unsigned char three = 3;
  for (int i = 0; i + 1 < side; ++i) {
    for (int j = 0; j + 1 < side; ++j) {
      const int a = i * side + j;
      const int lower[3] = {a, a + 1, a + side + 1};
      const int upper[3] = {a, a + side + 1, a + side};
      out.write(reinterpret_cast<const char*>(&three), 1);
      out.write(reinterpret_cast<const char*>(lower), sizeof lower);
      out.write(reinterpret_cast<const char*>(&three), 1);
      out.write(reinterpret_cast<const char*>(upper), sizeof upper);
    }
  }
}

// Reads `input`, writes it as .glb and frees the model.
void Convert(const fs::path& input, const fs::path& output) {
  QELTImportedModel model;
  std::string message;
  ASSERT_EQ(QELTMeshReader::Read(input.c_str(), QELTMeshReaderOptions(), model, message), QELT_S_OK) << message;
  ASSERT_EQ(QELTGltfWriter::Write(model.GetDocument(), output.c_str(), QELTGltfWriterOptions(), message), QELT_S_OK)
      << message;
}

TEST(MemoryReturnTest, ALoopOfLargeModelsReturnsToItsStartAfterEach) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in its quarantine";
  }
  const fs::path folder = fs::temp_directory_path() / ("qelt-memory-return-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path small = folder / "small.ply";
  const fs::path large = folder / "large.ply";
  WriteGrid(small, 3);
  WriteGrid(large, 708);  // 1,000,000 triangles
  // A small model first: what Assimp and the writer set up once per process
  // is not what a model leaves behind.
  Convert(small, folder / "small.glb");
  const std::uint64_t start = ResidentBytes();
  ASSERT_GT(start, 0u);
  for (int round = 1; round <= 3; ++round) {
    Convert(large, folder / "large.glb");
    const std::uint64_t after = ResidentBytes();
    EXPECT_LE(after, 2 * start) << "after model " << round << ": " << (after >> 20) << " MiB resident, "
                                << (start >> 20) << " MiB at the start";
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
