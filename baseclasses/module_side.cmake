# module_side.cmake: the module side of the base classes: class factory, DllGetClassObject,
# DllCanUnloadNow, registration, the module entry point and the property page.
#
# An object library, linked into each module (DLL or shared object) built on the base classes, so
# that the entry point and the exported functions are always part of the module and never dropped
# by the linker for want of a reference. The module defines g_Templates and g_cTemplates.
add_library(znsshot_baseclasses_module OBJECT
  class_factory.cpp
  dll_entry.cpp
  property_page.cpp
  registration.cpp
  registry_key.cpp
)
if(WIN32)
  target_sources(znsshot_baseclasses_module PRIVATE filter_registrar_win32.cpp)
else()
  target_sources(znsshot_baseclasses_module PRIVATE filter_registrar_posix.cpp)
endif()
target_link_libraries(znsshot_baseclasses_module PUBLIC znsshot_baseclasses)
