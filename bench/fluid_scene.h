#pragma once
// A fixed fluid scene driven straight through the compute programs, shared by the benchmarks and
// the kernel tests. It issues the same dispatch sequence as the solver component: per frame 4
// sub-steps (8 after a frame of 0.025 s or more), each a full grid sort (grid kernels and the
// block bitonic sort with transposes) followed by density, force and integration. Screen metrics
// follow the same formulas as the app (a visible area of 625 square units, the box 0.05 larger,
// the grid one effect radius beyond the box). Particles are placed from a seed, so a scene is
// reproducible.
//
// Header-only on purpose: test programs and benchmark programs compile it in directly.
#include "fluid/ptcl_data.h"
#include "platform/compute/compute_device.h"
#include "platform/compute/compute_program.h"
#include "platform/compute/gpu_buffer.h"
#include "shaders/cpu/cpu_programs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace fluidscene {

enum class Layout { Mix, Div };

struct Config {
    int ptclCnt = 8192;
    pf::Vec2Int screenPx{1080, 1920};
    Layout layout = Layout::Mix;
    int matCnt = 3;
    uint32_t seed = 1;
    // Solver defaults of the app.
    float pressureStiffness = 200.f, restDensity = 4.f, ptclMass = 0.08f, viscosity = 8.f, wallStiffness = 3000.f;
};

struct Stats {
    pf::Vec4 bounds{0.f};  // min x, min y, max x, max y
    int nan = 0;
    float peakSound = 0.f;
    float meanSpeed = 0.f;
    float coverage = 0.f;
    bool insideMax = true;  // every position within +-MaxSimAreaHalf
};

struct Metrics {
    pf::Vec2 simHalf, maxHalf;
    bool landscape;
};

inline Metrics MetricsFor(pf::Vec2Int px) {
    const float w = float(std::max(px.x, 1)), h = float(std::max(px.y, 1));
    const float a = std::sqrt(h / w * 625.f);  // AreaFromMENSEKI(625): (a * W/H, a)
    const float viewH = a;
    Metrics m;
    m.simHalf = pf::Vec2((viewH + 0.05f) * (w / h), viewH + 0.05f) * 0.5f;
    m.maxHalf = m.simHalf + pf::Vec2(0.6f);
    m.landscape = w >= h;
    return m;
}

class Scene {
public:
    static constexpr uint32_t B = 256, T = 16;  // bitonic block, transpose tile
    static constexpr int MAX_TCH = 200;

    explicit Scene(const Config& cfg) : _cfg(cfg) {
        shaders::RegisterCpuPrograms();
        _grid = pf::ComputeProgram(shaders::GRID_PROGRAM);
        _sort = pf::ComputeProgram(shaders::SORT_PROGRAM);
        _fluid = pf::ComputeProgram(shaders::FLUID_PROGRAM);
        _rotation = pf::ComputeProgram(shaders::ROTATION_PROGRAM);
        _n = cfg.ptclCnt;
        _bufPtcl = std::make_unique<pf::GpuBuffer>(_n, int(sizeof(PtclDataStruct)));
        _bufPtclTemp = std::make_unique<pf::GpuBuffer>(_n, int(sizeof(PtclDataStruct)));
        _bufDensity = std::make_unique<pf::GpuBuffer>(_n, 4);
        _bufPressure = std::make_unique<pf::GpuBuffer>(_n, 4);
        _bufForce = std::make_unique<pf::GpuBuffer>(_n, 8);
        _bufForCPU = std::make_unique<pf::GpuBuffer>(_n, 4);
        _bufTch = std::make_unique<pf::GpuBuffer>(MAX_TCH, int(sizeof(PtclTchDataStruct)));
        Resize(cfg.screenPx);
        Generate();
        std::vector<pf::Vec4> shift(7, pf::Vec4(0.f, 0.f, 1.f, 0.f)), add(7, pf::Vec4(0.f, 0.f, 0.f, 1.f)),
            tint(7, pf::Vec4(10.f)), dens(7, pf::Vec4(1.f));
        _fluid.SetVectorArray("_MatcapTexShift", shift);
        _fluid.SetVectorArray("_ReflectionAdd", add);
        _fluid.SetVectorArray("_ReflectionTint", tint);
        _fluid.SetVectorArray("_DensityColor", dens);
        _fluid.SetFloat("_RotSpeed", 0.5f);
        // A small generated matcap: brighter towards the top left.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 4; ++c) _matcap[size_t((y * 8 + x) * 4 + c)] = uint8_t(c == 3 ? 255 : 20 + 25 * x + 3 * y);
        pf::TextureView tex;
        tex.width = tex.height = 8;
        tex.pixels = _matcap;
        _fluid.SetTexture(_fluid.FindKernel("IntegrateWithColorCS"), "_MatcapTex", tex);
    }

    int count() const { return _n; }
    const Metrics& metrics() const { return _m; }
    pf::ComputeProgram& gridProgram() { return _grid; }
    pf::ComputeProgram& sortProgram() { return _sort; }
    pf::ComputeProgram& fluidProgram() { return _fluid; }
    pf::GpuBuffer& particles() { return *_bufPtcl; }
    pf::GpuBuffer& gridBuffer() { return *_bufGrid; }
    pf::GpuBuffer& bitonicTempBuffer() { return *_bufBitonicTemp; }
    pf::GpuBuffer& rangeBuffer() { return *_bufRange; }
    pf::GpuBuffer& aroundBuffer() { return *_bufAround; }
    pf::GpuBuffer& soundBuffer() { return *_bufForCPU; }
    pf::Vec2Int gridDim() const { return {_dimW, _dimH}; }
    float cellRevW() const { return CELL_REV_W; }
    pf::Vec2 gridStartPos() const { return _gridStart; }

    // Makes the grid fit a new screen (the particle buffers stay). With rotateDeg the particles
    // are turned, as the rotation kernel does on an orientation change.
    void Resize(pf::Vec2Int px, int rotateDeg = 0) {
        _m = MetricsFor(px);
        _dimW = int(std::ceil(2.f * _m.maxHalf.x * CELL_REV_W));
        _dimH = int(std::ceil(2.f * _m.maxHalf.y * CELL_REV_W));
        _gridStart = pf::Vec2(float(_dimW), float(_dimH)) * 0.6f * 0.5f;
        const int cells = (_dimW * _dimH + 63) / 64 * 64;
        _cellGroups = cells / 64;
        _bufGrid = std::make_unique<pf::GpuBuffer>(_n, 8);
        _bufBitonicTemp = std::make_unique<pf::GpuBuffer>(_n, 8);
        _bufRange = std::make_unique<pf::GpuBuffer>(cells, 8);
        _bufAround = std::make_unique<pf::GpuBuffer>(cells, 24);
        if (rotateDeg != 0) {
            const float ang = float(rotateDeg) * 0.017453292f;
            _rotation.SetFloat("_Cos", std::cos(ang));
            _rotation.SetFloat("_Sin", std::sin(ang));
            _rotation.SetBuffer(0, "_BufPtcl", *_bufPtcl);
            _rotation.SetBuffer(0, "_BufPtclRW", *_bufPtclTemp);
            _rotation.Dispatch(0, _n / 256, 1, 1);
            std::swap(_bufPtcl, _bufPtclTemp);
        }
    }

    void Generate() {
        std::mt19937 rng(_cfg.seed);
        std::uniform_real_distribution<float> uni(0.f, 1.f);
        std::vector<PtclDataStruct> p(static_cast<size_t>(_n));
        const pf::Vec2 H = _m.simHalf;
        const int mats = std::clamp(_cfg.matCnt, 1, CommonData::MAX_MAT_CNT);
        for (int i = 0; i < _n; ++i) {
            pf::Vec2 u;
            do {
                u = pf::Vec2(uni(rng), uni(rng)) * 2.f - 1.f;
            } while (glm::dot(u, u) > 1.f);
            const int k = std::min(int(uni(rng) * float(mats)), mats - 1);
            PtclDataStruct& r = p[size_t(i)];
            r.ptclIdx = uint32_t(i);
            r.matIdx = k;
            if (_cfg.layout == Layout::Mix) {
                r.pos = u * H * 0.78f;
            } else if (_m.landscape) {
                const float f = H.x / float(mats);
                const pf::Vec2 c(f * float(2 * k - (mats - 1)), 0.f), rad(H.x / float(mats), H.y);
                r.pos = u * rad * 0.78f + c * 0.85f;
            } else {
                const float f = H.y / float(mats);
                const pf::Vec2 c(0.f, f * float((mats - 1) - 2 * k)), rad(H.x, H.y / float(mats));
                r.pos = u * rad * 0.78f + c * 0.85f;
            }
            r.size = 0.05f + 0.1f * uni(rng);
            r.zShift = uni(rng);
            r.quaternion = pf::Vec4(0.f, 0.f, 0.f, 1.f);
        }
        _bufPtcl->SetData(p);
    }

    void SetParticles(std::span<const PtclDataStruct> p) { _bufPtcl->SetData(p); }

    // One frame as the solver component runs it. Returns the number of sub-steps.
    int Frame(float dt, pf::Vec2 flow = {}, std::span<const PtclTchDataStruct> touches = {}, bool render = true) {
        const int iterations = dt >= 0.025f ? 8 : 4;
        SetFrameConstants(std::min(0.025f, dt / float(iterations) * 1.2f), flow, touches);
        for (int i = 0; i < iterations; ++i) SubStep(render && i == iterations - 1);
        return iterations;
    }

    void SetFrameConstants(float subDt, pf::Vec2 flow, std::span<const PtclTchDataStruct> touches) {
        const float m = _cfg.ptclMass;
        pf::ComputeProgram& f = _fluid;
        f.SetInt("_PtclCnt", _n);
        f.SetFloat("_TimeDelta", subDt);
        f.SetFloat("_PtclEffectR", 0.6f);
        f.SetFloat("_PressureStiffness", _cfg.pressureStiffness);
        f.SetFloat("_RestDensity", _cfg.restDensity);
        f.SetFloat("_Viscosity", _cfg.viscosity);
        f.SetFloat("_DensityCoef", 4.f * m / 0.052766714f);
        f.SetFloat("_GradPressureCoef", -30.f * m / 0.24429031f);
        f.SetFloat("_LapViscosityCoef", 20.f * m / 0.73287094f);
        f.SetFloat("_WallStiffness", _cfg.wallStiffness);
        f.SetVector("_SimSpaceSzHalf", pf::Vec4(_m.simHalf, 0.f, 0.f));
        f.SetVector("_SimAreaMaxHalf", pf::Vec4(_m.maxHalf, 0.f, 0.f));
        f.SetVector("_Gravity", pf::Vec4(flow, 0.f, 0.f));
        const int cnt = std::min(int(touches.size()), MAX_TCH);
        if (cnt > 0) _bufTch->SetData(touches, 0, 0, cnt);
        f.SetInt("_TchCnt", cnt);
        SetGridConstants(f);
    }

    void SubStep(bool colour) {
        GridSort();
        const int g = _n / 256;
        pf::ComputeProgram& f = _fluid;
        const int kd = f.FindKernel("DensityCS"), kf = f.FindKernel("ForceCS");
        f.SetBuffer(kd, "_BufAroundPtclRange", *_bufAround);
        f.SetBuffer(kd, "_BufPtclRW", *_bufPtcl);
        f.SetBuffer(kd, "_BufDensityRW", *_bufDensity);
        f.SetBuffer(kd, "_BufPressureRW", *_bufPressure);
        f.Dispatch(kd, g, 1, 1);
        f.SetBuffer(kf, "_BufAroundPtclRange", *_bufAround);
        f.SetBuffer(kf, "_BufPtcl", *_bufPtcl);
        f.SetBuffer(kf, "_BufDensity", *_bufDensity);
        f.SetBuffer(kf, "_BufPressure", *_bufPressure);
        f.SetBuffer(kf, "_BufForceRW", *_bufForce);
        f.Dispatch(kf, g, 1, 1);
        Integrate(colour);
    }

    void Density() {
        const int kd = _fluid.FindKernel("DensityCS");
        _fluid.SetBuffer(kd, "_BufAroundPtclRange", *_bufAround);
        _fluid.SetBuffer(kd, "_BufPtclRW", *_bufPtcl);
        _fluid.SetBuffer(kd, "_BufDensityRW", *_bufDensity);
        _fluid.SetBuffer(kd, "_BufPressureRW", *_bufPressure);
        _fluid.Dispatch(kd, _n / 256, 1, 1);
    }
    void Force() {
        const int kf = _fluid.FindKernel("ForceCS");
        _fluid.SetBuffer(kf, "_BufAroundPtclRange", *_bufAround);
        _fluid.SetBuffer(kf, "_BufPtcl", *_bufPtcl);
        _fluid.SetBuffer(kf, "_BufDensity", *_bufDensity);
        _fluid.SetBuffer(kf, "_BufPressure", *_bufPressure);
        _fluid.SetBuffer(kf, "_BufForceRW", *_bufForce);
        _fluid.Dispatch(kf, _n / 256, 1, 1);
    }
    // Integration without the swap, for timing it alone (reads and writes the same two buffers).
    void IntegrateOnly(bool colour) { bindIntegrate(colour); }

    void Integrate(bool colour) {
        bindIntegrate(colour);
        std::swap(_bufPtcl, _bufPtclTemp);
    }

    void SetGridConstants(pf::ComputeProgram& cs) {
        cs.SetVector("_GridStartPos", pf::Vec4(_gridStart, 0.f, 0.f));
        cs.SetInt("_GridDimX", _dimW);
        cs.SetInt("_GridDimY", _dimH);
        cs.SetFloat("_CellRevW", CELL_REV_W);
    }

    // The grid build of one sub-step; afterwards the particles are in cell order.
    void GridSort() {
        SetGridConstants(_grid);
        _grid.SetInt("_PtclCnt", _n);
        const int gp = _n / 64;
        const int kb = _grid.FindKernel("BuildGridCS"), kc = _grid.FindKernel("ClearGridIndicesCS"),
                  ki = _grid.FindKernel("BuildGridIndicesCS"), ka = _grid.FindKernel("CollectAroundIdxCS"),
                  kr = _grid.FindKernel("RearrangeParticlesCS");
        _grid.SetBuffer(kb, "_BufPtcl", *_bufPtcl);
        _grid.SetBuffer(kb, "_BufGridRW", *_bufGrid);
        _grid.Dispatch(kb, gp, 1, 1);
        BitonicSort(*_bufGrid, *_bufBitonicTemp, uint32_t(_n));
        _grid.SetBuffer(kc, "_BufRangeRW", *_bufRange);
        _grid.Dispatch(kc, _cellGroups, 1, 1);
        _grid.SetBuffer(ki, "_BufGrid", *_bufGrid);
        _grid.SetBuffer(ki, "_BufRangeRW", *_bufRange);
        _grid.Dispatch(ki, gp, 1, 1);
        _grid.SetBuffer(ka, "_BufRange", *_bufRange);
        _grid.SetBuffer(ka, "_BufAroundPtclRangeRW", *_bufAround);
        _grid.Dispatch(ka, _cellGroups, 1, 1);
        _grid.SetBuffer(kr, "_BufGrid", *_bufGrid);
        _grid.SetBuffer(kr, "_BufPtcl", *_bufPtcl);
        _grid.SetBuffer(kr, "_BufPtclRW", *_bufPtclTemp);
        _grid.Dispatch(kr, gp, 1, 1);
        std::swap(_bufPtcl, _bufPtclTemp);
    }

    // The dispatch sequence of the block bitonic sort for count entries of 8 bytes.
    void BitonicSort(pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t n) { RunBitonicSort(_sort, in, temp, n); }

    static void RunBitonicSort(pf::ComputeProgram& cs, pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t n) {
        const int ks = cs.FindKernel("BitonicSort"), kt = cs.FindKernel("MatrixTranspose");
        auto constants = [&](uint32_t level, uint32_t mask, uint32_t w, uint32_t h) {
            cs.SetInt("_Level", int(level));
            cs.SetInt("_LevelMask", int(mask));
            cs.SetInt("_Width", int(w));
            cs.SetInt("_Height", int(h));
        };
        for (uint32_t level = 2; level <= B; level <<= 1) {
            constants(level, level, n / B, B);
            cs.SetBuffer(ks, "Data", in);
            cs.Dispatch(ks, int(n / B), 1, 1);
        }
        for (uint32_t level = B * 2; level <= n; level <<= 1) {
            constants(level / B, (level & ~n) / B, B, n / B);
            cs.SetBuffer(kt, "Input", in);
            cs.SetBuffer(kt, "Data", temp);
            cs.Dispatch(kt, int(B / T), int(n / B / T), 1);
            cs.SetBuffer(ks, "Data", temp);
            cs.Dispatch(ks, int(n / B), 1, 1);
            constants(B, level, n / B, B);
            cs.SetBuffer(kt, "Input", temp);
            cs.SetBuffer(kt, "Data", in);
            cs.Dispatch(kt, int(n / B / T), int(B / T), 1);
            cs.SetBuffer(ks, "Data", in);
            cs.Dispatch(ks, int(n / B), 1, 1);
        }
    }

    std::vector<PtclDataStruct> Particles() const { return _bufPtcl->GetData<PtclDataStruct>(); }
    std::vector<float> Sound() const { return _bufForCPU->GetData<float>(); }

    Stats ComputeStats() const {
        Stats s;
        const auto p = Particles();
        const auto snd = Sound();
        pf::Vec2 lo(1e30f), hi(-1e30f);
        int cells[64] = {};
        double speed = 0.0;
        for (const PtclDataStruct& r : p) {
            const float vals[] = {r.pos.x, r.pos.y, r.velocity.x, r.velocity.y, r.preDensity,
                                  r.quaternion.x, r.quaternion.y, r.quaternion.z, r.quaternion.w,
                                  r.finalCol.x, r.finalCol.y, r.finalCol.z, r.finalCol.w};
            for (float v : vals) s.nan += std::isfinite(v) ? 0 : 1;
            lo = glm::min(lo, r.pos);
            hi = glm::max(hi, r.pos);
            if (std::abs(r.pos.x) > _m.maxHalf.x || std::abs(r.pos.y) > _m.maxHalf.y || !std::isfinite(r.pos.x) ||
                !std::isfinite(r.pos.y))
                s.insideMax = false;
            speed += glm::length(r.velocity);
            const pf::Vec2 t = (r.pos / _m.simHalf + 1.f) * 0.5f * 8.f;
            const int cx = std::clamp(int(t.x), 0, 7), cy = std::clamp(int(t.y), 0, 7);
            if (std::isfinite(t.x) && std::isfinite(t.y)) ++cells[cy * 8 + cx];
        }
        for (float v : snd) {
            s.nan += std::isfinite(v) ? 0 : 1;
            s.peakSound = std::max(s.peakSound, v);
        }
        s.bounds = pf::Vec4(lo, hi);
        s.meanSpeed = p.empty() ? 0.f : float(speed / double(p.size()));
        const float mean = float(p.size()) / 64.f;
        int covered = 0;
        for (int c : cells) covered += float(c) >= 0.5f * mean ? 1 : 0;
        s.coverage = float(covered) / 64.f;
        return s;
    }

private:
    static constexpr float CELL_REV_W = 1.6666666f;

    void bindIntegrate(bool colour) {
        const int k = _fluid.FindKernel(colour ? "IntegrateWithColorCS" : "IntegrateCS");
        _fluid.SetBuffer(k, "_BufPtcl", *_bufPtcl);
        _fluid.SetBuffer(k, "_BufDensity", *_bufDensity);
        _fluid.SetBuffer(k, "_BufForce", *_bufForce);
        _fluid.SetBuffer(k, "_BufPtclRW", *_bufPtclTemp);
        _fluid.SetBuffer(k, "_BufTch", *_bufTch);
        _fluid.SetBuffer(k, "_BufForCPU_RW", *_bufForCPU);
        _fluid.Dispatch(k, _n / 256, 1, 1);
    }

    Config _cfg;
    Metrics _m{};
    int _n = 0;
    int _dimW = 1, _dimH = 1, _cellGroups = 1;
    pf::Vec2 _gridStart{0.f};
    pf::ComputeProgram _grid, _sort, _fluid, _rotation;
    std::unique_ptr<pf::GpuBuffer> _bufPtcl, _bufPtclTemp, _bufDensity, _bufPressure, _bufForce, _bufForCPU, _bufTch;
    std::unique_ptr<pf::GpuBuffer> _bufGrid, _bufBitonicTemp, _bufRange, _bufAround;
    uint8_t _matcap[8 * 8 * 4] = {};
};

inline PtclTchDataStruct TouchRecord(pf::Vec2 pos, float rad, float power) {
    return PtclTchDataStruct{pos, power, rad, rad * rad};
}

}  // namespace fluidscene
