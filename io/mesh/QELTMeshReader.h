#ifndef QELT_MESH_READER_H
#define QELT_MESH_READER_H

// Reads a mesh file (OBJ, STL, PLY, 3MF, AMF, OFF, Collada, FBX, glTF, X3D,
// IFC, 3DS and the other formats Assimp imports) into a visualization model.
//
// What a successful Read leaves in the model:
// - The document unit where the format or the file states one: glTF and X3D
//   files are in metres, FBX files in the unit their UnitScaleFactor names,
//   Collada files in metres (Assimp applies their <unit> to the root node's
//   transform). Other files leave the document without a unit
//   (QELT_UNIT_NONE): their lengths are whatever the file's author meant.
// - The scene root "Root" with one child "Geometry", below it Assimp's node
//   tree: one node per Assimp node with its name and its transform (p' = M p
//   + t relative to its parent). A node never holds both children and
//   bodies, so the geometry of an Assimp node that also has children moves
//   to a first child leaf of the same name and the identity transform. The
//   model is +Z up: for formats that are +Y up (glTF, X3D, Collada as Assimp
//   delivers it, FBX with UpAxis Y) "Geometry" carries the rotation of +90
//   degrees about X that turns the file's +Y into +Z (QELTMeshReaderOptions::up
//   says otherwise for any file).
// - Bodies: the meshes a node references form its bodies, and nodes that
//   reference the same meshes share the same bodies (one body per distinct
//   set of Assimp meshes, held by every such node through the counting rule:
//   memory once per set).
//   - Triangles: a mesh body with one face (QELTDefaultVisualizationMesh) per
//     Assimp mesh: its points, its normals (the file's where present, else
//     area-weighted normals of the triangles around each point), one
//     triangle-list group of coordinate offsets, and the material's diffuse
//     colour (base colour where the material has no diffuse one) as 8-bit
//     sRGB, alpha from its opacity. A mesh with per-vertex colours instead
//     becomes one face per colour: each triangle takes the mean of its three
//     vertex colours in 8-bit sRGB, and the triangles of one colour form a
//     face of that colour; all faces of the mesh share its points and normals
//     arrays. Past kMaxVertexColourFaces colours the mesh keeps the material
//     colour and a warning says so.
//   - Lines: polylines over the mesh's points (segments that continue one
//     another are joined into one polyline), as edges of the node's mesh body
//     when it has one, else as the wires of a wire body; coloured like the
//     mesh.
//   - Points: a point set over the mesh's points in a point body.
//   Colours in glTF files are linear and are converted to sRGB; those of
//   every other format are taken as sRGB already.
// - Cameras: each Assimp camera as a capture (named like the camera) with a
//   perspective camera (vertical view angle in degrees) or an orthographic
//   one (zoom factor = the visible window height), its eye point, target and
//   up vector in the world frame below "Root", and a view of the same name
//   whose axis is the camera's view plane (eye, right, up).
// - A mesh without faces is a point cloud: a point set of all its points.
// Faces, lines and points that refer to points the mesh does not have, or to
// a point with a coordinate that is not finite, are skipped with a warning
// (QELTImportedModel::GetWarnings); such a point is stored as the origin, so
// the model holds finite numbers only. A file without a node tree gives an
// empty "Geometry" node and a warning; so does a file that yields no
// triangle, line or point.
//
// Formats with a road of their own:
// - STL (binary and ASCII) is read without Assimp, a block at a time: one
//   node and mesh body per solid (named after the solid, else the file), one
//   face per facet colour (the binary attribute's 15-bit colours, white
//   unless a "COLOR=" header names the default), the file's facet normals
//   (the winding's where a facet has none). A file whose size does not
//   match its triangle count, that ends inside a facet or holds a line that
//   is not STL fails with a message naming the line or the counts.
// - OBJ (and its MTL files) in UTF-16 is handed to Assimp as UTF-8.
// - PLY arrives indexed: its points are not joined.
//
// Read runs Assimp in the caller's process: a file that makes Assimp crash,
// loop or allocate without end takes the caller with it. A program that reads
// files it does not trust reads them in a child process with a time and
// memory limit, as qeltviz does. Read never throws and never prints: failures
// are reported through the result and `message`.

#include <string>
#include <vector>

#include "QELTBase.h"
#include "QELTIoExport.h"
#include "QELTProgress.h"
#include "QELTReaderRegistry.h"

class QELTImportedModel;

struct QELT_IO_API QELTMeshReaderOptions {
  // Merge points that have the same position, normal and colour: formats
  // that repeat a point per triangle corner shrink to their shared points.
  // STL and OBJ are joined on exactly equal values (one hash look-up per
  // corner), PLY not at all (it is indexed), other formats by Assimp's
  // JoinIdenticalVertices.
  bool joinIdenticalVertices = true;
  // Read the file's cameras as captures and views.
  bool readCameras = true;
  // Told "reading" as Assimp starts and "filling the model" once it is done.
  QELTProgress progress;
  // The file's up axis: kUpFromFile takes +Y for the formats that state it
  // (see above) and +Z for the others (OBJ, STL, PLY, ... state none);
  // kUpY and kUpZ say so for any file. A +Y file gets the rotation above.
  enum UpAxis { kUpFromFile, kUpY, kUpZ };
  UpAxis up = kUpFromFile;
};

class QELT_IO_API QELTMeshReader {
 public:
  // Faces one mesh may split into by its per-vertex colours.
  static constexpr int kMaxVertexColourFaces = 256;

  // Reads `path` into `model`, which must be new (nothing read into it yet).
  // Returns QELT_S_OK and leaves `message` empty on success (problems skipped
  // past are in model.GetWarnings()). Returns QELT_E_INVALID_ARGUMENT for a
  // null or empty path; QELT_E_NOT_FOUND when the file cannot be opened;
  // QELT_E_FAIL when Assimp cannot import it or the model cannot take it. On
  // failure `message` holds one line saying what failed (Assimp's own
  // message where it gives one), and the model may be partly filled (release
  // it).
  static QELTResult Read(const char* path, const QELTMeshReaderOptions& options, QELTImportedModel& model,
                         std::string& message);

  // The file extensions Read takes, lower case without the dot, as Assimp
  // lists them, less "stp" and "step" (STEP files belong to the STEP reader).
  static std::vector<std::string> Extensions();

  // The reader as a program's reader registry takes it: "mesh", Assimp and
  // its version, Extensions() at the generic priority, and the option "up"
  // (y or z: UpAxis) that Read through the description accepts.
  static QELTReaderDescription Description();
};

#endif  // QELT_MESH_READER_H
