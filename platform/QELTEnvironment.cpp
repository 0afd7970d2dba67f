/*
 * Reads an environment variable as a decimal int, storing the value only after every check has
 * passed.
 */
#include "QELTEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

QELTResult QELTEnvironment::GetVariable(const char* name, int& value) {
  if (!name) return QELT_E_NOT_FOUND;
  const char* text = std::getenv(name);
  if (!text) return QELT_E_NOT_FOUND;
  char* end = nullptr;
  // strtol reports overflow through errno but never resets it, so an older ERANGE would look like
  // a failure.
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return QELT_E_FAIL;
  while (IsBlank(*end)) ++end;
  if (*end != '\0') return QELT_E_FAIL;
  value = static_cast<int>(parsed);
  return QELT_S_OK;
}
