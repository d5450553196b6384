// The shader file format: passes, keywords, includes, and the faults it must refuse.
#include "platform/gfx/shader_source.h"

#include <gtest/gtest.h>

#include <map>

using namespace pf;

namespace {

// Stands in for the file system: names map to file texts, and an unknown name gives nullopt, which
// the parser reports as an include not found. The lambda holds its own copy of the map, so the
// resolver stays valid after this function returns.
IncludeResolver Files(std::map<std::string, std::string> files) {
    return [files](const std::string& name) -> std::optional<std::string> {
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

TEST(ShaderSource, ParsesPassesKeywordsAndIncludes) {
    const char* text =
        "@keywords PTCL_STAR A\n"
        "@keywords A B\n"
        "@pass drawPtcl blend=alpha\n"
        "@pass drawPtclAdd blend=add cull=back ztest=on zwrite=on\n"
        "@common\n"
        "uniform float _X;\n"
        "@vertex\n"
        "@include lib.glsl\n"
        "void main() {}\n"
        "@fragment\n"
        "void main() {}\n";
    std::string err;
    auto src = ParseShaderSource(text, Files({{"lib.glsl", "float Lib() { return 1.0; }\n"}}), &err);
    ASSERT_TRUE(src) << err;
    // Keywords keep the order of their first appearance over both lines, so the second A adds
    // nothing and B comes last.
    EXPECT_EQ(src->keywords, (std::vector<std::string>{"PTCL_STAR", "A", "B"}));  // duplicates merged
    ASSERT_EQ(src->passes.size(), 2u);
    EXPECT_EQ(src->passes[0].name, "drawPtcl");
    EXPECT_EQ(src->passes[0].blend, BlendMode::Alpha);
    EXPECT_EQ(src->passes[1].blend, BlendMode::Additive);
    EXPECT_EQ(src->passes[1].cull, CullMode::Back);
    EXPECT_TRUE(src->passes[1].zTest && src->passes[1].zWrite);
    EXPECT_NE(src->common.find("uniform float _X;"), std::string::npos);
    EXPECT_NE(src->vertex.find("float Lib()"), std::string::npos);
    // Line markers point back at the file, so compile errors name the right line.
    EXPECT_NE(src->vertex.find("#line 9\nvoid main() {}"), std::string::npos);
}

TEST(ShaderSource, FileWithoutPassesHasOneOpaquePass) {
    // Neither a resolver nor an error string is required here: the text includes nothing and
    // parses without fault.
    auto src = ParseShaderSource("@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n", {}, nullptr);
    ASSERT_TRUE(src);
    ASSERT_EQ(src->passes.size(), 1u);
    EXPECT_EQ(src->passes[0].name, "default");
    EXPECT_EQ(src->passes[0].blend, BlendMode::Off);
}

TEST(ShaderSource, RefusesMalformedFiles) {
    // A complete pair of stages. Cases that append it are wrong only in the line before it, so the
    // refusal can't come from missing shader code.
    const std::string body = "@vertex\nvoid main(){}\n@fragment\nvoid main(){}\n";
    std::string many = "@keywords";
    // K0 to K64 are 65 keywords, one more than the limit of 64.
    for (int i = 0; i < 65; ++i) many += " K" + std::to_string(i);
    struct Case {
        const char* what;
        std::string text;
        const char* errorPart;
    } cases[] = {
        {"unknown directive", "@passes x\n" + body, "unknown directive"},
        {"unknown blend", "@pass a blend=screen\n" + body, "unknown blend"},
        {"unknown option", "@pass a colour=red\n" + body, "unknown pass option"},
        {"option without value", "@pass a blend\n" + body, "without '='"},
        {"duplicate pass", "@pass a\n@pass a\n" + body, "duplicate pass"},
        {"pass without name", "@pass\n" + body, "needs a name"},
        {"bad keyword", "@keywords 9LIVES\n" + body, "bad keyword"},
        {"too many keywords", many + "\n" + body, "64"},
        {"missing include", "@vertex\n@include nope.glsl\n@fragment\nvoid main(){}\n", "include not found"},
        {"no fragment code", "@vertex\nvoid main(){}\n@fragment\n\n", "both @vertex and @fragment"},
        {"self include", "@include self.glsl\n" + body, "nested too deep"},
        // Each level pastes the next four times: 4^8 pastes of a small file from a few lines.
        {"include fan-out", "@include fan0.glsl\n" + body, "more than 256 includes"},
        {"huge paste", "@include big.glsl\n@include big.glsl\n@include big.glsl\n" + body,
         "larger than 4 MiB"},
    };
    // One paste of big.glsl is 1,500,001 bytes. Two come to about 3.0 million and still fit in 4
    // MiB (4,194,304 bytes), but the third brings the text to about 4.5 million.
    std::map<std::string, std::string> files = {{"self.glsl", "@include self.glsl\n"},
                                                {"big.glsl", std::string(1500000, 'x') + "\n"}};
    // fan0 to fan6 each include the next file four times, and fan7 ends the chain. Pasted in full,
    // the first five levels alone would take 1 + 4 + 16 + 64 + 256 = 341 includes. The chain is
    // short enough that the include count is what stops it, not the nesting depth.
    for (int i = 0; i < 7; ++i) {
        const std::string line = "@include fan" + std::to_string(i + 1) + ".glsl\n";
        files["fan" + std::to_string(i) + ".glsl"] = line + line + line + line;
    }
    files["fan7.glsl"] = std::string(512, 'y') + "\n";
    auto include = Files(files);
    for (const auto& c : cases) {
        std::string err;
        EXPECT_FALSE(ParseShaderSource(c.text, include, &err)) << c.what;
        // The message is checked as well, so a case refused for some other reason still fails.
        EXPECT_NE(err.find(c.errorPart), std::string::npos) << c.what << ": " << err;
    }
}

}  // namespace
