# The sanitizer build, sourced by scripts/test --asan and scripts/fuzz: one clang build with
# AddressSanitizer, UBSan and the fuzzer's coverage of the program's code holds both the suite and
# the fuzz targets, so the program is compiled once for the two.
sanitize_build=build-asan
sanitize_config=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                 -DZQ_SANITIZE=ON -DZQ_BUILD_FUZZ=ON -DZQ_BUILD_BENCH=OFF -DZQ_WERROR="${ZQ_WERROR:-OFF}")
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
