# Top-level commands. `make test` is what CI runs (through .ci/run).
PYTHON ?= python3
JOBS   ?= $(shell nproc)
CPP_BUILD := build/cpp

.PHONY: test deps cpp-build cpp-test install py-test bench clean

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

py-test: install
	PYTHON=$(PYTHON) scripts/run-pytest

bench: cpp-build
	$(CPP_BUILD)/bench/json_read_bench

clean:
	rm -rf build
