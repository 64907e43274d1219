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

# The tests keep their settings in a fresh folder of their own, never in
# the user's (a run would otherwise leave its defaults for the next).
test: build
	rm -rf build/test-config build/test-cache && mkdir -p build/test-config build/test-cache
	cd build && XDG_CONFIG_HOME=$(CURDIR)/build/test-config XDG_CACHE_HOME=$(CURDIR)/build/test-cache \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	@scripts/run-bench

asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_SANITIZE=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-asan -j $(JOBS)
	rm -rf build-asan/test-config && mkdir -p build-asan/test-config
	cd build-asan && XDG_CONFIG_HOME=$(CURDIR)/build-asan/test-config ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer over every test program that shares a document, an editor
# or a cache between threads: the engine's (all engine_*_tests), the update
# editor's, the text service's and the HTTP layer's, and those that open a
# book (its render and load workers read the document beside the caller) or
# drive the annotation and form editors; and the Qt widget programs whose
# windows show a book its workers load and render (the annotation
# windows', the side panes', the page view's) or whose dialogs convert a book
# on a worker thread (the editor module's), run on Qt's offscreen platform.
TSAN_TESTS := writer_update_tests text_tests services_http_tests app_book_tests app_bookscripts_tests \
  app_view_tests app_view_creators_tests app_view_linkedit_tests app_view_pageturn_tests app_fullscreen_tests \
  app_shell_tests annotations_model_tests annotations_edit_tests annotations_edit_book_tests annotations_load_tests \
  annotations_flatten_tests forms_tests forms_xfdf_tests forms_quiz_tests forms_quiz_book_tests js_tests \
  platform_ui_core_tests annotations_richedit_tests annotations_fieldedit_tests app_view_widget_tests
TSAN_GUI_TESTS := annotations_ui_tests editormodule_ui_tests panes_ui_tests app_view_ui_tests
tsan: deps
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_TSAN=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-tsan -j $(JOBS) --target engine_tests engine_gdiplus_tests $(TSAN_TESTS) $(TSAN_GUI_TESTS)
	cd build-tsan/bin && for t in ./engine_*_tests $(addprefix ./,$(TSAN_TESTS) $(TSAN_GUI_TESTS)); do \
	  echo "== $$t"; QT_QPA_PLATFORM=offscreen \
	  TSAN_OPTIONS=allocator_may_return_null=1:halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/tsan.supp \
	  $$t --gtest_brief=1 || exit 1; \
	done

fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAVRO_FUZZ=ON -DTAVRO_BENCH=OFF -DTAVRO_WERROR=$(WERROR) $(LAUNCHER)
	cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzz build-fuzz

clean:
	rm -rf build build-asan build-tsan build-fuzz out
