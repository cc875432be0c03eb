# Collects the C++ sources of a folder tree (relative to the calling CMakeLists.txt) so that
# adding a file to a layer needs no edit here.
function(pelorin_collect_sources out)
    set(_files)
    foreach(_dir IN LISTS ARGN)
        file(GLOB_RECURSE _found CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
             "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.h")
        list(APPEND _files ${_found})
    endforeach()
    set(${out} ${_files} PARENT_SCOPE)
endfunction()

function(pelorin_collect_qml out)
    set(_files)
    foreach(_dir IN LISTS ARGN)
        file(GLOB_RECURSE _found CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
             "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.qml")
        list(APPEND _files ${_found})
    endforeach()
    set(${out} ${_files} PARENT_SCOPE)
endfunction()
