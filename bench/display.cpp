#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"

#include <benchmark/benchmark.h>

namespace {
// Collecting the geometry of a tree of textured quads (groups of 20 under moving sprites), as a
// frame does before handing the batches to the scene graph.
void BM_DrawQuads(benchmark::State &state) {
    const int quads = int(state.range(0));
    const int pages = int(state.range(1));
    std::vector<std::shared_ptr<const Texture>> textures;
    for (int i = 0; i < pages; ++i) {
        QImage page(32, 32, QImage::Format_RGBA8888_Premultiplied);
        page.fill(Qt::white);
        textures.push_back(Texture::fromImage(page));
    }
    Sprite root;
    DisplayObjectContainer *group = nullptr;
    for (int i = 0; i < quads; ++i) {
        if (i % 20 == 0) {
            group = new Sprite;
            group->setPosition(i % 360, i % 640);
            root.addChild(group);
        }
        auto *image = new Image(textures[size_t(i % pages)]);
        image->setPosition(i % 7, i % 11);
        image->setRotation(i * 0.01);
        group->addChild(image);
    }
    DisplayBatcher batcher;
    qreal angle = 0;
    for (auto _ : state) {
        angle += 0.01;
        for (DisplayObject *child : root.children())
            child->setRotation(angle);
        batcher.clear();
        root.draw(batcher, RenderState());
        benchmark::DoNotOptimize(batcher.batchCount());
    }
    state.counters["batches"] = batcher.batchCount();
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_DrawQuads)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 4})
    ->Unit(benchmark::kMicrosecond);
} // namespace
