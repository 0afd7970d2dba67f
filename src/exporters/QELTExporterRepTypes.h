#ifndef QELT_EXPORTER_REP_TYPES_H
#define QELT_EXPORTER_REP_TYPES_H

#include "QELTMivor.h"

// The framework's representation types. Every source that deals with representations
// keeps its own file-local instance, built at load time; only the visualization type
// is used.
struct QELTExporterRepTypes {
  QELTRepType assembly{"Assembly"};
  QELTRepType brep{"BRep"};
  QELTRepType documentFeature{"DocumentFeature"};
  QELTRepType geometry{"Geometry"};
  QELTRepType header{"Header"};
  QELTRepType manufacturing{"Manufacturing"};
  QELTRepType mesh{"Mesh"};
  QELTRepType pmi{"PMI"};
  QELTRepType visualization{"Visualization"};
  QELTRepType visualizationHSF{"VisualizationHSF"};
};

#endif  // QELT_EXPORTER_REP_TYPES_H
