# SPDX-License-Identifier: MIT
# Renders the demo scene for TURNS turns in the assets folder and compares
# the surface with the checked-in frame byte for byte. On a difference the
# new frame is kept beside the build for a person to look at.
execute_process(
  COMMAND ${QF} render --turns ${TURNS} --surface ${OUT}
  WORKING_DIRECTORY ${ASSETS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qf render exited with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the frame after ${TURNS} turns differs from ${EXPECTED}; the new one is ${OUT}")
endif()
