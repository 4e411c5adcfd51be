# SPDX-License-Identifier: MIT
# The version of the host's nlohmann_json, which this package hands on.
include(${CMAKE_CURRENT_LIST_DIR}/host.cmake)
include(${nlohmann_json_host_config}/nlohmann_jsonConfigVersion.cmake)
