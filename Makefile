# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing first.
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
RUN_ARGS ?=

.PHONY: deps build run test test-fast test-asan bench fuzz clean format

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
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
	cmake -S . -B $(ASAN) $(CMAKE_FLAGS) -DTUMBO_SANITIZE=ON -DTUMBO_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS) --timeout 1200

# Both builds: the plain one, then the sanitizer one; any report fails the run.
test: test-fast test-asan

bench: build
	bash scripts/run-benchmarks $(BUILD)

# Every shipped level checked: one picture each in $(BUILD)/check-levels, one line per fault; fails on errors.
.PHONY: check-levels
check-levels: build
	$(BUILD)/tools/check_levels/check_levels --out $(BUILD)/check-levels assets/Physics/level_*.xml

fuzz: deps
	bash scripts/run-fuzz

format:
	find engine physics game shell tools tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz
