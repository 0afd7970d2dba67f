#include "QELTObjectPool.h"

#include <pthread.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// AddressSanitizer must see every object on its own, with its own bounds and
// its own free.
#if defined(__SANITIZE_ADDRESS__)
#define QELT_POOL_PASSES_THROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QELT_POOL_PASSES_THROUGH 1
#endif
#endif
#ifndef QELT_POOL_PASSES_THROUGH
#define QELT_POOL_PASSES_THROUGH 0
#endif

namespace {

constexpr std::size_t kGranule = 16;
// The smallest class holds a free block's three words.
constexpr std::size_t kSmallestClassSize = 32;
constexpr std::size_t kClassCount = QELTObjectPool::kLargestPooledSize / kGranule + 1;
constexpr std::size_t kSlabBytes = std::size_t{256} * 1024;

static_assert(kGranule >= alignof(std::max_align_t), "every class size keeps the alignment malloc gives");

std::size_t ClassOf(std::size_t size) {
  return size <= kSmallestClassSize ? kSmallestClassSize / kGranule : (size + kGranule - 1) / kGranule;
}

std::size_t ClassSize(std::size_t sizeClass) { return sizeClass * kGranule; }

// Objects moved between a thread and the depot at once: about 8 KiB, so a
// lock is taken once per dozens of objects.
constexpr std::uint32_t BatchCountOf(std::size_t sizeClass) {
  const std::size_t count = 8192 / (sizeClass * kGranule);
  return static_cast<std::uint32_t>(count < 16 ? 16 : count > 128 ? 128 : count);
}

struct BatchCounts {
  std::uint32_t ofClass[kClassCount] = {};
  constexpr BatchCounts() {
    for (std::size_t sizeClass = 1; sizeClass < kClassCount; ++sizeClass) ofClass[sizeClass] = BatchCountOf(sizeClass);
  }
};
constexpr BatchCounts kBatchCounts;

std::uint32_t BatchCount(std::size_t sizeClass) { return kBatchCounts.ofClass[sizeClass]; }

// A free object. The first block of a batch in the depot also links the next
// batch and knows its batch's length.
struct FreeBlock {
  FreeBlock* next;
  FreeBlock* nextBatch;
  std::uint32_t count;
};
static_assert(sizeof(FreeBlock) <= kSmallestClassSize, "a free block fits in the smallest class");

struct SizeClassDepot {
  std::mutex lock;
  FreeBlock* batches = nullptr;
  // The part of the newest slab not handed out yet.
  char* unused = nullptr;
  char* unusedEnd = nullptr;
};

struct Slab {
  std::uintptr_t begin;
  std::size_t sizeClass;
};

struct Depot {
  SizeClassDepot classes[kClassCount];
  std::mutex slabLock;
  std::map<std::uintptr_t, Slab> slabsByEnd;
  std::atomic<std::size_t> reservedBytes{0};
};

Depot* CreateDepot();

// Never destroyed: objects may be freed by the destructors of static objects
// and of other threads' thread-local objects after this library's own static
// destructors would have run.
Depot& GetDepot() {
  static Depot* const depot = CreateDepot();
  return *depot;
}

// A fork while another thread holds a depot lock would leave the lock held
// for ever in the child: the forking thread takes every lock first.
void LockDepotForFork() {
  Depot& depot = GetDepot();
  for (SizeClassDepot& sizeClass : depot.classes) sizeClass.lock.lock();
  depot.slabLock.lock();
}

void UnlockDepotAfterFork() {
  Depot& depot = GetDepot();
  depot.slabLock.unlock();
  for (SizeClassDepot& sizeClass : depot.classes) sizeClass.lock.unlock();
}

Depot* CreateDepot() {
  auto* depot = new Depot();
  pthread_atfork(LockDepotForFork, UnlockDepotAfterFork, UnlockDepotAfterFork);
  return depot;
}

bool DecidePooling() noexcept {
  if (QELT_POOL_PASSES_THROUGH) return false;
  const char* setting = std::getenv("QELT_OBJECT_POOL");
  if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
  const char* preload = std::getenv("LD_PRELOAD");
  return preload == nullptr || std::strstr(preload, "vgpreload") == nullptr;
}

bool Pooling() noexcept {
  static const bool pooling = DecidePooling();
  return pooling;
}

// Slabs are mapped from the system, not taken from malloc: the pool keeps
// them for ever, and a slab that malloc placed between the large buffers of a
// model would keep the C library from giving the heap above it back once the
// model is freed.
char* MapSlab() noexcept {
  void* const memory = mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
}

// Called with the class's lock held. False when no memory is left.
bool AddSlab(Depot& depot, std::size_t sizeClass) {
  char* const memory = MapSlab();
  if (memory == nullptr) return false;
  const auto begin = reinterpret_cast<std::uintptr_t>(memory);
  try {
    std::lock_guard<std::mutex> guard(depot.slabLock);
    depot.slabsByEnd.emplace(begin + kSlabBytes, Slab{begin, sizeClass});
  } catch (...) {
    munmap(memory, kSlabBytes);
    return false;
  }
  SizeClassDepot& classDepot = depot.classes[sizeClass];
  classDepot.unused = memory;
  classDepot.unusedEnd = memory + kSlabBytes / ClassSize(sizeClass) * ClassSize(sizeClass);
  depot.reservedBytes.fetch_add(kSlabBytes, std::memory_order_relaxed);
  return true;
}

// Writes a list of at least one free object and returns its length; 0 when
// no memory is left.
std::uint32_t TakeBatch(std::size_t sizeClass, FreeBlock*& head) {
  Depot& depot = GetDepot();
  SizeClassDepot& classDepot = depot.classes[sizeClass];
  std::lock_guard<std::mutex> guard(classDepot.lock);
  if (FreeBlock* const batch = classDepot.batches) {
    classDepot.batches = batch->nextBatch;
    head = batch;
    return batch->count;
  }
  if (classDepot.unused == classDepot.unusedEnd && !AddSlab(depot, sizeClass)) return 0;
  const std::size_t size = ClassSize(sizeClass);
  const auto left = static_cast<std::size_t>(classDepot.unusedEnd - classDepot.unused) / size;
  const std::uint32_t count = left < BatchCount(sizeClass) ? static_cast<std::uint32_t>(left) : BatchCount(sizeClass);
  head = reinterpret_cast<FreeBlock*>(classDepot.unused);
  FreeBlock* block = head;
  for (std::uint32_t i = 1; i < count; ++i, block = block->next)
    block->next = reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(block) + size);
  block->next = nullptr;
  classDepot.unused += count * size;
  return count;
}

void PutBatch(std::size_t sizeClass, FreeBlock* head, std::uint32_t count) {
  SizeClassDepot& classDepot = GetDepot().classes[sizeClass];
  std::lock_guard<std::mutex> guard(classDepot.lock);
  head->count = count;
  head->nextBatch = classDepot.batches;
  classDepot.batches = head;
}

// A thread's free objects of one size class: the newest frees (at most one
// batch) in `head`, and behind them at most one full batch in `spare`. A
// thread that frees as much as it allocates stays within these two; a full
// batch moves to the depot only when a third one fills, so the objects freed
// last, whose memory is still in the cache, are the next ones handed out.
struct FreeList {
  FreeBlock* head;
  FreeBlock* spare;
  std::uint32_t count;
};

enum CacheState : int { kCacheUnused = 0, kCacheLive, kCacheGone };

// Trivial, so reaching it costs no initialization test. ThreadCacheReturn
// gives its lists back to the depot when the thread ends; a thread that frees
// objects after that (from a later thread-local destructor) goes to the depot
// directly.
struct ThreadCache {
  FreeList lists[kClassCount];
  CacheState state;
};
thread_local ThreadCache t_cache;

struct ThreadCacheReturn {
  ThreadCacheReturn() { t_cache.state = kCacheLive; }
  ~ThreadCacheReturn() {
    for (std::size_t sizeClass = 0; sizeClass < kClassCount; ++sizeClass) {
      FreeList& list = t_cache.lists[sizeClass];
      if (list.head != nullptr) PutBatch(sizeClass, list.head, list.count);
      if (list.spare != nullptr) PutBatch(sizeClass, list.spare, BatchCount(sizeClass));
      list = FreeList{nullptr, nullptr, 0};
    }
    t_cache.state = kCacheGone;
  }
  ThreadCacheReturn(const ThreadCacheReturn&) = delete;
  ThreadCacheReturn& operator=(const ThreadCacheReturn&) = delete;
};

void StartThreadCache() {
  thread_local ThreadCacheReturn cacheReturn;
  static_cast<void>(cacheReturn);
}

// The next allocation from a list reads its head's link and its caller writes the whole block:
// fetching the block while the caller builds the current object keeps a large model's
// construction from waiting on memory (an atomic count update waits for every pending store).
// Always inlined: GCC finds a helper that only prefetches free of side effects and drops its calls.
__attribute__((always_inline)) inline void PrefetchBlock(const FreeBlock* block, std::size_t sizeClass) {
  if (block == nullptr) return;
  const char* const bytes = reinterpret_cast<const char*>(block);
  for (std::size_t offset = 0; offset < ClassSize(sizeClass); offset += 64) __builtin_prefetch(bytes + offset, 1);
}

__attribute__((always_inline)) inline FreeBlock* PopBlock(FreeList& list, std::size_t sizeClass) {
  FreeBlock* const block = list.head;
  list.head = block->next;
  --list.count;
  PrefetchBlock(list.head, sizeClass);
  return block;
}

void* AllocateSlow(std::size_t sizeClass) noexcept {
  if (t_cache.state == kCacheUnused) StartThreadCache();
  FreeBlock* head = nullptr;
  if (t_cache.state == kCacheLive) {
    FreeList& list = t_cache.lists[sizeClass];
    if (list.spare != nullptr) {
      list.head = list.spare;
      list.spare = nullptr;
      list.count = BatchCount(sizeClass);
    } else {
      list.count = TakeBatch(sizeClass, head);
      if (list.count == 0) return nullptr;
      list.head = head;
    }
    return PopBlock(list, sizeClass);
  }
  const std::uint32_t count = TakeBatch(sizeClass, head);
  if (count == 0) return nullptr;
  if (count > 1) PutBatch(sizeClass, head->next, count - 1);
  return head;
}

void* PoolAllocate(std::size_t size) noexcept {
  const std::size_t sizeClass = ClassOf(size);
  ThreadCache& cache = t_cache;
  if (cache.state == kCacheLive && cache.lists[sizeClass].head != nullptr)
    return PopBlock(cache.lists[sizeClass], sizeClass);
  return AllocateSlow(sizeClass);
}

void FreeSlow(FreeBlock* block, std::size_t sizeClass) noexcept {
  if (t_cache.state == kCacheUnused) StartThreadCache();
  if (t_cache.state == kCacheGone) {
    block->next = nullptr;
    PutBatch(sizeClass, block, 1);
    return;
  }
  // The head list holds a full batch: it becomes the spare, and the spare it replaces goes to
  // the depot.
  FreeList& list = t_cache.lists[sizeClass];
  if (list.spare != nullptr) PutBatch(sizeClass, list.spare, BatchCount(sizeClass));
  list.spare = list.head;
  block->next = nullptr;
  list.head = block;
  list.count = 1;
}

void PoolFree(void* object, std::size_t sizeClass) noexcept {
  auto* const block = static_cast<FreeBlock*>(object);
  ThreadCache& cache = t_cache;
  FreeList& list = cache.lists[sizeClass];
  if (cache.state == kCacheLive && list.count < BatchCount(sizeClass)) {
    block->next = list.head;
    list.head = block;
    ++list.count;
    return;
  }
  FreeSlow(block, sizeClass);
}

// The size class of the slab `object` lies in, or 0 when it lies in none.
std::size_t FindSlabClass(const void* object) noexcept {
  Depot& depot = GetDepot();
  const auto address = reinterpret_cast<std::uintptr_t>(object);
  std::lock_guard<std::mutex> guard(depot.slabLock);
  const auto slab = depot.slabsByEnd.upper_bound(address);
  if (slab == depot.slabsByEnd.end() || address < slab->second.begin) return 0;
  return slab->second.sizeClass;
}

}  // namespace

void* QELTObjectPool::Allocate(std::size_t size) {
  if (size > kLargestPooledSize || !Pooling()) return ::operator new(size);
  void* const object = PoolAllocate(size);
  if (object == nullptr) throw std::bad_alloc();
  return object;
}

void* QELTObjectPool::Allocate(std::size_t size, const std::nothrow_t&) noexcept {
  if (size > kLargestPooledSize || !Pooling()) return ::operator new(size, std::nothrow);
  return PoolAllocate(size);
}

void QELTObjectPool::Free(void* object, std::size_t size) noexcept {
  if (object == nullptr) return;
  if (size > kLargestPooledSize || !Pooling()) {
    ::operator delete(object);
    return;
  }
  PoolFree(object, ClassOf(size));
}

void QELTObjectPool::Free(void* object) noexcept {
  if (object == nullptr) return;
  const std::size_t sizeClass = Pooling() ? FindSlabClass(object) : 0;
  if (sizeClass == 0) {
    ::operator delete(object);
    return;
  }
  PoolFree(object, sizeClass);
}

bool QELTObjectPool::IsPooling() noexcept { return Pooling(); }

bool QELTObjectPool::Owns(const void* object) noexcept {
  return object != nullptr && Pooling() && FindSlabClass(object) != 0;
}

std::size_t QELTObjectPool::GetReservedBytes() noexcept {
  return Pooling() ? GetDepot().reservedBytes.load(std::memory_order_relaxed) : 0;
}
