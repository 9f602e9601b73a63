# Zombie shooter: the two commands a fresh Debian 12 machine needs.
#   make play   installs what is missing, builds the release game and starts it
#   make test   installs what is missing, builds and runs every test (plain, sanitised, fuzzed)

PACKAGES := build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libbox2d-dev \
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin fonts-dejavu-core
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 20
GAME_ARGS ?=

.PHONY: setup build play test test-release test-asan test-fuzz bench clean

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake --preset release >/dev/null
	cmake --build --preset release

play: setup
	cmake --preset release >/dev/null
	cmake --build --preset release --target zombie-shooter
	./build/release/zombie-shooter $(GAME_ARGS)

test: test-release test-asan test-fuzz

test-release: build
	ctest --preset release

test-asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

test-fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	@for f in build/fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  mkdir -p build/fuzz/corpus/$$name; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=build/fuzz/$$name- build/fuzz/corpus/$$name fuzz/seeds/$$name > build/fuzz/$$name.log 2>&1 \
	    || { tail -40 build/fuzz/$$name.log; exit 1; }; \
	  tail -1 build/fuzz/$$name.log; \
	done

bench: build
	./build/release/bench/zs_bench

clean:
	rm -rf build
