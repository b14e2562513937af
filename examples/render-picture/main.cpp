// SPDX-License-Identifier: MIT
// render-picture: a scene's picture as `qf render SCENE --png` takes it,
// from a program of one's own built against the installed library.
//   render-picture SCENE PICTURE.png [WIDTH HEIGHT]
#include <quillfen/quillfen.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: render-picture SCENE PICTURE.png [WIDTH HEIGHT]\n");
    return 2;
  }
  try {
    const quillfen::Scene scene = quillfen::Scene::Open(argv[1]);
    for (const quillfen::Warning& warning : scene.Warnings())
      std::fprintf(stderr, "%s:%lld: warning: %s\n", warning.file.c_str(),
                   static_cast<long long>(warning.line), warning.text.c_str());
    quillfen::Options options = scene.Defaults();
    if (argc == 5) {
      options.width = std::atoi(argv[3]);
      options.height = std::atoi(argv[4]);
    }
    scene.Render(options).SavePng(argv[2]);
    std::printf("%s: %dx%d, QuillFen %s\n", argv[2], options.width, options.height,
                quillfen::version().c_str());
  } catch (const quillfen::Error& error) {
    std::fprintf(stderr, "render-picture: %s\n", error.what());
    return 2;
  }
  return 0;
}
