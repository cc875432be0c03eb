// One frame of a full emitter (advance every live particle, emit, fill the vertex data) against
// a floor: a bare loop that writes the same number of vertices once each. The cap of a system is
// 16,383 live particles, what one batch of 16-bit indices can draw, so 16,383 is the largest case.
#include "engine/display/DisplayBatcher.h"
#include "engine/particles/ParticleSystem.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

ParticleConfig fullEmitter(int capacity) {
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
    return config;
}

// The floor's input: each particle's four corners and its colour, already computed, one array
// each.
struct Corners {
    explicit Corners(int count) {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (std::vector<float> *column : {&x[0], &x[1], &x[2], &x[3], &y[0], &y[1], &y[2], &y[3],
                                           &red, &green, &blue, &alpha}) {
            column->resize(size_t(count));
            for (float &value : *column)
                value = unit(random);
        }
    }
    std::vector<float> x[4], y[4], red, green, blue, alpha;
};

// The floor: the same vertices written once each from values already at hand, without the
// corner and colour arithmetic, the advance or the batcher.
void fillBare(const Corners &c, const ColorTransform &outer, DisplayVertex *out) {
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (size_t i = 0; i < c.red.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            *out++ = {c.x[k][i],
                      c.y[k][i],
                      u[k],
                      v[k],
                      c.red[i],
                      c.green[i],
                      c.blue[i],
                      c.alpha[i],
                      outer.redOffset,
                      outer.greenOffset,
                      outer.blueOffset,
                      outer.alphaOffset};
        }
    }
}

// ratio_to_floor: our whole frame (advance, emit, fill) over the floor's writing of as many
// particles' vertices, both timed in the same iterations.
void BM_ParticleFrame(benchmark::State &state) {
    QImage page(16, 16, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    ParticleSystem system(fullEmitter(int(state.range(0))), Texture::fromImage(page));
    system.start();
    for (int i = 0; i < 180; ++i)
        system.advanceTime(1.0 / 60);
    const Corners corners(system.numParticles());
    std::vector<DisplayVertex> floorVertices(corners.red.size() * 4);
    const RenderState render;
    DisplayBatcher batcher;
    QElapsedTimer timer;
    double oursSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        timer.start();
        system.advanceTime(1.0 / 60);
        batcher.clear();
        system.draw(batcher, render);
        benchmark::DoNotOptimize(batcher.batch(0).vertices.data());
        oursSeconds += double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        timer.start();
        fillBare(corners, render.colour, floorVertices.data());
        benchmark::DoNotOptimize(floorVertices.data());
        floorSeconds += double(timer.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
    state.counters["live"] = system.numParticles();
    state.counters["ratio_to_floor"] = oursSeconds / floorSeconds;
}
BENCHMARK(BM_ParticleFrame)->Arg(1000)->Arg(10000)->Arg(16383)->Unit(benchmark::kMicrosecond);

} // namespace
