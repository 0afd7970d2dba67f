#ifndef QELT_STRING_TOKENIZER_H
#define QELT_STRING_TOKENIZER_H

#include <vector>

#include "QELTBaseExport.h"
#include "QELTString.h"

// Splits a string at every occurrence of one separator unit. Empty tokens are
// kept: a string with k separators has k + 1 tokens, and "" has one empty
// token.
class QELT_BASE_API QELTStringTokenizer {
 public:
  QELTStringTokenizer(const QELTString& text, char16_t separator);
  virtual ~QELTStringTokenizer();

  int GetTokenCount() const;
  // The token at `index`; the empty string outside [0, GetTokenCount()).
  QELTString GetToken(int index) const;

 private:
  QELTString m_text;
  std::vector<int> m_starts;  // start of each token; a token ends one unit before the next start
};

#endif  // QELT_STRING_TOKENIZER_H
