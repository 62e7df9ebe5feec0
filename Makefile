# The two commands of the README: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc)
WERROR    := $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE := cmake -S . -DYURANE_WERROR=$(WERROR)
SOURCES    = $(shell git ls-files '*.cpp' '*.h')

.PHONY: run test bench deps build build-test build-asan build-qt format format-check

deps:
	@bash scripts/deps.sh

# The program alone: no test or benchmark is configured or built.
build: deps
	$(CONFIGURE) -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS) --target yurane

run: build
	build/src/yurane

build-test: deps
	$(CONFIGURE) -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-test -j $(JOBS)

build-asan: deps
	$(CONFIGURE) -B build-asan -DCMAKE_BUILD_TYPE=Debug -DYURANE_SANITIZE=ON -DYURANE_E2E=OFF
	cmake --build build-asan -j $(JOBS) --target unit_tests widget_tests

# The plain-Qt window-system folder, so that it keeps compiling and passing the widget tests.
build-qt: deps
	$(CONFIGURE) -B build-qt -DCMAKE_BUILD_TYPE=Debug -DYURANE_WINDOW_SYSTEM=qt -DYURANE_E2E=OFF
	cmake --build build-qt -j $(JOBS) --target widget_tests

# Unit and widget tests under the sanitizers and on plain Qt first, then everything (e2e
# included) in the normal build.
test: build-test build-asan build-qt
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	cd build-qt && ctest --output-on-failure -j $(JOBS) -L widget
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The replace engine alone, then the program's commands end to end on a private X server.
bench: deps
	$(CONFIGURE) -B build-bench -DCMAKE_BUILD_TYPE=Release -DYURANE_E2E=OFF
	cmake --build build-bench -j $(JOBS) --target yurane_bench yurane_ui_bench
	build-bench/bench/yurane_bench
	/usr/bin/python3 tests/e2e/harness/desktop.py run -- build-bench/bench/yurane_ui_bench

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run -Werror $(SOURCES)
