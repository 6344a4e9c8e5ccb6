#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/gui/Font.h"
#include "engine/gui/FontAtlas.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/GuiDraw.h"
#include "engine/gui/TextLayout.h"
#include "engine/core/Utf8.h"

using namespace vestrel;

namespace {

TextBlock Lay(const std::string& text, float size = 20, float wrap = 0, bool bold = false,
              TextLanguage language = TextLanguage::Korean) {
    TextBlock block;
    TextSettings s;
    s.size = size;
    s.wrapWidth = wrap;
    s.bold = bold;
    s.language = language;
    TextLayout::Layout(Font::Default(), text, s, block);
    return block;
}

std::string LineText(const TextBlock& b, int line) {
    std::string out;
    const TextLine& l = b.lines[line];
    for (int i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i) Utf8::Append(out, b.glyphs[i].ch);
    return out;
}

}  // namespace

TEST(Text, FontsFoundWithEveryScript) {
    Font& font = Font::Default();
    ASSERT_TRUE(font.hasFaces());
    for (char32_t ch : {U'A', U'한', U'あ', U'漢', U'中', U'ー', U'，'}) {
        EXPECT_FALSE(font.Resolve(ch, false).missing()) << int(ch);
        EXPECT_FALSE(font.Resolve(ch, true).missing()) << int(ch);
    }
    // Bold is a face of its own, with its own glyph shapes.
    EXPECT_NE(font.Resolve(U'한', false).face, font.Resolve(U'한', true).face);
}

TEST(Text, SizesOfTheFourLanguages) {
    struct Case {
        const char* text;
        float minWidth, maxWidth;
    } cases[] = {
        // Ideographs and kana are one em wide; Hangul syllables 0.92 em.
        {"안녕하세요", 91.5f, 92.5f},
        {"こんにちは", 99.5f, 100.5f},
        {"你好世界", 79.5f, 80.5f},
        {"Hello", 40.0f, 60.0f},
    };
    for (const Case& c : cases) {
        TextBlock b = Lay(c.text, 20);
        EXPECT_GE(b.width, c.minWidth) << c.text;
        EXPECT_LE(b.width, c.maxWidth) << c.text;
        ASSERT_EQ(b.lines.size(), 1u) << c.text;
        EXPECT_NEAR(b.height(), 20 * 1.448f, 0.01f) << c.text;
    }
    // Sizes scale linearly, so a measurement at one size predicts another.
    EXPECT_NEAR(Lay("Stage 무대 ステージ 舞台", 30).width, Lay("Stage 무대 ステージ 舞台", 15).width * 2, 0.01f);
    EXPECT_GT(Lay("Bold", 20, 0, true).width, Lay("Bold", 20).width);
}

TEST(Text, ShapingKernsLatinPairs) {
    Font& font = Font::Default();
    GlyphRef a = font.Resolve('A', false), v = font.Resolve('V', false);
    float plain = font.Advance(a, 100) + font.Advance(v, 100);
    EXPECT_LT(Lay("AV", 100).width, plain - 1.0f);
    EXPECT_GT(Lay("A V", 100).width, plain);
    // Positions still map back to the characters, for carets and wrapping.
    TextBlock b = Lay("AVA", 100);
    ASSERT_EQ(b.glyphs.size(), 3u);
    EXPECT_EQ(b.glyphs[1].byteOffset, 1);
    EXPECT_EQ(b.glyphs[2].ch, U'A');
}

// The three languages share ideographs but draw some in forms of their own:
// the text's language chooses the face of the CJK collection.
TEST(Text, LanguageChoosesTheIdeographForms) {
    Font& font = Font::Default();
    auto glyph = [&](char32_t ch, TextLanguage language) { return font.Resolve(ch, false, language).glyph; };
    for (char32_t ch : {U'直', U'骨'}) {
        EXPECT_NE(glyph(ch, TextLanguage::Japanese), glyph(ch, TextLanguage::SimplifiedChinese)) << int(ch);
        EXPECT_NE(glyph(ch, TextLanguage::Korean), glyph(ch, TextLanguage::SimplifiedChinese)) << int(ch);
    }
    // Hangul is there whatever the language.
    EXPECT_FALSE(font.Resolve(U'무', false, TextLanguage::Japanese).missing());
    TextBlock ja = Lay("直骨", 20, 0, false, TextLanguage::Japanese);
    TextBlock zh = Lay("直骨", 20, 0, false, TextLanguage::SimplifiedChinese);
    ASSERT_EQ(ja.glyphs.size(), 2u);
    ASSERT_EQ(zh.glyphs.size(), 2u);
    EXPECT_NE(ja.glyphs[0].ref.glyph, zh.glyphs[0].ref.glyph);
}

TEST(Text, WrapBreaksLatinAtSpacesAndCjkBetweenCharacters) {
    TextBlock latin = Lay("the quick brown fox", 20, 100);
    ASSERT_GE(latin.lines.size(), 2u);
    for (std::size_t i = 0; i < latin.lines.size(); ++i) {
        EXPECT_LE(latin.lines[i].width, 100.0f);
        std::string line = LineText(latin, int(i));
        EXPECT_NE(line.front(), ' ');
    }
    EXPECT_EQ(LineText(latin, 0), "the quick ");
    // The space at the wrap hangs; a trailing space elsewhere takes its room.
    EXPECT_FLOAT_EQ(latin.lines[0].width, Lay("the quick", 20).width);
    EXPECT_GT(Lay("ab ", 20).width, Lay("ab", 20).width);

    // Ten ideographs at 20 into 100 units: five per line.
    TextBlock cjk = Lay("一二三四五六七八九十", 20, 100.5f);
    ASSERT_EQ(cjk.lines.size(), 2u);
    EXPECT_EQ(LineText(cjk, 1), "六七八九十");

    // A closing mark never starts a line: it takes the ideograph before it along.
    TextBlock marks = Lay("一二三四五。六", 20, 100.5f);
    ASSERT_EQ(marks.lines.size(), 2u);
    EXPECT_EQ(LineText(marks, 1), "五。六");

    // A word longer than the width breaks between letters rather than overflow.
    TextBlock longWord = Lay("Supercalifragilistic", 20, 60);
    EXPECT_GE(longWord.lines.size(), 3u);
    for (const auto& l : longWord.lines) EXPECT_LE(l.width, 60.0f);

    // A long word after a short one is carried to the next line and still
    // breaks there: no line runs past the width.
    for (const char* text : {"i MMMMMMMM", "l WWWWWW mmm", "ab Supercalifragilistic"}) {
        for (float width = 24; width <= 120; width += 1) {
            TextBlock carried = Lay(text, 20, width);
            for (const auto& l : carried.lines)
                if (l.glyphCount > 1) { EXPECT_LE(l.width, width) << text << " at " << width; }
        }
    }

    // Korean keeps its words whole and breaks at spaces; explicit breaks always break.
    EXPECT_EQ(Lay("첫째 줄\n둘째 줄", 20).lines.size(), 2u);
    TextBlock korean = Lay("오늘의 무대에 오신 것을 환영합니다", 20, 120);
    ASSERT_GT(korean.lines.size(), 1u);
    for (std::size_t i = 1; i < korean.lines.size(); ++i)
        EXPECT_EQ(korean.glyphs[korean.lines[i].firstGlyph - 1].ch, U' ') << "line " << i;
    EXPECT_EQ(LineText(korean, int(korean.lines.size()) - 1), "환영합니다");
}

TEST(Text, WrappedHeightsThroughTheStyle) {
    GUIStyle style;
    style.fontSize = 20;
    style.wordWrap = true;
    style.padding = {4, 4, 2, 2};
    float line = 20 * 1.448f;
    EXPECT_FLOAT_EQ(style.CalcHeight(GUIContent("一二三四五六七八九十"), 108.5f), std::ceil(2 * line + 4));
    EXPECT_FLOAT_EQ(style.CalcHeight(GUIContent("一二三四五六七八九十"), 1000), std::ceil(line + 4));
    style.wordWrap = false;
    EXPECT_FLOAT_EQ(style.CalcHeight(GUIContent("一二三四五六七八九十"), 108.5f), std::ceil(line + 4));

    Vector2 size = style.CalcSize(GUIContent("你好世界"));
    EXPECT_FLOAT_EQ(size.x, 88);
    EXPECT_FLOAT_EQ(size.y, std::ceil(line + 4));
    style.fixedWidth = 50;
    EXPECT_FLOAT_EQ(style.CalcSize(GUIContent("你好世界")).x, 50);
    EXPECT_EQ(GUIStyle().CalcSize(GUIContent("")), Vector2(0, 0));
}

TEST(Text, MissingGlyphsAndBadBytesDrawBoxes) {
    Font& font = Font::Default();
    GlyphRef none = font.Resolve(0x10FFFD, false);
    EXPECT_TRUE(none.missing());
    EXPECT_GT(font.Advance(none, 20), 0);
    FontAtlas atlas(font);
    AtlasGlyph box = atlas.Glyph(none, 20, false);
    ASSERT_GE(box.page, 0);
    EXPECT_GT(box.width, 0);
    // The box is hollow: an edge pixel is set, the middle is not.
    const auto& page = atlas.pages()[box.page].pixels;
    EXPECT_EQ(page[std::size_t(box.y) * FontAtlas::PageSize + box.x], 255);
    EXPECT_EQ(page[std::size_t(box.y + box.height / 2) * FontAtlas::PageSize + box.x + box.width / 2], 0);

    // Malformed UTF-8 decodes as replacement characters, one per bad byte.
    std::string bad = "A\xC3\x28\xFF\xE2\x82";
    TextBlock b = Lay(bad);
    ASSERT_EQ(b.glyphs.size(), 6u);
    EXPECT_EQ(b.glyphs[1].ch, Utf8::Replacement);
    EXPECT_EQ(b.glyphs[2].ch, U'(');
}

TEST(Text, EnormousAndDegenerateInput) {
    std::string huge(5'000'000, 'x');
    TextBlock b = Lay(huge, 14, 300);
    EXPECT_EQ(int(b.glyphs.size()), TextLayout::MaxCharacters);
    EXPECT_EQ(b.byteLength, TextLayout::MaxCharacters);
    TextBlock empty = Lay("");
    EXPECT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.width, 0);
    for (float size : {0.0f, -5.0f, NAN, 1e9f}) {
        TextBlock odd = Lay("漢字 text", size, NAN);
        EXPECT_TRUE(std::isfinite(odd.width));
        EXPECT_GT(odd.width, 0);
    }
}

TEST(Text, AtlasPacksOnDemandAndCaches) {
    FontAtlas atlas(Font::Default());
    GlyphRef g = Font::Default().Resolve(U'무', true);
    AtlasGlyph first = atlas.Glyph(g, 32, false);
    ASSERT_GE(first.page, 0);
    EXPECT_GT(first.width, 20);
    int version = atlas.pages()[0].version;
    AtlasGlyph again = atlas.Glyph(g, 32, false);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
    EXPECT_EQ(atlas.pages()[0].version, version);
    // Another size or the slanted form is another image.
    AtlasGlyph larger = atlas.Glyph(g, 33, false);
    EXPECT_TRUE(larger.x != first.x || larger.y != first.y);
    EXPECT_GE(atlas.Glyph(g, 32, true).page, 0);
    EXPECT_LT(atlas.Glyph(g, 0, false).page, 0);
    // Huge sizes are clamped to the largest raster size, not refused.
    EXPECT_LE(atlas.Glyph(g, 100000, false).height, FontAtlas::MaxPixelSize + 8);
}

TEST(Text, Utf8RoundTripAndStepping) {
    std::string s;
    for (char32_t ch : {U'a', U'é', U'한', U'𠀀'}) Utf8::Append(s, ch);
    EXPECT_EQ(s.size(), 1u + 2 + 3 + 4);
    EXPECT_EQ(Utf8::Count(s), 4u);
    std::size_t pos = s.size();
    int steps = 0;
    while (pos > 0) {
        pos = Utf8::Previous(s, pos);
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(Utf8::Prefix(s, 2), 3u);
}


namespace {
bool Unshaped(Font& font, GlyphRef ref, TextLanguage language) {
    const std::vector<bool>* shaped = font.face(ref.face)->ShapedGlyphs(Font::LanguageTag(language));
    return shaped && ref.glyph < shaped->size() && !(*shaped)[ref.glyph];
}
}  // namespace

// Runs that skip HarfBuzz must come out exactly as HarfBuzz shapes them:
// the same glyphs, clusters, advances and offsets, for every character the
// shortcut takes, in each face and language, in order and shuffled.
TEST(Text, UnshapedRunsMatchHarfBuzz) {
    Font& font = Font::Default();
    ASSERT_TRUE(font.hasFaces());
    const std::pair<char32_t, char32_t> ranges[] = {{0x20, 0x7E}, {0xAC00, 0xD7A3}, {0x4E00, 0x9FFF}};
    int compared = 0;
    for (TextLanguage language : {TextLanguage::Korean, TextLanguage::Japanese, TextLanguage::SimplifiedChinese}) {
        for (bool bold : {false, true}) {
            std::vector<std::u32string> byFace;
            for (auto [first, last] : ranges) {
                for (char32_t ch = first; ch <= last; ++ch) {
                    GlyphRef ref = font.Resolve(ch, bold, language);
                    if (ref.missing() || !Unshaped(font, ref, language)) continue;
                    if (int(byFace.size()) <= ref.face) byFace.resize(std::size_t(ref.face) + 1);
                    byFace[std::size_t(ref.face)].push_back(ch);
                }
            }
            for (int face = 0; face < int(byFace.size()); ++face) {
                std::u32string chars = byFace[std::size_t(face)];
                std::u32string shuffled = chars;
                std::uint32_t seed = 12345;
                for (std::size_t i = shuffled.size(); i > 1; --i) {
                    seed = seed * 1664525u + 1013904223u;
                    std::swap(shuffled[i - 1], shuffled[seed % i]);
                }
                for (const std::u32string* text : {&chars, &shuffled}) {
                    for (std::size_t at = 0; at < text->size(); at += 48) {
                        std::u32string_view run = std::u32string_view(*text).substr(at, 48);
                        std::vector<ShapedGlyph> expected;
                        font.face(face)->Shape(run, Font::LanguageTag(language), expected);
                        const std::vector<ShapedGlyph>& got = font.Shape(face, run, language);
                        ASSERT_EQ(got.size(), expected.size());
                        for (std::size_t i = 0; i < got.size(); ++i) {
                            ASSERT_EQ(got[i].glyph, expected[i].glyph) << int(run[i]);
                            ASSERT_EQ(got[i].cluster, expected[i].cluster) << int(run[i]);
                            ASSERT_EQ(got[i].advance, expected[i].advance) << int(run[i]);
                            ASSERT_EQ(got[i].xOffset, expected[i].xOffset) << int(run[i]);
                            ASSERT_EQ(got[i].yOffset, expected[i].yOffset) << int(run[i]);
                        }
                        compared += int(run.size());
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
    // Counters and Korean words are what changes most in the game's text:
    // they are what the shortcut is for.
    for (char32_t ch : {U'0', U'7', U'무', U'대'}) {
        GlyphRef ref = font.Resolve(ch, false);
        EXPECT_TRUE(Unshaped(font, ref, TextLanguage::Korean)) << int(ch);
    }
}

// Laying out sets runs that shaping leaves alone by table and sends the rest
// to HarfBuzz: either way each word must come out as HarfBuzz shapes it, at
// its byte offsets, with carriage returns, breaks and tabs in between. The
// same holds when words come from the cache of words seen before, at other
// places in the text (the later rounds, the repeated words), and each glyph
// stands where the advances before it on its line put it.
TEST(Text, LaidOutWordsMatchHarfBuzz) {
    Font& font = Font::Default();
    ASSERT_TRUE(font.hasFaces());
    const std::string texts[] = {"무대 12 Stage ステージ 舞台", "보석\r\n9 AVA 应援\t专辑 Gear",
                                 "123 4567 응원봉 アルバム", "Gear アルバム Gear\nアルバム Gear 12 アルバム 12",
                                 "\n12\n\nGear 무대\n"};
    auto expectPens = [](const TextBlock& block, const std::string& text) {
        float x = 0, width = 0;
        std::size_t line = 0;
        int lineStart = 0;
        auto closes = [&](int end) {
            ASSERT_LT(line, block.lines.size()) << text;
            EXPECT_EQ(block.lines[line].firstGlyph, lineStart) << text;
            EXPECT_EQ(block.lines[line].glyphCount, end - lineStart) << text;
            EXPECT_EQ(block.lines[line].width, x) << text;
            width = std::max(width, x);
        };
        for (int i = 0; i < int(block.glyphs.size()); ++i) {
            const LaidGlyph& g = block.glyphs[std::size_t(i)];
            EXPECT_EQ(g.x, x) << text << " glyph " << i;
            EXPECT_EQ(g.line, int(line)) << text << " glyph " << i;
            if (g.ch != '\n') {
                x += g.advance;
                continue;
            }
            closes(i + 1);
            ++line;
            lineStart = i + 1;
            x = 0;
        }
        closes(int(block.glyphs.size()));
        EXPECT_EQ(block.lines.size(), line + 1) << text;
        EXPECT_EQ(block.width, width) << text;
    };
    for (int round = 0; round < 3; ++round)
    for (const std::string& text : texts) {
        for (bool bold : {false, true}) {
            TextBlock block = Lay(text, 20, 0, bold);
            std::size_t next = 0;  // the laid glyph to compare next
            std::size_t pos = 0;
            while (pos < text.size()) {
                std::size_t start = pos;
                char32_t first = Utf8::Next(text, pos);
                if (first == '\r' || first == '\n' || first == '\t') {
                    if (first == '\r') continue;
                    ASSERT_LT(next, block.glyphs.size());
                    EXPECT_EQ(block.glyphs[next].ch, first);
                    EXPECT_EQ(block.glyphs[next].byteOffset, int(start));
                    ++next;
                    continue;
                }
                // A word and the space after it: one run in these texts.
                std::u32string word(1, first);
                std::vector<int> offsets{int(start)};
                while (first != ' ' && pos < text.size()) {
                    std::size_t at = pos;
                    char32_t ch = Utf8::Next(text, at);
                    if (ch == '\r' || ch == '\n' || ch == '\t') break;
                    word.push_back(ch);
                    offsets.push_back(int(pos));
                    pos = at;
                    if (ch == ' ') break;
                }
                GlyphRef ref = font.Resolve(first, bold);
                FontFace* face = font.face(ref.face);
                ASSERT_NE(face, nullptr);
                std::vector<ShapedGlyph> expected;
                face->Shape(word, Font::LanguageTag(TextLanguage::Korean), expected);
                float scale = 20 / face->unitsPerEm();
                for (const ShapedGlyph& g : expected) {
                    ASSERT_LT(next, block.glyphs.size()) << text;
                    const LaidGlyph& laid = block.glyphs[next++];
                    EXPECT_EQ(laid.ref, (GlyphRef{ref.face, g.glyph})) << text;
                    EXPECT_EQ(laid.advance, float(g.advance) * scale) << text;
                    EXPECT_EQ(laid.xOffset, float(g.xOffset) * scale) << text;
                    EXPECT_EQ(laid.yOffset, -float(g.yOffset) * scale) << text;
                    EXPECT_EQ(laid.byteOffset, offsets[std::size_t(g.cluster)]) << text;
                }
            }
            EXPECT_EQ(next, block.glyphs.size()) << text;
            expectPens(block, text);
        }
    }
}

// The cache keys on the string and every setting, ages what is not asked
// for and keeps nothing when full of text in use: whatever it does, each
// string gets the layout it would get without it.
TEST(Text, CacheGivesEveryStringItsOwnLayout) {
    Font& font = Font::Default();
    std::vector<TextSettings> settings(5);
    settings[1].bold = true;
    settings[2].size = 13;
    settings[3].wrapWidth = 60;
    settings[4].language = TextLanguage::Japanese;
    auto same = [](const TextBlock& a, const TextBlock& b) {
        if (a.glyphs.size() != b.glyphs.size() || a.lines.size() != b.lines.size() || a.width != b.width ||
            a.lineHeight != b.lineHeight)
            return false;
        for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
            if (!(a.glyphs[i].ref == b.glyphs[i].ref) || a.glyphs[i].x != b.glyphs[i].x ||
                a.glyphs[i].line != b.glyphs[i].line)
                return false;
        }
        return true;
    };
    // More strings a frame than the cache holds, some asked for every frame.
    for (int frame = 0; frame < 5; ++frame) {
        GuiDraw::BeginTextFrame();
        for (int i = 0; i < 1200; ++i) {
            std::string text = (i % 2 ? "무대 " : "Stage ") + std::to_string(frame % 2 && i % 3 ? i + 5000 : i);
            for (const TextSettings& s : settings) {
                TextBlock want;
                TextLayout::Layout(font, text, s, want);
                ASSERT_TRUE(same(GuiDraw::Layout(text, s), want)) << text << " frame " << frame;
                ASSERT_TRUE(same(GuiDraw::Layout(text, s), want)) << text << " again, frame " << frame;
            }
        }
    }
}

// A string laid out once is kept when it comes again in a later frame, even
// while it is the last one laid out without being kept: a counter that
// changes later must not push it out and have it laid out afresh.
TEST(Text, CacheKeepsAStringThatComesEveryFrame) {
    TextSettings settings;
    settings.size = 17;
    GuiDraw::BeginTextFrame();
    GuiDraw::Layout("Dock label kept", settings);
    const TextBlock* kept = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        GuiDraw::BeginTextFrame();
        kept = &GuiDraw::Layout("Dock label kept", settings);
        EXPECT_EQ(&GuiDraw::Layout("Dock label kept", settings), kept) << "frame " << frame;
    }
    GuiDraw::BeginTextFrame();
    GuiDraw::Layout("+141 counted", settings);
    EXPECT_EQ(&GuiDraw::Layout("Dock label kept", settings), kept);
    EXPECT_FALSE(kept->glyphs.empty());
}

// Text new every frame (a screen of counters) is laid out into one block
// that stays, not kept in the cache: each string kept so is laid out again
// into an entry of its own, which is what made such screens slow.
TEST(Text, CountersNewEveryFrameAreNotKept) {
    TextSettings settings;
    settings.size = 15;
    std::map<const TextBlock*, int> blocks;
    int strings = 0;
    for (int frame = 0; frame < 60; ++frame) {
        GuiDraw::BeginTextFrame();
        for (int i = 0; i < 150; ++i, ++strings) {
            std::string text = "Gold " + std::to_string(frame * 1000 + i);
            const TextBlock& block = GuiDraw::Layout(text, settings);
            // Measured, then drawn: the second ask is the same layout.
            ASSERT_EQ(&GuiDraw::Layout(text, settings), &block);
            ++blocks[&block];
        }
    }
    int reused = 0;
    for (const auto& [block, count] : blocks) reused = std::max(reused, count);
    EXPECT_GE(reused, strings - strings / 200) << "of " << strings << " strings, in " << blocks.size() << " blocks";
}

// Layout decodes Hangul, kana and ideographs itself: every byte string must
// come out as Utf8::Next steps through it, characters and offsets alike.
TEST(Text, LayoutDecodesAsUtf8Does) {
    const std::string texts[] = {"한국어", "\xED\xA0\x80", "\xE0\x80\x80", "\xE2\x28\xA1", "\xEF\xBF\xBF",
                                 "a\xE3\x81", "\xE0\xA0\x80", "\xF0\x9F\x98\x80 \xC3\xA9", "\xE3\x81\x82\xE3"};
    for (const std::string& text : texts) {
        TextBlock block = Lay(text);
        std::size_t pos = 0, i = 0;
        while (pos < text.size()) {
            int offset = int(pos);
            char32_t ch = Utf8::Next(text, pos);
            ASSERT_LT(i, block.glyphs.size());
            EXPECT_EQ(block.glyphs[i].ch, ch) << i;
            EXPECT_EQ(block.glyphs[i].byteOffset, offset) << i;
            ++i;
        }
        EXPECT_EQ(i, block.glyphs.size());
    }
}
