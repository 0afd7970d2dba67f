#ifndef QELT_SRC_MODEL_UNSET_H
#define QELT_SRC_MODEL_UNSET_H

#include <limits>

namespace qelt_model {

// Marks a float value that was never set (a coordinate, a direction, a factor). Every class that
// stores or tests for "unset" uses this one value, so that a value copied from one object to
// another (text properties into the PMI body's buffers, a bounding volume into its copy) stays
// unset.
constexpr float kUnset = std::numeric_limits<float>::max();

}  // namespace qelt_model

#endif  // QELT_SRC_MODEL_UNSET_H
