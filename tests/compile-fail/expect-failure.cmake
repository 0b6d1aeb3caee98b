# SPDX-License-Identifier: MIT
# Compiles SOURCE with CXX (include folder INCLUDE) and passes only when the compiler refuses it
# with MESSAGE; a table check that let a bad table through would build it.
execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${INCLUDE} ${SOURCE}
                RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} built, but its table is wrong")
endif()
string(FIND "${errors}" "${MESSAGE}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE} failed for another reason than \"${MESSAGE}\":\n${errors}")
endif()
