# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifeq ($(CI),true)
CMAKE_FLAGS += -DBF_WERROR=ON
else
CMAKE_FLAGS += -DBF_WERROR=OFF
endif
TEST_ENV := SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

.PHONY: all deps build run test test-asan bench bench-run fuzz fuzz-run clean

all: build

deps:
	@bash scripts/deps.sh

# Configured every time, so a CI build of an existing folder still gets -Werror.
build: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) > /dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/brackenfold

test: build
	cd $(BUILD_DIR) && $(TEST_ENV) ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_FLAGS) -DBF_SANITIZE=ON -DBF_BENCH=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(TEST_ENV) ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

bench: build
	@$(MAKE) --no-print-directory bench-run

# Every bench runs; make fails when any of them failed a claim.
bench-run:
	@status=0; for b in $(BUILD_DIR)/bench_*; do echo "== $$b"; $$b || status=1; done; exit $$status

# Fuzz targets (clang's libFuzzer): the engine sources they need are built
# once into a library, each fuzz/NAME.cpp is linked against it and run for
# FUZZ_TIME seconds from a corpus seeded with the game's own files of its
# kind (scripts/fuzz-seeds.sh); a crash stops make with a non-zero status and
# leaves the input in $(FUZZ_DIR). FUZZ_TARGETS picks some of them. Each
# input may use at most FUZZ_TIMEOUT seconds of processor time and reserve
# at most FUZZ_MALLOC_MB in one piece (FUZZ_RSS_MB in all), so a small input
# that fans out into a large load fails the run as a crash does. Processor
# time, not the wall clock: a busy machine stretches an input's wall time
# many times over, its processor time hardly. libFuzzer's own -timeout, on
# the wall clock, is kept FUZZ_WALL_TIMEOUT seconds for an input that hangs
# waiting on something without using the processor.
# (`make test` runs every target's seeds once, without libFuzzer.)
FUZZ_DIR ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_TARGETS ?= $(sort $(basename $(notdir $(wildcard fuzz/*.cpp))))
FUZZ_TIMEOUT ?= 5
FUZZ_WALL_TIMEOUT ?= $(shell awk 'BEGIN { print int($(FUZZ_TIMEOUT) * 30 + 0.5) }')
FUZZ_MALLOC_MB ?= 128
FUZZ_RSS_MB ?= 1024
FUZZ_LIMITS = -timeout=$(FUZZ_WALL_TIMEOUT) -malloc_limit_mb=$(FUZZ_MALLOC_MB) -rss_limit_mb=$(FUZZ_RSS_MB)
FUZZ_SANITIZE := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
# The whole engine goes into the fuzz library: its readers reach into most of
# it, and it links what the game links.
FUZZ_PACKAGES := sdl2 x11 gl egl lua5.1-c++ openal sndfile bullet libavformat libavcodec libswscale libavutil
FUZZ_CXXFLAGS := -std=c++20 -g -O1 $(FUZZ_SANITIZE) -Isrc -DTIXML_USE_STL $(shell pkg-config --cflags $(FUZZ_PACKAGES) 2>/dev/null)
FUZZ_ENGINE := $(filter-out src/main.cpp,$(shell find src -name '*.cpp'))
FUZZ_OBJECTS := $(patsubst src/%.cpp,$(FUZZ_DIR)/obj/%.o,$(sort $(FUZZ_ENGINE)))
# Lua is linked as the game links it: whole, with its loads through the
# engine's text check, which comes from the engine's archive.
FUZZ_LUA_WRAP := -Wl,--wrap=lua_load -Wl,--undefined=__wrap_lua_load
FUZZ_LIBS := $(shell pkg-config --variable=libdir lua5.1-c++ 2>/dev/null)/liblua5.1-c++.a -lm -lpng -ljpeg -lz -ltinyxml \
	$(shell pkg-config --libs $(filter-out lua5.1-c++,$(FUZZ_PACKAGES)) 2>/dev/null)
# The fuzzer's runtime holds its own copies of C++ library templates, built
# without exceptions; linked ahead of the engine, as -fsanitize=fuzzer puts
# it, they would stand in for the engine's, and a refusal unwinding through
# one would skip its clean-up. The engine is linked whole and first, the
# runtime last.
FUZZ_RUNTIME = $(shell clang++ -print-file-name=libclang_rt.fuzzer-$(shell uname -m).a)
FUZZ_LINK = -Wl,--whole-archive $(FUZZ_DIR)/libfuzzengine.a -Wl,--no-whole-archive $(FUZZ_LIBS) \
	-Wl,--whole-archive $(FUZZ_RUNTIME) -Wl,--no-whole-archive
# Every target runs its inputs through the processor-time limit of
# fuzz/driver, which the fuzzer's call of the target reaches by the wrap.
FUZZ_LIMITED := $(FUZZ_DIR)/driver/InputCpuLimit.o $(FUZZ_DIR)/driver/LimitedInput.o
FUZZ_LIMIT_WRAP := -Wl,--wrap=LLVMFuzzerTestOneInput

# Clang and the libraries come first, and in a fresh make, so the flags
# above see the packages deps.sh has just installed.
fuzz:
	@command -v clang++ >/dev/null || echo "make fuzz needs clang++ and its fuzzer runtime; installing them"
	@bash scripts/deps.sh fuzz
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang++ and its runtimes: apt-get install clang libclang-rt-dev"; exit 1; }
	@$(MAKE) --no-print-directory -j $(JOBS) $(FUZZ_DIR)/libfuzzengine.a
	@$(MAKE) --no-print-directory fuzz-run

$(FUZZ_DIR)/obj/%.o: src/%.cpp
	@mkdir -p $(dir $@)
	clang++ $(FUZZ_CXXFLAGS) -fsanitize=fuzzer-no-link -MMD -MP -c $< -o $@

$(FUZZ_DIR)/driver/%.o: fuzz/driver/%.cpp
	@mkdir -p $(dir $@)
	clang++ $(FUZZ_CXXFLAGS) -MMD -MP -c $< -o $@

# Objects are rebuilt when a header they include changes.
-include $(FUZZ_OBJECTS:.o=.d) $(FUZZ_LIMITED:.o=.d)

$(FUZZ_DIR)/libfuzzengine.a: $(FUZZ_OBJECTS)
	ar rcs $@ $^

# The log finds a folder where its file would be, so the targets write no
# log file, and no old one is kept beside it however long they run.
fuzz-run: $(FUZZ_DIR)/libfuzzengine.a $(FUZZ_LIMITED)
	@rm -f $(FUZZ_DIR)/log.old.txt
	@[ -d $(FUZZ_DIR)/log.txt ] || { rm -f $(FUZZ_DIR)/log.txt && mkdir $(FUZZ_DIR)/log.txt; }
	@set -e; for name in $(FUZZ_TARGETS); do \
		echo "== $$name: building"; \
		clang++ $(FUZZ_CXXFLAGS) -DBF_SOURCE_DIR='"$(CURDIR)"' -fsanitize=fuzzer-no-link fuzz/$$name.cpp \
			$(FUZZ_LIMITED) $(FUZZ_LIMIT_WRAP) $(FUZZ_LUA_WRAP) $(FUZZ_LINK) -o $(FUZZ_DIR)/$$name; \
		bash scripts/fuzz-seeds.sh $$name $(FUZZ_DIR)/corpus-$$name; \
		echo "== $$name: running $(FUZZ_TIME) s, $(FUZZ_TIMEOUT) s of processor time an input, $(FUZZ_LIMITS)"; \
		(cd $(FUZZ_DIR) && ALSOFT_DRIVERS=null BF_FUZZ_CPU_SECONDS=$(FUZZ_TIMEOUT) ./$$name -max_total_time=$(FUZZ_TIME) \
			$(FUZZ_LIMITS) -print_final_stats=1 -artifact_prefix=$(abspath $(FUZZ_DIR))/ corpus-$$name); \
	done

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
