# Tonaro: the two commands a person needs are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
DEB_BUILD  ?= build-deb
# `make install PREFIX=/usr DESTDIR=/tmp/root` as with any Linux program.
PREFIX     ?= /usr/local
DESTDIR    ?=
JOBS       ?= $(shell nproc)
# Warnings are errors in CI (CI=true) and for `make test`; `make WERROR=ON`
# anywhere else.
WERROR     ?= $(if $(filter true,$(CI)),ON,OFF)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTONARO_WERROR=$(WERROR)
# A compiler cache, when the machine has one, makes rebuilds of other trees cheap.
ifneq ($(shell command -v ccache),)
CMAKE_FLAGS += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
endif
# Every library is instrumented for coverage; only fuzz targets link libFuzzer.
FUZZ_FLAGS  = -fsanitize=fuzzer-no-link,address,undefined
CTEST_FLAGS = --output-on-failure -j $(JOBS) --timeout 600

.PHONY: all deps build run test test-plain test-asan bench fuzz screenshots gallery soak tsan \
	install uninstall deb format lint clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run "$(BUILD)"

# The plain build's tests, then the same tests built with address and
# undefined-behaviour sanitizers; warnings are errors in both builds.
test: WERROR = ON
test: test-plain test-asan

test-plain: build
	@cd $(BUILD) && ctest $(CTEST_FLAGS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DTONARO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest $(CTEST_FLAGS) -LE no-sanitize

bench: build
	@scripts/bench "$(BUILD)"

# Every stage and dialog at every screen, edition and language: the real
# program headless, driven by injected input, as PNG files with an index
# page in $(BUILD)/screenshots/; the help pages' screenshots come from it.
screenshots: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target app_screenshots help_pages
	@scripts/screenshots "$(BUILD)"

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DTONARO_WERROR=OFF -DTONARO_FUZZ=ON \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	@scripts/fuzz "$(FUZZ_BUILD)"

# Every control on one form: to try by hand on a display; headless (no
# DISPLAY) it writes screenshots of each control state, both editions, to
# $(BUILD)/screenshots/.
gallery: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target gallery
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ] && [ "$$SDL_VIDEODRIVER" != offscreen ]; then \
		$(BUILD)/bin/gallery; \
	else \
		for edition in pocketpc smartphone; do \
			SDL_VIDEODRIVER=offscreen TONARO_EDITION=$$edition $(BUILD)/bin/gallery $(BUILD)/screenshots || exit 1; \
		done; \
	fi

# The real program through SOAK_CYCLES (500) cycles of use, headless; prints
# its memory, descriptors and threads after the first cycle and the last.
soak: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tonaro_soak
	@scripts/soak "$(BUILD)"

# The tests that drive the program's threads (the program end to end, as
# processes, the single-instance listener, the player, the conversion job),
# built with ThreadSanitizer in their own folder; any report fails.
TSAN_TESTS = app_e2e_tests app_process_tests test_platform_single_instance test_audio_player test_audio_encode
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DTONARO_THREAD_SANITIZE=ON >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@JOBS=$(JOBS) scripts/tsan "$(TSAN_BUILD)"

# The programs in PREFIX/bin, the program folder in PREFIX/share/tonaro, the
# desktop entry, icons, AppStream data, manual pages and completion.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@scripts/uninstall "$(BUILD)" "$(PREFIX)" "$(DESTDIR)"

# The Debian package, built as Debian builds: a release build of its own
# with the distribution's hardening flags, then checked by lintian.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
deb: deps
	@cmake -S . -B $(DEB_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_C_FLAGS="$$($(DEB_FLAGS) CFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
		-DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS) --target installables
	@package=$$(scripts/make-deb $(DEB_BUILD) .) && echo "deb: $$package" && \
		lintian --fail-on error "$$package"

# The style: clang-format over the program's own sources (FORMAT_FILES to
# name fewer), and clang-tidy's checks (.clang-tidy) over every source in the
# build's compile database; any finding fails.
FORMAT_FILES ?= $(shell git ls-files '*.cpp' '*.h')
LINT_FILES    = '^$(CURDIR)/(app|audio|bench|cli|fuzz|pelmo|resources|skins|soak|tests|tools)/.*\.cpp$$'
format:
	@clang-format -i $(FORMAT_FILES)

lint: build
	@run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet $(LINT_FILES) >$(BUILD)/lint.log 2>&1 \
		|| { grep -E '(error|warning):' $(BUILD)/lint.log | sort -u; echo "lint: findings above (all in $(BUILD)/lint.log)"; exit 1; }
	@echo "lint: clean"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(TSAN_BUILD)
