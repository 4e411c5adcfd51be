# SPDX-License-Identifier: MIT
# nlohmann_json for a build with emscripten's toolchain. The library is headers only, so the
# host's (Debian's nlohmann-json3-dev) serve; but their folder, /usr/include, also holds the
# host's C library, which must not be searched before emscripten's. This package gives a folder
# that holds the library's headers alone (a link to the host's), and the usual target.
# The `web` preset points nlohmann_json_DIR here.

include(${CMAKE_CURRENT_LIST_DIR}/host.cmake)
set(nlohmann_json_headers ${CMAKE_BINARY_DIR}/host-headers/nlohmann_json)
file(MAKE_DIRECTORY ${nlohmann_json_headers})
file(CREATE_LINK ${nlohmann_json_host_include}/nlohmann ${nlohmann_json_headers}/nlohmann SYMBOLIC)

if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${nlohmann_json_headers})
endif()
