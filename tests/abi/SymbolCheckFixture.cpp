// A library that exports what the symbol check must refuse: a free function,
// a global variable and a class that no published header declares. The test
// QELTSymbolCheckCatchesFaults runs the check on it and expects each of them
// to be reported.
#include "QELTVisualizationRep.h"

#define QELT_FIXTURE_EXPORT __attribute__((visibility("default")))

QELT_FIXTURE_EXPORT int QELTFixtureFreeFunction(int value) { return value + 1; }

QELT_FIXTURE_EXPORT int qeltFixtureGlobal = 0;

class QELT_FIXTURE_EXPORT QELTFixtureUnpublishedColor : public QELTDefaultVisualizationColor {
 public:
  ~QELTFixtureUnpublishedColor() override;
};

QELTFixtureUnpublishedColor::~QELTFixtureUnpublishedColor() = default;
