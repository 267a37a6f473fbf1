# CommonHeaders.cmake: on Windows the SDK's headers, which every source of the tree includes through
# the platform's and which are most of what it reads, compiled once per build tree instead of once
# per source. Only there: on Linux the platform's own headers are small and precompiling the standard
# ones gained nothing; GCC only, as the Windows build is.
set(ZNSSHOT_COMMON_HEADERS <platform/win32.h> <platform/dshow.h> <platform/com_ptr.h>)

# A source that instantiates identifiers (platform/define_guids.h first) must see every header after
# that one, so it is compiled without a shared header. DIRECTORY: where the sources' target is.
function(znsshot_skip_shared_headers_where_guids_are_defined directory)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${directory})
    if(EXISTS ${path})
      file(STRINGS ${path} defines_guids REGEX "#include \"platform/define_guids.h\"")
      if(defines_guids)
        set_source_files_properties(${path} DIRECTORY ${directory} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

# znsshot_share_common_headers(FOLDER...): every library and program in the folders (and theirs)
# built with the tree's own switches uses the one precompiled header. Targets with switches of their
# own (an instruction set) keep reading the headers.
function(znsshot_share_common_headers)
  if(NOT WIN32 OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/common_headers.cpp CONTENT "// The common headers, precompiled.\n")
  add_library(znsshot_common_headers STATIC ${CMAKE_BINARY_DIR}/common_headers.cpp)
  target_include_directories(znsshot_common_headers PRIVATE ${PROJECT_SOURCE_DIR}/platform/include)
  target_precompile_headers(znsshot_common_headers PRIVATE ${ZNSSHOT_COMMON_HEADERS})
  get_target_property(tree_options znsshot_common_headers COMPILE_OPTIONS)
  foreach(folder ${ARGN})
    _znsshot_share_common_headers_in(${CMAKE_CURRENT_SOURCE_DIR}/${folder} "${tree_options}")
  endforeach()
endfunction()

function(_znsshot_share_common_headers_in directory tree_options)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       AND options STREQUAL tree_options)
      target_precompile_headers(${target} REUSE_FROM znsshot_common_headers)
      get_target_property(sources ${target} SOURCES)
      znsshot_skip_shared_headers_where_guids_are_defined(${directory} ${sources})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(folder ${folders})
    _znsshot_share_common_headers_in(${folder} "${tree_options}")
  endforeach()
endfunction()
