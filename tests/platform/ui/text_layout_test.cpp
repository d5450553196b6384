/*
 * Lays out short strings with real system fonts and checks line counts, glyph bounds, fallback
 * faces and how the glyph atlas behaves when it fills. Most checks use the fixture, which lays
 * text out at 20 pixels and reads the quads and line count from the result. Exact glyph sizes
 * depend on the font, so positions are compared with a margin. The atlas checks load their own
 * font and follow its generation number, which ties a layout to the atlas contents its glyph
 * coordinates refer to.
 */
#include "platform/ui/text_layout.h"

#include "platform/ui/utf8.h"

#include <gtest/gtest.h>

namespace pf {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Default();
        // A skip in SetUp also keeps the test body from running, so the tests can use `font`
        // without a null check.
        if (!font) GTEST_SKIP() << "system fonts not installed";
    }
    TextLayout Lay(std::string_view s, Vec2 extents, TextAnchor a = TextAnchor::UpperLeft,
                   HorizontalWrapMode h = HorizontalWrapMode::Wrap,
                   VerticalWrapMode v = VerticalWrapMode::Overflow) {
        // A fresh settings object per call, so no option carries over from one layout to the next.
        TextSettings st;
        st.pixelSize = 20;
        st.alignment = a;
        st.horizontalOverflow = h;
        st.verticalOverflow = v;
        st.extents = extents;
        TextLayout out;
        LayoutText(*font, s, st, out);
        return out;
    }
    static Rect Bounds(const TextLayout& l) {
        // Starts inside out so that the first quad sets both corners. Without quads the result
        // stays inverted and means nothing, so callers need text that draws something.
        Vec2 mn{1e9f, 1e9f}, mx{-1e9f, -1e9f};
        for (const GlyphQuad& q : l.quads) {
            mn = glm::min(mn, q.pos.min());
            mx = glm::max(mx, q.pos.max());
        }
        return Rect::MinMax(mn, mx);
    }
    Font* font = nullptr;
};

TEST_F(TextLayoutTest, FallbackFaceCoversJapaneseAndChinese) {
    // Face 0 covers Latin and face 1 is the fallback for CJK, so at least two faces must be loaded
    // for the index checks below.
    EXPECT_GE(font->faceCount(), 2);
    EXPECT_EQ(font->FaceFor('A'), 0);
    EXPECT_EQ(font->FaceFor(0x3042), 1);  // hiragana a
    EXPECT_EQ(font->FaceFor(0x6F22), 1);  // kanji
    EXPECT_EQ(font->FaceFor(0x4F60), 1);  // hanzi
    EXPECT_FALSE(font->Glyph(0x3042, 20)->missing);
    EXPECT_GT(font->Glyph(0x3042, 20)->width, 0);
    // A code point no face has still advances the pen (drawn as the missing-glyph box).
    const GlyphInfo* none = font->Glyph(0xE123, 20);
    EXPECT_TRUE(none->missing);
    EXPECT_GT(none->advance, 0.f);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBetweenCjkCharacters) {
    struct Case {
        const char* text;
        float width;
        int lines;
    };
    const Case cases[] = {
        {"Reset", 400, 1},
        {"Reset the fluid now", 400, 1},
        {"Reset the fluid now", 70, 4},  // one word per line
        {"Line one\nLine two", 400, 2},
        {"Supercalifragilistic", 60, 4},  // a word longer than the box breaks inside
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99", 45, 3},  // 日本語です, two per line
    };
    for (const Case& c : cases) {
        // The great height and the default vertical overflow keep lines from being dropped, so the
        // count depends on the width alone.
        TextLayout l = Lay(c.text, {c.width, 1000});
        EXPECT_EQ(l.lineCount, c.lines) << c.text;
        // The 400 cases stand for a box wide enough not to wrap. In the narrow ones every line
        // must also stay within the width, with a pixel to spare for glyph edges.
        if (c.width < 400) {
            Rect b = Bounds(l);
            EXPECT_LE(b.xMax(), c.width + 1.f) << c.text;
        }
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesTextInsideTheBox) {
    const Vec2 box{300, 100};
    for (int a = 0; a < 9; ++a) {
        // Anchor values 0 to 8 run row by row from the upper left, so 5 is column 2, row 1: right,
        // middle.
        TextLayout l = Lay("Slosh", box, static_cast<TextAnchor>(a));
        ASSERT_FALSE(l.quads.empty());
        Rect b = Bounds(l);
        EXPECT_GE(b.xMin(), -1.f);
        EXPECT_LE(b.xMax(), box.x + 1.f);
        EXPECT_GE(b.yMin(), -6.f);  // descenders may touch the bottom edge
        EXPECT_LE(b.yMax(), box.y + 1.f);
        const int col = a % 3, row = a / 3;
        const float cx = b.center().x, cy = b.center().y;
        if (col == 0) {
            EXPECT_LT(cx, box.x * 0.34f) << a;
        }
        if (col == 1) {
            EXPECT_NEAR(cx, box.x * 0.5f, 3.f) << a;
        }
        if (col == 2) {
            EXPECT_GT(cx, box.x * 0.66f) << a;
        }
        if (row == 0) {
            // y grows upwards, so the top row has the larger values.
            EXPECT_GT(cy, box.y * 0.66f) << a;
        }
        if (row == 1) {
            EXPECT_NEAR(cy, box.y * 0.5f, 6.f) << a;
        }
        if (row == 2) {
            EXPECT_LT(cy, box.y * 0.34f) << a;
        }
    }
}

TEST_F(TextLayoutTest, TruncateDropsLinesThatDoNotFit) {
    const float lineH = font->Metrics(20).lineHeight;
    // Room for two and a half lines: the third is dropped whole, not cut. The preferred height
    // still counts all four, so a caller can learn how much space the text wants.
    TextLayout l = Lay("a\nb\nc\nd", {100, lineH * 2.5f}, TextAnchor::UpperLeft, HorizontalWrapMode::Wrap,
                       VerticalWrapMode::Truncate);
    EXPECT_EQ(l.lineCount, 2);
    EXPECT_EQ(l.quads.size(), 2u);
    EXPECT_NEAR(l.preferredSize.y, lineH * 4, 0.01f);
    TextLayout over = Lay("a\nb\nc\nd", {100, lineH * 2.5f});
    EXPECT_EQ(over.lineCount, 4);
}

TEST_F(TextLayoutTest, OverflowModeNeverWraps) {
    TextLayout l = Lay("one two three four", {20, 100}, TextAnchor::UpperLeft, HorizontalWrapMode::Overflow);
    EXPECT_EQ(l.lineCount, 1);
    // The preferred width is that of the whole unwrapped line, although the box is only 20 wide.
    EXPECT_GT(l.preferredSize.x, 100.f);
}

TEST_F(TextLayoutTest, MalformedUtf8DrawsReplacementsWithoutFailing) {
    // C3 needs a continuation byte but meets "B", so it yields a replacement and "B" is kept. FF
    // never occurs in UTF-8. E3 81 is a three-byte sequence cut short, and each of its two bytes
    // yields its own replacement. That makes six code points.
    const std::string bad = std::string("A") + char(0xC3) + "B" + char(0xFF) + char(0xE3) + char(0x81);
    size_t i = 0;
    std::vector<uint32_t> cps;
    while (i < bad.size()) cps.push_back(NextCodepoint(bad, i));
    EXPECT_EQ(cps, (std::vector<uint32_t>{'A', kReplacementChar, 'B', kReplacementChar, kReplacementChar,
                                          kReplacementChar}));
    TextLayout l = Lay(bad, {400, 100});
    EXPECT_EQ(l.lineCount, 1);
    EXPECT_GE(l.quads.size(), 2u);
}

TEST(TextAtlas, FullAtlasStartsOverAndLayoutStillCompletes) {
    // A small atlas and 40-pixel glyphs let a few labels fill it.
    auto font = Font::Load({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, 128);
    if (!font) GTEST_SKIP() << "system fonts not installed";
    TextSettings st;
    st.pixelSize = 40;
    st.extents = {2000, 2000};
    TextLayout first, second;
    LayoutText(*font, "ABCDE", st, first);
    const uint64_t gen = font->atlasGeneration();
    EXPECT_EQ(first.atlasGeneration, gen);
    // Lay out further four-letter labels until one no longer fits next to the glyphs already there.
    const std::string letters = "FGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t at = 0;
    // The letters are all different, so each label needs new glyph space. The loop ends when the
    // generation changes or, after at most seven labels, when the letters run out; the assertion
    // below tells these apart.
    for (; at + 4 <= letters.size() && font->atlasGeneration() == gen; at += 4) {
        LayoutText(*font, letters.substr(at, 4), st, second);
    }
    ASSERT_GT(font->atlasGeneration(), gen) << "the atlas never filled up";
    EXPECT_EQ(second.atlasGeneration, font->atlasGeneration());
    // The label that set off the restart still has all four quads, and the check above ties them
    // to the new generation.
    EXPECT_EQ(second.quads.size(), 4u);
    // The first label can tell that its glyph coordinates are stale.
    EXPECT_NE(first.atlasGeneration, font->atlasGeneration());

    // A label larger than a whole atlas still completes and reports the generation it ended on.
    TextLayout huge;
    LayoutText(*font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", st, huge);
    EXPECT_EQ(huge.atlasGeneration, font->atlasGeneration());
}

TEST(TextAtlas, MissingFontFilesGiveNoFont) {
    // One path does not exist and the other is not a font file; both must lead to a null result
    // rather than a failure.
    EXPECT_EQ(Font::Load({"/nonexistent/a.ttf", "/etc/hostname"}), nullptr);
}

}  // namespace
}  // namespace pf
