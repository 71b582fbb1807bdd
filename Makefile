# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)
# ccache hits survive a fresh clone in another folder.
export CCACHE_BASEDIR ?= $(CURDIR)
FUZZ_RUNS ?= 2000

.PHONY: all deps test run release bench fuzz fuzz-check format clean

all: test

deps:
	@bash scripts/install-deps.sh

test: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Until the window exists, `make run` alone runs the headless acceptance run
# into a fresh folder under build/ and says where the files are;
# `make run ARGS="..."` passes the arguments to the program as they are.
run: release
ifeq ($(strip $(ARGS)),)
	@mkdir -p build/acceptance-runs
	@dir=$$(mktemp -d build/acceptance-runs/run-XXXXXX) && \
	  build/release/app/ondrel --acceptance-smoke --output-dir "$$dir" && \
	  echo "The window is not built yet. The acceptance run wrote the example's reports to $$dir:" && \
	  ls -l "$$dir"
else
	build/release/app/ondrel $(ARGS)
endif

bench: release
	@set -e; for b in build/release/bench/*_bench; do echo "== $$b"; $$b; done

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

# Replays each target's committed corpus and then fuzzes for a fixed number of runs.
fuzz-check: fuzz
	@bash scripts/fuzz-check.sh $(FUZZ_RUNS)

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
