# The two commands of the README: `make run` and `make test`.
# Also: `make bench`, `make asan`, `make tsan`, `make fuzz`.
JOBS ?= $(shell nproc)
# Warnings are errors in every build (as in CI); `make WERROR=OFF` relaxes it.
WERROR ?= ON
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache,)
PDF ?=

.PHONY: all deps build run test bench asan tsan fuzz clean

all: build

deps:
	@scripts/install-deps

build/build.ninja: CMakeLists.txt Makefile | deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)

build: deps build/build.ninja
	cmake --build build -j $(JOBS)

run: build
	@scripts/run-main "$(PDF)"

test: build
	cd build && ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/run-bench

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_SANITIZE=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer over the tests that share documents, editors, caches and
# transfers between threads: the engine's, the update editor's, the
# document controller's, the text service's, the annotation editor's, the
# HTTP layer's and the annotation loader's.
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_TSAN=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-tsan -j $(JOBS) --target engine_tests engine_gdiplus_tests writer_update_tests text_tests \
	  app_book_tests annotations_edit_tests services_http_tests annotations_load_tests forms_quiz_tests
	cd build-tsan/bin && for t in ./engine_*_tests ./writer_update_tests ./text_tests ./app_book_tests \
	  ./annotations_edit_tests ./services_http_tests ./annotations_load_tests ./forms_quiz_tests; do \
	  echo "== $$t"; TSAN_OPTIONS=allocator_may_return_null=1:halt_on_error=1:second_deadlock_stack=1 $$t --gtest_brief=1 || exit 1; \
	done

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_FUZZ=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzz build-fuzz

clean:
	rm -rf build build-asan build-tsan build-fuzz out
