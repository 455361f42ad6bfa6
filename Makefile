# The two entry points a newcomer needs: `make run` and `make test`.
RELEASE_DIR := build/release
TEST_DIR    := build/test
JOBS        ?= $(shell nproc)

.PHONY: run test build deps bench package install clean

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	$(RELEASE_DIR)/vardelo

# Tests run headless, under AddressSanitizer and UndefinedBehaviorSanitizer,
# with every compiler warning treated as an error.
test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDELO_SANITIZE=ON -DVARDELO_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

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
