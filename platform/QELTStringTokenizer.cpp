/*
 * Scans the text once to record where tokens start, then cuts each token out of its own copy on
 * demand.
 */
#include "QELTStringTokenizer.h"

QELTStringTokenizer::QELTStringTokenizer(const QELTString& text, char16_t separator) : m_text(text) {
  m_starts.push_back(0);
  const char16_t* units = m_text.GetData();
  const int length = m_text.length();
  for (int i = 0; i < length; ++i) {
    if (units[i] == separator) m_starts.push_back(i + 1);
  }
}

QELTStringTokenizer::~QELTStringTokenizer() = default;

int QELTStringTokenizer::GetTokenCount() const { return static_cast<int>(m_starts.size()); }

QELTString QELTStringTokenizer::GetToken(int index) const {
  if (index < 0 || index >= GetTokenCount()) return QELTString();
  const int start = m_starts[static_cast<size_t>(index)];
  // For "a,,b" the starts are 0, 2 and 3, so token 1 runs from 2 to 3 - 1 and is empty; the last
  // token ends with the text.
  const int end = index + 1 < GetTokenCount() ? m_starts[static_cast<size_t>(index) + 1] - 1 : m_text.length();
  return m_text.Substring(start, end - start);
}
