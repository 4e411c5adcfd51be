# SPDX-License-Identifier: MIT
# Where the host's nlohmann_json is: its CMake package and its headers.
set(nlohmann_json_host_config /usr/share/cmake/nlohmann_json)
set(nlohmann_json_host_include /usr/include)
