# The two set-up commands of the README, and a few more for developers.
#   make play   install what playing needs, build the game alone, start it
#   make test   install what is missing, build, run every test
#   make web    the browser build in build/web/site (any static file server serves it)
#   make web-test  the suite and the autoplay in wasm under Node, then the page in headless
#               Chromium (tests/web/); make web-serve serves it compressed on WEB_PORT (8080)
#   make fuzz   build the libFuzzer targets with clang and run each FUZZ_SECONDS (300)
# Everything is built with CMake presets into build/<preset>.

JOBS ?= $(shell nproc)
PLAY_ARGS ?=
FUZZ_SECONDS ?= 300

.PHONY: web-autoplay web-unit deps play play-deps test asan bench check-content format clean web web-test web-serve fuzz

deps:
	./scripts/install-deps.sh desktop ci

build/release/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset release

# Playing needs neither the test libraries nor the CI tools: its own build, without tests.
play-deps:
	./scripts/install-deps.sh play

build/play/build.ninja: CMakeLists.txt CMakePresets.json | play-deps
	cmake --preset release -B build/play -DVELMO_TESTS=OFF -DVELMO_BENCH=OFF

play: play-deps build/play/build.ninja
	cmake --build build/play --target velmo -j $(JOBS)
	./build/play/velmo $(PLAY_ARGS)

test: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	ctest --preset release
	./build/release/velmo --check-content

# Configured once; the build itself configures again when the CMake files change.
build/asan/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset asan

asan: deps build/asan/build.ninja
	cmake --build build/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

bench: deps build/release/build.ninja
	cmake --build build/release --target velmo_bench velmo -j $(JOBS)
	./build/release/velmo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	./bench/autoplay.sh ./build/release/velmo 5
	

check-content: build/release/build.ninja
	cmake --build build/release --target velmo -j $(JOBS)
	./build/release/velmo --check-content

fuzz:
	./scripts/install-deps.sh fuzz
	cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS) --target velmo_fuzz
	./scripts/fuzz.sh $(FUZZ_SECONDS)

# The style is clang-format 14's; a clang-format of another version may format a few lines
# otherwise.
CLANG_FORMAT ?= $(shell command -v clang-format-14 || command -v clang-format)

format:
	@test -n "$(CLANG_FORMAT)" || { echo "make format: no clang-format-14 or clang-format" >&2; exit 1; }
	git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) -i

# Debian's emscripten works offline once its node modules are on NODE_PATH.
web:
	./scripts/install-deps.sh web
	NODE_PATH=/usr/share/nodejs cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build build/web --target velmo-site -j $(JOBS)

web-test: web web-unit web-autoplay
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && node page-test.mjs ../../build/web/site

# The GoogleTest suite built as wasm, run under Node on the host's files; the
# tests that need child processes, fork, signals or FIFOs skip with their reason.
web-unit: web
	NODE_PATH=/usr/share/nodejs cmake --build build/web --target velmo-tests-node -j $(JOBS)
	./tests/web/unit-node.sh build/web/velmo-tests-node.js $(JOBS)

# The headless game built for Node plays every level; beside it, once, the
# native build's run when there is one (a figure, not a timed test).
web-autoplay: web
	NODE_PATH=/usr/share/nodejs cmake --build build/web --target velmo-node -j $(JOBS)
	./tests/web/autoplay-node.sh build/web/velmo-node.js build/release/velmo

# Compressed, as a phone downloads it (scripts/serve-site.py). For a phone on
# the same network, use WEB_HOST=0.0.0.0; WEB_PORT chooses the port.
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080
web-serve: web
	python3 scripts/serve-site.py build/web/site --host $(WEB_HOST) --port $(WEB_PORT)

clean:
	rm -rf build
