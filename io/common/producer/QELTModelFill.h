#ifndef QELT_MODEL_FILL_H
#define QELT_MODEL_FILL_H

// The rule every reader fills a model by: each call into the model is
// checked, and the first one the model refuses stops the fill. Require
// throws FillFailure naming what was refused; the reader's Read catches it
// at its boundary (no exception leaves a reader) and fails the read with
// that message, so a refused face or body never vanishes without a word.

#include <stdexcept>
#include <string>

#include "QELTBase.h"
#include "QELTIoText.h"

namespace qelt_io {

class FillFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws FillFailure("the model refused WHAT (0x...)") unless `result` is a
// success. `what` names the object in the reader's words: "a face of Part 1".
inline void Require(QELTResult result, const std::string& what) {
  if (!result.IsSuccess()) {
    throw FillFailure("the model refused " + what + Format(" (0x%lx)", static_cast<long>(result)));
  }
}

}  // namespace qelt_io

#endif  // QELT_MODEL_FILL_H
