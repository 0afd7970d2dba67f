#ifndef QELT_GLTF_FILE_H
#define QELT_GLTF_FILE_H

#include <string>
#include <utility>
#include <vector>

namespace qelt_gltf {

// Writes every (path, bytes) pair so that each path holds either its old
// content or the whole new one: each is written under a temporary name in
// its own folder, and only when all are written are they renamed into place.
// On failure nothing new is left behind and `error` names the path and the
// reason.
bool WriteFilesWhole(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);

}  // namespace qelt_gltf

#endif  // QELT_GLTF_FILE_H
