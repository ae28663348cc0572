# Two commands for a fresh Debian machine: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build play edit test sanitize fuzz soak bench clean format

setup:
	@./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

play: build
	$(BUILD)/kast $(ARGS)

# The level editor; `make edit ARGS=content/levels/src/level_007.json` opens a level.
edit: build
	$(BUILD)/kast-edit $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@if [ -x $(BUILD)/kast_window_tests ]; then \
		xvfb-run -a -s "-screen 0 1280x1024x24" $(BUILD)/kast_window_tests; \
	fi
	@if [ -z "$(KAST_SKIP_SANITIZE)" ]; then $(MAKE) --no-print-directory sanitize; fi

# The headless tests again under AddressSanitizer and UBSan, built with clang (so the project is
# built by both compilers on every run), and each fuzz target over its seeds and regressions for a
# few seconds (KAST_SKIP_SANITIZE=1 skips it). The kill tests fork the whole test program, which
# the sanitizers make slow; the first build runs them.
SANITIZE_CMAKE = cmake -S . -B build-asan -DKAST_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++
sanitize: setup
	$(SANITIZE_CMAKE) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS) --target kast_tests fuzz_all
	cd build-asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./kast_tests --gtest_brief=1 --gtest_filter='-*Kills.*'
	cd build-asan && ctest -L fuzz -j $(JOBS) --output-on-failure

# Every fuzz target for FUZZ_SECONDS each (300 by default), on the inputs found so far; a failing
# input lands in build-asan/fuzz/crashes/. Once fixed, it belongs in fuzz/regressions/NAME/.
FUZZ_SECONDS ?= 300
fuzz: setup
	$(SANITIZE_CMAKE) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS) --target fuzz_all
	cd build-asan && KAST_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -L fuzz -j $(JOBS) -V --timeout $$(( $(FUZZ_SECONDS) * 2 + 300 )) \
		| grep -E '^[0-9]+: (stat::|.*INITED|.*DONE|==.*ERROR)|Passed|Failed'

# The soak: random touches on every level for SOAK_SEEDS seeds under the sanitizers, with the
# outcomes and the engine's errors counted. SOAK_MINUTES=60 plays an hour instead, in the plain
# build, to watch the memory (the sanitizers keep freed memory back and would blur it).
SOAK_SEEDS ?= 10
soak: setup
	@if [ -n "$(SOAK_MINUTES)" ]; then \
		cmake -S . -B $(BUILD) $(CMAKE_FLAGS) && cmake --build $(BUILD) -j $(JOBS) --target kast-soak && \
		$(BUILD)/kast-soak --minutes $(SOAK_MINUTES) --every 180; \
	else \
		$(SANITIZE_CMAKE) $(CMAKE_FLAGS) && cmake --build build-asan -j $(JOBS) --target kast-soak && \
		build-asan/kast-soak --seeds $(SOAK_SEEDS); \
	fi

# bench_render also times the menu in a real window, on a virtual display.
bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; \
		case $$b in */bench_render) xvfb-run -a -s "-screen 0 1280x1024x24" $$b ;; *) $$b ;; esac; \
	done

clean:
	rm -rf $(BUILD) build-asan

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
