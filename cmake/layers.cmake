# zellaro_layer(<target> BELOW <folder>...)
#
# Makes <target> a layer beneath the named source folders: its own code sees
# the source tree, but every header of those folders is shadowed by one that
# stops the compile, so an include that reaches upwards fails to build. The
# shadows are private to <target>; whoever links it sees the real headers.
# The folder's own files may not include by a path that climbs out of it
# (zellaro_include_check), which would pass the shadows by.
function(zellaro_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "BELOW")
    string(REPLACE "zellaro_" "" layer ${target})
    set(shadow_root ${CMAKE_BINARY_DIR}/layers/${target})
    foreach(folder IN LISTS arg_BELOW)
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder}
             ${CMAKE_SOURCE_DIR}/${folder}/*.h)
        foreach(header IN LISTS headers)
            set(message "${layer}/ lies beneath ${folder}/ and must not include ${folder}/${header}")
            file(CONFIGURE OUTPUT ${shadow_root}/${folder}/${header}
                 CONTENT "#error \"@message@\"\n" @ONLY)
        endforeach()
    endforeach()
    target_include_directories(${target} BEFORE PRIVATE ${shadow_root})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${layer}/*.h ${CMAKE_SOURCE_DIR}/${layer}/*.cpp)
    zellaro_include_check(${target} ${layer} ${sources})
endfunction()

# zellaro_include_check(<target> <layer> <file>...)
#
# Stops the build of <target> before it compiles when one of the files
# includes by a path that climbs out of its folder or is absolute: the
# compiler would find such a header beside the file, past every shadow.
function(zellaro_include_check target layer)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
    set(script ${CMAKE_SOURCE_DIR}/cmake/includecheck.cmake)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DLAYER=${layer} -DROOT=${CMAKE_SOURCE_DIR} "-DFILES=${ARGN}" -DSTAMP=${stamp}
                -P ${script}
        DEPENDS ${ARGN} ${script}
        COMMENT "Checking the includes of ${layer}/"
        VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
endfunction()
