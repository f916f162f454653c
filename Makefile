# A thin wrapper over the CMake presets in CMakePresets.json.
#   make run    install what the demo needs, build, start meshpanel (a screenshot when there is no display)
#   make test   install the rest, build and run every test: native, 32-bit x86, sanitizers
#   make deb    the Debian packages of the libraries and headers, in build/package
#   make docs   the API reference from the public headers, in build/package/docs/html

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCREENSHOT ?= build/meshpanel.png
# The libraries alone, installed under /usr: what the packages and the reference describe.
PACKAGE_DIR := build/package
PACKAGE_CONFIGURE := cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX=/usr -DMESHPANEL_INSTALL=ON \
  -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF \
  -DMESHPANEL_BUILD_EXAMPLES=OFF -DMESHPANEL_BUILD_BENCH=OFF

.PHONY: all deps build run test bench deb docs clean

all: build

deps:
	scripts/install-deps test

build:
	scripts/install-deps run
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

deb:
	scripts/install-deps package
	$(PACKAGE_CONFIGURE)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	@ls $(PACKAGE_DIR)/*.deb

docs:
	scripts/install-deps package
	$(PACKAGE_CONFIGURE)
	cmake --build $(PACKAGE_DIR) --target docs
	@echo "API reference: $(PACKAGE_DIR)/docs/html/index.html"

clean:
	rm -rf build
