#ifndef QELT_RESULT_H
#define QELT_RESULT_H

// Result codes shared by the whole toolkit. 0 is success; every other value is
// a failure.
constexpr long QELT_S_OK = 0x0;
constexpr long QELT_E_FAIL = 0x1000001;
constexpr long QELT_E_NOT_IMPLEMENTED = 0x1000005;
constexpr long QELT_E_NOT_FOUND = 0x1000008;
constexpr long QELT_E_INVALID_ARGUMENT = 0x100000b;

// A result code passed by value. Converts to and from long so that results can
// be compared against the codes above directly.
class QELTResult {
 public:
  QELTResult(long code = QELT_S_OK) : m_code(code) {}

  QELTResult& operator=(long code) {
    m_code = code;
    return *this;
  }

  // Accumulates another result: the combination fails when either part
  // failed; the first failure code seen is kept.
  QELTResult& operator&=(const QELTResult& other) {
    if (m_code == QELT_S_OK) m_code = other.m_code;
    return *this;
  }

  bool IsSuccess() const { return m_code == QELT_S_OK; }
  operator long() const { return m_code; }

 private:
  long m_code;
};

#endif  // QELT_RESULT_H
