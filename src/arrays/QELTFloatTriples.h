#ifndef QELT_SRC_ARRAYS_FLOAT_TRIPLES_H
#define QELT_SRC_ARRAYS_FLOAT_TRIPLES_H

#include <climits>

#include "QELTBase.h"

// The shared behaviour of the points and normals arrays, whose storage is one
// flat float block of x, y, z triples and whose counts are triple counts.
namespace qelt_arrays {

// Appends `count` triples from `source` in one block copy. Refuses, leaving
// the block unchanged, a null source, a non-positive count, and a count whose
// floats would push the block's length past INT_MAX.
inline QELTResult Append(QELTDynamicArray<float>& block, const float* source, int count) {
  if (!source || count <= 0) return QELT_E_INVALID_ARGUMENT;
  if (count > (INT_MAX - block.Count()) / 3) return QELT_E_INVALID_ARGUMENT;
  return block.Append(source, 3 * count) ? QELT_S_OK : QELT_E_FAIL;
}

// Writes null and 0 first, then the block's address and its triple count.
inline QELTResult Read(const QELTDynamicArray<float>& block, const float*& data, int& count) {
  data = nullptr;
  count = 0;
  if (block.Count() == 0) return QELT_E_FAIL;
  data = block.Data();
  count = block.Count() / 3;
  return QELT_S_OK;
}

}  // namespace qelt_arrays

#endif  // QELT_SRC_ARRAYS_FLOAT_TRIPLES_H
