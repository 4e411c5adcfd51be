# SPDX-License-Identifier: MIT
# What macro_names.cmake and global_names.cmake share: both list names that
# the headers of a script's program give it, by running each of the given
# compilers in each of the given language modes on a program made of the
# headers' #include lines, and both write a C++ array of them to #include.
# include() it after setting ARGUMENTS and OUTPUT; `tool` names the script in
# its messages. ARGUMENTS holds one item a line:
#   compiler PATH     a compiler that understands -E (g++, clang++), once or more
#   standard MODE     a -std= mode (c++17, gnu++17, ...), once or more
#   include HEADER    a header the program includes, as written after #include
#   flag FLAG         one more argument of every compilation (-I..., -D...)
cmake_minimum_required(VERSION 3.25)

foreach(variable ARGUMENTS OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "${tool}: -D${variable}=... is missing")
    endif()
endforeach()

file(STRINGS ${ARGUMENTS} lines)
set(compilers "")
set(standards "")
set(includes "")
set(flags "")
foreach(line IN LISTS lines)
    if(line MATCHES "^(compiler|standard|include|flag) (.+)$")
        list(APPEND ${CMAKE_MATCH_1}s "${CMAKE_MATCH_2}")
    elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "${tool}: ${ARGUMENTS}: cannot read the line '${line}'")
    endif()
endforeach()
if(NOT compilers OR NOT standards OR NOT includes)
    message(FATAL_ERROR "${tool}: ${ARGUMENTS} names no compiler, standard or header")
endif()

get_filename_component(work ${OUTPUT} DIRECTORY)
set(include_lines "")
foreach(header IN LISTS includes)
    string(APPEND include_lines "#include ${header}\n")
endforeach()

# The functions below keep their own variables' names apart from the
# callers' (a leading underscore), as they set a variable the caller names.

# probe_run(<output variable> <command>...): runs the command, which must
# succeed, and sets the variable to what it wrote on its standard output.
function(probe_run variable)
    execute_process(COMMAND ${ARGN}
        OUTPUT_VARIABLE _output ERROR_VARIABLE _errors RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
        list(JOIN ARGN " " _shown)
        message(FATAL_ERROR "${tool}: '${_shown}' failed (${_result}):\n${_errors}")
    endif()
    set(${variable} "${_output}" PARENT_SCOPE)
endfunction()

# probe_preprocess(<variable> <source> <run> <compiler> <standard> <option>...):
# preprocesses the source with the compiler in the standard, the flags and the
# options, and sets the variable to the output. Appends to `dependencies` the
# headers it read, and to `commands` the command as the list's comment shows
# it; <run> numbers its dependency file.
function(probe_preprocess variable source run compiler standard)
    get_filename_component(_stem ${source} NAME_WE)
    set(_depfile ${work}/${_stem}_${run}.d)
    set(_command ${compiler} -std=${standard} ${flags} ${ARGN} -MD -MT probe -MF ${_depfile}
                 ${source})
    probe_run(_output ${_command})
    file(READ ${_depfile} _depends)
    string(REGEX REPLACE "^probe:" "" _depends "${_depends}")
    string(REGEX REPLACE "\\\\\n" " " _depends "${_depends}")
    string(STRIP "${_depends}" _depends)
    probe_shown(commands ${_command})
    set(dependencies "${dependencies} ${_depends}" PARENT_SCOPE)
    set(commands "${commands}" PARENT_SCOPE)
    set(${variable} "${_output}" PARENT_SCOPE)
endfunction()

# probe_shown(<variable> <command>...): appends to the variable the command as
# the list's comment shows it: without the dependency options, and with its
# files named as they are in this folder. The folder's path is replaced as
# text: it may hold characters that a regular expression would read otherwise
# (build/g++-20).
function(probe_shown variable)
    set(_shown "")
    set(_skip_next FALSE)
    foreach(_argument IN LISTS ARGN)
        if(_skip_next)
            set(_skip_next FALSE)
        elseif(_argument MATCHES "^-M[TF]$")
            set(_skip_next TRUE)
        elseif(NOT _argument STREQUAL "-MD")
            string(REPLACE "${work}/" "" _argument "${_argument}")
            list(APPEND _shown "${_argument}")
        endif()
    endforeach()
    list(JOIN _shown " " _shown)
    set(${variable} "${${variable}}//   ${_shown}\n" PARENT_SCOPE)
endfunction()

# probe_array(<variable> <name> <names>...): appends to the variable the C++
# array <name> of the names, sorted in the byte order of std::string_view's
# comparison, as names.cpp searches them, each once.
function(probe_array variable name)
    set(_names ${ARGN})
    list(REMOVE_DUPLICATES _names)
    list(SORT _names COMPARE STRING CASE SENSITIVE)
    set(_text "constexpr std::string_view ${name}[] = {\n")
    foreach(_name IN LISTS _names)
        string(APPEND _text "    \"${_name}\",\n")
    endforeach()
    set(${variable} "${${variable}}${_text}};\n" PARENT_SCOPE)
endfunction()

# probe_headers_comment(<variable>): appends the headers, one comment line each.
function(probe_headers_comment variable)
    set(_text "")
    foreach(_header IN LISTS includes)
        string(APPEND _text "//   #include ${_header}\n")
    endforeach()
    set(${variable} "${${variable}}${_text}" PARENT_SCOPE)
endfunction()
