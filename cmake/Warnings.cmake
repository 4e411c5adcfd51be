# SPDX-License-Identifier: MIT
# traced_string_enable_warnings(<target>)
# Turns on the project's warnings for one of its own targets: the usual ones,
# and those about implicit conversions that change a value or its sign and
# about names that hide others. They stay private to the target; whether they
# are errors is the build's choice (CMAKE_COMPILE_WARNING_AS_ERROR, on in the
# project's presets).
function(traced_string_enable_warnings target)
    target_compile_options(${target} PRIVATE
        $<IF:$<CXX_COMPILER_ID:MSVC>,/W4,-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow>)
endfunction()
