# Thin wrapper over the CMake presets.
.PHONY: all deps build run test install deb web clean

all: build

deps:
	scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

# Builds and runs the program.
run: build
	./build/kavort

# Builds and runs every test: unit, end-to-end (in its own Xvfb), sanitizers, fuzzing.
test:
	scripts/test.sh

PREFIX ?= /usr/local
install: build
	cmake --install build --prefix $(PREFIX)

# Builds the Debian package in build-deb/ with Debian's compiler and linker flags.
deb: deps
	scripts/build-deb.sh build-deb

# Builds the page build-web/kavort.html: the program compiled to WebAssembly,
# all in one file that any browser opens from disk or from a web server.
web: deps
	cmake --preset web
	cmake --build --preset web

clean:
	rm -rf build build-asan build-fuzz build-deb build-web
