# SPDX-License-Identifier: MIT
# Every target of the project gets the same warnings and the same floating
# point rules. Frames are compared byte for byte between compilers and
# optimisation levels, so the compiler may never fuse a multiply and an add
# (or keep wider intermediates) behind our back.
add_compile_options(-Wall -Wextra -Wpedantic -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "i.86")
  add_compile_options(-mfpmath=sse -msse2)
endif()
if(QF_WERROR)
  add_compile_options(-Werror)
endif()
