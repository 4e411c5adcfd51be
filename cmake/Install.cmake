# Install rules: the library, its header, a package configuration with a
# version file, and the demonstration. A project that installed this says
#   find_package(traced_string CONFIG REQUIRED)
#   target_link_libraries(<target> PRIVATE traced_string::traced_string)

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/traced_string)

install(TARGETS traced_string EXPORT traced_string_targets FILE_SET HEADERS)
install(EXPORT traced_string_targets
    NAMESPACE traced_string::
    FILE traced_stringTargets.cmake
    DESTINATION ${package_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/traced_stringConfig.cmake.in
    ${PROJECT_BINARY_DIR}/traced_stringConfig.cmake
    INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/traced_stringConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/traced_stringConfig.cmake
    ${PROJECT_BINARY_DIR}/traced_stringConfigVersion.cmake
    DESTINATION ${package_dir})

if(TARGET string_demo)
    install(TARGETS string_demo)
endif()
