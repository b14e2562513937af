# SPDX-License-Identifier: MIT
# The .deb: `cpack -G DEB` in a build folder makes one package for each
# install component listed here, with the files its install rules name. The
# programs link the core statically, so their package depends only on the
# outside libraries, as dpkg-shlibdeps finds them; no homepage is named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "the QuillFen authors")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the QuillFen authors")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The package's programs without their debug information, as Debian ships
# them.
set(CPACK_STRIP_FILES ON)

# qf_debian_package(COMPONENT NAME SECTION DESCRIPTION): the install component
# packaged as NAME; the description's first line is its summary.
set(CPACK_COMPONENTS_ALL)
macro(qf_debian_package component name section description)
  string(TOUPPER "${component}" qf_component)
  list(APPEND CPACK_COMPONENTS_ALL ${component})
  set(CPACK_DEBIAN_${qf_component}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${qf_component}_PACKAGE_SECTION ${section})
  set(CPACK_DEBIAN_${qf_component}_DESCRIPTION "${description}")
endmacro()

qf_debian_package(programs quillfen graphics "3D viewer that draws every frame in software
QuillFen opens one window over a background photograph, loads a scene file
and turns one group of the scene a few degrees on every turn of its
animation. Every frame is drawn in software, into an 8-bit indexed surface
that is the same bytes on any machine.

The package holds the viewer, quillfen, and qf, the command-line tool that
checks, dumps and renders scenes without a window, makes scenes of model
files and publishes a scene as a folder any web server can serve; the demo
scene, the manual pages, shell completions and desktop integration.")

# The library, as a packager splits it: the shared library in a package of
# its own named by its SONAME, so that programs built against it pull in
# nothing else (the programs above link their own copy); what building
# against it takes in quillfen-dev; the Python module in python3-quillfen.
if(TARGET qf_library)
  qf_debian_package(library libquillfen${PROJECT_VERSION_MAJOR} libs "QuillFen's software-rendered frames for other programs
The shared library libquillfen.so.${PROJECT_VERSION_MAJOR}: scenes opened, imported or given as
text, pictures rendered into a program's own memory, views turned by their
caller, the same bytes as the qf program's.")
  qf_debian_package(development quillfen-dev libdevel "QuillFen's software-rendered frames for other programs: development files
The headers (<quillfen/quillfen.h>), the static library, the link to the
shared one, the CMake package (find_package(QuillFen)) and quillfen.pc.")
  qf_debian_package(python python3-quillfen python "QuillFen's software-rendered frames as NumPy arrays
The Python module quillfen: scenes opened or imported, pictures rendered as
NumPy arrays with the pixels of qf render, frames as an iterator.")
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
      "libquillfen${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION}), libpng-dev, libjpeg-dev, libassimp-dev, libmeshoptimizer-dev")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.11), python3 (<< 3.12), python3-numpy")
endif()

include(CPack)
