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

include(CPack)
