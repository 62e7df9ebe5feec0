# The two commands of the README: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc)
BUILD     := build
ASAN      := build-asan
BENCHDIR  := build-bench
WERROR    := $(if $(filter true,$(CI)),ON,OFF)
SOURCES    = $(shell git ls-files '*.cpp' '*.h')

.PHONY: run test bench deps build build-asan format format-check

deps:
	@bash scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYURANE_WERROR=$(WERROR)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DYURANE_SANITIZE=ON -DYURANE_E2E=OFF -DYURANE_WERROR=$(WERROR)
	cmake --build $(ASAN) -j $(JOBS) --target unit_tests widget_tests

run: build
	$(BUILD)/src/yurane

# Unit and widget tests under the sanitizers first, then everything (e2e included) in the normal build.
test: build build-asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The replace engine alone, then the program's commands end to end on a private X server.
bench: deps
	cmake -S . -B $(BENCHDIR) -DCMAKE_BUILD_TYPE=Release -DYURANE_E2E=OFF
	cmake --build $(BENCHDIR) -j $(JOBS) --target yurane_bench yurane_ui_bench
	$(BENCHDIR)/bench/yurane_bench
	/usr/bin/python3 tests/e2e/harness/desktop.py run -- $(BENCHDIR)/bench/yurane_ui_bench

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run -Werror $(SOURCES)
