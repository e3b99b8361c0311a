# zellaro_layer(<target> BELOW <folder>...)
#
# Makes <target> a layer beneath the named source folders: its own code sees
# the source tree, but every header of those folders is shadowed by one that
# stops the compile, so an include that reaches upwards fails to build. The
# shadows are private to <target>; whoever links it sees the real headers.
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
endfunction()
