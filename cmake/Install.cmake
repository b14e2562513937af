# SPDX-License-Identifier: MIT
# Where an install puts things (GNUInstallDirs, so that a packager's
# -DCMAKE_INSTALL_*DIR and DESTDIR are followed), and the build tree's copy
# of the installed data folder, so that the programs find their data the
# same way in either: relative to their own folder (src/app/demo_files.h).
include(GNUInstallDirs)

# The documentation is the package's, share/doc/quillfen, not the project's
# "QuillFen", unless the packager names another folder.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/quillfen")
  GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()

# The programs' data folder (the demo, and the page qf export-web copies),
# and the way to it from the programs' folder, which they are built with.
set(QF_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/quillfen")
file(RELATIVE_PATH QF_DATA_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/quillfen")

# The build tree's data folder, where that way leads from tools/ (qf's
# folder; the viewer and the tests, a folder deeper, find it one up).
cmake_path(ABSOLUTE_PATH QF_DATA_FROM_PROGRAM BASE_DIRECTORY "${PROJECT_BINARY_DIR}/tools" NORMALIZE
           OUTPUT_VARIABLE QF_BUILD_DATA_DIR)
cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${QF_BUILD_DATA_DIR}" NORMALIZE data_inside)
if(NOT data_inside)
  message(WARNING "The data folder, ${QF_DATA_FROM_PROGRAM} from the programs' folder, leads out of the "
                  "build tree: the programs built here find the demo only through QUILLFEN_DATA_DIR.")
endif()

# The programs' modules (the video back end, which qf loads only when a run
# writes a video), the way to them from the programs' folder, and the build
# tree's copy, where that way leads from tools/.
set(QF_INSTALL_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/quillfen")
file(RELATIVE_PATH QF_MODULES_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/quillfen")
cmake_path(ABSOLUTE_PATH QF_MODULES_FROM_PROGRAM BASE_DIRECTORY "${PROJECT_BINARY_DIR}/tools" NORMALIZE
           OUTPUT_VARIABLE QF_BUILD_MODULE_DIR)

# Install rules that name no component go to the programs' package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

# qf_install_program(TARGET --qf|--viewer [SEE_ALSO_PAGE...]): the program
# installed into the programs' folder, and its manual pages and completions
# written into QF_CLI_DIR each time it is linked, from its own description of
# its command line (data/cli_files.py; data/CMakeLists.txt installs them), so
# that a build of the program alone leaves them matching it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QF_CLI_DIR "${PROJECT_BINARY_DIR}/data/cli")
function(qf_install_program target kind)
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT programs)
  set(arguments ${kind} $<TARGET_FILE:${target}>)
  foreach(page ${ARGN})
    list(APPEND arguments --see-also ${page})
  endforeach()
  set(generator "${PROJECT_SOURCE_DIR}/data/cli_files.py")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND Python3::Interpreter "${generator}" --out "${QF_CLI_DIR}" --version "${PROJECT_VERSION}"
            --data-folder "${QF_DATA_FROM_PROGRAM}" ${arguments}
    COMMENT "The manual pages and shell completions of ${target}"
    VERBATIM)
  # Linked again, and so described again, when the generator changes.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${generator}")
endfunction()

# qf_install_folder(VARIABLE FOLDER): the folder, absolute or under the
# prefix, as install(CODE) takes it when it installs files itself.
function(qf_install_folder variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    set(${variable} "\${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

# qf_install_data(FILE...): files installed into the data folder, and linked
# into the build tree's.
function(qf_install_data)
  install(FILES ${ARGN} DESTINATION "${QF_INSTALL_DATA_DIR}" COMPONENT programs)
  qf_link_build_data(${ARGN})
endfunction()

function(qf_link_build_data)
  file(MAKE_DIRECTORY "${QF_BUILD_DATA_DIR}")
  foreach(file ${ARGN})
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    cmake_path(GET file FILENAME name)
    file(CREATE_LINK "${file}" "${QF_BUILD_DATA_DIR}/${name}" SYMBOLIC)
  endforeach()
endfunction()

# The page, as the browser build (scripts/web) leaves it: its sources in web/
# and the module built from them in QF_WEB_PAGE. It is installed whole when
# the module is built, and left out with a warning when it is not (an
# install then has no qf export-web).
set(QF_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH
    "Folder of the page the browser build made (scripts/web), installed with the programs")
set(QF_WEB_PAGE_FILES
  "${PROJECT_SOURCE_DIR}/web/index.html" "${PROJECT_SOURCE_DIR}/web/quillfen.js"
  "${QF_WEB_PAGE}/qf_web.js" "${QF_WEB_PAGE}/qf_web.wasm")
qf_link_build_data(${QF_WEB_PAGE_FILES})
qf_install_folder(page_destination "${QF_INSTALL_DATA_DIR}")
install(CODE "
  set(page_files \"${QF_WEB_PAGE_FILES}\")
  set(page_built TRUE)
  foreach(file IN LISTS page_files)
    if(NOT EXISTS \"\${file}\")
      set(page_built FALSE)
    endif()
  endforeach()
  if(page_built)
    file(INSTALL DESTINATION \"${page_destination}\" TYPE FILE FILES \${page_files})
  else()
    message(WARNING \"The page is not built in ${QF_WEB_PAGE} (scripts/web builds it): it is not installed, \"
                    \"and the installed qf export-web needs --site.\")
  endif()"
  COMPONENT programs)
