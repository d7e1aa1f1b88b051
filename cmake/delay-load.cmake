# delay_load(<interface target> <name>...): every program linked with the
# target imports the DLLs named delay-loaded (mingw-w64's delay loading):
# a function is bound on its first call, the DLL loaded then, not before
# main(). Import libraries of the same names, made with dlltool from the
# exports of mingw-w64's own, are looked for first, so it makes no
# difference which library asks for -l<name>.
find_program(LAUNCHER_DLLTOOL NAMES ${MINGW_TRIPLET}-dlltool dlltool REQUIRED)
function(delay_load target)
  set(dir ${CMAKE_BINARY_DIR}/delay-load)
  foreach(name ${ARGN})
    find_library(import_${name} NAMES ${name} REQUIRED)
    execute_process(COMMAND ${CMAKE_NM} --defined-only ${import_${name}}
                    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot read the exports of ${import_${name}}")
    endif()
    string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z0-9_@]+" functions "${symbols}")
    list(TRANSFORM functions REPLACE "^[0-9a-f]+ T " "")
    list(SORT functions)
    string(TOUPPER ${name} dll)
    string(REPLACE ";" "\n" exports "${functions}")
    file(WRITE ${dir}/${name}.def "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n")
    # dlltool names the library's symbols after the path it is given and its
    # temporary files after its process: both relative and fixed, so that a
    # build in another folder links the same bytes.
    execute_process(COMMAND ${LAUNCHER_DLLTOOL} --input-def ${name}.def --dllname ${dll}.dll
                            --output-delaylib lib${name}.a --temp-prefix ${name}
                    WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dlltool could not make the delay-load library of ${dll}.dll")
    endif()
  endforeach()
  target_link_directories(${target} BEFORE INTERFACE ${dir})
endfunction()
