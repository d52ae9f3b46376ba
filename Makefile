# Top-level commands. `make test` is what CI runs (through .ci/run).
PYTHON ?= python3
JOBS   ?= $(shell nproc)
CPP_BUILD := build/cpp

.PHONY: test deps cpp-build cpp-test install testkit py-test bench bench-python demo fuzz clean

test: deps cpp-test py-test

deps:
	PYTHON=$(PYTHON) scripts/install-deps

cpp-build:
	cmake -S . -B $(CPP_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVANE_EXTENSION=OFF -DQUORVANE_TESTS=ON -DQUORVANE_BENCH=ON
	cmake --build $(CPP_BUILD) -j $(JOBS)

cpp-test: cpp-build
	ctest --test-dir $(CPP_BUILD) --output-on-failure -j $(JOBS)

install:
	$(PYTHON) -m pip install -q --disable-pip-version-check --no-build-isolation \
	  -Cbuild-dir=build/wheel .

# The test-only extension _quorvane_testkit (never installed).
TESTKIT_BUILD := build/testkit
testkit:
	cmake -S . -B $(TESTKIT_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORVANE_EXTENSION=OFF -DQUORVANE_TESTKIT=ON -DQUORVANE_TESTS=OFF -DQUORVANE_BENCH=OFF \
	  -DPython_EXECUTABLE=$$(command -v $(PYTHON))
	cmake --build $(TESTKIT_BUILD) -j $(JOBS) --target _quorvane_testkit

py-test: install testkit
	QUORVANE_TESTKIT_DIR=$(CURDIR)/$(TESTKIT_BUILD) PYTHON=$(PYTHON) scripts/run-pytest

bench: cpp-build
	$(CPP_BUILD)/bench/json_read_bench
	$(CPP_BUILD)/bench/gamma_decode_bench
	$(CPP_BUILD)/bench/pipeline_bench

# The main job: the quickstart against a bundled fake of the data service.
demo:
	PYTHON=$(PYTHON) scripts/demo

bench-python:
	PYTHON=$(PYTHON) scripts/bench-python

# Optional, not part of CI: the libFuzzer harnesses of tests/fuzz under
# AddressSanitizer and UndefinedBehaviorSanitizer, each run FUZZ_SECONDS.
FUZZ_BUILD := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
fuzz:
	scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVANE_EXTENSION=OFF -DQUORVANE_TESTS=OFF \
	  -DQUORVANE_BENCH=OFF -DQUORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_harnesses
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf build
