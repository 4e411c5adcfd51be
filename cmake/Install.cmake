# SPDX-License-Identifier: MIT
# Install rules, in two components:
#   Runtime      the shared library (in a shared build) and the programs;
#   Development  the headers, the static library or the shared library's
#                link name, the CMake package and the pkg-config file.
# A project that installed this says
#   find_package(traced_string 2.0 CONFIG REQUIRED)
#   target_link_libraries(<target> PRIVATE traced_string::traced_string)
# or, without CMake, `pkg-config --cflags --libs traced_string`.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/traced_string)

install(TARGETS traced_string EXPORT traced_string_targets
    RUNTIME COMPONENT Runtime
    LIBRARY COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE COMPONENT Development
    FILE_SET HEADERS COMPONENT Development
    FILE_SET generated_headers COMPONENT Development)
install(EXPORT traced_string_targets
    NAMESPACE traced_string::
    FILE traced_stringTargets.cmake
    DESTINATION ${package_dir}
    COMPONENT Development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/traced_stringConfig.cmake.in
    ${PROJECT_BINARY_DIR}/traced_stringConfig.cmake
    INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/traced_stringConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/traced_stringConfig.cmake
    ${PROJECT_BINARY_DIR}/traced_stringConfigVersion.cmake
    DESTINATION ${package_dir}
    COMPONENT Development)

# pkg-config: every path relative to the file's own folder, so that the prefix
# can be moved; a static build also passes the define its headers expect.
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PKGCONFIG_PREFIX_FROM_FILE /${pkgconfig_dir} /)
string(REGEX REPLACE "/$" "" PKGCONFIG_PREFIX_FROM_FILE "${PKGCONFIG_PREFIX_FROM_FILE}")
get_target_property(library_type traced_string TYPE)
if(library_type STREQUAL "STATIC_LIBRARY")
    set(PKGCONFIG_EXTRA_CFLAGS " -DTRACED_STRING_STATIC_DEFINE")
else()
    set(PKGCONFIG_EXTRA_CFLAGS "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/traced_string.pc.in
    ${PROJECT_BINARY_DIR}/traced_string.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/traced_string.pc
    DESTINATION ${pkgconfig_dir}
    COMPONENT Development)

# The programs find a shared library beside the prefix they are installed in,
# wherever that prefix is moved.
file(RELATIVE_PATH library_from_programs
    /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
foreach(program string_demo string_explore)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES
            INSTALL_RPATH "$ORIGIN/${library_from_programs}")
        install(TARGETS ${program} RUNTIME COMPONENT Runtime)
    endif()
endforeach()
