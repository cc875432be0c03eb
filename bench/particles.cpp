#include "engine/display/DisplayBatcher.h"
#include "engine/particles/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// One frame of a full emitter: advance every live particle, emit, and fill the vertex data.
void BM_ParticleFrame(benchmark::State &state) {
    const int capacity = int(state.range(0));
    ParticleConfig config;
    config.maxParticles = capacity;
    config.lifespan = 2;
    config.lifespanVariance = 0.5f;
    config.speed = 60;
    config.speedVariance = 20;
    config.angleVariance = 180;
    config.gravityY = 40;
    config.radialAcceleration = 5;
    config.tangentialAcceleration = 5;
    config.startColour = {1, 1, 1, 1};
    config.finishColour = {1, 1, 1, 0};
    config.startSize = 16;
    config.finishSize = 8;
    config.rotationEnd = 90;
    QImage page(16, 16, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    ParticleSystem system(config, Texture::fromImage(page));
    system.start();
    for (int i = 0; i < 180; ++i)
        system.advanceTime(1.0 / 60);
    DisplayBatcher batcher;
    for (auto _ : state) {
        system.advanceTime(1.0 / 60);
        batcher.clear();
        system.draw(batcher, RenderState());
        benchmark::DoNotOptimize(batcher.batch(0).vertices.data());
    }
    state.counters["live"] = system.numParticles();
}
BENCHMARK(BM_ParticleFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
