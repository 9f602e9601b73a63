# Zombie shooter: the two commands a fresh Debian 12 machine needs.
#   make play   installs what is missing, builds the release game and starts it
#   make test   installs what is missing, builds and runs every test (plain, sanitised, fuzzed, browser)
#   make install    builds the release game and installs it under PREFIX (default /usr/local):
#                   bin/zombie-shooter, share/zombie-shooter (its data), the menu entry, icons, man page
#   make uninstall  removes what the last make install put there
#   make screenshots  every screen in both languages from 4:3 to 21:9 (five sizes), into build/release/screenshots
#   make bench      every benchmark, pinned to one core
#   make soak       100 autoplay matches over every mode and map, then an hour-long capture match
#                   (SOAK_MATCHES=N and SOAK_CAPTURE_SECONDS=S make it shorter)
#   make soak-window  20 of those matches in a 1920x1080 window with software OpenGL (SOAK_WINDOW_MATCHES=N;
#                   one frame in SOAK_WINDOW_DRAW_EVERY=10 drawn)
#   make test-trace the determinism test alone, plain and sanitised; make trace-pin writes its traces anew
# and the browser build:
#   make web        makes the web toolchain once (cached in $(WEB_CACHE)), builds build/web/site
#                   (with its manifest, service worker and precompressed copies; prints the sizes)
#   make web-serve  serves that folder on http://127.0.0.1:$(WEB_PORT)/, precompressed where the browser takes it
#   make test-web   plays it in headless Chromium with touch (run by make test)
#   make bench-web  the match-frame benchmark in wasm (node) beside the desktop build

# Box2D is not among them: the build fetches Debian 12's source package (apt-get source, through a
# private source list) into build/sources and compiles it with the game, for every preset.
PACKAGES := build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin fonts-dejavu-core \
  libgles-dev liblz4-dev xvfb
# The command-line parser (header-only).
PACKAGES += libcli11-dev
# Build-time encoders of the shipped data: Ogg Vorbis sound, cut-down fonts, recompressed atlas pages.
PACKAGES += vorbis-tools fonttools optipng
# Checks of the menu entry and the software-centre metadata (run by the test suite).
PACKAGES += appstream desktop-file-utils
# The Debian package's check (make deb builds it; the test suite lints it).
PACKAGES += lintian
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 20
# Inputs up to 256 KiB reach deep nesting and hold the game's largest scene (150 KB flattened);
# without a ramp (-len_control=0) mutations grow to that size from the start, as the seeds are.
FUZZ_MAX_LEN ?= 262144
FUZZ_TIMEOUT ?= 5
GAME_ARGS ?=
PREFIX ?= /usr/local
# Installing needs root only where PREFIX is not ours to write (DESTDIR staging never does).
INSTALL_SUDO = $(if $(DESTDIR),,$(shell mkdir -p "$(PREFIX)" 2>/dev/null; [ -w "$(PREFIX)" ] || echo $(SUDO)))
WEB_TOOLCHAIN := web/toolchain.sh
WEB_CACHE ?= /var/cache/zombie-shooter-web
WEB_PORT ?= 8080
WEB_TEST_PACKAGES := chromium

.PHONY: setup build play test test-release test-asan test-fuzz fuzz-long bench soak soak-window soak-saves test-trace trace-pin install uninstall deb screenshots clean web web-serve test-web bench-web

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

test: test-release test-asan test-fuzz test-web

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
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -max_len=$(FUZZ_MAX_LEN) -len_control=0 -timeout=$(FUZZ_TIMEOUT) $$dict \
	    -artifact_prefix=build/fuzz/$$name- build/fuzz/corpus/$$name fuzz/seeds/$$name > build/fuzz/$$name.log 2>&1 \
	    || { tail -40 build/fuzz/$$name.log; exit 1; }; \
	  tail -1 build/fuzz/$$name.log; \
	done

# Every fuzzer at once for a long run, FUZZ_LONG_CHILDREN processes each, nice'd, on the corpora
# that test-fuzz keeps; a target stops at its first finding, which lands beside its log.
FUZZ_LONG_SECONDS ?= 1500
FUZZ_LONG_CHILDREN ?= 2
fuzz-long: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	@pids=; for f in build/fuzz/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); \
	  mkdir -p build/fuzz/corpus/$$name; \
	  dict=; [ -f fuzz/$$name.dict ] && dict=-dict=fuzz/$$name.dict; \
	  nice $$f -fork=$(FUZZ_LONG_CHILDREN) -max_total_time=$(FUZZ_LONG_SECONDS) -max_len=$(FUZZ_MAX_LEN) -len_control=0 \
	    -timeout=$(FUZZ_TIMEOUT) $$dict -artifact_prefix=build/fuzz/$$name- build/fuzz/corpus/$$name fuzz/seeds/$$name \
	    > build/fuzz/$$name-long.log 2>&1 & pids="$$pids $$!:$$name"; \
	done; failed=; for p in $$pids; do wait $${p%%:*} || failed="$$failed $${p#*:}"; done; \
	[ -z "$$failed" ] || { echo "Findings (build/fuzz/<name>-long.log):$$failed"; exit 1; }

# The browser build takes the desktop build's art, sound and scenes.
web: setup
	cmake --preset release >/dev/null
	cmake --build --preset release --target game_data web_icons
	$(SUDO) env ZS_WEB_CACHE=$(WEB_CACHE) $(WEB_TOOLCHAIN) setup
	$(SUDO) env ZS_WEB_CACHE=$(WEB_CACHE) $(WEB_TOOLCHAIN) run /bin/sh -c 'cmake --preset web >/dev/null && cmake --build --preset web'
	node web/finish-site.mjs build/web/site build/release/icons/web
	@echo "The browser build is in build/web/site: run make web-serve and open http://127.0.0.1:$(WEB_PORT)/"

# The crowded-frame benchmark in wasm (node) and on the desktop, side by side.
bench-web: web build
	$(SUDO) env ZS_WEB_CACHE=$(WEB_CACHE) $(WEB_TOOLCHAIN) setup-bench
	$(SUDO) env ZS_WEB_CACHE=$(WEB_CACHE) $(WEB_TOOLCHAIN) run /bin/sh -c 'cmake --preset web >/dev/null && cmake --build --preset web --target zs_bench_web'
	node build/web/zs_bench_web.js --benchmark_filter=MatchFrame
	./build/release/bench/zs_bench --benchmark_filter=MatchFrame

web-serve: web
	node web/serve.mjs build/web/site $(WEB_PORT)

test-web: web
	@missing=$$(for p in $(WEB_TEST_PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
	cd web/test && npm ci --no-audit --no-fund --loglevel=error
	cmake --build --preset release --target zombie-shooter
	node web/test/browser-test.mjs build/web/site build/web/test build/release/zombie-shooter

# One core, the same one every time, so that figures compare between runs.
BENCH_CORE ?= 2
bench: build
	taskset -c $(BENCH_CORE) ./build/release/bench/zs_bench

SOAK_MATCHES ?= 100
SOAK_CAPTURE_SECONDS ?= 3600
soak: build
	cmake --build --preset release --target zs_soak
	SOAK_MATCHES=$(SOAK_MATCHES) SOAK_CAPTURE_SECONDS=$(SOAK_CAPTURE_SECONDS) \
	  taskset -c $(BENCH_CORE) ./build/release/tests/zs_soak 2> build/release/soak.log

# The same matches in a 1920x1080 window on a virtual display, drawn by Mesa's
# software OpenGL: the memory must stay flat from the first match on. Not
# pinned: the software rasteriser draws on every core. No vsync: the soak draws as fast as it can.
# One frame in SOAK_WINDOW_DRAW_EVERY is drawn, so that twenty matches take
# minutes, not hours (every frame drawn: about 5 minutes a match).
SOAK_WINDOW_MATCHES ?= 20
SOAK_WINDOW_DRAW_EVERY ?= 10
soak-window: build
	cmake --build --preset release --target zs_soak
	SOAK_WINDOW=1 SOAK_MATCHES=$(SOAK_WINDOW_MATCHES) SOAK_CAPTURE_SECONDS=0 LIBGL_ALWAYS_SOFTWARE=1 SDL_RENDER_VSYNC=0 \
	  SOAK_WINDOW_DRAW_EVERY=$(SOAK_WINDOW_DRAW_EVERY) \
	  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1080x24" \
	  ./build/release/tests/zs_soak 2> build/release/soak-window.log

# The whole game killed at random moments of its saves, and the profile store inside one, many times.
SOAK_KILLS ?= 300
soak-saves: build
	ZS_GAME_KILLS=$(SOAK_KILLS) ZS_PROFILE_KILLS=$(SOAK_KILLS) \
	  ./build/release/tests/zs_tests --gtest_filter='GameSaveCrash.*:ProfileKillTest.*' 2> build/release/soak-saves.log

test-trace: build
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset release -R Determinism
	ctest --preset asan -R Determinism

# The Debian package of the game, into build/deb/ (install it with apt install ./build/deb/<file>.deb).
deb: build
	cpack -G DEB --config build/release/CPackConfig.cmake -B build/deb

# After a change of the simulation that is meant: the determinism test's traces, pinned again.
trace-pin: build
	ZS_TRACE_PIN=1 ctest --preset release -R Determinism

install: build
	$(INSTALL_SUDO) env DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"
	@# Menus and docks pick up a new icon and entry once their caches are refreshed.
	@if [ -z "$(DESTDIR)" ]; then \
	  command -v gtk-update-icon-cache >/dev/null && $(INSTALL_SUDO) gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" || true; \
	  command -v update-desktop-database >/dev/null && $(INSTALL_SUDO) update-desktop-database -q "$(PREFIX)/share/applications" || true; \
	fi

screenshots: build
	tests/screenshots/take.sh build/release/zombie-shooter build/release/screenshots

uninstall:
	@[ -f build/release/install_manifest.txt ] || { echo "Nothing recorded: run make install first."; exit 1; }
	$(INSTALL_SUDO) xargs -d '\n' rm -f -- < build/release/install_manifest.txt
	@$(INSTALL_SUDO) rmdir --ignore-fail-on-non-empty "$(DESTDIR)$(PREFIX)/share/zombie-shooter"/* "$(DESTDIR)$(PREFIX)/share/zombie-shooter" 2>/dev/null || true

clean:
	rm -rf build
