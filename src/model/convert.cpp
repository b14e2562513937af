// SPDX-License-Identifier: MIT
#include "model/convert.h"

#include <cstdio>

#include "model/face_colors.h"
#include "model/placement.h"
#include "model/scene_text.h"
#include "model/texture_plan.h"
#include "model/winding.h"

namespace model {

// Runs the steps that make a mesh into scene text, each working on what the earlier ones left.
// Axes and winding are settled before the mesh is placed and its faces coloured, and the texture
// plans are ready before the face colours that depend on them. Convert changes its own by-value
// mesh, and the first step that fails ends it with false.
std::string ScaleText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool Convert(Mesh mesh, const ConvertOptions& options, Converted* out, std::string* error) {
  *out = Converted{};
  if (mesh.faces.empty()) {
    *error = "nothing to draw: the model has no faces";
    return false;
  }
  MapAxes(mesh, options.up, options.rotate);
  if (options.flip) FlipWinding(mesh);
  if (options.fixWinding) out->reversed = FixWinding(mesh);
  if (options.doubleSided) DoubleSide(mesh);
  Placement placement;
  // A failure from here on leaves in *out what the earlier steps wrote, such as the count of
  // reversed faces.
  if (!Place(mesh, options.scale, &placement, error)) return false;
  out->unitsPerModelUnit = placement.unitsPerModelUnit;
  std::vector<TexturePlan> plans = PlanTextures(mesh, options, out);
  std::vector<int8_t> faceShades;
  if (!MakeTexelFiles(mesh, options, plans, &faceShades, out, error)) return false;
  const std::vector<uint8_t> faceColors = FacePaletteIndices(mesh, options.light, plans, options.Colors());
  return WriteScene({mesh, placement, plans, faceShades, faceColors}, options, out, error);
}

}  // namespace model
