// libFuzzer target: a PMI body built from arbitrary bytes — wires with any
// points, any line formats and any indices (small coordinate offsets mostly,
// raw ints sometimes), texts with or without placement and any number of cell
// separators — then resolved by its text queries. The sanitizers turn every
// out-of-range read, leak or undefined operation into a crash.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "QELTVisualizationRep.h"

namespace {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // The next bytes as a T, or T{} once the input is used up.
  template <typename T>
  T Next() {
    T value{};
    if (m_size >= sizeof(T)) {
      std::memcpy(&value, m_data, sizeof(T));
      m_data += sizeof(T);
      m_size -= sizeof(T);
    }
    return value;
  }

  // Mostly small whole coordinates, so that frames and orthogonal pieces
  // occur; sometimes any float, NaN and infinities included.
  float NextCoordinate() {
    if (Next<uint8_t>() < 200) return static_cast<float>(static_cast<int8_t>(Next<uint8_t>()));
    return Next<float>();
  }

  // Mostly a valid-looking coordinate offset, sometimes any int.
  int NextIndex() {
    const uint8_t choice = Next<uint8_t>();
    return choice < 240 ? 3 * (choice % 14) : Next<int>();
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

void AddWire(ByteReader& reader, QELTDefaultVisualizationPMIBody& body) {
  const int pointCount = reader.Next<uint8_t>() % 12;
  std::vector<float> coordinates(3 * static_cast<size_t>(pointCount) + 3);
  for (float& value : coordinates) value = reader.NextCoordinate();
  const int indexCount = reader.Next<uint8_t>() % 16;
  std::vector<int> indices(static_cast<size_t>(indexCount) + 1);
  for (int& index : indices) index = reader.NextIndex();
  const auto format =
      static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(reader.Next<uint8_t>() % 5);

  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  if (pointCount > 0) points->SetPoints(coordinates.data(), pointCount);
  QELTDefaultVisualizationLineDefinitionArrayHandle definition(new QELTDefaultVisualizationLineDefinitionArray);
  definition->SetLineDefinitionData(format, indices.data(), indexCount);
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  polyline->SetPolylineData(points, definition, nullptr, nullptr);
  body.AddWire(polyline);
}

void AddText(ByteReader& reader, QELTDefaultVisualizationPMIBody& body) {
  float anchor[3];
  float direction[3];
  float normal[3];
  for (float& value : anchor) value = reader.NextCoordinate();
  for (float& value : direction) value = reader.NextCoordinate();
  for (float& value : normal) value = reader.NextCoordinate();
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  if (reader.Next<uint8_t>() & 1) properties->SetTextProperties(anchor, direction, normal);
  std::u16string units;
  const int length = reader.Next<uint8_t>() % 10;
  for (int i = 0; i < length; ++i) units += (reader.Next<uint8_t>() & 1) ? u'\u25C6' : u'x';
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  text->SetText(QELTString(units.c_str()), properties, nullptr, nullptr);
  body.AddText(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader reader(data, size);
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  const int wires = reader.Next<uint8_t>() % 8;
  for (int i = 0; i < wires; ++i) AddWire(reader, *body);
  const int texts = reader.Next<uint8_t>() % 4;
  for (int i = 0; i < texts; ++i) AddText(reader, *body);

  int count = 0;
  body->GetTextCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    body->GetText(i, text);
  }
  return 0;
}
