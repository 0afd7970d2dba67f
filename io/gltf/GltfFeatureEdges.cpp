#include "GltfFeatureEdges.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace qelt_gltf {

namespace {

std::array<double, 3> Normal(const float* a, const float* b, const float* c) {
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  std::array<double, 3> n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(length > 0.0) || !std::isfinite(length)) return {0, 0, 0};
  for (double& x : n) x /= length;
  return n;
}

}  // namespace

std::size_t FeatureEdges::PointHash::operator()(const PointKey& k) const {
  return (std::size_t{k.bits[0]} * 73856093u) ^ (std::size_t{k.bits[1]} * 19349663u) ^ (std::size_t{k.bits[2]} * 83492791u);
}

void FeatureEdges::AddFace(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles) {
  m_weld.resize(positions.size() / 3);
  for (std::size_t i = 0; i < m_weld.size(); ++i) {
    PointKey key;
    for (int k = 0; k < 3; ++k) {
      const float v = positions[3 * i + static_cast<std::size_t>(k)] == 0.0f ? 0.0f : positions[3 * i + static_cast<std::size_t>(k)];  // -0 is +0
      std::memcpy(&key.bits[static_cast<std::size_t>(k)], &v, sizeof v);
    }
    auto [at, added] = m_table.emplace(key, static_cast<std::uint32_t>(m_points.size() / 3));
    if (added) m_points.insert(m_points.end(), &positions[3 * i], &positions[3 * i] + 3);
    m_weld[i] = at->second;
  }
  for (std::uint32_t corner : triangles) {
    if (corner < m_weld.size()) m_corners.push_back(m_weld[corner]);
  }
  m_corners.resize(m_corners.size() / 3 * 3);
}

std::vector<float> FeatureEdges::Segments(double degrees) const {
  struct Use {
    std::uint32_t triangle;
    int count;
  };
  const double cosine = std::cos(degrees * 3.14159265358979323846 / 180.0);
  const std::size_t triangleCount = m_corners.size() / 3;
  std::vector<std::array<double, 3>> normals(triangleCount);
  std::unordered_map<std::uint64_t, Use> edges;
  edges.reserve(triangleCount * 2);
  std::vector<std::uint64_t> folds;
  for (std::size_t t = 0; t < triangleCount; ++t) {
    const std::uint32_t* c = &m_corners[3 * t];
    normals[t] = Normal(&m_points[3 * c[0]], &m_points[3 * c[1]], &m_points[3 * c[2]]);
    if (normals[t][0] == 0 && normals[t][1] == 0 && normals[t][2] == 0) continue;
    for (int k = 0; k < 3; ++k) {
      std::uint32_t a = c[k], b = c[(k + 1) % 3];
      if (a > b) std::swap(a, b);
      const std::uint64_t key = (std::uint64_t{a} << 32) | b;
      auto [at, added] = edges.emplace(key, Use{static_cast<std::uint32_t>(t), 1});
      if (added) continue;
      if (++at->second.count == 2) {
        const auto& n = normals[at->second.triangle];
        const auto& m = normals[t];
        if (n[0] * m[0] + n[1] * m[1] + n[2] * m[2] < cosine) folds.push_back(key);
      }
    }
  }
  std::vector<float> segments;
  auto add = [&](std::uint64_t key) {
    const auto a = static_cast<std::uint32_t>(key >> 32), b = static_cast<std::uint32_t>(key & 0xFFFFFFFFu);
    segments.insert(segments.end(), &m_points[3 * std::size_t{a}], &m_points[3 * std::size_t{a}] + 3);
    segments.insert(segments.end(), &m_points[3 * std::size_t{b}], &m_points[3 * std::size_t{b}] + 3);
  };
  for (const auto& [key, use] : edges) {
    if (use.count != 2) add(key);
  }
  for (std::uint64_t key : folds) {
    if (edges.at(key).count == 2) add(key);
  }
  return segments;
}

}  // namespace qelt_gltf
