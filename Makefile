# Tonaro: the two commands a person needs are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# A compiler cache, when the machine has one, makes rebuilds of other trees cheap.
ifneq ($(shell command -v ccache),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif
# Every library is instrumented for coverage; only fuzz targets link libFuzzer.
FUZZ_FLAGS  = -fsanitize=fuzzer-no-link,address,undefined
CTEST_FLAGS = --output-on-failure -j $(JOBS) --timeout 600

.PHONY: all deps build run test test-plain test-asan bench fuzz screenshots clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run "$(BUILD)"

# The plain build's tests, then the same tests built with address and
# undefined-behaviour sanitizers.
test: test-plain test-asan

test-plain: build
	@cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DTONARO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS) -LE no-sanitize

bench: build
	@scripts/bench "$(BUILD)"

# Every stage and dialog at every screen, edition and language, as PNG files
# with an index page. Until the program draws its own forms, the skins'
# forms are painted with stand-in content (build/screenshots/stand-in/).
screenshots: build
	@cmake --build $(BUILD) --target skin_previews

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DTONARO_FUZZ=ON \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz "$(FUZZ_BUILD)"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
