// SPDX-License-Identifier: MIT
#include "model/light.h"

#include <algorithm>
#include <cmath>

#include "model/axes.h"
#include "model/palette.h"
#include "model/winding.h"

namespace model {

// Lights each face as a whole: Shade makes a factor from a normal, and FaceColors multiplies it
// into the mean of the corner colours. The light's direction is put into the renderer's axes
// before it meets the normal, so the mesh must be mapped first. Averaging and shading happen in
// linear light, and the result is capped at 1 before it returns to sRGB.
double Shade(Vec3 normal, const Light& light) {
  if (!light.enabled) return 1;
  const Vec3 toward = FromViewerFrame(light.direction);
  const double lengths = std::sqrt(Dot(normal, normal) * Dot(toward, toward));
  // A zero normal or direction has no angle to measure and would divide by zero below; a NaN
  // length ends here too.
  if (!(lengths > 0)) return light.ambient;
  const double lambert = std::max(0.0, Dot(normal, toward) / lengths);
  // At 60 degrees from the light lambert is 0.5, so an ambient of 0.3 gives 0.3 + 0.7 * 0.5 =
  // 0.65.
  return light.ambient + (1 - light.ambient) * lambert;
}

std::vector<Rgb> FaceColors(const Mesh& mesh, const Light& light) {
  std::vector<Rgb> colors(mesh.faces.size());
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    float linear[3] = {0, 0, 0};
    for (const uint32_t corner : face.corners) {
      // A corner without a colour counts as white, the default of Rgb.
      const Rgb c = corner < mesh.colors.size() ? mesh.colors[corner] : Rgb{};
      const float in[3] = {c.r, c.g, c.b};
      for (int k = 0; k < 3; ++k) {
        const float v = std::clamp(in[k], 0.0f, 1.0f);
        linear[k] += (mesh.linearColors ? v : SrgbToLinear(v)) / 3;
      }
    }
    const auto shade = static_cast<float>(Shade(FaceNormal(mesh, face), light));
    colors[f] =
        Rgb{LinearToSrgb(std::min(1.0f, linear[0] * shade)), LinearToSrgb(std::min(1.0f, linear[1] * shade)),
            LinearToSrgb(std::min(1.0f, linear[2] * shade))};
  }
  return colors;
}

}  // namespace model
