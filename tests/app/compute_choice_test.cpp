// Where --compute puts the kernels: the decision table, and the real program on each backend.
#include "app/compute_choice.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(ComputeChoice, DecidesByTheRenderer) {
    struct Case {
        ComputeChoice choice;
        std::optional<std::string> renderer;
        bool gpu;
    };
    const std::string llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)", card = "AMD Radeon RX 6600 (radeonsi)";
    // An explicit Cpu wins even over a real card. An explicit Gpu accepts a software renderer but
    // still needs some renderer, so nullopt gives the CPU. Auto takes the GPU for the card only
    // and leaves the software renderers, which would run on the CPU anyway, to the CPU kernels.
    const Case cases[] = {
        {ComputeChoice::Cpu, card, false},
        {ComputeChoice::Gpu, llvmpipe, true},
        {ComputeChoice::Gpu, std::nullopt, false},
        {ComputeChoice::Auto, card, true},
        {ComputeChoice::Auto, llvmpipe, false},
        {ComputeChoice::Auto, "softpipe", false},
        {ComputeChoice::Auto, "SwiftShader Device", false},
        {ComputeChoice::Auto, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const ComputeDecision d = DecideCompute(c.choice, c.renderer);
        EXPECT_EQ(d.gpu, c.gpu) << int(c.choice) << " " << c.renderer.value_or("none");
        // A reason is required for every row, including those where the request was simply
        // granted.
        EXPECT_FALSE(d.why.empty());
    }
}

// The program says once where the fluid runs, and runs either way to sane figures, read from the
// solver's buffers after the last picture was saved; an unknown choice is refused.
TEST(ComputeChoice, TheProgramRunsOnEitherBackend) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("slosh_compute_" + std::to_string(::getpid()));
    // Everything but the backend is held equal, seed included, so both passes face the same checks
    // under the same conditions.
    const std::string common = std::string("'") + SLOSH_BIN +
                               "' --headless --frames 20 --particles 4096 --stats --seed 2" +
                               " --size 360x800 --data-dir '" + dir.string() + "' ";
    for (const char* choice : {"cpu", "gpu"}) {
        const std::string shot = (dir / (std::string(choice) + ".png")).string();
        // Both streams are merged, so the line naming the backend is found whichever one carries
        // it.
        const ProgramRun r = RunProgram(common + "--compute " + choice + " --screenshot '" + shot + "' 2>&1");
        ASSERT_EQ(r.code, 0) << r.out;
        const std::string said = std::string("slosh: compute on ") + choice;
        const size_t at = r.out.find(said);
        // Only the gpu request may end up elsewhere; a cpu request without its line fails at the
        // assertion further down. After a fallback the figures are skipped, as the cpu pass has
        // already checked that backend.
        if (at == std::string::npos && std::string(choice) == "gpu") {
            EXPECT_NE(r.out.find("slosh: compute on cpu"), std::string::npos)
                << "a GPU that cannot run falls back";
            continue;
        }
        ASSERT_NE(at, std::string::npos) << r.out;
        // The search resumes just past the first match and leaves out the backend's name, so a
        // second announcement of either backend is caught.
        EXPECT_EQ(r.out.find("slosh: compute on", at + 1), std::string::npos) << "said once";
        const auto stats = nlohmann::json::parse(r.out.substr(r.out.rfind('{')), nullptr, false);
        ASSERT_TRUE(stats.is_object()) << r.out;
        // The fallbacks here and below (-1, 0 and 0.0) all lie outside what is accepted, so a
        // figure that is not reported fails like a wrong one.
        EXPECT_EQ(stats.value("nan", -1), 0) << choice;
        EXPECT_EQ(stats.value("particles", 0), 4096) << choice;
        EXPECT_GT(stats.value("coverage", 0.0), 0.5) << choice;
        EXPECT_TRUE(std::filesystem::exists(shot)) << choice;
    }
    EXPECT_NE(RunProgram(common + "--compute fast 2>/dev/null").code, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
