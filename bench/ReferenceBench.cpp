// A fixed workload that does not change with the game: the yardstick that the
// CI guard (bench/perf-guard.py) divides the game's own timings by, so that it
// compares ratios measured on one machine in one run, never times. It does the
// kinds of work a headless run does, in about its mix: it reads numbers out of
// a text and builds a tree of a few thousand named nodes from them (a scene
// load), steps every node for a number of frames through virtual calls, small
// vector maths and name lookups, and ends the tree (the unload). It uses the
// standard library only.
//
// Do not change it: the guard's stored ratios were measured against it. A
// change means measuring them again (bench/perf-guard.py --record).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kNodes = 2000;
constexpr int kFrames = 40;

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

struct Node {
    virtual ~Node() = default;
    virtual float Step(float dt) = 0;
    std::string name;
    float p[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    std::vector<std::unique_ptr<Node>> children;
};

struct Spinner final : Node {
    float Step(float dt) override {
        // A small rotation about y, renormalised.
        const float h = 0.5f * dt, s = std::sin(h), c = std::cos(h);
        const float x = q[0] * c - q[2] * s, y = q[1] * c + q[3] * s, z = q[2] * c + q[0] * s,
                    w = q[3] * c - q[1] * s;
        const float n = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
        q[0] = x * n, q[1] = y * n, q[2] = z * n, q[3] = w * n;
        return q[3];
    }
};

struct Mover final : Node {
    float v[3] = {0.1f, 0.0f, 0.05f};
    float Step(float dt) override {
        for (int i = 0; i < 3; ++i) p[i] += v[i] * dt;
        return p[0] + p[2];
    }
};

struct Idle final : Node {
    float Step(float) override { return 0.0f; }
};

// The "scene file": one entry of a name and three numbers per node.
const std::string& Text() {
    static const std::string text = [] {
        std::string t;
        uint32_t seed = 26;
        for (int i = 0; i < kNodes; ++i) {
            t += "{\"name\": \"ReferenceNode" + std::to_string(i) + "\", \"position\": [";
            for (int k = 0; k < 3; ++k)
                t += std::to_string(static_cast<int>(Next(seed) % 2000) - 1000) + "." +
                     std::to_string(Next(seed) % 1000) + (k < 2 ? ", " : "]},\n");
        }
        return t;
    }();
    return text;
}

float RunOnce() {
    const std::string& text = Text();
    std::vector<std::unique_ptr<Node>> roots;
    std::unordered_map<std::string, Node*> byName;
    std::vector<Node*> all;
    size_t at = 0;
    for (int i = 0; i < kNodes; ++i) {
        const size_t nameAt = text.find("\"name\": \"", at) + 9;
        const size_t nameEnd = text.find('"', nameAt);
        std::unique_ptr<Node> n;
        switch (i % 3) {
            case 0:
                n = std::make_unique<Spinner>();
                break;
            case 1:
                n = std::make_unique<Mover>();
                break;
            default:
                n = std::make_unique<Idle>();
                break;
        }
        n->name = text.substr(nameAt, nameEnd - nameAt);
        const char* c = text.c_str() + text.find('[', nameEnd) + 1;
        for (float& v : n->p) {
            char* end = nullptr;
            v = std::strtof(c, &end);
            c = end + 1;
        }
        at = static_cast<size_t>(c - text.c_str());
        Node* raw = n.get();
        byName.emplace(raw->name, raw);
        all.push_back(raw);
        if (i % 20 == 0)
            roots.push_back(std::move(n));
        else
            roots.back()->children.push_back(std::move(n));
    }
    float sum = 0.0f;
    std::string key;
    for (int f = 0; f < kFrames; ++f) {
        for (Node* n : all) sum += n->Step(1.0f / 60.0f);
        for (int k = 0; k < 50; ++k) {
            key = "ReferenceNode" + std::to_string((f * 37 + k * 101) % kNodes);
            if (auto it = byName.find(key); it != byName.end()) sum += it->second->p[1];
        }
    }
    return sum;
}

void BM_ReferenceWorkload(benchmark::State& state) {
    Text();
    for (auto _ : state) benchmark::DoNotOptimize(RunOnce());
}
BENCHMARK(BM_ReferenceWorkload)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
