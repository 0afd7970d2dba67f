// Threads that create and free different models at once, and models built on one thread and freed
// on another: their objects share the object pool's depot. The ThreadSanitizer build runs the real
// pool here and reports any race in it; every build checks that each object is destroyed once.

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "support/TestSupport.h"

namespace {

constexpr int kThreads = 8;

// A model and the number of its objects destroyed so far; whichever thread frees the model counts.
struct Model {
  QELTDefaultVisualizationSceneGraphNode* root = nullptr;
  int created = 0;
  int destroyed = 0;
};

// A root over `leaves` leaves, each with a mesh body of one face with points, normals and one
// triangle: objects of six kinds and five size classes. The root holds one reference.
void Build(Model& model, int leaves) {
  model.root = new Counted<QELTDefaultVisualizationSceneGraphNode>(&model.destroyed);
  model.root->RaiseReference();
  model.created = 1;
  const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  int triangle[3] = {0, 3, 6};
  for (int i = 0; i < leaves; ++i) {
    auto* leaf = new Counted<QELTDefaultVisualizationSceneGraphNode>(&model.destroyed);
    auto* body = new Counted<QELTDefaultVisualizationMeshBody>(&model.destroyed);
    auto* face = new Counted<QELTDefaultVisualizationMesh>(&model.destroyed);
    auto* points = new Counted<QELTDefaultVisualizationPointsArray>(&model.destroyed);
    auto* normals = new Counted<QELTDefaultVisualizationNormalsArray>(&model.destroyed);
    auto* triangles = new Counted<QELTDefaultVisualizationTessellationArray>(&model.destroyed);
    points->SetPoints(xyz, 3);
    normals->SetNormals(up, 3);
    triangles->AddTessellationData(
        static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(1), triangle, 3);
    face->SetMeshData(points, normals, triangles, nullptr, nullptr);
    body->AddFace(face);
    leaf->SetVisualizationMeshBody(body);
    model.root->AddChild(leaf);
    model.created += 6;
  }
}

void Free(Model& model) {
  qeltReleaseReference(model.root);
  model.root = nullptr;
}

TEST(ConcurrentModelsTest, AModelBuiltOnOneThreadIsFreedOnAnother) {
  Model model;
  std::thread builder([&] { Build(model, 3000); });
  builder.join();
  std::thread freer([&] { Free(model); });
  freer.join();
  EXPECT_EQ(model.created, model.destroyed);
}

// Each thread builds models, frees every other one itself and passes the rest to the next thread,
// which frees them while it builds its own.
TEST(ConcurrentModelsTest, ManyThreadsBuildAndFreeModelsAtOnce) {
  constexpr int kRounds = 12;
  std::mutex lock;
  std::vector<std::vector<Model*>> inbox(kThreads);
  std::vector<Model> models(kThreads * kRounds);
  const auto worker = [&](int index) {
    for (int round = 0; round < kRounds; ++round) {
      Model& model = models[index * kRounds + round];
      Build(model, 200 + 50 * index);
      if (round % 2 == 0) {
        Free(model);
      } else {
        std::lock_guard<std::mutex> guard(lock);
        inbox[(index + 1) % kThreads].push_back(&model);
      }
      std::vector<Model*> received;
      {
        std::lock_guard<std::mutex> guard(lock);
        received.swap(inbox[index]);
      }
      for (Model* other : received) Free(*other);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  for (std::thread& thread : threads) thread.join();
  for (std::vector<Model*>& left : inbox)
    for (Model* model : left) Free(*model);
  for (const Model& model : models) EXPECT_EQ(model.created, model.destroyed);
}

}  // namespace
