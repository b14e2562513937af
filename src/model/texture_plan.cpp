// SPDX-License-Identifier: MIT
#include "model/texture_plan.h"

#include <algorithm>
#include <cmath>

#include "model/light.h"
#include "model/texels.h"
#include "model/winding.h"

namespace model {

namespace {

// Decides for each texture whether its faces are drawn from texel files or left to baked colours,
// then makes those files. PlanTextures runs first: it sizes and resamples the images within the
// texel budget, and MakeTexelFiles reads those plans and fills in their file indices. IsMapped is
// the gate between the two, so a face whose texture has no mapped plan keeps the top shade and
// gets no file. Files are shared through TexturePlan::files, with one slot for each shade level.
int FloorPowerOfTwo(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}

// Corners index positions and uvs alike, so a uvs list of any other length counts as no
// coordinates at all.
bool HasUvs(const Mesh& mesh) {
  return mesh.uvs.size() == mesh.positions.size();
}

}  // namespace

bool IsMapped(const Mesh& mesh, const std::vector<TexturePlan>& plans, const Face& face) {
  return HasUvs(mesh) && face.texture >= 0 && face.texture < static_cast<int32_t>(plans.size()) &&
         plans[face.texture].mapped;
}

std::vector<TexturePlan> PlanTextures(const Mesh& mesh, const ConvertOptions& options, Converted* out) {
  const bool hasUvs = HasUvs(mesh);
  std::vector<int64_t> users(mesh.textures.size(), 0);
  for (const Face& face : mesh.faces) {
    if (hasUvs && face.texture >= 0 && face.texture < static_cast<int32_t>(mesh.textures.size()))
      ++users[face.texture];
  }
  int used = 0;
  for (const int64_t n : users) used += n > 0 ? 1 : 0;
  std::vector<TexturePlan> plans(mesh.textures.size());
  for (size_t t = 0; t < mesh.textures.size(); ++t) {
    const Image& image = mesh.textures[t];
    if (users[t] == 0 || image.width <= 0 || image.height <= 0) continue;
    const int64_t share = options.texelBudget / std::max(used, 1);
    // A side set in the options is taken as it is; otherwise the image's side is rounded down to a
    // power of two (300 gives 256) and then clamped.
    int w = options.textureSide > 0
                ? options.textureSide
                : std::clamp(FloorPowerOfTwo(image.width), kMinTextureSide, kMaxTextureSide);
    int h = options.textureSide > 0
                ? options.textureSide
                : std::clamp(FloorPowerOfTwo(image.height), kMinTextureSide, kMaxTextureSide);
    // A face's buffer holds the rows down to its lowest point: half the
    // texture on average.
    while (users[t] * w * h / 2 > share && std::max(w, h) > kMinTextureSide) (w >= h ? w : h) /= 2;
    // The halving also stops once the longer side is down to kMinTextureSide, so the cost is
    // tested again. With 4 users and a share of 10000, 128 x 128 costs 32768, 64 x 128 costs 16384
    // and 64 x 64 costs 8192, which fits if the minimum lets it get there.
    if (users[t] * w * h / 2 > share) {
      ++out->texturesBaked;
      continue;
    }
    plans[t].mapped = true;
    plans[t].width = w;
    plans[t].height = h;
    plans[t].resampled = Resample(image, w, h);
    // Zero is a valid file index, so the slots need -1 to say that no file is made yet.
    plans[t].files.fill(-1);
    ++out->texturesMapped;
  }
  return plans;
}

bool MakeTexelFiles(const Mesh& mesh, const ConvertOptions& options, std::vector<TexturePlan>& plans,
                    std::vector<int8_t>* faceShades, Converted* out, std::string* error) {
  const double ambient = options.light.enabled ? options.light.ambient : 1;
  faceShades->assign(mesh.faces.size(), kShadeLevels - 1);
  for (size_t f = 0; f < mesh.faces.size(); ++f) {
    const Face& face = mesh.faces[f];
    if (!IsMapped(mesh, plans, face)) continue;
    TexturePlan& plan = plans[face.texture];
    const double shade = Shade(FaceNormal(mesh, face), options.light);
    // The light above ambient is spread over the levels: ambient 0.2 and shade 0.6 land halfway.
    // Full ambient is taken apart because 1 - ambient would divide by zero.
    const int level =
        ambient >= 1 ? kShadeLevels - 1
                     : static_cast<int>(std::lround((shade - ambient) / (1 - ambient) * (kShadeLevels - 1)));
    const auto faceShade = static_cast<int8_t>(std::clamp(level, 0, kShadeLevels - 1));
    (*faceShades)[f] = faceShade;
    // A reference into the plan: the index stored through it below is what later faces of the same
    // texture and shade find.
    int& file = plan.files[faceShade];
    if (file >= 0) continue;
    TexelFile texels;
    texels.name = options.texelStem + "-" + std::to_string(out->texelFiles.size() + 1) + ".raw";
    if (texels.name.size() > kMaxPrefixName) {
      *error = "the texel file name " + texels.name + " is longer than the " +
               std::to_string(kMaxPrefixName) + " characters a scene file can name: choose a shorter -o";
      return false;
    }
    texels.width = plan.width;
    texels.height = plan.height;
    // The light is worked back from the rounded level, not from this face's own shade, since every
    // face of that level shares the file.
    const auto lit = static_cast<float>(ambient + (1 - ambient) * faceShade / (kShadeLevels - 1));
    texels.texels =
        ToPalette(lit >= 1 ? plan.resampled : Shaded(plan.resampled, lit), options.dither, options.Colors());
    file = static_cast<int>(out->texelFiles.size());
    out->texelFiles.push_back(std::move(texels));
  }
  return true;
}

std::array<Uv, 3> FaceUvs(const Mesh& mesh, const Face& face, bool* clamped) {
  std::array<Uv, 3> uv{};
  for (int i = 0; i < 3; ++i) uv[i] = mesh.uvs[face.corners[i]];
  float uMin = uv[0].u, vMin = uv[0].v;
  for (const Uv& t : uv) {
    uMin = std::min(uMin, t.u);
    vMin = std::min(vMin, t.v);
  }
  // Whole repeats only, so the texture does not shift: u from 2.25 to 2.75 becomes 0.25 to 0.75,
  // and -0.25 becomes 0.75. From 0.75 to 1.5 nothing moves, 1.5 is cut to 1 and *clamped is set.
  const float du = std::floor(uMin), dv = std::floor(vMin);
  *clamped = false;
  for (Uv& t : uv) {
    const Uv moved{t.u - du, t.v - dv};
    t.u = std::clamp(moved.u, 0.0f, 1.0f);
    t.v = std::clamp(moved.v, 0.0f, 1.0f);
    *clamped = *clamped || t.u != moved.u || t.v != moved.v;
  }
  return uv;
}

}  // namespace model
