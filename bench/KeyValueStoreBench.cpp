// Durable writes cost an fsync each; these show what a save costs on this machine.
#include <benchmark/benchmark.h>

#include "engine/storage/KeyValueStore.h"
#include "support/TempFolder.h"

namespace {

void KeyValueStoreDurableSetInt(benchmark::State& state) {
    testsupport::TempFolder temp;
    engine::KeyValueStore store(temp.path());
    int32_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.setInt("Me.Gold.RC1.2-0", ++n));
}
BENCHMARK(KeyValueStoreDurableSetInt);

// A purchase: two writes in one transaction, one fsync.
void KeyValueStorePurchaseTransaction(benchmark::State& state) {
    testsupport::TempFolder temp;
    engine::KeyValueStore store(temp.path());
    int32_t n = 0;
    for (auto _ : state) {
        engine::KeyValueStore::Transaction tx(store);
        store.setInt("gold", ++n);
        store.setInt("upgrade", n);
        benchmark::DoNotOptimize(tx.commit());
    }
}
BENCHMARK(KeyValueStorePurchaseTransaction);

void KeyValueStoreGetInt(benchmark::State& state) {
    testsupport::TempFolder temp;
    engine::KeyValueStore store(temp.path());
    store.setInt("Level.027!5#", 4);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("Level.027!5#", 1));
}
BENCHMARK(KeyValueStoreGetInt);

} // namespace
