# The two set-up commands of the README, and a few more for developers.
#   make play   install what is missing, build, start the game
#   make test   install what is missing, build, run every test
#   make web    the browser build in build/web/site (any static file server serves it)
#   make web-test  the suite and the autoplay in wasm under Node, then the page in headless
#               Chromium (tests/web/); make web-serve serves it compressed on WEB_PORT (8080)
#   make fuzz   build the libFuzzer targets with clang and run each FUZZ_SECONDS (300)
# Everything is built with CMake presets into build/<preset>.

JOBS ?= $(shell nproc)
PLAY_ARGS ?=
FUZZ_SECONDS ?= 300

.PHONY: web-autoplay web-unit deps play test asan bench check-content format clean web web-test web-serve fuzz

deps:
	./scripts/install-deps.sh desktop ci

build/release/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset release

play: deps build/release/build.ninja
	cmake --build build/release --target velmo -j $(JOBS)
	./build/release/velmo $(PLAY_ARGS)

test: deps build/release/build.ninja
	cmake --build build/release -j $(JOBS)
	ctest --preset release
	./build/release/velmo --check-content

asan: deps
	cmake --preset asan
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

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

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
