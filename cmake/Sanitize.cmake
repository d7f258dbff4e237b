# Sanitizer and fuzzing builds, both off by default.
#  KRM_SANITIZE: everything built with AddressSanitizer (leak detection on at
#    exit) and UndefinedBehaviorSanitizer (any report stops the program).
#    The build type Sanitize (-O1, line tables only) keeps such a build quick.
#  KRM_FUZZ (clang only): KRM_SANITIZE, the code instrumented for libFuzzer's
#    coverage, and the harnesses of fuzz/. One such build serves both the
#    sanitizer test run and the fuzzers (scripts/sanitize.sh, scripts/fuzz.sh).
option(KRM_SANITIZE "Build with AddressSanitizer, UndefinedBehaviorSanitizer and leak detection" OFF)
option(KRM_FUZZ "Build the libFuzzer harnesses of fuzz/ (clang; implies KRM_SANITIZE)" OFF)

# project() leaves the flags of a build type it does not know empty in the cache.
foreach(_lang C CXX)
  if(NOT CMAKE_${_lang}_FLAGS_SANITIZE)
    set(CMAKE_${_lang}_FLAGS_SANITIZE "-O1 -g1" CACHE STRING "${_lang} flags of the Sanitize build type" FORCE)
  endif()
endforeach()

if(KRM_SANITIZE OR KRM_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KRM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KRM_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/../fuzz ${CMAKE_BINARY_DIR}/fuzz)
endif()
