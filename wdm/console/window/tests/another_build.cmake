# Another build that takes this project in with add_subdirectory, as
# packagers do: its own top-level project has no version. Configured twice,
# as every later build configures again, then the console's version is
# compiled, which takes the project's version from the build.
#     cmake -DSOURCE=<tree> -DWORK=<folder> -DCXX=<c++> -DCC=<cc> -P another_build.cmake
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.25)\nproject(Another LANGUAGES C CXX)\nadd_subdirectory(\"${SOURCE}\" zavo)\n")
foreach(pass first second)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${WORK} -B ${WORK}/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
                -DCMAKE_C_COMPILER=${CC} -DBUILD_TESTING=OFF -DZAVO_BENCH=OFF
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result)
        message(FATAL_ERROR "the ${pass} configure failed:\n${output}")
    endif()
endforeach()
# The object's own command alone (the last of those that lead to it), not
# the whole library's build.
execute_process(
    COMMAND ninja -C ${WORK}/build -t commands zavo/wdm/console/CMakeFiles/zavo_console.dir/window/console_version.cpp.o
    RESULT_VARIABLE result OUTPUT_VARIABLE commands ERROR_VARIABLE commands)
string(REGEX REPLACE "\n$" "" commands "${commands}")
string(REGEX REPLACE ".*\n" "" compile "${commands}")
if(result OR NOT compile MATCHES "console_version.cpp")
    message(FATAL_ERROR "no command for the console's version:\n${commands}")
endif()
execute_process(COMMAND sh -c "${compile}" WORKING_DIRECTORY ${WORK}/build
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result)
    message(FATAL_ERROR "the console's version does not compile in another build:\n${compile}\n${output}")
endif()
file(REMOVE_RECURSE "${WORK}")
