# The two commands of the README: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc)
WERROR    := $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE := cmake -S . -DYURANE_WERROR=$(WERROR)
SOURCES    = $(shell git ls-files '*.cpp' '*.h')

.PHONY: run test bench soak fuzz deps build build-test build-asan build-qt build-fuzz package format format-check \
  tidy windows

deps:
	@bash scripts/deps.sh

# The program and its installed files alone: no test or benchmark is configured or built.
build: deps
	$(CONFIGURE) -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build build -j $(JOBS)

run: build
	build/src/yurane

# The Debian package, build-package/yurane_<version>_<arch>.deb, from what `cmake --install`
# puts in place; its dependencies come from dpkg-shlibdeps.
package: build
	cd build && cpack -B $(CURDIR)/build-package

build-test: deps
	$(CONFIGURE) -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-test -j $(JOBS)

# The search's kernels for any processor here (the fuzz build checks x86-64's under the sanitizers).
build-asan: deps
	$(CONFIGURE) -B build-asan -DCMAKE_BUILD_TYPE=Debug -DYURANE_SANITIZE=ON -DYURANE_E2E=OFF \
	  -DYURANE_SEARCH_KERNELS=Vector
	cmake --build build-asan -j $(JOBS) --target unit_tests widget_tests

# The plain-Qt window-system folder and the core's plain loops (search, UTF-8), so that both keep
# compiling and passing their tests.
build-qt: deps
	$(CONFIGURE) -B build-qt -DCMAKE_BUILD_TYPE=Debug -DYURANE_WINDOW_SYSTEM=qt -DYURANE_E2E=OFF \
	  -DYURANE_VECTOR_CODE=OFF
	cmake --build build-qt -j $(JOBS) --target widget_tests unit_tests

# The fuzz targets, built with clang alone; their tests replay the committed corpus.
build-fuzz: deps
	$(CONFIGURE) -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DYURANE_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

# The Windows program, cross-built with MinGW-w64 against Qt for Windows (built once from Debian's
# source into a cache by scripts/qt-mingw.sh): build-win/yurane-<version>-win64.zip and
# build-win/yurane-<version>-setup.exe, and the tests that run under Wine.
windows: deps
	$(CONFIGURE) -B build-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DYURANE_QT_PREFIX="$$(QT_JOBS=$(JOBS) bash scripts/qt-mingw.sh)"
	cmake --build build-win -j $(JOBS)

# Unit and widget tests under the sanitizers and on plain Qt (with the plain loops) first, the fuzz corpus replayed,
# then everything (e2e included) in the normal build, then the Windows build's under Wine.
test: build-test build-asan build-qt build-fuzz windows
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz
	cd build-qt && ctest --output-on-failure -j $(JOBS) -L 'widget|unit'
	cd build-test && ctest --output-on-failure -j $(JOBS)
	cd build-win && ctest --output-on-failure -j $(JOBS)

# The replace engine and the UTF-8 conversions alone, the program's commands in-process on a
# private X server, the clipboard at 100 MB and beside hostile peers, then the whole job on the
# desktop, by the dialog and by the command line, beside a sed pipeline, and the very large texts
# (pings while one is read, memory); then the engine and the whole job on two cores
# (BENCH_2CORES).
BENCH_2CORES ?= 0,1
bench: deps
	$(CONFIGURE) -B build-bench -DCMAKE_BUILD_TYPE=Release -DYURANE_E2E=OFF
	cmake --build build-bench -j $(JOBS) --target yurane yurane_bench yurane_ui_bench
	build-bench/bench/yurane_bench
	/usr/bin/python3 tests/e2e/harness/desktop.py run -- build-bench/bench/yurane_ui_bench
	/usr/bin/python3 bench/clipboard_bench.py build-bench/src/yurane
	/usr/bin/python3 bench/peers_bench.py build-bench/src/yurane
	YURANE_BIN=build-bench/src/yurane E2E_FILE_TIMEOUT=900 PYTHONDONTWRITEBYTECODE=1 \
	  /usr/bin/python3 -m pytest -p no:cacheprovider -q --basetemp=build-bench/e2e \
	  tests/e2e/bench_whole_job.py tests/e2e/bench_command_line.py tests/e2e/bench_large_texts.py
	@echo "The engine and the whole job again on two cores:"
	taskset -c $(BENCH_2CORES) build-bench/bench/yurane_bench --benchmark_filter='^(ReplaceString|Floor)'
	YURANE_BIN=build-bench/src/yurane E2E_FILE_TIMEOUT=900 PYTHONDONTWRITEBYTECODE=1 \
	  taskset -c $(BENCH_2CORES) /usr/bin/python3 -m pytest -p no:cacheprovider -q \
	  --basetemp=build-bench/e2e-2cores tests/e2e/bench_whole_job.py

# The program used for SOAK_MINUTES on a desktop of its own, its memory after every cycle.
SOAK_MINUTES ?= 3
soak: deps
	$(CONFIGURE) -B build-bench -DCMAKE_BUILD_TYPE=Release -DYURANE_E2E=OFF
	cmake --build build-bench -j $(JOBS) --target yurane
	/usr/bin/python3 bench/soak.py --program build-bench/src/yurane --minutes $(SOAK_MINUTES)

# Each fuzz target for FUZZ_SECONDS, from the committed corpus; what it adds stays in
# build-fuzz/corpus, what it finds goes to build-fuzz/findings.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := ini_file replace_engine utf8
# The engine rule rebuilds the text for every occurrence: longer inputs only slow it down.
FUZZ_MAX_LEN_ini_file := 4096
FUZZ_MAX_LEN_replace_engine := 1024
# Long enough for several of the conversions' blocks on either side of the cut.
FUZZ_MAX_LEN_utf8 := 1024
fuzz: $(FUZZ_TARGETS:%=fuzz-%)

fuzz-%: build-fuzz
	@mkdir -p build-fuzz/corpus/$* build-fuzz/findings
	build-fuzz/fuzz/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN_$*) \
	  -print_final_stats=1 -artifact_prefix=build-fuzz/findings/$*- \
	  build-fuzz/corpus/$* fuzz/corpus/$*

# clang-tidy on the program's sources, as .clang-tidy says (braces everywhere, Qt's naming in core),
# from a build folder of its own (configured, the protocol headers generated); the search's other
# kernels through the Finder.
tidy: deps
	$(CONFIGURE) -B build-tidy -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF > /dev/null
	cmake --build build-tidy --target yurane_wlr_data_control > /dev/null # generated headers
	run-clang-tidy -p build-tidy -j $(JOBS) -quiet '$(CURDIR)/src/.*\.cpp$$' > build-tidy/tidy.log \
	  || { cat build-tidy/tidy.log; exit 1; }
	for kernels in Plain Vector; do \
	  clang-tidy -p build-tidy --quiet --extra-arg=-UYURANE_SEARCH_KERNELS \
	    "--extra-arg=-DYURANE_SEARCH_KERNELS=\"core/SearchKernels$$kernels.h\"" src/core/Finder.cpp \
	    || exit 1; \
	done

format:
	clang-format -i $(SOURCES)

format-check:
	clang-format --dry-run -Werror $(SOURCES)
