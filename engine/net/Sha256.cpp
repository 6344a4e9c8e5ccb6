/*
 * Computes SHA-256 through OpenSSL's EVP interface. The constructor starts the context, Update
 * feeds it in as many pieces as the caller likes, and Final returns the digest and starts the
 * context afresh, so one object can hash several inputs in turn. Of and OfFile run that sequence
 * over a buffer or a file.
 */
#include "engine/net/Sha256.h"

#include <fstream>
#include <new>
#include <openssl/evp.h>
#include <vector>

namespace vestrel {
namespace {
EVP_MD_CTX* Context(void* p) { return static_cast<EVP_MD_CTX*>(p); }

void Begin(EVP_MD_CTX* context) {
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}
}  // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    Begin(Context(context_));
}

Sha256::~Sha256() { EVP_MD_CTX_free(Context(context_)); }

void Sha256::Update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(Context(context_), bytes.data(), bytes.size());
}

Sha256::Digest Sha256::Final() {
    Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(Context(context_), digest.data(), &size);
    Begin(Context(context_));
    return digest;
}

Sha256::Digest Sha256::Of(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.Final();
}

std::optional<Sha256::Digest> Sha256::OfFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Sha256 hash;
    // Read in pieces of 65536 bytes, so memory use does not grow with the file.
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = in.gcount();
        if (got > 0) hash.Update({reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::size_t>(got)});
    }
    // Reaching the end sets the eof and fail bits but not bad, so only a real read error discards
    // the hash.
    if (in.bad()) return std::nullopt;
    return hash.Final();
}

std::string Sha256::Hex(const Digest& digest) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (std::uint8_t b : digest) {
        // High four bits first: 0xA7 becomes "a7", and 32 bytes fill the 64 characters reserved.
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

}  // namespace vestrel
