# Installs the build in BUILD_DIR into a prefix under WORK_DIR, then builds and
# runs the consumer project against it, and once more with traced_string added
# as a subdirectory from SOURCE_DIR. Fails on the first step that does.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCONFIG=...
#         -DCXX_COMPILER=... -DCXX_FLAGS=... -P check.cmake

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                    ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "${command}\nfailed (${status}):\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# Builds the consumer in WORK_DIR/<name> with the extra cache settings given,
# runs it and checks the line it prints.
function(build_and_run_consumer name)
    set(binary_dir ${WORK_DIR}/${name})
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/consumer -B ${binary_dir}
        -DCMAKE_BUILD_TYPE=${CONFIG} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" ${ARGN})
    run(${CMAKE_COMMAND} --build ${binary_dir} --config ${CONFIG})
    find_program(consumer consumer PATHS ${binary_dir} ${binary_dir}/${CONFIG} NO_DEFAULT_PATH
                 NO_CACHE REQUIRED)
    run(${consumer})
    if(NOT output MATCHES "\ngreeting=hello, world\n")
        message(FATAL_ERROR "${name}: unexpected output:\n${output}")
    endif()
    message(STATUS "${name}: built and ran")
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})
foreach(installed include/traced_string/String.h bin/string_demo)
    if(NOT EXISTS ${prefix}/${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()
file(GLOB_RECURSE package_files RELATIVE ${prefix} ${prefix}/*/traced_stringConfig*.cmake)
list(LENGTH package_files package_file_count)
if(NOT package_file_count EQUAL 2)
    message(FATAL_ERROR "expected the package and version files, found: ${package_files}")
endif()

build_and_run_consumer(installed -DCMAKE_PREFIX_PATH=${prefix})
build_and_run_consumer(subdirectory -DTRACED_STRING_SOURCE_DIR=${SOURCE_DIR})
