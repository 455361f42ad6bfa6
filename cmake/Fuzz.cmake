# Fuzz targets. Each fuzz/<name>.cpp defines LLVMFuzzerTestOneInput and keeps
# the inputs that ever made it fail in fuzz/regressions/<name>/. Every build
# makes a replay driver of each target, registered with CTest, that runs the
# kept inputs through it under whatever sanitizers the build uses; with clang
# and VARDELO_FUZZ=ON the targets are also built as libFuzzer binaries
# (`make fuzz`). A new target is one more name in the list, its source file and
# its regressions folder.
set(VARDELO_FUZZ_TARGETS bmp_loader jpeg_decode settings_text exif_orientation icc_profile_chunks)

option(VARDELO_FUZZ "Build the libFuzzer binaries of fuzz/ (needs clang)" OFF)
if(VARDELO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VARDELO_FUZZ needs clang; configure with CXX=clang++")
  endif()
endif()

add_library(vardelo_fuzz_support STATIC fuzz/input_file.cpp)
target_link_libraries(vardelo_fuzz_support PUBLIC vardelo_core)
if(VARDELO_FUZZ)
  # Coverage for the code under test, without libFuzzer's main in its libraries.
  target_compile_options(vardelo_core PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(vardelo_fuzz_support PRIVATE -fsanitize=fuzzer-no-link)
endif()

add_custom_target(vardelo-fuzzers)
foreach(fuzz_target IN LISTS VARDELO_FUZZ_TARGETS)
  add_executable(replay_${fuzz_target} fuzz/${fuzz_target}.cpp fuzz/replay_main.cpp)
  target_link_libraries(replay_${fuzz_target} PRIVATE vardelo_fuzz_support)
  add_test(NAME FuzzRegressions.${fuzz_target}
           COMMAND replay_${fuzz_target} ${CMAKE_SOURCE_DIR}/fuzz/regressions/${fuzz_target})
  if(VARDELO_FUZZ)
    add_executable(fuzz_${fuzz_target} fuzz/${fuzz_target}.cpp)
    target_link_libraries(fuzz_${fuzz_target} PRIVATE vardelo_fuzz_support)
    target_link_options(fuzz_${fuzz_target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(vardelo-fuzzers fuzz_${fuzz_target})
  endif()
endforeach()

# The hostile files that the budgets were made for, written out for measuring.
add_executable(write-hostile-files EXCLUDE_FROM_ALL bench/hostile/write_hostile_files.cpp tests/support/hostile_files.cpp)
target_include_directories(write-hostile-files PRIVATE tests)

# Photographs of the largest size the budgets admit, for bench/large-photos.sh.
add_executable(write-large-jpeg EXCLUDE_FROM_ALL bench/large/write_large_jpeg.cpp)
target_link_libraries(write-large-jpeg PRIVATE vardelo_core)
