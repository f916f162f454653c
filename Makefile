# A thin wrapper over the CMake presets in CMakePresets.json.
#   make run         install what the demo needs, build, start meshpanel (a screenshot when there is no display)
#   make playground  the same for meshpanel-playground, make gallery for the polyline gallery
#   make pictures    the README's pictures in docs/, each drawn under a private Xvfb
#   make test        install the rest, build and run every test: native, 32-bit x86, clang,
#                    sanitizers, unoptimised, then each fuzz target for 10,000 inputs
#                    (but those in FUZZ_PENDING)
#   make fuzz        each fuzz target for FUZZ_SECONDS (default 300)
#   make bench       the benchmarks, the table against the peer and the frame times on llvmpipe
#   make survey      the picture of both geometries on realistic lines against the exact stroke
#                    and Cairo, with crops of the worst lines in build/survey
#   make deb         the Debian packages of the shared libraries and headers, in build/package
#   make docs        the API reference from the public headers, in build/package/docs/html

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The builds below run make again, under CMake, and every make run from a make says which
# folder it enters and leaves: hundreds of lines around the output that matters.
MAKEFLAGS += --no-print-directory
SCREENSHOT ?= build/meshpanel.png
PLAYGROUND_SCREENSHOT ?= build/meshpanel-playground.png
GALLERY_SCREENSHOT ?= build/polyline_gallery.png
FUZZ_SECONDS ?= 300
# Fuzz targets that still have findings (README, Fuzzing): make fuzz runs them, make test not.
FUZZ_PENDING ?=
FUZZ_TEST_TARGETS := $(filter-out $(FUZZ_PENDING),$(basename $(notdir $(wildcard fuzz/*_fuzz.cpp))))
BIN := build/release
# A program's window shot under a private Xvfb: $(call headless,title,program,out.png)
headless = scripts/run-headless --title "$(1)" $(BIN)/$(2) $(BIN)/tools/window_shot $(3)
# The libraries alone, shared, installed under /usr: what the packages and the reference
# describe.
PACKAGE_DIR := build/package
PACKAGE_CONFIGURE := cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_INSTALL_PREFIX=/usr -DMESHPANEL_INSTALL=ON \
  -DBUILD_SHARED_LIBS=ON \
  -DMESHPANEL_BUILD_TESTS=OFF -DMESHPANEL_BUILD_PROGRAMS=OFF \
  -DMESHPANEL_BUILD_EXAMPLES=OFF -DMESHPANEL_BUILD_BENCH=OFF

.PHONY: all deps rundeps build run playground gallery pictures test fuzz bench survey deb docs clean

all: build

deps:
	scripts/install-deps test

rundeps:
	scripts/install-deps run

build: rundeps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel pairprint window_shot

run: build
	@if [ -n "$$DISPLAY" ]; then \
	  build/release/demo/meshpanel; \
	else \
	  echo "no X display: running meshpanel under a private Xvfb"; \
	  scripts/run-headless build/release/demo/meshpanel build/release/tools/window_shot $(SCREENSHOT); \
	fi

playground: rundeps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel-playground window_shot
	@if [ -n "$$DISPLAY" ]; then \
	  $(BIN)/playground/meshpanel-playground; \
	else \
	  echo "no X display: running meshpanel-playground under a private Xvfb"; \
	  $(call headless,meshpanel playground,playground/meshpanel-playground,$(PLAYGROUND_SCREENSHOT)); \
	fi

gallery: rundeps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target polyline_gallery window_shot
	@if [ -n "$$DISPLAY" ]; then \
	  $(BIN)/examples/polyline_gallery; \
	else \
	  echo "no X display: running polyline_gallery under a private Xvfb"; \
	  $(call headless,meshpanel polyline gallery,examples/polyline_gallery,$(GALLERY_SCREENSHOT)); \
	fi

# Always under a private Xvfb with Mesa, display or not, so the pictures do not depend on
# the screen they were made on.
pictures: rundeps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel polyline_gallery meshpanel-playground window_shot
	$(call headless,vertex array holder test (fltk-opengl),demo/meshpanel,docs/meshpanel.png)
	$(call headless,meshpanel polyline gallery,examples/polyline_gallery,docs/polyline_gallery.png)
	$(call headless,meshpanel polyline gallery,examples/polyline_gallery,docs/polyline_gallery_compact.png) --compact
	$(call headless,meshpanel playground,playground/meshpanel-playground,docs/playground.png)

test: deps
	JOBS=$(JOBS) scripts/test-all release i386 clang sanitize dev
	JOBS=$(JOBS) FUZZ_SEED=1 FUZZ_RUNS=10000 scripts/fuzz-all 30 $(FUZZ_TEST_TARGETS)

fuzz: deps
	JOBS=$(JOBS) scripts/fuzz-all $(FUZZ_SECONDS)

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target polyline_bench peer_bench
	build/release/bench/polyline_bench
	valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=build/release/bench/callgrind.out \
	  build/release/bench/peer_bench --instructions=build/release/bench/callgrind.out
	build/release/bench/peer_bench --table-with=build/release/bench/callgrind.out.txt \
	  --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
# Frame times on Mesa's llvmpipe under a private Xvfb, as the pictures are made; the program
# is configured only where Dear ImGui, Cairo and the window tests' GL canvas are.
	@if [ "$$(cmake --build --preset release --target help | grep -cw frame_bench)" = 0 ]; then \
	  echo "frame_bench skipped: not configured (it needs Dear ImGui, Cairo and the window tests)"; \
	elif ! command -v Xvfb >/dev/null; then \
	  echo "frame_bench skipped: Xvfb is not installed"; \
	else \
	  cmake --build --preset release -j $(JOBS) --target frame_bench && \
	  scripts/with-xvfb build/release/bench/frame_bench; \
	fi

survey: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target survey
	build/release/survey/survey --jobs $(JOBS) --out build/survey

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
