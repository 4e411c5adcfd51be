# SPDX-License-Identifier: MIT
# The demonstration's whole output as recorded, in each encoding the traces can
# be built for, and the one this build's traces are in: recorded_utf8,
# recorded_gbk and recorded_output.
set(recorded_utf8 ${CMAKE_CURRENT_LIST_DIR}/demo_output.txt)
set(recorded_gbk ${CMAKE_CURRENT_LIST_DIR}/demo_output.gbk.txt)
if(TRACED_STRING_ENCODING STREQUAL "GBK")
    set(recorded_output ${recorded_gbk})
else()
    set(recorded_output ${recorded_utf8})
endif()
