# Thin wrapper over the CMake presets; see README.md.
JOBS ?= $(shell nproc)
# ccache hits survive a fresh clone in another folder: paths below here are
# hashed relative to it, and with -g the working directory is not hashed.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
FUZZ_RUNS ?= 2000

.PHONY: all deps program-deps test program run release bench fuzz fuzz-check format clean

all: test

deps:
	@bash scripts/install-deps.sh

program-deps:
	@bash scripts/install-deps.sh --program

test: deps
	cmake --preset ci
	cmake --build --preset ci -j $(JOBS)
	ctest --preset ci -j $(JOBS)

# The release program alone: no tests, no benchmarks, no browser packages.
program: program-deps
	cmake --preset program
	cmake --build --preset program -j $(JOBS)

# The release program with the benchmarks.
release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Until the window exists, `make run` alone runs the headless acceptance run
# into a fresh folder under build/ and says where the files are;
# `make run ARGS="..."` passes the arguments to the program as they are.
run: program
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
