/*
 * Checks intrusive reference counting: first the bare count in QELTReferenceCount, then
 * QELTReferenceHandle, which raises the count while it holds an object and destroys the object
 * when the last reference goes. The test objects report their destruction through a counter that
 * belongs to the test, so the result can still be read once the object is gone. The last test
 * repeats the handle checks with eight threads sharing one object.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "QELTBase.h"
#include "support/TestSupport.h"

namespace {

// Adds one to the test's counter when destroyed, so that counter must outlive the object. The
// count starts at 0: a new object belongs to nobody until a handle or RaiseReference takes it.
class Tracked : public QELTReferenceCount {
 public:
  explicit Tracked(int* destroyed) : QELTReferenceCount(0), m_destroyed(destroyed) {}
  Tracked(const Tracked& other) = default;
  Tracked& operator=(const Tracked& other) = default;
  ~Tracked() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

// The base handle's constructors are protected; typed handles expose them.
class TrackedHandle : public QELTReferenceHandle {
 public:
  TrackedHandle(Tracked* object = nullptr) : QELTReferenceHandle(object) {}
  TrackedHandle(const TrackedHandle& other) = default;
  TrackedHandle& operator=(const TrackedHandle& other) = default;
  bool operator==(const TrackedHandle& other) const { return QELTReferenceHandle::operator==(other); }
  bool operator<(const TrackedHandle& other) const { return QELTReferenceHandle::operator<(other); }
  // The downcast holds because the constructor accepts nothing but a Tracked pointer.
  Tracked* get() const { return static_cast<Tracked*>(m_object); }
};

TEST(QELTReferenceCountTest, CountsWithoutDestroying) {
  int destroyed = 0;
  // An automatic object works here because LowerReference only counts; qeltReleaseReference would
  // delete it at 0.
  Tracked object(&destroyed);
  EXPECT_EQ(object.GetReferenceCount(), 0u);
  EXPECT_EQ(object.RaiseReference(), 1u);
  EXPECT_EQ(object.RaiseReference(), 2u);
  EXPECT_EQ(object.LowerReference(), 1u);
  EXPECT_EQ(object.LowerReference(), 0u);
  EXPECT_EQ(object.LowerReference(), 0u) << "lowering at 0 must not wrap around";
  EXPECT_EQ(destroyed, 0);
}

TEST(QELTReferenceCountTest, CopyingNeverCopiesTheCount) {
  int destroyed = 0;
  Tracked source(&destroyed);
  source.RaiseReference();
  source.RaiseReference();
  Tracked copy(source);
  // No handle refers to the new object yet, so inheriting the source's 2 would keep it from ever
  // reaching 0.
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  Tracked target(&destroyed);
  target.RaiseReference();
  target = source;
  // Assignment replaces the contents, but whoever held target still holds it, so its own 1 stays.
  EXPECT_EQ(target.GetReferenceCount(), 1u);
  EXPECT_EQ(source.GetReferenceCount(), 2u);
}

TEST(QELTReferenceCountTest, ReleaseDeletesAtZeroAndIgnoresNull) {
  int destroyed = 0;
  auto* object = new Tracked(&destroyed);
  object->RaiseReference();
  object->RaiseReference();
  qeltReleaseReference(object);
  EXPECT_EQ(destroyed, 0);
  // Reading the object is valid only while a reference remains; after the second release just the
  // destroyed counter can be checked.
  EXPECT_EQ(object->GetReferenceCount(), 1u);
  qeltReleaseReference(object);
  EXPECT_EQ(destroyed, 1);
  qeltReleaseReference(nullptr);
}

TEST(QELTReferenceHandleTest, HoldsOneReference) {
  int destroyed = 0;
  auto* object = new Tracked(&destroyed);
  {
    TrackedHandle first(object);
    EXPECT_TRUE(first.IsValid());
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    {
      TrackedHandle second(first);
      EXPECT_EQ(object->GetReferenceCount(), 2u);
      EXPECT_TRUE(second == first);
    }
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(QELTReferenceHandleTest, AssignmentReleasesThePreviousObject) {
  int destroyedA = 0;
  int destroyedB = 0;
  auto* a = new Tracked(&destroyedA);
  auto* b = new Tracked(&destroyedB);
  TrackedHandle holder(a);
  TrackedHandle other(b);
  // Object a drops from 1 to 0 and is destroyed, while b rises from 1 to 2.
  holder = other;
  EXPECT_EQ(destroyedA, 1);
  EXPECT_EQ(b->GetReferenceCount(), 2u);

  const TrackedHandle& alias = holder;
  holder = alias;  // self-assignment must not drop the last reference first
  EXPECT_EQ(destroyedB, 0);
  EXPECT_EQ(b->GetReferenceCount(), 2u);

  // Assigning an empty handle releases the held object: b goes from 2 to 1 here and to 0 when
  // other is emptied too.
  holder = TrackedHandle();
  EXPECT_FALSE(holder.IsValid());
  EXPECT_EQ(b->GetReferenceCount(), 1u);
  other = TrackedHandle();
  EXPECT_EQ(destroyedB, 1);
}

TEST(QELTReferenceHandleTest, EmptyHandlesCompareAndOrderByPointer) {
  int destroyed = 0;
  TrackedHandle empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty.get(), nullptr);
  TrackedHandle a(new Tracked(&destroyed));
  TrackedHandle b(new Tracked(&destroyed));
  EXPECT_FALSE(a == b);
  // Which address is lower is unknown, but for two different objects exactly one of the
  // comparisons must be true.
  EXPECT_NE(a < b, b < a);
  EXPECT_TRUE(empty == TrackedHandle());
}

// The destruction counter is atomic because the last reference may be dropped on any thread.
class AtomicTracked : public QELTReferenceCount {
 public:
  explicit AtomicTracked(std::atomic<int>* destroyed) : QELTReferenceCount(0), m_destroyed(destroyed) {}
  ~AtomicTracked() override { m_destroyed->fetch_add(1); }

 private:
  std::atomic<int>* m_destroyed;
};

class AtomicTrackedHandle : public QELTReferenceHandle {
 public:
  explicit AtomicTrackedHandle(AtomicTracked* object) : QELTReferenceHandle(object) {}
  AtomicTrackedHandle(const AtomicTrackedHandle& other) = default;
};

// Threads that copy and drop handles to one object at once lose no count, and
// when they all let go at once exactly one of them destroys the object.
TEST(QELTReferenceHandleTest, ConcurrentCopiesKeepTheCountAndDestroyOnce) {
  constexpr int kThreads = 8;
  constexpr int kCopies = 20000;
  std::atomic<int> destroyed{0};
  auto* object = new AtomicTracked(&destroyed);
  // Kept on the heap so that the test can drop this handle at a chosen moment with reset, while
  // the threads still hold theirs.
  auto shared = std::make_unique<AtomicTrackedHandle>(object);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < kCopies; ++i) {
        // The threads only read the shared handle, so just the object's count is contended. Each
        // pass raises it twice and lowers it twice, 320000 raises in all, and a single lost update
        // would show in the check after the joins.
        AtomicTrackedHandle copy(*shared);
        AtomicTrackedHandle second(copy);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Reading through the raw pointer is valid because shared still holds its reference.
  EXPECT_EQ(object->GetReferenceCount(), 1u);

  threads.clear();
  // The capture copies the handle on this thread before the new one starts, so no thread touches
  // shared and it can be reset without waiting for them.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([own = AtomicTrackedHandle(*shared)] { (void)own; });
  // Competes with the ending threads to drop the last reference; whichever comes last must destroy
  // the object, and no other may.
  shared.reset();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(destroyed.load(), 1);
}

}  // namespace
