/*
 * Times single reads and writes of integers and strings on a preferences store backed by a file.
 * Each benchmark builds its own store, already holding 200 entries, outside the timed loop, so
 * only the calls themselves are measured.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A file-backed store in its own temporary directory, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        // mkdtemp overwrites the six X characters in place, which is why it gets the string's own
        // writable buffer.
        std::string tmpl = (fs::temp_directory_path() / "pelko-bench-prefs-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        store_ = std::make_unique<eng::PrefsStore>(dir_ / "prefs.db");
        for (int i = 0; i < 100; ++i) {
            store_->SetInt("int" + std::to_string(i), i);
            store_->SetString("str" + std::to_string(i), "ქართული " + std::to_string(i));
        }
    }
    ~BenchStore() {
        // The store must go before its directory does. Left to member destruction, it would
        // outlive this body and still be open during remove_all.
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    eng::PrefsStore& operator*() { return *store_; }

private:
    fs::path dir_;
    std::unique_ptr<eng::PrefsStore> store_;
};

void BM_PrefsGetInt(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetInt("int42", -1));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetString(benchmark::State& state) {
    BenchStore store;
    for (auto _ : state) benchmark::DoNotOptimize((*store).GetString("str42"));
}
BENCHMARK(BM_PrefsGetString);

void BM_PrefsSetInt(benchmark::State& state) {
    BenchStore store;
    std::int32_t i = 0;
    // The counter makes each write carry a new value, so none repeats what is stored.
    for (auto _ : state) (*store).SetInt("CorrectAnswers", ++i);
}
BENCHMARK(BM_PrefsSetInt);

void BM_PrefsSetString(benchmark::State& state) {
    BenchStore store;
    std::int64_t i = 0;
    for (auto _ : state) (*store).SetString("CurrentMoney", std::to_string(++i));
}
BENCHMARK(BM_PrefsSetString);

}  // namespace
