#include "QELTObjectPool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

bool Pooled(std::size_t size) { return QELTObjectPool::IsPooling() && size <= QELTObjectPool::kLargestPooledSize; }

// Fills the block with a pattern of its own address, so that two blocks handed out over each
// other show as a broken pattern.
void Stamp(void* block, std::size_t size) {
  const auto seed = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(block) >> 4);
  auto* bytes = static_cast<unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i);
}

bool StampIntact(const void* block, std::size_t size) {
  const auto seed = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(block) >> 4);
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i] != static_cast<unsigned char>(seed + i)) return false;
  return true;
}

TEST(ObjectPoolTest, PassesThroughExactlyWhenMemoryCheckersMustSeeEveryObject) {
  const char* setting = std::getenv("QELT_OBJECT_POOL");
  const char* preload = std::getenv("LD_PRELOAD");
  const bool switchedOff = setting != nullptr && std::strcmp(setting, "0") == 0;
  const bool underValgrind = preload != nullptr && std::strstr(preload, "vgpreload") != nullptr;
  EXPECT_EQ(!kAddressSanitizer && !switchedOff && !underValgrind, QELTObjectPool::IsPooling());
}

// Sizes around the class boundaries, the model's own object sizes and sizes the pool hands on.
TEST(ObjectPoolTest, EverySizeGetsAlignedMemoryOfItsOwnThatTheSizeClassReuses) {
  const std::size_t sizes[] = {1, 15, 16, 24, 31, 32, 33, 48, 100, 168, 176, 177, 496, 511, 512, 513, 4096};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i) {
      void* block = QELTObjectPool::Allocate(size);
      ASSERT_NE(nullptr, block);
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t));
      EXPECT_EQ(Pooled(size), QELTObjectPool::Owns(block));
      Stamp(block, size);
      blocks.push_back(block);
    }
    EXPECT_EQ(blocks.size(), std::set<void*>(blocks.begin(), blocks.end()).size()) << "a block was handed out twice";
    for (void* block : blocks) EXPECT_TRUE(StampIntact(block, size)) << "blocks overlap";
    for (void* block : blocks) QELTObjectPool::Free(block, size);
    std::vector<void*> again;
    for (std::size_t i = 0; i < blocks.size(); ++i) again.push_back(QELTObjectPool::Allocate(size, std::nothrow));
    if (Pooled(size)) {
      EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()), std::set<void*>(again.begin(), again.end()))
          << "the same number of blocks of that size again takes the freed ones";
    }
    for (void* block : again) QELTObjectPool::Free(block, size);
  }
  QELTObjectPool::Free(nullptr, 64);
  QELTObjectPool::Free(nullptr);
}

// A size rounded into the same class frees to the same list; the unsized free finds the class of
// pooled memory from its slab and hands other memory to the global delete.
TEST(ObjectPoolTest, FreeWithoutSizeFindsTheSizeClass) {
  const std::size_t cases[][2] = {{161, 176}, {40, 48}, {8, 32}, {700, 700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    void* block = QELTObjectPool::Allocate(c[0]);
    Stamp(block, c[0]);
    QELTObjectPool::Free(block);
    void* reused = QELTObjectPool::Allocate(c[1]);
    if (Pooled(c[0])) {
      EXPECT_EQ(block, reused);
    }
    QELTObjectPool::Free(reused, c[1]);
  }
  int* foreign = new int(7);
  EXPECT_FALSE(QELTObjectPool::Owns(foreign));
  EXPECT_FALSE(QELTObjectPool::Owns(nullptr));
  QELTObjectPool::Free(foreign);
}

// Freed memory stays with the pool: the same objects again need no new slab.
TEST(ObjectPoolTest, KeepsFreedMemoryAndReusesIt) {
  constexpr std::size_t kSize = 208;
  std::vector<void*> blocks(20000);
  const auto fill = [&] {
    for (void*& block : blocks) block = QELTObjectPool::Allocate(kSize);
  };
  const auto empty = [&] {
    for (void* block : blocks) QELTObjectPool::Free(block, kSize);
  };
  fill();
  const std::size_t reserved = QELTObjectPool::GetReservedBytes();
  if (QELTObjectPool::IsPooling()) {
    EXPECT_GE(reserved, blocks.size() * kSize);
  }
  empty();
  EXPECT_EQ(reserved, QELTObjectPool::GetReservedBytes()) << "freed memory is kept";
  fill();
  EXPECT_EQ(reserved, QELTObjectPool::GetReservedBytes()) << "kept memory is used again";
  empty();
}

// A size class no other test uses, so that the free lists hold only what the test put there.
constexpr std::size_t kThreadTestSize = 464;

// Blocks a thread frees but does not hand out again wait in its own lists; when the thread ends
// they go back to the depot, where the next thread that needs that size finds them.
TEST(ObjectPoolTest, AThreadsFreeListsReturnWhenItEnds) {
  std::vector<void*> freedByFirst;
  std::thread first([&] {
    for (int i = 0; i < 10; ++i) freedByFirst.push_back(QELTObjectPool::Allocate(kThreadTestSize));
    for (void* block : freedByFirst) QELTObjectPool::Free(block, kThreadTestSize);
  });
  first.join();
  std::vector<void*> takenBySecond;
  std::thread second([&] {
    for (int i = 0; i < 10; ++i) takenBySecond.push_back(QELTObjectPool::Allocate(kThreadTestSize));
  });
  second.join();
  if (QELTObjectPool::IsPooling()) {
    EXPECT_EQ(std::set<void*>(freedByFirst.begin(), freedByFirst.end()),
              std::set<void*>(takenBySecond.begin(), takenBySecond.end()));
  }
  for (void* block : takenBySecond) QELTObjectPool::Free(block, kThreadTestSize);
}

// Threads allocate, hand half of their blocks to other threads through a shared queue, and free
// what they receive, all at once; every block must keep its stamp until it is freed.
TEST(ObjectPoolTest, ManyThreadsAllocateAndFreeEachOthersBlocksAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  constexpr int kBlocksPerRound = 400;
  const std::size_t sizes[] = {32, 72, 136, 176, 256, 512, 1024};
  struct Block {
    void* memory;
    std::size_t size;
  };
  std::mutex queueLock;
  std::vector<Block> queue;
  std::atomic<int> broken{0};
  const auto take = [&](std::vector<Block>& into) {
    std::lock_guard<std::mutex> guard(queueLock);
    into.swap(queue);
  };
  const auto worker = [&](int index) {
    std::vector<Block> mine;
    std::vector<Block> received;
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < kBlocksPerRound; ++i) {
        const std::size_t size = sizes[(index + i + round) % (sizeof(sizes) / sizeof(sizes[0]))];
        void* memory = (i % 2 == 0) ? QELTObjectPool::Allocate(size) : QELTObjectPool::Allocate(size, std::nothrow);
        Stamp(memory, size);
        mine.push_back(Block{memory, size});
      }
      {
        std::lock_guard<std::mutex> guard(queueLock);
        queue.insert(queue.end(), mine.begin() + kBlocksPerRound / 2, mine.end());
      }
      mine.resize(kBlocksPerRound / 2);
      take(received);
      for (const Block& block : received) {
        if (!StampIntact(block.memory, block.size)) ++broken;
        QELTObjectPool::Free(block.memory, block.size);
      }
      received.clear();
      for (const Block& block : mine) {
        if (!StampIntact(block.memory, block.size)) ++broken;
        QELTObjectPool::Free(block.memory, block.size);
      }
      mine.clear();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  for (std::thread& thread : threads) thread.join();
  for (const Block& block : queue) {
    if (!StampIntact(block.memory, block.size)) ++broken;
    QELTObjectPool::Free(block.memory, block.size);
  }
  EXPECT_EQ(0, broken.load()) << "a block was handed to two owners at once";
}

}  // namespace
