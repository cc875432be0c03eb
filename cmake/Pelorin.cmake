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

# Qt's generated QML type registration includes each QML_ELEMENT header by its bare file name,
# so every folder holding such headers must be on the target's include path.
function(pelorin_include_header_folders target)
    get_target_property(_sources ${target} SOURCES)
    set(_dirs)
    foreach(_source IN LISTS _sources)
        if(_source MATCHES "\\.h$")
            get_filename_component(_dir "${CMAKE_CURRENT_SOURCE_DIR}/${_source}" DIRECTORY)
            list(APPEND _dirs "${_dir}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES _dirs)
    target_include_directories(${target} PRIVATE ${_dirs})
endfunction()
