# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
JOBS       ?= $(shell nproc)
PACKAGES   := cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev \
              libbenchmark-dev fonts-liberation2 clang libclang-rt-14-dev \
              fonts-noto-core libharfbuzz-bin python3-fonttools python3-pyclipper \
              librsvg2-bin desktop-file-utils appstream dpkg-dev lintian groff-base man-db \
              python3-vobject mdbtools \
              poppler-utils postgresql-15 libqt6sql6-psql libpq-dev
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(CI),-DKALVORA_WERROR=ON,)

.PHONY: deps configure build run test deb bench sanitize fuzz format clean

deps:
	@scripts/install-packages $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kalvora

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package, $(BUILD)/kalvora_<version>_<arch>.deb (README, "Installing").
deb: build
	cd $(BUILD) && cpack -G DEB

# Every operator action against the bare SQLite floor at 10,000, 100,000 and 1,000,000 records
# (README, "Speed"); the directories are made on the first run and kept in $(BUILD)/bench. Then
# the same actions on a PostgreSQL server of its own at 100,000 records, against libpq.
bench: build
	cd $(BUILD)/bench && ./kalvora-bench && ./kalvora-bench --server

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) --no-print-directory test BUILD=build-sanitize \
		CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Debug -DKALVORA_SANITIZE=ON -DKALVORA_FUZZ=OFF $(if $(CI),-DKALVORA_WERROR=ON,)"

# Each fuzz target for FUZZ_SECONDS (default 120); what they find lands in build/fuzz.
FUZZ_SECONDS ?= 120
fuzz: build
	cd $(BUILD) && for t in conversions database; do \
		./fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/ -print_final_stats=1 \
			fuzz/found-$$t ../tests/fuzz/corpus/$$t || exit 1; \
	done

# Formats the sources with the repository's .clang-format.
format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build build-sanitize
