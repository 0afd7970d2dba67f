// Stands in for the generated page parts when the build has no node or no
// npm packages for viewer/: the page is reported as not available.
#include "QELTViewerPage.h"

bool QELTViewerPage::IsAvailable() { return false; }
std::string_view QELTViewerPage::Prefix() { return {}; }
std::string_view QELTViewerPage::Middle() { return {}; }
std::string_view QELTViewerPage::Suffix() { return {}; }
