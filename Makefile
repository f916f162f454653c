# A thin wrapper over the CMake presets in CMakePresets.json.
#   make run    install what is missing, build, start meshpanel (a screenshot when there is no display)
#   make test   install what is missing, build and run every test: native, 32-bit x86, sanitizers,
#               then each fuzz target for 30 s
#   make fuzz   each fuzz target for FUZZ_SECONDS (default 300)

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCREENSHOT ?= build/meshpanel.png
FUZZ_SECONDS ?= 300

.PHONY: all deps build run test fuzz bench clean

all: build

deps:
	scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel pairprint window_shot

run: build
	@if [ -n "$$DISPLAY" ]; then \
	  build/release/demo/meshpanel; \
	else \
	  echo "no X display: running meshpanel under a private Xvfb"; \
	  scripts/run-headless build/release/demo/meshpanel build/release/tools/window_shot $(SCREENSHOT); \
	fi

test: deps
	JOBS=$(JOBS) scripts/test-all release i386 sanitize
	JOBS=$(JOBS) scripts/fuzz-all 30

fuzz: deps
	JOBS=$(JOBS) scripts/fuzz-all $(FUZZ_SECONDS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target polyline_bench
	build/release/bench/polyline_bench

clean:
	rm -rf build
