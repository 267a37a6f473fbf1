# module_side.cmake: tests of the module side of the base classes, run against the probe module, a
# module built on them the way the product's module is.

# The probe module. Next to the test programs, where Windows' LoadLibrary finds it by name.
add_library(probe_module MODULE
  probe_module/probe_module.cpp
  probe_module/probe_object.cpp
  probe_module/probe_page.cpp
  probe_module/probe_guids.cpp
)
target_include_directories(probe_module PRIVATE probe_module)
target_link_libraries(probe_module PRIVATE znsshot_baseclasses_module)
set_target_properties(probe_module PROPERTIES PREFIX "")
if(WIN32)
  enable_language(RC)
  target_sources(probe_module PRIVATE probe_module/probe_module.rc probe_module/probe_module.def)
  set(probe_module_path "$<TARGET_FILE_NAME:probe_module>")
else()
  target_sources(probe_module PRIVATE probe_module/probe_resources_posix.cpp)
  set(probe_map ${CMAKE_CURRENT_SOURCE_DIR}/probe_module/probe_module.map)
  target_link_options(probe_module PRIVATE -Wl,--version-script=${probe_map})
  set_property(TARGET probe_module APPEND PROPERTY LINK_DEPENDS ${probe_map})
  set(probe_module_path "$<TARGET_FILE:probe_module>")
endif()

function(probe_module_test name)
  znsshot_add_test(${name} ${ARGN})
  target_sources(${name} PRIVATE probe_module/probe_guids.cpp)
  target_include_directories(${name} PRIVATE probe_module)
  target_compile_definitions(${name} PRIVATE PROBE_MODULE_PATH="${probe_module_path}")
  add_dependencies(${name} probe_module)
endfunction()

# Each case runs in a process of its own under CTest.
probe_module_test(baseclasses_module_tests
  SOURCES class_factory_test.cpp entry_point_test.cpp property_page_test.cpp
  LIBRARIES znsshot_platform znsshot_test_support
)
# Cases that register the probe module's classes: a program of their own, since a COM runtime keeps
# what it loaded for the rest of the process.
probe_module_test(baseclasses_registration_tests
  SOURCES registration_test.cpp
  LIBRARIES znsshot_platform znsshot_test_support
)

znsshot_add_test(baseclasses_text_tests
  SOURCES text_conversion_test.cpp ${PROJECT_SOURCE_DIR}/baseclasses/text_conversion.cpp
  LIBRARIES znsshot_baseclasses
)

# The server-key functions called directly: the program links the module side as a module does.
znsshot_add_test(baseclasses_server_keys_tests
  SOURCES server_keys_test.cpp
  LIBRARIES znsshot_baseclasses_module znsshot_test_support
)
