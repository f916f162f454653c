# A thin wrapper over the CMake presets in CMakePresets.json.
#   make run    install what is missing, build, start meshpanel (a screenshot when there is no display)
#   make test   install what is missing, build and run every test: native, 32-bit x86, sanitizers

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCREENSHOT ?= build/meshpanel.png

.PHONY: all deps build run test bench clean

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

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target polyline_bench peer_bench
	build/release/bench/polyline_bench
	valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=build/release/bench/callgrind.out \
	  build/release/bench/peer_bench --instructions=build/release/bench/callgrind.out
	build/release/bench/peer_bench --table-with=build/release/bench/callgrind.out.txt

clean:
	rm -rf build
