/*
 * Checks Base64, Sha256 and Gzip with known vectors, round trips, malformed input and size caps.
 * Bytes and Text convert between strings and the byte vectors the codecs take. The Gzip tests run
 * the one-call functions as well as GzipInflater, which is fed in pieces and then asked by Finish
 * whether the stream ended properly. ZeroBomb supplies a huge stream for showing that the caps
 * stop the work early.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <zlib.h>

#include "engine/net/Base64.h"
#include "engine/net/Gzip.h"
#include "engine/net/Sha256.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A gzip stream of `mebibytes` MiB of zeros, built from one full-flush block
// repeated, so the test never has to compress a gigabyte. `head` starts the
// stream; `block` follows it `mebibytes - 1` times. No trailer: a sound
// decompressor has to give up long before it would need one.
struct ZeroBomb {
    std::vector<std::uint8_t> head, block;
    ZeroBomb() {
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip header. It comes out with the first
        // call's output, so head carries it and block does not.
        deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        std::vector<std::uint8_t> zeros(1 << 20, 0);
        head = Compress(z, zeros);
        block = Compress(z, zeros);
        // A full flush clears the compressor's history, so equal input gives equal output from the
        // second call on. Repeating block in place of real further output depends on that, and the
        // third call confirms it.
        auto again = Compress(z, zeros);
        EXPECT_EQ(again, block);
        deflateEnd(&z);
    }
    // Calls deflate once, so the output buffer must hold the whole flushed result. 64 KiB is ample
    // for a MiB of zeros, and the unused part is cut off afterwards. The stream state in z carries
    // over between calls, which keeps the pieces parts of one stream.
    static std::vector<std::uint8_t> Compress(z_stream& z, std::vector<std::uint8_t>& input) {
        std::vector<std::uint8_t> out(1 << 16);
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(input.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FULL_FLUSH);
        out.resize(out.size() - z.avail_out);
        return out;
    }
};

}  // namespace

// The vectors run through the three padding cases. "f" is 01100110: its first six bits give 25,
// 'Z', and the last two, filled with zeros, give 32, 'g', then two '=' complete the group.
TEST(Base64, KnownVectorsBothWays) {
    const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},      {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto& v : vectors) {
        EXPECT_EQ(Base64::Encode(Bytes(v[0])), v[1]);
        auto decoded = Base64::Decode(v[1], 64);
        ASSERT_TRUE(decoded.ok()) << v[1] << ": " << decoded.error;
        EXPECT_EQ(Text(decoded.bytes), v[0]);
    }
    // Covers each byte value once, with a cap exactly equal to the decoded size.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64::Decode(Base64::Encode(all), 256).bytes, all);
}

TEST(Base64, StrictAndCapped) {
    // Besides wrong lengths, padding and characters, two entries carry stray bits: 'h' in "Zh=="
    // is 33, whose low four bits should be zero, and '9' in "Zm9=" is 61, whose low two should be.
    // Accepting them would give one byte string several spellings.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "====", "Zm9v\n", "Zm 9", "Zm9-", "Zh==", "Zm9=", "Zg==Zg=="}) {
        auto result = Base64::Decode(bad, 64);
        EXPECT_FALSE(result.ok()) << bad;
        EXPECT_TRUE(result.bytes.empty());
    }
    // Eight characters without padding decode to six bytes, so a cap of 6 passes and 5 fails: the
    // cap counts decoded bytes and is inclusive.
    EXPECT_TRUE(Base64::Decode("Zm9vYmFy", 6).ok());
    auto over = Base64::Decode("Zm9vYmFy", 5);
    EXPECT_NE(over.error.find("exceeds the limit"), std::string::npos);
}

TEST(Sha256, KnownVectorsInPiecesAndOverAFile) {
    EXPECT_EQ(Sha256::HexOf({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::HexOf(Bytes("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string million(1000000, 'a');
    const char* millionHex = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
    Sha256 pieces;
    // 999 is no multiple of SHA-256's 64-byte block, so pieces end inside blocks and the hash must
    // carry the rest over. 1001 full pieces cover 999,999 bytes, and the last piece holds one.
    for (std::size_t i = 0; i < million.size(); i += 999) {
        std::size_t n = std::min<std::size_t>(999, million.size() - i);
        pieces.Update({reinterpret_cast<const std::uint8_t*>(million.data() + i), n});
    }
    EXPECT_EQ(Sha256::Hex(pieces.Final()), millionHex);
    EXPECT_EQ(Sha256::Hex(pieces.Final()), Sha256::HexOf({}));  // starts over after Final

    fs::path file = fs::temp_directory_path() / ("vestrel-sha-" + std::to_string(::getpid()));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is hashed.
    std::ofstream(file, std::ios::binary) << million;
    auto digest = Sha256::OfFile(file);
    ASSERT_TRUE(digest);
    EXPECT_EQ(Sha256::Hex(*digest), millionHex);
    fs::remove(file);
    EXPECT_FALSE(Sha256::OfFile(file));
    // A directory exists but has no bytes to read, so it must give nothing rather than the digest
    // of empty input.
    EXPECT_FALSE(Sha256::OfFile(fs::temp_directory_path()));
}

TEST(Gzip, RoundTripsPiecesAndConcatenatedMembers) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "runner " + std::to_string(i) + "\n";
    auto packed = Gzip::Compress(Bytes(text));
    auto whole = Gzip::Inflate(packed);
    ASSERT_TRUE(whole.ok()) << whole.error;
    EXPECT_EQ(Text(whole.bytes), text);

    GzipInflater inflater;
    std::vector<std::uint8_t> out;
    // A gzip header takes at least ten bytes, so the first seven-byte piece already ends inside it
    // and the inflater has to keep its state between calls.
    for (std::size_t i = 0; i < packed.size(); i += 7) {
        ASSERT_TRUE(inflater.Feed({packed.data() + i, std::min<std::size_t>(7, packed.size() - i)}, out));
    }
    EXPECT_TRUE(inflater.Finish());
    EXPECT_EQ(Text(out), text);

    // The gzip format lets members follow one another, and their contents join up. An inflater
    // that stopped at the first member's end would return "one,".
    auto two = Gzip::Compress(Bytes("one,"));
    auto second = Gzip::Compress(Bytes("two"));
    two.insert(two.end(), second.begin(), second.end());
    EXPECT_EQ(Text(Gzip::Inflate(two).bytes), "one,two");

    // Compressing nothing still yields a header and trailer, so it inflates without error, unlike
    // the zero-length input in the next test.
    EXPECT_TRUE(Gzip::Inflate(Gzip::Compress({})).ok());
}

TEST(Gzip, BrokenStreamsAreRefused) {
    auto packed = Gzip::Compress(Bytes("hello, casting head"));
    auto truncated = packed;
    // The trailer is eight bytes, a CRC and then a length of four bytes each. Dropping five leaves
    // the data whole but the CRC one byte short.
    truncated.resize(truncated.size() - 5);
    auto corrupt = packed;
    corrupt[corrupt.size() - 6] ^= 0xFF;  // the CRC no longer matches
    auto trailing = packed;
    for (char c : std::string("garbage")) trailing.push_back(static_cast<std::uint8_t>(c));
    auto zlibNotGzip = std::vector<std::uint8_t>{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"truncated", truncated, "Truncated"}, {"corrupt", corrupt, "Invalid gzip"},
        {"trailing", trailing, "Invalid gzip"}, {"zlib", zlibNotGzip, "Invalid gzip"},
        {"empty", {}, "Empty"},
    };
    for (const Case& c : cases) {
        auto result = Gzip::Inflate(c.bytes);
        EXPECT_FALSE(result.ok()) << c.name;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.name << ": " << result.error;
        // In the truncated and corrupt cases the data itself is intact and the trouble shows up in
        // the trailer, so text already inflated has to be thrown away.
        EXPECT_TRUE(result.bytes.empty()) << c.name;
    }
}

TEST(Gzip, AGibibyteOfZerosIsRefusedWithinItsCaps) {
    ZeroBomb bomb;
    const std::size_t outputCap = 16u << 20;
    GzipInflater inflater({/*maxInput*/ 4u << 20, /*maxOutput*/ outputCap});
    std::vector<std::uint8_t> out;
    bool accepted = inflater.Feed(bomb.head, out);
    // The head and 1023 blocks would make 1024 MiB. With a 16 MiB cap, the head and 15 blocks just
    // fill it, and the next block is the one to be refused.
    for (int i = 1; i < 1024 && accepted; ++i) accepted = inflater.Feed(bomb.block, out);
    EXPECT_FALSE(accepted);
    EXPECT_NE(inflater.error().find("output exceeds the limit"), std::string::npos) << inflater.error();
    EXPECT_LE(out.size(), outputCap);
    // Its memory stops at the cap too, not at the next doubling past it.
    EXPECT_LE(out.capacity(), outputCap + 1);
    EXPECT_LT(inflater.inputSeen(), (bomb.head.size() + 32 * bomb.block.size()));  // stopped early
    EXPECT_FALSE(inflater.Finish());

    // The same bomb against an input cap below its compressed size.
    GzipInflater small({/*maxInput*/ 64u << 10, /*maxOutput*/ std::size_t(2) << 30});
    // This output cap of 2 GiB lies above the bomb's 1 GiB, so the input cap is the one that ends
    // the run.
    out.clear();
    accepted = small.Feed(bomb.head, out);
    for (int i = 1; i < 1024 && accepted; ++i) accepted = small.Feed(bomb.block, out);
    EXPECT_FALSE(accepted);
    EXPECT_NE(small.error().find("input exceeds the limit"), std::string::npos) << small.error();
    EXPECT_LE(small.inputSeen(), 64u << 10);
}

TEST(Gzip, FilesAreStreamedAndCheckedAgainstTheInputCap) {
    fs::path file = fs::temp_directory_path() / ("vestrel-gz-" + std::to_string(::getpid()));
    std::string text(300000, 'q');
    auto packed = Gzip::Compress(Bytes(text));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), packed.size());
    auto read = Gzip::InflateFile(file);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.bytes.size(), text.size());
    // Ten bytes is less than a gzip header and trailer together, so the input cap fails here. The
    // next line gives the input room and lets the output cap of 1000 fail against 300,000 bytes.
    EXPECT_FALSE(Gzip::InflateFile(file, {/*maxInput*/ 10, /*maxOutput*/ 1 << 20}).ok());
    EXPECT_FALSE(Gzip::InflateFile(file, {/*maxInput*/ 1 << 20, /*maxOutput*/ 1000}).ok());
    fs::remove(file);
    EXPECT_FALSE(Gzip::InflateFile(file).ok());
}
