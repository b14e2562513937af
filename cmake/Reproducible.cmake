# SPDX-License-Identifier: MIT
# The programs hold no path of the folders they were built in: file names in
# debug info and in __FILE__ are written relative to the source tree, and the
# build tree is ".", so that two builds of one commit in different folders
# give the same bytes. Of several maps that match a name the last one given
# is used: the build tree, when it lies inside the source tree, is "." all
# the same.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
