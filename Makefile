# The two set-up commands of the README, and a few more for developers.
#   make play   install what is missing, build, start the game
#   make test   install what is missing, build, run every test
#   make fuzz   build the libFuzzer targets with clang and run each FUZZ_SECONDS (300)
# Everything is built with CMake presets into build/<preset>.

JOBS ?= $(shell nproc)
PLAY_ARGS ?=
FUZZ_SECONDS ?= 300

.PHONY: deps play test asan bench check-content format clean fuzz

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
	cmake --build build/fuzz -j $(JOBS) --target velmo_fuzz_scene velmo_fuzz_preferences \
		velmo_fuzz_commandline
	./scripts/fuzz.sh $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf build
