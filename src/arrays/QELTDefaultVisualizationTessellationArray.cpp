#include "QELTDefaultVisualizationTessellationArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr int kMinimumGroupSize = 3;

constexpr std::size_t RoundedUp(std::size_t bytes) {
  return (bytes + QELT_ARRAY_STORAGE_ALIGNMENT - 1) / QELT_ARRAY_STORAGE_ALIGNMENT * QELT_ARRAY_STORAGE_ALIGNMENT;
}

// A group that the array copied: the index array object with its indices
// behind it, and behind those optional room for more, in one allocation that
// deleting the group frees. A mesh's tessellation usually holds one small
// group, so this saves it an allocation for the object and one for the
// indices; the first group's extra room also holds the first storage of the
// group and format lists.
class CopiedGroup final : public QELTDynamicArray<int> {
 public:
  // A group holding indices[0 .. count-1] (count >= 1) and `roomBytes` more
  // bytes at `room` (16-byte aligned; null when roomBytes is 0). Null when
  // memory is exhausted or the block would take half the address space.
  static CopiedGroup* Create(const int* indices, int count, std::size_t roomBytes, void*& room) {
    room = nullptr;
    const std::size_t indexBytes = StorageBytes(count);
    if (indexBytes == 0 || indexBytes > SIZE_MAX / 4 || roomBytes > SIZE_MAX / 4) return nullptr;
    const std::size_t roomOffset = kObjectBytes + RoundedUp(indexBytes);
    auto* group = new (Block{roomOffset + roomBytes}) CopiedGroup(indices, count);
    if (group && roomBytes > 0) room = reinterpret_cast<char*>(group) + roomOffset;
    return group;
  }

  // Frees the whole block (the index storage and the extra room with it).
  static void operator delete(void* block) { std::free(block); }

 private:
  struct Block {
    std::size_t bytes;
  };
  static constexpr std::size_t kObjectBytes = RoundedUp(sizeof(QELTDynamicArray<int>));

  static void* operator new(std::size_t, Block block) noexcept { return std::malloc(block.bytes); }
  static void operator delete(void* block, Block) { std::free(block); }

  // A block that malloc aligns for any object takes the indices in place; were
  // it not aligned for array storage, they would go to storage of their own.
  CopiedGroup(const int* indices, int count) {
    UseStorage(reinterpret_cast<char*>(this) + kObjectBytes, count);
    Append(indices, count);
  }
};
static_assert(sizeof(CopiedGroup) == sizeof(QELTDynamicArray<int>), "a copied group is an index array");

// The first storage of the group list and, from this offset on, of the
// format list, in the first copied group's block.
std::size_t FormatListOffset() { return RoundedUp(QELTDynamicArray<QELTDynamicArray<int>*>::StorageBytes(1)); }
std::size_t ListRoomBytes() { return FormatListOffset() + QELTDynamicArray<int>::StorageBytes(1); }

// Makes room for one more element. A full array doubles its capacity, so that
// a long series of adds moves each list only a logarithmic number of times;
// reserving exactly one more would move both lists on every add.
template <typename T>
bool ReserveOneMore(QELTDynamicArray<T>& array) {
  const int count = array.Count();
  if (count < array.Capacity()) return true;
  if (count == INT_MAX) return false;
  const int doubled = count > INT_MAX / 2 ? INT_MAX : 2 * count;
  return array.Reserve(doubled > count ? doubled : count + 1);
}

}  // namespace

QELTDefaultVisualizationTessellationArray::QELTDefaultVisualizationTessellationArray() = default;

QELTDefaultVisualizationTessellationArray::~QELTDefaultVisualizationTessellationArray() {
  // The first group's block may hold the lists' storage, so it goes after them.
  QELTDynamicArray<int>* first = m_groups.Count() > 0 ? m_groups[0] : nullptr;
  for (int i = 1; i < m_groups.Count(); ++i) delete m_groups[i];
  m_groups.Reset();
  m_formats.Reset();
  delete first;
}

QELTResult QELTDefaultVisualizationTessellationArray::GetTessellationCount(int& count) const {
  count = m_groups.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTessellationArray::GetTessellationData(int index,
                                                                          QELTVisualizationTessellationFormat& format,
                                                                          const int*& indices, int& count) const {
  format = QELT_VIS_TESSELLATION_FORMAT_NONE;
  indices = nullptr;
  count = 0;
  if (m_groups.Count() == 0 || m_formats.Count() != m_groups.Count()) return QELT_E_FAIL;
  if (index < 0 || index >= m_groups.Count()) return QELT_E_INVALID_ARGUMENT;
  const QELTDynamicArray<int>* group = m_groups[index];
  if (!group) return QELT_E_FAIL;
  count = group->Count();
  indices = group->Data();
  format = static_cast<QELTVisualizationTessellationFormat>(m_formats[index]);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTessellationArray::AddTessellationData(QELTVisualizationTessellationFormat format,
                                                                          QELTDynamicArray<int>* indices) {
  if (format == QELT_VIS_TESSELLATION_FORMAT_NONE || !indices || indices->Count() < kMinimumGroupSize) {
    return QELT_E_INVALID_ARGUMENT;
  }
  return AppendGroup(format, indices);
}

QELTResult QELTDefaultVisualizationTessellationArray::AddTessellationData(QELTVisualizationTessellationFormat format,
                                                                          int* const indices, int count) {
  if (format == QELT_VIS_TESSELLATION_FORMAT_NONE || !indices || count < kMinimumGroupSize) {
    return QELT_E_INVALID_ARGUMENT;
  }
  // Lists without storage (before the first group) start in the group's block.
  const bool listsInGroup = m_groups.Capacity() == 0 && m_formats.Capacity() == 0;
  void* listRoom = nullptr;
  CopiedGroup* group = CopiedGroup::Create(indices, count, listsInGroup ? ListRoomBytes() : 0, listRoom);
  if (!group || group->Count() != count) {
    delete group;
    return QELT_E_FAIL;
  }
  if (listRoom) {
    m_groups.UseStorage(listRoom, 1);
    m_formats.UseStorage(static_cast<char*>(listRoom) + FormatListOffset(), 1);
  }
  const QELTResult result = AppendGroup(format, group);
  if (!result.IsSuccess()) {
    // The lists held no storage before; none of them may keep the group's.
    if (listRoom) {
      m_groups.Reset();
      m_formats.Reset();
    }
    delete group;
  }
  return result;
}

QELTResult QELTDefaultVisualizationTessellationArray::AppendGroup(QELTVisualizationTessellationFormat format,
                                                                  QELTDynamicArray<int>* group) {
  // Room for both entries first, so that the two lists never differ in length.
  if (!ReserveOneMore(m_groups) || !ReserveOneMore(m_formats)) return QELT_E_FAIL;
  m_groups.Add(group);
  m_formats.Add(format);
  return QELT_S_OK;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationTessellationArrayHandle);
