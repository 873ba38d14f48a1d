# The two commands of the README: `make run` and `make test`. Both install what is
# missing first (scripts/bootstrap), so they work on a fresh machine.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
# The builds' own makes say nothing of the directories they enter.
MAKEFLAGS  += --no-print-directory
CMAKE_FLAGS ?=
PREFIX     ?= /usr/local

.PHONY: all run test test-sanitize test-deb install deb bench format format-check lint clean bootstrap build \
  build-game build-asan web test-web bench-web

all: build

# Each target installs only the package groups it uses (scripts/bootstrap GROUP...).
bootstrap:
	@scripts/bootstrap test

# `make run` builds the game alone, with only what building and running it need.
build-game:
	@scripts/bootstrap build
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTORO_TESTS=OFF -DPENTORO_BENCH=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target pentoro

build: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTORO_TESTS=ON -DPENTORO_BENCH=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: bootstrap
	@cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DPENTORO_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD_ASAN) -j $(JOBS)

run: build-game
	./$(BUILD)/pentoro

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: build-asan
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE 'window|deb|long'

# Builds the game with its manual page, desktop entry and icons (no tests, no benchmarks), then
# installs it into PREFIX (DESTDIR=... stages the files for a package).
install:
	@scripts/bootstrap install
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTORO_TESTS=OFF -DPENTORO_BENCH=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, $(BUILD)/pentoro_<version>_<arch>.deb, built with only the build and
# packaging tools (the icons need ImageMagick). DEB_MAINTAINER sets its Maintainer field.
DEB_MAINTAINER ?=
DEB_FLAGS = $(if $(DEB_MAINTAINER),"-DPENTORO_DEB_MAINTAINER=$(DEB_MAINTAINER)")
deb:
	@scripts/bootstrap deb
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTORO_TESTS=OFF -DPENTORO_BENCH=OFF \
	  $(DEB_FLAGS) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && cpack -G DEB

# The package's test (CTest label deb): builds the package, unpacks it and checks it. `make
# test` runs it too once the packaging tools are there; this target installs them.
test-deb:
	@scripts/bootstrap test deb
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -L deb

bench: build
	bench/run $(BUILD)

format:
	@scripts/bootstrap lint
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	@scripts/bootstrap lint
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

# shellcheck over the shell scripts and clang-tidy (.clang-tidy) over the program's sources,
# JOBS at a time (scripts/lint). Needs only a configured build: the compile database.
lint:
	@scripts/bootstrap test lint
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENTORO_TESTS=ON -DPENTORO_BENCH=ON \
	  $(CMAKE_FLAGS) >/dev/null
	@scripts/lint $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_WEB) $(FUZZ_BUILD) web/dist web/test/node_modules

# The web page (web/dist: index.html, page.js and the module pentoro.js + pentoro.wasm), built
# by Debian's emscripten in its own build directory. Serve it with any static server, e.g.
#   python3 -m http.server -d web/dist
BUILD_WEB ?= build-web
web:
	@scripts/bootstrap web
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(BUILD_WEB) -DCMAKE_BUILD_TYPE=Release \
	  -DPENTORO_DIST=$(CURDIR)/web/dist >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(BUILD_WEB) -j $(JOBS)

# The page in Debian's chromium, driven by playwright-core (web/test; no browser download).
test-web: web
	@cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	cd web/test && node --test --test-reporter=spec *.test.js
	@echo "test-web: all passed"

# Size of the module and load time of the page, and the hints' figures on one core (bench/web).
bench-web: web
	@cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	node bench/web/page_bench.js
	$(if $(shell command -v taskset),taskset -c 0) node bench/web/hint_bench.js

# Fuzzing (clang++ and libFuzzer): every fuzz target for FUZZ_SECONDS, see fuzz/run.
FUZZ_SECONDS ?= 30
FUZZ_BUILD ?= build-fuzz
.PHONY: fuzz
fuzz:
	@scripts/bootstrap fuzz
	FUZZ_BUILD=$(FUZZ_BUILD) fuzz/run $(FUZZ_SECONDS)
