# Thin wrapper over the CMake presets. Each target but install and uninstall
# first installs the Debian packages it needs that are missing
# (scripts/packages/*.txt, through scripts/install-deps.sh): build and run
# only build.txt; web adds web.txt, deb adds deb.txt, windows adds
# windows.txt, test all five lists. install never installs packages: a
# packager's build has them already.
.PHONY: all deps build compile run test install uninstall deb web windows clean

DEPS = scripts/install-deps.sh

all: build

deps:
	$(DEPS) build

# The program alone, in build/: no tests or benchmarks, so none of their packages.
COMPILE = cmake --preset default -DKAVORT_TESTS=OFF -DKAVORT_BENCH=OFF && cmake --build --preset default
build: deps
	$(COMPILE)

# The same without looking for packages.
compile:
	$(COMPILE)

# Builds and runs the program.
run: build
	./build/kavort

# Builds and runs every test: unit, end-to-end (in its own Xvfb), sanitizers,
# fuzzing, the page's, the package's and the Windows programs' under wine.
# Installs all five package lists.
test:
	scripts/test.sh

PREFIX ?= /usr/local
install: compile
	cmake --install build --prefix $(PREFIX)

# Removes what the last install from build/ put in place (CMake's list of the
# files it wrote, build/install_manifest.txt).
uninstall:
	scripts/uninstall.sh build/install_manifest.txt

# Builds the Debian package in build-deb/ with Debian's compiler and linker flags.
deb:
	$(DEPS) build deb
	scripts/build-deb.sh build-deb

# Builds the page build-web/kavort.html: the program compiled to WebAssembly,
# all in one file that any browser opens from disk or from a web server.
web:
	$(DEPS) build web
	cmake --preset web
	cmake --build --preset web

# Builds the Windows programs in build-windows/ with mingw-w64: kavort.exe,
# kavort.scr and the installer kavort-<version>-setup.exe (docs/windows.md).
windows:
	$(DEPS) build windows
	cmake --preset windows -DKAVORT_TESTS=OFF
	cmake --build --preset windows

clean:
	rm -rf build build-asan build-fuzz build-deb build-web build-windows
