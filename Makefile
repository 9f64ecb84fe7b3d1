# The README's two commands: `make run` plays the game headless, `make test` builds and runs every test.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc)
ARGS       ?=
# The main build with GCC (on its first configure), the sanitizer build with clang: CI proves the
# tree builds with both.
MAIN_CC    ?= gcc
MAIN_CXX   ?= g++
SAN_CC     ?= clang-14
SAN_CXX    ?= clang++-14

.PHONY: all deps configure build run test test-sanitize clean

all: build

deps:
	@./scripts/install-deps

configure: deps
	@CC=$(MAIN_CC) CXX=$(MAIN_CXX) cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target slotgame
	$(BUILD)/app/slotgame $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# The same tests built by clang with AddressSanitizer and UndefinedBehaviorSanitizer (CI runs this too).
test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF \
	  -DCMAKE_C_COMPILER=$(SAN_CC) -DCMAKE_CXX_COMPILER=$(SAN_CXX) >/dev/null
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) --timeout 900

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
