# SPDX-License-Identifier: MIT
# cmake -DLIBRARY=... -DHEADER=... -DSONAME=... -DNM=nm -DREADELF=readelf [-DSANITIZED=ON]
#       -P check_library.cmake
#
# The shared library's dynamic symbol table holds exactly the functions the
# public header marks ORV_API (plus the version node they are bound to), its
# SONAME is the one given, and it needs nothing beyond the C and C++ runtimes.
cmake_minimum_required(VERSION 3.20)
foreach(var LIBRARY HEADER SONAME NM READELF)
  if(NOT ${var})
    message(FATAL_ERROR "check_library: ${var} not given")
  endif()
endforeach()

file(READ "${HEADER}" header)
string(REGEX MATCHALL "ORV_API[^;(]*[ *](ORV[A-Za-z0-9_]+)[ \t]*\\(" decls "${header}")
set(declared "")
foreach(decl IN LISTS decls)
  string(REGEX REPLACE ".*[ *](ORV[A-Za-z0-9_]+)[ \t]*\\($" "\\1" name "${decl}")
  list(APPEND declared "${name}")
endforeach()
if(NOT declared)
  message(FATAL_ERROR "no ORV_API function found in ${HEADER}")
endif()

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" nm_lines "${nm_out}")
set(defined "")
set(problems "")
foreach(line IN LISTS nm_lines)
  if(line MATCHES "^[0-9a-fA-F]* *([A-Za-z]) ([^@ ]+)(@.*)?$")
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    if(kind STREQUAL "A" AND name MATCHES "^ORVTYPE_[0-9]+(\\.[0-9]+)?$")
      continue()  # a version node
    endif()
    if(NOT kind STREQUAL "T" OR NOT name IN_LIST declared)
      list(APPEND problems "unexpected export: ${line}")
    endif()
    list(APPEND defined "${name}")
  endif()
endforeach()
foreach(name IN LISTS declared)
  if(NOT name IN_LIST defined)
    list(APPEND problems "declared but not exported: ${name}")
  endif()
endforeach()

execute_process(COMMAND "${READELF}" -d "${LIBRARY}"
  OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dyn}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" lib "${entry}")
  if(SANITIZED AND lib MATCHES "^lib(a|ub)san\\.so\\.[0-9]+$")
    continue()  # a sanitizer build needs its runtimes
  endif()
  if(NOT lib MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|libgcc_s\\.so\\.1|libstdc\\+\\+\\.so\\.6|ld-linux[-a-z0-9_.]*\\.so\\.[0-9]+)$")
    list(APPEND problems "needs a library beyond the C and C++ runtimes: ${lib}")
  endif()
endforeach()
string(REPLACE "." "\\." soname_re "${SONAME}")
if(NOT dyn MATCHES "\\(SONAME\\)[^[]*\\[${soname_re}\\]")
  list(APPEND problems "SONAME is not ${SONAME}")
endif()

if(problems)
  string(REPLACE ";" "\n  " text "${problems}")
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
list(JOIN declared " " names)
message(STATUS "exports exactly: ${names}")
