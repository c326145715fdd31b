#include "calc/Calibration.h"
#include "calc/ModelTable.h"
#include "calc/Tyre.h"

#include <benchmark/benchmark.h>

using namespace mirelda;

namespace {

void BM_rechnen(benchmark::State& state) {
    std::int32_t rim = 17, width = 170, ratio = 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rim);
        benchmark::DoNotOptimize(width);
        benchmark::DoNotOptimize(ratio);
        // Not const: the optimizer may drop the work for a value read through a const reference.
        calc::TReifen tyre = calc::rechnen(rim, width, ratio);
        benchmark::DoNotOptimize(tyre.Abrollumfang);
        benchmark::DoNotOptimize(tyre.Durchmesser);
    }
}
BENCHMARK(BM_rechnen);

// SET_CHANGE's budget is for a full comparison: K 1 against 170/60 on 17.
void BM_computeChangeFullComparison(benchmark::State& state) {
    const calc::ModelRow& row = calc::kModelTable[0];
    calc::ChangeInput in;
    in.model = calc::ModelTyre{
        QString::fromUtf8(row.bereifung.data(), static_cast<qsizetype>(row.bereifung.size())),
        row.felge, row.breite, row.querschnitt};
    in.reference = {QStringLiteral("000"), QStringLiteral("000"), QStringLiteral("000")};
    in.wished = {QStringLiteral("170"), QStringLiteral("60 "), QStringLiteral("17 ")};
    for (auto _ : state) {
        calc::ChangeResult out = calc::computeChange(in);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_computeChangeFullComparison);

} // namespace
