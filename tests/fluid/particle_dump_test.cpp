#include "fluid/particle_dump.h"

#include "fluid/fluid_test_world.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The dump of a running fluid: a header, one line per particle, and numbers that read back to
// the very floats the solver holds.
TEST(ParticleDump, EveryParticleReadsBackExactly) {
    FluidTestWorld w;
    w.RunSeconds(0.5);
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("slosh_particle_dump_test_" + std::to_string(::getpid()) + ".csv");
    std::string error;
    ASSERT_TRUE(DumpParticles(path.string(), error)) << error;
    const std::vector<PtclDataStruct> ps = w.Particles();
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "x,y,vx,vy,density,material");
    size_t n = 0;
    for (; std::getline(in, line); ++n) {
        ASSERT_LT(n, ps.size());
        float v[5];
        int mat = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%g,%g,%g,%g,%g,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &mat), 6)
            << line;
        const PtclDataStruct& p = ps[n];
        EXPECT_EQ(v[0], p.pos.x);
        EXPECT_EQ(v[1], p.pos.y);
        EXPECT_EQ(v[2], p.velocity.x);
        EXPECT_EQ(v[3], p.velocity.y);
        EXPECT_EQ(v[4], p.preDensity);
        EXPECT_EQ(mat, p.matIdx);
    }
    EXPECT_EQ(n, ps.size());
    std::filesystem::remove(path);
}

// A place that cannot take the file is refused with a reason, and nothing is left there.
TEST(ParticleDump, UnwritablePlaceFailsWithAReason) {
    const PtclDataStruct p;
    std::string error;
    EXPECT_FALSE(WriteParticlesCsv("/nonexistent-folder/particles.csv", {&p, 1}, error));
    EXPECT_NE(error.find("/nonexistent-folder/particles.csv"), std::string::npos);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("slosh_dump_is_a_folder_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    error.clear();
    EXPECT_FALSE(WriteParticlesCsv(dir.string(), {&p, 1}, error));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    std::filesystem::remove_all(dir);
}

}  // namespace
