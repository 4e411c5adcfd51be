# SPDX-License-Identifier: MIT
# cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<identifier> -P embed_literal.cmake
# Writes to OUTPUT a header defining `constexpr char NAME[]`: the bytes of
# INPUT as one string literal, every byte escaped, one source line per line of
# the file.
foreach(variable INPUT OUTPUT NAME)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "embed_literal.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
string(REPLACE "\\x0a" "\\x0a\"\n    \"" escaped "${escaped}")
string(REGEX REPLACE "\"\n    \"$" "" escaped "${escaped}")
file(WRITE ${OUTPUT}
    "// The bytes of ${INPUT}, made by embed_literal.cmake at build time; do not edit.\n"
    "constexpr char ${NAME}[] =\n"
    "    \"${escaped}\";\n")
