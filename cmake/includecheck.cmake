# Run by zellaro_include_check at build time:
#   cmake -DLAYER=<folder> -DROOT=<source root> -DFILES=<file;...> -DSTAMP=<file> -P includecheck.cmake
# A quoted include is looked up beside the including file before any include
# path, so one that climbs out of its folder ("../shell/app.h") or names an
# absolute path reaches a header of an upper layer past its shadow. A layer
# includes by paths from the source root only.
foreach(file IN LISTS FILES)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" path "${line}")
        if(IS_ABSOLUTE "${path}" OR path MATCHES "(^|/)\\.\\.(/|$)")
            file(RELATIVE_PATH shown "${ROOT}" "${file}")
            string(APPEND faults "\n  ${shown}: #include \"${path}\"")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "${LAYER}/ includes by paths from the source root only; "
                        "these leave their folder:${faults}")
endif()
file(TOUCH "${STAMP}")
