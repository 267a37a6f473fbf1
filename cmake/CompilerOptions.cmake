# CompilerOptions.cmake: every compiler and linker switch of the project, for both targets.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(WIN32)
  # Windows 7 API level; keep <windows.h> from defining min/max macros.
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  # Static runtime so the binaries run on a bare Wine prefix.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

set(ZNSSHOT_SANITIZE "" CACHE STRING "Sanitizers to build with (address;undefined or thread)")
if(ZNSSHOT_SANITIZE)
  list(JOIN ZNSSHOT_SANITIZE "," sanitizers)
  add_compile_options(-fsanitize=${sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${sanitizers})
endif()

# The fuzzers (fuzz/) need clang; every library then carries libFuzzer's coverage counters.
option(ZNSSHOT_BUILD_FUZZERS "Build the fuzzers (Linux, clang)" OFF)
if(ZNSSHOT_BUILD_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
