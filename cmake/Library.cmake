# SPDX-License-Identifier: MIT
# The library: QuillFen's frames in a program of one's own. Its public
# headers (src/library/include/quillfen/), the shared library with a versioned SONAME
# and the static one (src/library/), the CMake package (find_package(QuillFen
# 0.2), QuillFen::quillfen) and quillfen.pc, installed through
# GNUInstallDirs, and the Python module over it (python/). The install
# components are the .deb's packages (cmake/Package.cmake):
#   library      libquillfen.so.MAJOR, what programs built against it run with
#   development  the headers, the link, the static library, the CMake
#                package and the pkg-config file
#   python       the Python module, in Debian's interpreter's site folder
option(QF_BUILD_LIBRARY "Build the library, its CMake package and its Python module" ON)
if(NOT QF_BUILD_LIBRARY)
  return()
endif()
include(CMakePackageConfigHelpers)

configure_file("${PROJECT_SOURCE_DIR}/src/library/include/quillfen/version.h.in"
               "${PROJECT_BINARY_DIR}/include/quillfen/version.h" @ONLY)
# A shared library is not executable on Debian (0644); its link and the
# static library go with the headers.
set(QF_LIBRARY_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
add_subdirectory("${PROJECT_SOURCE_DIR}/src/library" "${PROJECT_BINARY_DIR}/src/library")
add_subdirectory("${PROJECT_SOURCE_DIR}/python" "${PROJECT_BINARY_DIR}/python")
set(QF_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/QuillFen")
install(TARGETS qf_library EXPORT QuillFenTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" PERMISSIONS ${QF_LIBRARY_FILE_MODE}
          COMPONENT library NAMELINK_COMPONENT development)
install(TARGETS qf_library_static EXPORT QuillFenStaticTargets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT development)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/src/library/include/quillfen" DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        COMPONENT development FILES_MATCHING PATTERN "*.h")
install(FILES "${PROJECT_BINARY_DIR}/include/quillfen/version.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/quillfen" COMPONENT development)
install(EXPORT QuillFenTargets NAMESPACE QuillFen:: DESTINATION "${QF_CMAKE_PACKAGE_DIR}" COMPONENT development)
install(EXPORT QuillFenStaticTargets NAMESPACE QuillFen:: DESTINATION "${QF_CMAKE_PACKAGE_DIR}"
        COMPONENT development)

# The package is found by version: a 0.2 program builds against any later
# 0.x, which keeps the API and the SONAME; a change that breaks them is a
# new major version.
configure_package_config_file("${PROJECT_SOURCE_DIR}/cmake/QuillFenConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/cmake/QuillFenConfig.cmake" INSTALL_DESTINATION "${QF_CMAKE_PACKAGE_DIR}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/cmake/QuillFenConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/cmake/QuillFenConfig.cmake" "${PROJECT_BINARY_DIR}/cmake/QuillFenConfigVersion.cmake"
        DESTINATION "${QF_CMAKE_PACKAGE_DIR}" COMPONENT development)

# quillfen.pc finds its prefix from its own folder, so that it holds under
# any DESTDIR and in the .deb, whose prefix is chosen when it is made.
set(QF_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH QF_PREFIX_FROM_PKGCONFIG "${CMAKE_INSTALL_PREFIX}/${QF_PKGCONFIG_DIR}" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" QF_PREFIX_FROM_PKGCONFIG "${QF_PREFIX_FROM_PKGCONFIG}")
configure_file("${PROJECT_SOURCE_DIR}/cmake/quillfen.pc.in" "${PROJECT_BINARY_DIR}/cmake/quillfen.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/cmake/quillfen.pc" DESTINATION "${QF_PKGCONFIG_DIR}" COMPONENT development)
