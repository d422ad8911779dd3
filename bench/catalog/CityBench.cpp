// City search over the built-in city database: what one keystroke in the city search costs (folding the
// query, the seven temporary tables and the final query), for short prefixes with thousands of matches
// and long ones with a few, in English and in languages with localised names.

#include <benchmark/benchmark.h>

#include "catalog/City.h"
#include "catalog/Connection.h"
#include "sky/SearchText.h"

using namespace orvella;

namespace {

Connection& cities() {
    static auto db = City::openDatabase(std::string(ORVELLA_RESOURCES_DIR) + "/cities.db");
    return *db;
}

void search(benchmark::State& state, const char* query, const char* language) {
    std::size_t found = 0;
    for (auto _ : state) {
        auto result = City::search(cities(), foldForSearch(query), language);
        found = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["places"] = double(found);
}

} // namespace

BENCHMARK_CAPTURE(search, two_letters_sa_en, "Sa", "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, two_letters_mu_de, "Mu", "de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, san_zh_hans, "San", "zh-Hans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, muenchen_de, "München", "de")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, springfield_en, "Springfield", "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(search, no_match_en, "Qxz", "en")->Unit(benchmark::kMillisecond);
