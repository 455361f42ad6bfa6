# A build of the engine alone under ThreadSanitizer: the worker threads of a
# batch and the window's thread share row results, signals and the pool's
# queue, and a data race among them would not show in the other test build.
# Qt is left out, as its libraries are not built for ThreadSanitizer.
#
#   cmake -S . -B build/tsan -G Ninja -DVARDELO_TSAN=ON
set(VARDELO_ENGINE_ONLY ON)
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
