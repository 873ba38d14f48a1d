# The two commands of the README: `make run` and `make test`. Both install what is
# missing first (scripts/bootstrap), so they work on a fresh machine.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX     ?= /usr/local

.PHONY: all run test test-sanitize install bench format format-check clean bootstrap build build-game build-asan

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
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS) -LE 'window|long'

# Builds, then installs into PREFIX (DESTDIR=... stages the files for a package).
install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)"

bench: build
	bench/run $(BUILD)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)

# Fuzzing (clang++ and libFuzzer): every fuzz target for FUZZ_SECONDS, see fuzz/run.
FUZZ_SECONDS ?= 30
.PHONY: fuzz
fuzz:
	@scripts/bootstrap fuzz
	fuzz/run $(FUZZ_SECONDS)
