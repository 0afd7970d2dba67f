// The offline viewer page: one HTML file that carries the viewer script
// (three.js bundled in) and the model as an embedded .glb, so that it opens
// from file:// with nothing fetched.
#ifndef QELT_VIEWER_PAGE_H
#define QELT_VIEWER_PAGE_H

#include <cstddef>
#include <string>
#include <string_view>

class QELTViewerPage {
 public:
  // False when this build was configured without the bundled viewer script
  // (node or the npm packages of viewer/ were missing); Compose then gives
  // an empty page.
  static bool IsAvailable();

  // The page is Prefix() + the .glb in base64 + Middle() + the page data
  // (JSON) + Suffix().
  static std::string_view Prefix();
  static std::string_view Middle();
  static std::string_view Suffix();

  // The whole page for `size` bytes of .glb at `glb` (null only with size 0)
  // and `data`, a JSON object of what the model file cannot carry:
  // {"notices": ["..."], "appliesTo": {"PID": ["ADVANCED_FACE #12", ...]}}.
  // Every "<" of `data` is written as the JSON escape for it (backslash,
  // u003c), so no text in it can end the script element that holds it. Returns the empty string when the page is
  // not available.
  //
  // With no .glb (size 0) and "modelFile": NAME in `data`, the page reads its
  // model from the file NAME beside it: fetched where the browser allows it,
  // else chosen or dropped by the user, whom the page asks for it.
  static std::string Compose(const unsigned char* glb, std::size_t size, const std::string& data = "{}");

  // Standard base64 with padding, in one pass; the page decodes it with atob.
  static void AppendBase64(const unsigned char* data, std::size_t size, std::string& out);
};

#endif  // QELT_VIEWER_PAGE_H
