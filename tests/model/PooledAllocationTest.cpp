// The allocation of the interface classes whose objects a model holds by the million (scene nodes,
// bodies, data primitives, data arrays): their objects and those of any derived class come from the
// object pool, in every form `new` takes, and go back to the size class they came from.

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "QELTObjectPool.h"
#include "QELTVisualizationRep.h"
#include "support/TestSupport.h"

namespace {

template <typename I, typename O>
struct PooledCase {
  using Interface = I;
  using Object = O;
};

template <typename Case>
class PooledAllocationTest : public testing::Test {};

using PooledCases = testing::Types<PooledCase<QELTVisualizationSceneGraphNode, QELTDefaultVisualizationSceneGraphNode>,
                                   PooledCase<QELTVisualizationBody, QELTDefaultVisualizationMeshBody>,
                                   PooledCase<QELTVisualizationData, QELTDefaultVisualizationMesh>,
                                   PooledCase<QELTVisualizationDataArray, QELTDefaultVisualizationPointsArray>>;
TYPED_TEST_SUITE(PooledAllocationTest, PooledCases);

bool Pooled(std::size_t size) { return QELTObjectPool::IsPooling() && size <= QELTObjectPool::kLargestPooledSize; }

std::uintptr_t Address(const void* pointer) { return reinterpret_cast<std::uintptr_t>(pointer); }

// A user's class with data of its own after the base's, which it checks when it is destroyed.
template <typename Base, std::size_t Extra>
class Extended : public Base {
 public:
  explicit Extended(int* destroyed) : m_destroyed(destroyed) { std::memset(m_extra, 0x5a, sizeof m_extra); }
  ~Extended() override {
    for (const unsigned char byte : m_extra)
      if (byte != 0x5a) return;
    ++*m_destroyed;
  }

 private:
  unsigned char m_extra[Extra];
  int* m_destroyed;
};

// Creates an extended object, releases it through the interface, and checks that the memory went
// back to the list of its own size (the next allocation of that size takes it again).
template <typename Case, std::size_t Extra>
void CheckExtendedObject() {
  using Object = Extended<typename Case::Object, Extra>;
  SCOPED_TRACE(sizeof(Object));
  int destroyed = 0;
  typename Case::Interface* object = new Object(&destroyed);
  object->RaiseReference();
  EXPECT_EQ(Pooled(sizeof(Object)), QELTObjectPool::Owns(object));
  const std::uintptr_t where = Address(object);
  qeltReleaseReference(object);
  EXPECT_EQ(1, destroyed) << "destroyed once, with its own data intact";
  void* next = QELTObjectPool::Allocate(sizeof(Object));
  if (Pooled(sizeof(Object))) {
    EXPECT_EQ(where, Address(next));
  }
  QELTObjectPool::Free(next, sizeof(Object));
}

TYPED_TEST(PooledAllocationTest, DerivedObjectsOfAnySizeReturnToTheirOwnSizeClass) {
  CheckExtendedObject<TypeParam, 1>();
  CheckExtendedObject<TypeParam, 24>();
  CheckExtendedObject<TypeParam, 100>();
  CheckExtendedObject<TypeParam, 300>();
  CheckExtendedObject<TypeParam, 2000>();  // beyond the largest size class: the global allocation
}

TYPED_TEST(PooledAllocationTest, NothrowPlacementArrayAndOverAlignedForms) {
  using Object = typename TypeParam::Object;
  Object* nothrow = new (std::nothrow) Object();
  ASSERT_NE(nullptr, nothrow);
  EXPECT_EQ(Pooled(sizeof(Object)), QELTObjectPool::Owns(nothrow));
  delete nothrow;

  alignas(Object) unsigned char storage[sizeof(Object)];
  Object* placed = new (storage) Object();
  EXPECT_EQ(static_cast<void*>(storage), static_cast<void*>(placed));
  EXPECT_FALSE(QELTObjectPool::Owns(placed));
  placed->~Object();

  Object* array = new Object[3];
  EXPECT_FALSE(QELTObjectPool::Owns(array)) << "arrays use the global allocation";
  delete[] array;

  struct alignas(64) Wide : Object {};
  typename TypeParam::Interface* wide = new Wide();
  EXPECT_EQ(0u, Address(wide) % 64);
  EXPECT_FALSE(QELTObjectPool::Owns(wide));
  wide->RaiseReference();
  qeltReleaseReference(wide);
  Wide* wideNothrow = new (std::nothrow) Wide();
  ASSERT_NE(nullptr, wideNothrow);
  EXPECT_EQ(0u, Address(wideNothrow) % 64);
  delete wideNothrow;
}

// A constructor that throws after the memory was taken: the matching deallocation gives it back,
// with the size (plain new) or without it (nothrow new, which the pool looks up).
template <typename Object>
class ThrowingObject : public Object {
 public:
  ThrowingObject() {
    constructedAt = Address(this);
    throw std::runtime_error("constructor fails");
  }
  static std::uintptr_t constructedAt;
};
template <typename Object>
std::uintptr_t ThrowingObject<Object>::constructedAt = 0;

TYPED_TEST(PooledAllocationTest, AConstructorThatThrowsGivesTheMemoryBack) {
  using Throwing = ThrowingObject<typename TypeParam::Object>;
  const auto nextAddress = [] {
    void* next = QELTObjectPool::Allocate(sizeof(Throwing));
    QELTObjectPool::Free(next, sizeof(Throwing));
    return Address(next);
  };
  EXPECT_THROW(static_cast<void>(new Throwing()), std::runtime_error);
  if (QELTObjectPool::IsPooling()) {
    EXPECT_EQ(Throwing::constructedAt, nextAddress());
  }
  EXPECT_THROW(static_cast<void>(new (std::nothrow) Throwing()), std::runtime_error);
  if (QELTObjectPool::IsPooling()) {
    EXPECT_EQ(Throwing::constructedAt, nextAddress());
  }
}

// Objects the model creates itself (a mesh's own point set, text resolution's texts) and the
// objects a user creates share the pool; a model freed whole leaves its memory for the next one.
TEST(PooledModelTest, AFreedModelLeavesItsMemoryForTheNextOne) {
  const auto buildAndFree = [] {
    int destroyed = 0;
    auto* root = new Counted<QELTDefaultVisualizationSceneGraphNode>(&destroyed);
    root->RaiseReference();
    for (int i = 0; i < 2000; ++i) {
      auto* leaf = new Counted<QELTDefaultVisualizationSceneGraphNode>(&destroyed);
      auto* body = new Counted<QELTDefaultVisualizationMeshBody>(&destroyed);
      auto* face = new Counted<QELTDefaultVisualizationMesh>(&destroyed);
      auto* points = new Counted<QELTDefaultVisualizationPointsArray>(&destroyed);
      auto* normals = new Counted<QELTDefaultVisualizationNormalsArray>(&destroyed);
      auto* triangles = new Counted<QELTDefaultVisualizationTessellationArray>(&destroyed);
      const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
      const float up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
      int triangle[3] = {0, 3, 6};
      EXPECT_EQ(QELT_S_OK, points->SetPoints(xyz, 3));
      EXPECT_EQ(QELT_S_OK, normals->SetNormals(up, 3));
      EXPECT_EQ(QELT_S_OK, triangles->AddTessellationData(
                               static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(1),
                               triangle, 3));
      EXPECT_EQ(QELT_S_OK, face->SetMeshData(points, normals, triangles, nullptr, nullptr));
      EXPECT_EQ(QELT_S_OK, body->AddFace(face));
      EXPECT_EQ(QELT_S_OK, leaf->SetVisualizationMeshBody(body));
      EXPECT_EQ(QELT_S_OK, root->AddChild(leaf));
    }
    qeltReleaseReference(root);
    return destroyed;
  };
  EXPECT_EQ(1 + 6 * 2000, buildAndFree());
  const std::size_t reserved = QELTObjectPool::GetReservedBytes();
  EXPECT_EQ(1 + 6 * 2000, buildAndFree());
  EXPECT_EQ(reserved, QELTObjectPool::GetReservedBytes());
}

}  // namespace
