# SPDX-License-Identifier: MIT
# Install layout, the CMake package and pkg-config files, and the Python
# module (debian/ packs them). Included at the end of the top CMakeLists.txt, once
# every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(ORV_INSTALL_PYTHON "Install the Python module" ON)
set(ORV_PYTHON_INSTALL_DIR "" CACHE STRING
    "Where the Python module is installed, relative to the prefix (empty: where Debian's python3 looks)")

set(ORV_CMAKE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/orvtype")
set(ORV_GENERATED "${PROJECT_BINARY_DIR}/packaging")

# Only the ORV* functions are in the dynamic symbol table, under one version
# node, whatever the objects or a static runtime piece might leave visible.
if(NOT APPLE AND NOT WIN32)
  set(ORV_VERSION_SCRIPT "${PROJECT_SOURCE_DIR}/cmake/orvtype.map")
  target_link_options(orvtype PRIVATE "-Wl,--version-script=${ORV_VERSION_SCRIPT}")
  set_property(TARGET orvtype APPEND PROPERTY LINK_DEPENDS "${ORV_VERSION_SCRIPT}")
endif()

# --- the libraries, the header and the exported targets
install(TARGETS orvtype orvtype_static
  EXPORT orvtypeTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES "${PROJECT_SOURCE_DIR}/include/orvtype/orvtype.h"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvtype)
# liborvtype-archive, where it is built: the shared library, its header and
# its pkg-config file (a separate package, as it needs libarchive).
if(TARGET orvtype_archive)
  install(TARGETS orvtype_archive LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES "${PROJECT_SOURCE_DIR}/include/orvtype/orvtype_archive.h"
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orvtype)
endif()
install(EXPORT orvtypeTargets
  NAMESPACE orvtype::
  FILE orvtypeTargets.cmake
  DESTINATION ${ORV_CMAKE_INSTALL_DIR})
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/orvtypeConfig.cmake.in"
  "${ORV_GENERATED}/orvtypeConfig.cmake"
  INSTALL_DESTINATION ${ORV_CMAKE_INSTALL_DIR})
write_basic_package_version_file("${ORV_GENERATED}/orvtypeConfigVersion.cmake"
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES "${ORV_GENERATED}/orvtypeConfig.cmake" "${ORV_GENERATED}/orvtypeConfigVersion.cmake"
  DESTINATION ${ORV_CMAKE_INSTALL_DIR})

# --- pkg-config: written at install time, so that the paths in it are those
# of the prefix actually installed to (cmake --install --prefix).
set(ORV_PC_PREFIX "@ORV_PC_PREFIX@")
set(ORV_PC_LIBDIR "@ORV_PC_LIBDIR@")
set(ORV_PC_INCLUDEDIR "@ORV_PC_INCLUDEDIR@")
configure_file("${PROJECT_SOURCE_DIR}/cmake/orvtype.pc.in" "${ORV_GENERATED}/orvtype.pc.in" @ONLY)
install(CODE "
  set(ORV_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  if(IS_ABSOLUTE \"\${libdir}\")
    set(ORV_PC_LIBDIR \"\${libdir}\")
  else()
    set(ORV_PC_LIBDIR \"\\\${prefix}/\${libdir}\")
  endif()
  if(IS_ABSOLUTE \"\${includedir}\")
    set(ORV_PC_INCLUDEDIR \"\${includedir}\")
  else()
    set(ORV_PC_INCLUDEDIR \"\\\${prefix}/\${includedir}\")
  endif()
  configure_file(\"${ORV_GENERATED}/orvtype.pc.in\" \"${ORV_GENERATED}/orvtype.pc\" @ONLY)
  if(EXISTS \"${ORV_GENERATED}/orvtype-archive.pc.in\")
    configure_file(\"${ORV_GENERATED}/orvtype-archive.pc.in\" \"${ORV_GENERATED}/orvtype-archive.pc\" @ONLY)
  endif()
")
install(FILES "${ORV_GENERATED}/orvtype.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET orvtype_archive)
  configure_file("${PROJECT_SOURCE_DIR}/cmake/orvtype-archive.pc.in" "${ORV_GENERATED}/orvtype-archive.pc.in" @ONLY)
  install(FILES "${ORV_GENERATED}/orvtype-archive.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# --- the tool and its manual page (any section-1 page under cli/, gzipped
# where gzip exists)
if(TARGET orvtype_cli)
  install(TARGETS orvtype_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  file(GLOB ORV_MAN_PAGES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cli/*.1")
  find_program(ORV_GZIP gzip)
  set(ORV_MAN_OUTPUTS "")
  foreach(page IN LISTS ORV_MAN_PAGES)
    get_filename_component(name "${page}" NAME)
    if(ORV_GZIP)
      set(out "${ORV_GENERATED}/${name}.gz")
      add_custom_command(OUTPUT "${out}"
        COMMAND "${ORV_GZIP}" -9 -n -c "${page}" > "${out}"
        DEPENDS "${page}" VERBATIM)
      list(APPEND ORV_MAN_OUTPUTS "${out}")
    else()
      list(APPEND ORV_MAN_OUTPUTS "${page}")
    endif()
  endforeach()
  if(ORV_MAN_OUTPUTS)
    add_custom_target(orvtype_man ALL DEPENDS ${ORV_MAN_OUTPUTS})
    install(FILES ${ORV_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README links into docs/: installed beside it, the links still lead there.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

# --- the Python module, with a note of where the library lies relative to it.
# Debian's python3 looks in lib/python3/dist-packages under /usr and in
# lib/python3.X/dist-packages under any other prefix (/usr/local), so the
# folder is chosen at install time, when the prefix is known.
if(ORV_INSTALL_PYTHON)
  set(ORV_PYTHON_MINOR "")
  find_program(ORV_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(ORV_SYSTEM_PYTHON)
    execute_process(COMMAND "${ORV_SYSTEM_PYTHON}" -c "import sys; print('%d.%d' % sys.version_info[:2])"
      OUTPUT_VARIABLE ORV_PYTHON_MINOR OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT ORV_PYTHON_MINOR AND NOT ORV_PYTHON_INSTALL_DIR)
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_FOUND)
      set(ORV_PYTHON_MINOR "${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}")
    endif()
  endif()
  # Where the shared library is installed: a DLL goes beside the programs.
  if(WIN32)
    set(ORV_SHARED_LIBRARY_DIR ${CMAKE_INSTALL_BINDIR})
  else()
    set(ORV_SHARED_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR})
  endif()
  file(GLOB ORV_PY_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/python/orvtype/*.py")
  list(TRANSFORM ORV_PY_SOURCES PREPEND "\"")
  list(TRANSFORM ORV_PY_SOURCES APPEND "\"")
  list(JOIN ORV_PY_SOURCES " " ORV_PY_SOURCES)
  install(CODE "
    set(pydir \"${ORV_PYTHON_INSTALL_DIR}\")
    if(NOT pydir)
      if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR NOT \"${ORV_PYTHON_MINOR}\")
        set(pydir lib/python3/dist-packages)
      else()
        set(pydir lib/python${ORV_PYTHON_MINOR}/dist-packages)
      endif()
    endif()
    set(libdir \"${ORV_SHARED_LIBRARY_DIR}\")
    if(IS_ABSOLUTE \"\${pydir}\" OR IS_ABSOLUTE \"\${libdir}\")
      if(NOT IS_ABSOLUTE \"\${libdir}\")
        set(libdir \"\${CMAKE_INSTALL_PREFIX}/\${libdir}\")
      endif()
      set(ORV_PY_LIBDIR_REL \"\${libdir}\")
    else()
      file(RELATIVE_PATH ORV_PY_LIBDIR_REL \"/prefix/\${pydir}/orvtype\" \"/prefix/\${libdir}\")
    endif()
    if(NOT IS_ABSOLUTE \"\${pydir}\")
      set(pydir \"\${CMAKE_INSTALL_PREFIX}/\${pydir}\")
    endif()
    configure_file(\"${PROJECT_SOURCE_DIR}/cmake/_location.py.in\" \"${ORV_GENERATED}/_location.py\" @ONLY)
    file(INSTALL DESTINATION \"\${pydir}/orvtype\" TYPE FILE FILES ${ORV_PY_SOURCES} \"${ORV_GENERATED}/_location.py\")
  ")
endif()

# --- checks on the built shared library
if(ORV_BUILD_TESTS AND CMAKE_NM AND CMAKE_READELF AND NOT WIN32)
  add_test(NAME library_exports
    COMMAND ${CMAKE_COMMAND}
      -DLIBRARY=$<TARGET_FILE:orvtype>
      -DHEADER=${PROJECT_SOURCE_DIR}/include/orvtype/orvtype.h
      -DSONAME=liborvtype.so.${PROJECT_VERSION_MAJOR}
      -DNM=${CMAKE_NM} -DREADELF=${CMAKE_READELF} -DSANITIZED=${ORV_SANITIZE}
      -P ${PROJECT_SOURCE_DIR}/tests/install/check_library.cmake)
endif()

# --- every other statement of the version agrees with project()'s
if(ORV_BUILD_TESTS)
  add_test(NAME versions_agree
    COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -P ${PROJECT_SOURCE_DIR}/tests/install/check_versions.cmake)
endif()
