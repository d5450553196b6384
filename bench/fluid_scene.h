#pragma once
// A fixed fluid scene driven straight through the compute programs, shared by the benchmarks and
// the kernel tests. It runs the solver component's own dispatch sequence (GridSorter and
// SphStepper, which NeighborSearch and FluidSPH own): per frame 4 sub-steps (8 after a frame of
// 0.025 s or more), each a full grid sort followed by density, force and integration. Screen
// metrics follow the same formulas as the app (a visible area of 625 square units, the box 0.05
// larger, the grid one effect radius beyond the box). Particles are placed from a seed, so a
// scene is reproducible.
//
// Header-only on purpose: test programs and benchmark programs compile it in directly.
#include "fluid/grid_sorter.h"
#include "fluid/ptcl_data.h"
#include "fluid/sph_stepper.h"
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
    float pressureStiffness = 200.f, restDensity = 4.f, ptclMass = 0.08f, viscosity = 8.f,
          wallStiffness = 3000.f;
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
    static constexpr uint32_t B = GridSorter::BITONIC_BLOCK, T = GridSorter::TRANSPOSE_TILE;
    static constexpr int MAX_TCH = 200;

    explicit Scene(const Config& cfg) : _cfg(cfg) {
        shaders::RegisterCpuPrograms();
        _grid = pf::ComputeProgram(shaders::GRID_PROGRAM);
        _sort = pf::ComputeProgram(shaders::SORT_PROGRAM);
        _fluid = pf::ComputeProgram(shaders::FLUID_PROGRAM);
        _rotation = pf::ComputeProgram(shaders::ROTATION_PROGRAM);
        _sorter.Bind(_grid, _sort);
        _stepper.Bind(_fluid);
        _n = cfg.ptclCnt;
        _stepper.Reset(_n);
        _bufTch = std::make_unique<pf::GpuBuffer>(MAX_TCH, int(sizeof(PtclTchDataStruct)));
        Resize(cfg.screenPx);
        Generate();
        std::vector<pf::Vec4> shift(7, pf::Vec4(0.f, 0.f, 1.f, 0.f)), add(7, pf::Vec4(0.f, 0.f, 0.f, 1.f)),
            tint(7, pf::Vec4(10.f)), dens(7, pf::Vec4(1.f));
        _stepper.SetMaterials(shift, add, tint, dens);
        _stepper.SetRotSpeed(0.5f);
        // A small generated matcap: brighter towards the top left.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 4; ++c)
                    _matcap[size_t((y * 8 + x) * 4 + c)] = uint8_t(c == 3 ? 255 : 20 + 25 * x + 3 * y);
        pf::TextureView tex;
        tex.width = tex.height = 8;
        tex.pixels = _matcap;
        _stepper.SetMatcap(tex);
    }

    int count() const { return _n; }
    const Metrics& metrics() const { return _m; }
    pf::ComputeProgram& gridProgram() { return _grid; }
    pf::ComputeProgram& sortProgram() { return _sort; }
    pf::ComputeProgram& fluidProgram() { return _fluid; }
    pf::GpuBuffer& particles() { return *_stepper.bufPtcl(); }
    pf::GpuBuffer& gridBuffer() { return *_sorter.bufGrid(); }
    pf::GpuBuffer& bitonicTempBuffer() { return *_sorter.bufBitonicTemp(); }
    pf::GpuBuffer& rangeBuffer() { return *_sorter.bufRange(); }
    pf::GpuBuffer& aroundBuffer() { return *_sorter.bufAround(); }
    pf::GpuBuffer& soundBuffer() { return *_stepper.bufForCPU(); }
    pf::GpuBuffer& densityBuffer() { return *_stepper.bufDensity(); }
    pf::GpuBuffer& pressureBuffer() { return *_stepper.bufPressure(); }
    pf::GpuBuffer& forceBuffer() { return *_stepper.bufForce(); }
    pf::Vec2Int gridDim() const { return {_sorter.geometry().dimW, _sorter.geometry().dimH}; }
    float cellRevW() const { return GridGeometry::CELL_REV_W; }
    pf::Vec2 gridStartPos() const { return _sorter.geometry().startPos; }

    // Makes the grid fit a new screen (the particle buffers stay). With rotateDeg the particles
    // are turned, as the rotation kernel does on an orientation change.
    void Resize(pf::Vec2Int px, int rotateDeg = 0) {
        _m = MetricsFor(px);
        _sorter.Reset(GridGeometry::For(_n, _m.maxHalf));
        if (rotateDeg != 0) {
            const float ang = float(rotateDeg) * 0.017453292f;
            _rotation.SetFloat("_Cos", std::cos(ang));
            _rotation.SetFloat("_Sin", std::sin(ang));
            _rotation.SetBuffer(0, "_BufPtcl", *_stepper.bufPtcl());
            _rotation.SetBuffer(0, "_BufPtclRW", *_stepper.ptclTempSlot());
            _rotation.Dispatch(0, _n / 256, 1, 1);
            UsefullCS::SwapBuffer(_stepper.ptclSlot(), _stepper.ptclTempSlot());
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
                const float y = uni(rng);  // named draws: argument order differs between compilers
                u = pf::Vec2(uni(rng), y) * 2.f - 1.f;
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
        _stepper.bufPtcl()->SetData(p);
        _stepper.NoteGenerated();
    }

    void SetParticles(std::span<const PtclDataStruct> p) { _stepper.bufPtcl()->SetData(p); }

    // One frame as the solver component runs it. Returns the number of sub-steps.
    int Frame(float dt, pf::Vec2 flow = {}, std::span<const PtclTchDataStruct> touches = {},
              bool render = true) {
        const SphStepper::Plan plan = SphStepper::PlanFrame(dt, 4);
        SetFrameConstants(plan.deltaTime, flow, touches);
        for (int i = 0; i < plan.iterations; ++i) SubStep(render && i == plan.iterations - 1);
        _stepper.EndFrame(plan.deltaTime * float(plan.iterations));
        return plan.iterations;
    }

    void SetFrameConstants(float subDt, pf::Vec2 flow, std::span<const PtclTchDataStruct> touches) {
        const float m = _cfg.ptclMass;
        SphFrame f;
        f.ptclCnt = _n;
        f.timeDelta = subDt;
        f.effectR = 0.6f;
        f.pressureStiffness = _cfg.pressureStiffness;
        f.restDensity = _cfg.restDensity;
        f.viscosity = _cfg.viscosity;
        f.densityCoef = SphStepper::DensityCoef(m);
        f.gradPressureCoef = SphStepper::GradPressureCoef(m);
        f.lapViscosityCoef = SphStepper::LapViscosityCoef(m);
        f.wallStiffness = _cfg.wallStiffness;
        f.simHalf = _m.simHalf;
        f.maxHalf = _m.maxHalf;
        f.gravity = flow;
        const int cnt = std::min(int(touches.size()), MAX_TCH);
        if (cnt > 0) _bufTch->SetData(touches, 0, 0, cnt);
        f.tchCnt = cnt;
        _stepper.FrameDrag(f.extraDrag, f.maxSpeed);
        _stepper.SetFrame(f, _sorter);
    }

    void SubStep(bool colour) { _stepper.SubStep(_sorter, *_bufTch, colour); }
    void Density() { _stepper.Density(_sorter); }
    void Force() { _stepper.Force(_sorter); }
    // Integration without the swap, for timing it alone (reads and writes the same two buffers).
    void IntegrateOnly(bool colour) { _stepper.Integrate(*_bufTch, colour, false); }
    void Integrate(bool colour) { _stepper.Integrate(*_bufTch, colour); }

    void SetGridConstants(pf::ComputeProgram& cs) { _sorter.SetGridConstants(cs); }

    // The grid build of one sub-step; afterwards the particles are in cell order.
    void GridSort() { _sorter.Sort(_stepper.ptclSlot(), _stepper.ptclTempSlot()); }

    // The dispatch sequence of the block bitonic sort for count entries of 8 bytes.
    void BitonicSort(pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t n) {
        RunBitonicSort(_sort, in, temp, n);
    }

    static void RunBitonicSort(pf::ComputeProgram& cs, pf::GpuBuffer& in, pf::GpuBuffer& temp, uint32_t n) {
        GridSorter::BitonicSort(cs, in, temp, n);
    }

    std::vector<PtclDataStruct> Particles() const { return _stepper.bufPtcl()->GetData<PtclDataStruct>(); }
    std::vector<float> Sound() const { return _stepper.bufForCPU()->GetData<float>(); }

    Stats ComputeStats() const {
        Stats s;
        const auto p = Particles();
        const auto snd = Sound();
        pf::Vec2 lo(1e30f), hi(-1e30f);
        int cells[64] = {};
        double speed = 0.0;
        for (const PtclDataStruct& r : p) {
            const float vals[] = {r.pos.x,        r.pos.y,        r.velocity.x,   r.velocity.y,
                                  r.preDensity,   r.quaternion.x, r.quaternion.y, r.quaternion.z,
                                  r.quaternion.w, r.finalCol.x,   r.finalCol.y,   r.finalCol.z,
                                  r.finalCol.w};
            for (float v : vals) s.nan += std::isfinite(v) ? 0 : 1;
            lo = glm::min(lo, r.pos);
            hi = glm::max(hi, r.pos);
            if (std::abs(r.pos.x) > _m.maxHalf.x || std::abs(r.pos.y) > _m.maxHalf.y ||
                !std::isfinite(r.pos.x) || !std::isfinite(r.pos.y))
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
    Config _cfg;
    Metrics _m{};
    int _n = 0;
    pf::ComputeProgram _grid, _sort, _fluid, _rotation;
    GridSorter _sorter;
    SphStepper _stepper;
    std::unique_ptr<pf::GpuBuffer> _bufTch;
    uint8_t _matcap[8 * 8 * 4] = {};
};

inline PtclTchDataStruct TouchRecord(pf::Vec2 pos, float rad, float power) {
    return PtclTchDataStruct{pos, power, rad, rad * rad};
}

}  // namespace fluidscene
