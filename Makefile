# The two entry points a newcomer needs: `make run` and `make test`.
RELEASE_DIR := build/release
TEST_DIR    := build/test
TSAN_DIR    := build/tsan
ENGINE_TESTS := test_platform test_image test_batch test_settings test_lang
FUZZ_DIR    := build/fuzz
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)

.PHONY: run test build deps bench fuzz package install clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/vardelo

# Tests run headless, under AddressSanitizer and UndefinedBehaviorSanitizer,
# with every compiler warning treated as an error; the engine's tests run once
# more under ThreadSanitizer, as a batch works on rows in several threads.
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDELO_SANITIZE=ON -DVARDELO_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDELO_TSAN=ON -DVARDELO_WERROR=ON
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(ENGINE_TESTS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -E "^FuzzRegressions\."

# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs each for FUZZ_SECONDS.
fuzz: deps
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVARDELO_SANITIZE=ON -DVARDELO_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target vardelo-fuzzers
	scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

# A Debian package of the release build, with its dependencies computed from
# the binaries: build/release/vardelo_VERSION_ARCH.deb
package: build
	cd $(RELEASE_DIR) && cpack

# Installs the release build; PREFIX defaults to /usr/local.
install: build
	cmake --install $(RELEASE_DIR) $(if $(PREFIX),--prefix $(PREFIX))

bench: build
	bench/compare-photos.sh

clean:
	rm -rf build
