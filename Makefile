# Two commands for a fresh Debian machine: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup build play edit test sanitize bench clean format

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

# The headless tests again under AddressSanitizer and UBSan (KAST_SKIP_SANITIZE=1 skips it).
sanitize: setup
	cmake -S . -B build-asan -DKAST_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS) --target kast_tests
	cd build-asan && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./kast_tests --gtest_brief=1

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) build-asan

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
