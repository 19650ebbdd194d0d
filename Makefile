# The two commands a newcomer needs: `make run` and `make test`; the native Windows
# programs: `make windows` and `make test-windows` (cross-built, tested under Wine).
.PHONY: all deps run gui test release windows test-windows package package-windows bench bench-convert \
        bench-window bench-xpath-shapes fuzz coverage soak format clean

all: release

deps:
	@scripts/install-deps

# Every test under the sanitizers, then the hostile inputs against the optimised programs,
# then the Debian package made, unpacked and run.
test: deps
	cmake --workflow --preset test
	cmake --workflow --preset robustness
	cmake --workflow --preset package-check

release: deps
	cmake --preset release
	cmake --build --preset release

windows: deps
	cmake --preset windows
	cmake --build --preset windows-programs

test-windows: deps
	cmake --workflow --preset test-windows

# The Debian package (build/release/packages/velmora_*.deb) from the release tree.
package: deps
	cmake --workflow --preset package

# The Windows ZIP and installer (build/windows/packages/velmora-*-win64.zip and .exe).
package-windows: deps
	cmake --workflow --preset package-windows

# Converts the sample backup on the command line: its list, then the address file's head.
run: deps
	cmake --preset release
	cmake --build --preset release --target velmora-convert
	build/release/cli/velmora-convert --list examples/Mobius.lmc
	build/release/cli/velmora-convert --force -o build/release/BUCH.ADR examples/Mobius.lmc
	@echo "build/release/BUCH.ADR (Windows-1252), first lines:"
	@head -n 5 build/release/BUCH.ADR | iconv -f WINDOWS-1252 -t UTF-8

gui: deps
	cmake --preset release
	cmake --build --preset release --target velmora
	build/release/app/qt/velmora

bench: release
	cmake --build --preset release --target benchmarks
	@for b in build/release/bench/bench_*; do \
	  case "$$b" in *bench_window_export) ;; *) [ -x "$$b" ] && "$$b";; esac; done
	python3 bench/convert_bench.py build/release/cli/velmora-convert build/bench-convert
	python3 bench/window_export_bench.py build/release/bench/bench_window_export build/bench-convert

# The whole conversion beside the reference converters, on 19 MB and 170 MB backups.
bench-convert: release
	python3 bench/convert_bench.py build/release/cli/velmora-convert build/bench-convert

# The window's export beside the command line's, on the 170 MB backup, offscreen and in Xvfb.
bench-window: release
	cmake --build --preset release --target bench_window_export
	python3 bench/window_export_bench.py build/release/bench/bench_window_export build/bench-convert

# Queries from many context nodes and long unions, velmora-xml beside xmllint.
bench-xpath-shapes: release
	python3 bench/xpath_shapes_bench.py build/release/cli/velmora-xml build/bench-xpath-shapes

# Each libFuzzer target for FUZZ_SECONDS (default 60) on a copy of its corpus; see scripts/fuzz.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	scripts/fuzz

# Differential soak: SOAK_COUNT (default 2,000) generated backups converted by velmora-convert
# and by the reference converter on libxml2, compared byte for byte; see scripts/soak.
soak: release
	scripts/soak --converter build/release/cli/velmora-convert --work build/soak \
	  --count $${SOAK_COUNT:-2000}

# Line coverage per folder of the committed fuzz corpora; see scripts/coverage.
coverage: deps
	scripts/coverage

format:
	find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print | xargs clang-format -i

clean:
	rm -rf build
