# SPDX-License-Identifier: MIT
# Uses the build in BUILD_DIR as a consumer would, and fails on the first step
# that does not work:
#   - installs it, by component, into a staging prefix, and moves the prefix;
#   - runs the installed string_demo from the moved prefix;
#   - builds and runs the consumer project (tests/consumer) against the moved
#     prefix with find_package, then with the sources added as a subdirectory
#     and strict warnings, then through FetchContent from SOURCE_DIR's
#     repository;
#   - compiles consumer programs with pkg-config alone, the installed header
#     under strict warnings.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DCONFIG=...]
#         -DCXX_COMPILER=... -DCXX_FLAGS=... -DENCODING=... -DRECORDED_OUTPUT=...
#         -P check.cmake

set(strict_warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    -Wold-style-cast -Werror)
if(CONFIG)
    set(config_option --config ${CONFIG})
endif()

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nfailed (${status}):\n${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(expect_files prefix)
    foreach(file ${ARGN})
        if(NOT EXISTS ${prefix}/${file})
            message(FATAL_ERROR "not installed in ${prefix}: ${file}")
        endif()
    endforeach()
endfunction()

function(expect_no_files prefix)
    foreach(file ${ARGN})
        if(EXISTS ${prefix}/${file})
            message(FATAL_ERROR "installed in ${prefix} but should not be: ${file}")
        endif()
    endforeach()
endfunction()

# Builds the consumer project in WORK_DIR/<name> with the extra cache settings
# given, and runs its programs.
function(build_and_run_consumer name)
    set(binary_dir ${WORK_DIR}/${name})
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${binary_dir}
        -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        -DTRACED_STRING_ENCODING=${ENCODING} -DEXPECTED_ENCODING=${ENCODING} ${ARGN})
    run(${CMAKE_COMMAND} --build ${binary_dir} ${config_option})
    foreach(program consumer global_string)
        find_program(${program}_path ${program} PATHS ${binary_dir} ${binary_dir}/${CONFIG}
                     NO_DEFAULT_PATH NO_CACHE REQUIRED)
    endforeach()
    run(${consumer_path})
    if(NOT output MATCHES "\ngreeting=hello, world\n")
        message(FATAL_ERROR "${name}: unexpected output:\n${output}")
    endif()
    check_global_string(${name} ${global_string_path})
    message(STATUS "${name}: built and ran")
endfunction()

# Runs the program whose Strings live at namespace scope and in thread storage:
# it must write their construction and destruction lines and succeed.
function(check_global_string name program)
    run(${program})
    string(REGEX REPLACE "[^\n]" "" newlines "${output}")
    string(LENGTH "${newlines}" line_count)
    if(NOT line_count EQUAL 4)
        message(FATAL_ERROR "${name}: ${program} wrote:\n${output}")
    endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(staging ${WORK_DIR}/staging)
set(prefix ${WORK_DIR}/moved)

# Each component alone, then both.
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/runtime ${config_option}
    --component Runtime)
expect_files(${WORK_DIR}/runtime bin/string_demo)
expect_no_files(${WORK_DIR}/runtime include lib/pkgconfig lib/cmake)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/development ${config_option}
    --component Development)
expect_files(${WORK_DIR}/development include/traced_string/String.h lib/pkgconfig/traced_string.pc)
expect_no_files(${WORK_DIR}/development bin)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${staging} ${config_option})
expect_files(${staging}
    include/traced_string/String.h include/traced_string/version.h include/traced_string/export.h
    lib/cmake/traced_string/traced_stringConfig.cmake
    lib/cmake/traced_string/traced_stringConfigVersion.cmake
    lib/pkgconfig/traced_string.pc bin/string_demo)
file(RENAME ${staging} ${prefix})

# The demonstration finds its library from wherever the prefix is.
run(${prefix}/bin/string_demo)
file(READ ${RECORDED_OUTPUT} recorded)
if(NOT output STREQUAL recorded)
    message(FATAL_ERROR "the installed string_demo, moved, wrote:\n${output}")
endif()
message(STATUS "moved prefix: string_demo ran")

build_and_run_consumer(installed -DTRACED_STRING_CONSUME=package -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
string(REPLACE ";" " " strict_flags "${strict_warnings}")
build_and_run_consumer(subdirectory -DTRACED_STRING_CONSUME=subdirectory
    -DTRACED_STRING_SOURCE_DIR=${SOURCE_DIR} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} ${strict_flags}")
if(EXISTS ${SOURCE_DIR}/.git)
    build_and_run_consumer(fetchcontent -DTRACED_STRING_CONSUME=fetchcontent
        -DTRACED_STRING_REPOSITORY=${SOURCE_DIR} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
else()
    message(STATUS "fetchcontent: skipped, ${SOURCE_DIR} is not a git repository")
endif()

# pkg-config alone, the installed header compiled under strict warnings.
find_program(pkg_config pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${pkg_config} --cflags traced_string)
string(STRIP "${output}" cflags)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
run(${pkg_config} --libs traced_string)
string(STRIP "${output}" libs)
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
set(pkgconfig_program ${WORK_DIR}/pkgconfig/global_string)
file(MAKE_DIRECTORY ${WORK_DIR}/pkgconfig)
run(${CXX_COMPILER} ${cxx_flags} -std=c++17 ${strict_warnings} ${cflags}
    ${SOURCE_DIR}/tests/consumer/global_string.cpp -o ${pkgconfig_program} ${libs}
    -Wl,-rpath,${prefix}/lib)
check_global_string(pkgconfig ${pkgconfig_program})
message(STATUS "pkgconfig: built and ran")
