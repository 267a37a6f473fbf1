# check_exports.cmake: fails unless MODULE exports exactly DllCanUnloadNow, DllGetClassObject,
# DllRegisterServer and DllUnregisterServer. Run with -DMODULE=<file> -DLISTER=<nm or objdump>
# -DFORMAT=<elf or pe>.
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)

if(FORMAT STREQUAL "elf")
  execute_process(COMMAND ${LISTER} -D --defined-only ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  # "<address> <type> <name>" per dynamic symbol.
  string(REGEX MATCHALL "[0-9a-fA-F]+ [A-Za-z] [^\n]+" lines "${listing}")
  set(pattern "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
else()
  execute_process(COMMAND ${LISTER} -p ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  # "[   0] Name" lines of the export name table.
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*)" table "${listing}")
  string(REGEX MATCHALL "\\[[ 0-9]+\\] [^\n]+" lines "${CMAKE_MATCH_1}")
  set(pattern "^\\[[ 0-9]+\\] (.+)$")
endif()
if(failed)
  message(FATAL_ERROR "${LISTER} could not read ${MODULE}")
endif()

set(exported "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "${pattern}" "\\1" name "${line}")
  string(STRIP "${name}" name)
  list(APPEND exported "${name}")
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports [${exported}], not [${expected}]")
endif()
message(STATUS "${MODULE} exports ${exported}")
