# The commands of the README: `make run` (the editor), `make demo` (the slide show of the
# examples) and `make test`.
# Both install what is missing, configure and build first.

BUILD_DIR ?= build
# `make test` also runs the whole test suite in a build with the address and
# undefined-behaviour sanitizers; it lives beside the normal one.
SANITIZE_DIR ?= build-sanitize
# `make fuzz`: the libFuzzer targets of fuzz/, built with clang and the sanitizers in a
# tree of their own, each run for FUZZ_SECONDS, FUZZ_JOBS at a time.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
CMAKE_ARGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# `make install`: into PREFIX, by default ~/.local for a user and /usr/local for root.
PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)

.PHONY: install all setup setup-fuzz configure build run demo screens test sanitize-test fuzz fuzz-build bench gallery clean

all: build

setup:
	@sh tools/setup.sh

setup-fuzz:
	@sh tools/setup.sh fuzz

$(BUILD_DIR)/CMakeCache.txt:
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null

configure: setup $(BUILD_DIR)/CMakeCache.txt
	@if [ -n "$(CMAKE_ARGS)" ]; then cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null; fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The editor. Only quilmap is built, quietly (the build's output goes to
# $(BUILD_DIR)/run-build.log and is shown only when the build fails).
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quilmap >$(BUILD_DIR)/run-build.log 2>&1 \
	  || { tail -n 40 $(BUILD_DIR)/run-build.log; echo "Build failed; see $(BUILD_DIR)/run-build.log"; exit 1; }
	@$(BUILD_DIR)/quilmap

# The slide show of the example scenes. The pattern is quoted: view mode takes one file
# specification and expands it itself.
demo: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target quilmap >$(BUILD_DIR)/run-build.log 2>&1 \
	  || { tail -n 40 $(BUILD_DIR)/run-build.log; echo "Build failed; see $(BUILD_DIR)/run-build.log"; exit 1; }
	@$(BUILD_DIR)/quilmap /V 'examples/*.rip'

# quilmap and glyphput, their manual pages, the desktop entry and the examples.
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)
	@echo "Installed into $(PREFIX); quilmap keeps its own files in \$${XDG_DATA_HOME:-~/.local/share}/quilmap"

# The example icons (examples/*.ICN), drawn by the editor from examples/icons.script and
# written with its own "save clipboard as icon".
.PHONY: example-icons
example-icons: build
	@rm -rf $(BUILD_DIR)/example-icons && mkdir -p $(BUILD_DIR)/example-icons
	@printf '\r\n79\r\n' >$(BUILD_DIR)/example-icons/quilmap.cfg
	@QUILMAP_HOME=$(CURDIR)/$(BUILD_DIR)/example-icons QUILMAP_BACKEND=headless \
	  QUILMAP_SCRIPT=examples/icons.script $(BUILD_DIR)/quilmap /Q </dev/null >/dev/null
	@cp $(BUILD_DIR)/example-icons/*.ICN examples/
	@echo "Wrote examples/SUN.ICN, HOUSE.ICN and QUILL.ICN"

# The screenshots of the user guide, docs/guide/*.png, made headless by the programs.
.PHONY: guide-screens
guide-screens: build
	@sh docs/guide/screens.sh $(BUILD_DIR) docs/guide

# Pictures of the editor's screens (title, menu, help), drawn headless.
screens: build
	@mkdir -p $(BUILD_DIR)/screens
	@$(BUILD_DIR)/qm-editor-screens $(BUILD_DIR)/screens
	@echo "Wrote the editor's screens to $(BUILD_DIR)/screens/"

# Every drawing operation of the graphics device, in one picture.
gallery: build
	@$(BUILD_DIR)/bgi-gallery $(BUILD_DIR)/gallery.png
	@echo "Wrote $(BUILD_DIR)/gallery.png"

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitize-test

# The whole test suite under the sanitizers; any report fails. The build's own output is
# kept in $(SANITIZE_DIR)/build.log and shown only when the build fails. Warnings are
# errors here only when CMAKE_ARGS asks for it.
sanitize-test: setup
	@echo "Sanitizer build in $(SANITIZE_DIR)/ (log: $(SANITIZE_DIR)/build.log)"
	@cmake -S . -B $(SANITIZE_DIR) -DQUILMAP_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUILMAP_WERROR=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target quillmap-tests >$(SANITIZE_DIR)/build.log 2>&1 \
	  || { tail -n 60 $(SANITIZE_DIR)/build.log; echo "Sanitizer build failed; see $(SANITIZE_DIR)/build.log"; exit 1; }
	@grep -A4 'warning:' $(SANITIZE_DIR)/build.log || true
	@echo "The test suite under the address and undefined-behaviour sanitizers"
	@$(SANITIZER_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

# The fuzz targets, built with clang. Warnings are not errors in this tree.
fuzz-build: setup-fuzz
	@echo "Fuzz build in $(FUZZ_DIR)/ (log: $(FUZZ_DIR)/build.log)"
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DQUILMAP_FUZZ=ON -DQUILMAP_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILMAP_WERROR=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz-targets >$(FUZZ_DIR)/build.log 2>&1 \
	  || { tail -n 60 $(FUZZ_DIR)/build.log; echo "Fuzz build failed; see $(FUZZ_DIR)/build.log"; exit 1; }

# Every target for FUZZ_SECONDS from its seeds; what is new goes to $(FUZZ_DIR)/corpus.
# Any finding fails and names its reproducer.
fuzz: fuzz-build
	@FUZZ_JOBS=$(FUZZ_JOBS) sh fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

bench: build
	@$(BUILD_DIR)/graphics-bench
	@$(BUILD_DIR)/scene-bench
	@$(BUILD_DIR)/replay-bench
	@$(BUILD_DIR)/editor-bench

# Every benchmark in a Release build, collected with the figures' goals into
# bench/README.md (bench/report.sh).
.PHONY: bench-report
bench-report: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target graphics-bench scene-bench replay-bench editor-bench qm-window-demo quilmap
	@sh bench/report.sh $(BUILD_DIR) bench/README.md

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
