// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "model/mesh.h"

// The shade baked into each face: the renderer draws flat colours and knows
// no light, so without one every model is a flat silhouette.
namespace model {

struct Light {
  // Toward the light, in the usual model frame (x right, y up, z toward the
  // viewer): from the front, above and a little to the left, so that
  // the faces of a box turned to the viewer get three different shades.
  Vec3 direction{-1, 2, 3};
  double ambient = 0.3;  // the share of the colour a face turned away keeps
  bool enabled = true;
};

// Each face's colour, sRGB, components 0..1: the mean of its corners'
// colours (converted from linear light when the mesh holds that), lit by
// Lambert's law in linear light with the face's normal in the renderer's
// axes (the mesh already mapped).
std::vector<Rgb> FaceColors(const Mesh& mesh, const Light& light);

// The shade alone, 0..1, of a face with the given normal.
double Shade(Vec3 normal, const Light& light);

}  // namespace model
