# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
RUN_ARGS ?=
# Two compilers see more than one: the plain tree is built with GCC, the sanitizer tree with clang.
CC_PLAIN  ?= gcc
CXX_PLAIN ?= g++
CC_ASAN   ?= clang
CXX_ASAN  ?= clang++
# make fuzz: seconds per target, targets at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
# make soak: kills of the game while it saves, and the most seconds it may take.
SOAK_KILLS ?= 1000
SOAK_SECONDS ?= 1800

.PHONY: deps build run test test-fast test-asan bench fuzz soak clean format check-format

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=$(CC_PLAIN) -DCMAKE_CXX_COMPILER=$(CXX_PLAIN)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-game $(BUILD) $(RUN_ARGS)

# The game, its data, the desktop entry, icons and metadata under $(PREFIX) (inside $(DESTDIR) if given).
PREFIX ?= /usr/local
.PHONY: install
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

test-asan: deps
	cmake -S . -B $(ASAN) $(CMAKE_FLAGS) -DCMAKE_C_COMPILER=$(CC_ASAN) -DCMAKE_CXX_COMPILER=$(CXX_ASAN) \
	  -DTUMBO_SANITIZE=ON -DTUMBO_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	bash scripts/run-sanitized-tests $(ASAN) $(JOBS)

# Both builds: the plain one, then the sanitizer one; any report fails the run.
test: test-fast test-asan

bench: build
	bash scripts/run-benchmarks $(BUILD)

# Every shipped level checked: one picture each in $(BUILD)/check-levels, one line per fault; fails on errors.
.PHONY: check-levels
check-levels: build
	$(BUILD)/tools/check_levels/check_levels --out $(BUILD)/check-levels assets/Physics/level_*.xml

fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash scripts/run-fuzz

# Not part of `make test`: kills the game at random moments while it plays and saves, and fills its disk.
soak: build
	SOAK_KILLS=$(SOAK_KILLS) SOAK_SECONDS=$(SOAK_SECONDS) bash scripts/soak $(BUILD)

format:
	find engine physics game shell tools tests bench fuzz -name '*.h' -o -name '*.cpp' | xargs clang-format -i

check-format: deps
	bash scripts/check-format

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
