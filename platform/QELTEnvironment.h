#ifndef QELT_ENVIRONMENT_H
#define QELT_ENVIRONMENT_H

#include "QELTBaseExport.h"
#include "QELTResult.h"

// Read access to the process environment.
class QELT_BASE_API QELTEnvironment {
 public:
  // QELT_S_OK and the value when the variable `name` is set and reads as a
  // whole decimal integer in the range of int (surrounding blanks allowed);
  // otherwise QELT_E_NOT_FOUND (unset or null name) or QELT_E_FAIL (not an
  // integer), and `value` is left untouched.
  static QELTResult GetVariable(const char* name, int& value);
};

#endif  // QELT_ENVIRONMENT_H
