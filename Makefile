# Thin wrapper over the CMake presets.
.PHONY: all deps build run test install deb clean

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

clean:
	rm -rf build build-asan build-fuzz build-deb
