# A thin wrapper over the CMake presets in CMakePresets.json.
#   make run         install what is missing, build, start meshpanel (a screenshot when there is no display)
#   make playground  the same for meshpanel-playground, make gallery for the polyline gallery
#   make pictures    the README's pictures in docs/, each drawn under a private Xvfb
#   make test   install what is missing, build and run every test: native, 32-bit x86, sanitizers

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SCREENSHOT ?= build/meshpanel.png
PLAYGROUND_SCREENSHOT ?= build/meshpanel-playground.png
GALLERY_SCREENSHOT ?= build/polyline_gallery.png
BIN := build/release
# A program's window shot under a private Xvfb: $(call headless,title,program,out.png)
headless = scripts/run-headless --title "$(1)" $(BIN)/$(2) $(BIN)/tools/window_shot $(3)

.PHONY: all deps build run playground gallery pictures test bench clean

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

playground: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel-playground window_shot
	@if [ -n "$$DISPLAY" ]; then \
	  $(BIN)/playground/meshpanel-playground; \
	else \
	  echo "no X display: running meshpanel-playground under a private Xvfb"; \
	  $(call headless,meshpanel playground,playground/meshpanel-playground,$(PLAYGROUND_SCREENSHOT)); \
	fi

gallery: deps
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
pictures: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target meshpanel polyline_gallery meshpanel-playground window_shot
	$(call headless,vertex array holder test (fltk-opengl),demo/meshpanel,docs/meshpanel.png)
	$(call headless,meshpanel polyline gallery,examples/polyline_gallery,docs/polyline_gallery.png)
	$(call headless,meshpanel playground,playground/meshpanel-playground,docs/playground.png)

test: deps
	JOBS=$(JOBS) scripts/test-all release i386 sanitize

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target polyline_bench
	build/release/bench/polyline_bench

clean:
	rm -rf build
