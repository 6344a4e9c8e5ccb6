/*
 * Keeps a texture's pixels on the CPU in one of two arrays, 8-bit or float by format, and passes
 * them to the render backend on Apply. Pixel access goes through RequireReadable, which throws
 * once the CPU copy has been given up. Load decodes an image file into a new texture, or takes the
 * image from a background worker that Prefetch feeds. Prefetched images stay in memory until
 * DropPrefetched, and one mutex guards the queue, the results and the worker's flags.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/ArgumentError.h"
#include "engine/core/FileUtil.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Graphics.h"
#include "engine/render/ImageCodec.h"

namespace vestrel {

// Both sides are checked before anything is allocated, so a bad size throws with no pixel memory
// taken.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
    if (width <= 0 || width > ImageCodec::MaxSide) throw ArgumentError("width", "Texture width out of range");
    if (height <= 0 || height > ImageCodec::MaxSide) throw ArgumentError("height", "Texture height out of range");
    width_ = width;
    height_ = height;
    Allocate();
}

// Fills with opaque black. Clearing both arrays first leaves only the one matching the format
// filled.
void Texture2D::Allocate() {
    size_t n = static_cast<size_t>(width_) * height_;
    bytes_.clear();
    floats_.clear();
    if (IsFloatFormat())
        floats_.assign(n, Color(0, 0, 0, 1));
    else
        bytes_.assign(n, Color32(0, 0, 0, 255));
}

namespace {
std::optional<std::filesystem::path> ResolveImage(std::string_view path) {
    return Resources::Resolve(path, {".png", ".jpg", ".jpeg"});
}

// One worker for the whole program, started by the first Prefetch.
struct Prefetcher {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::string> queue;
    // A failed decode is left out: Load then decodes and warns as it would anyway.
    std::map<std::string, Image, std::less<>> ready;
    bool busy = false, stop = false;
    std::thread worker;
    std::atomic<std::int64_t> loadDecodes{0};

    // The flag is set under the lock so the worker cannot miss it between testing its condition
    // and going to sleep. The join is needed because destroying a joinable std::thread ends the
    // program. Paths still queued are abandoned.
    ~Prefetcher() {
        {
            std::lock_guard<std::mutex> held(lock);
            stop = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }

    void Run() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [this] { return stop || !queue.empty(); });
            if (stop) return;
            std::string path = std::move(queue.front());
            queue.pop_front();
            // Set under the same lock as the pop, so PrefetchIdle cannot find the queue empty
            // while an image is still being decoded.
            busy = true;
            // Reading and decoding run unlocked, so callers of Prefetch and Find wait only for the
            // bookkeeping.
            held.unlock();
            std::optional<Image> image;
            if (auto file = ResolveImage(path))
                if (auto bytes = FileUtil::ReadBytes(*file)) image = ImageCodec::Decode(*bytes);
            held.lock();
            if (image) ready.insert_or_assign(std::move(path), std::move(*image));
            // Cleared only after the result is stored: once PrefetchIdle is true, each image that
            // decoded can be found.
            busy = false;
        }
    }

    // A copy: a build may load one texture more than once.
    std::optional<Image> Find(std::string_view path) {
        std::lock_guard<std::mutex> held(lock);
        auto it = ready.find(path);
        if (it == ready.end()) return std::nullopt;
        return it->second;
    }
};

Prefetcher& SharedPrefetcher() {
    static Prefetcher shared;
    return shared;
}
}  // namespace

// The first call starts the worker, which then blocks on the lock until the paths are queued.
// Later calls find it joinable and only add to the queue.
void Texture2D::Prefetch(std::vector<std::string> paths) {
    Prefetcher& p = SharedPrefetcher();
    {
        std::lock_guard<std::mutex> held(p.lock);
        for (std::string& path : paths) p.queue.push_back(std::move(path));
        if (!p.worker.joinable()) p.worker = std::thread([&p] { p.Run(); });
    }
    p.wake.notify_all();
}

bool Texture2D::PrefetchIdle() {
    Prefetcher& p = SharedPrefetcher();
    std::lock_guard<std::mutex> held(p.lock);
    return p.queue.empty() && !p.busy;
}

// Drops finished images only; paths still queued or being decoded will add theirs afterwards, so
// wait for PrefetchIdle to empty it fully.
void Texture2D::DropPrefetched() {
    Prefetcher& p = SharedPrefetcher();
    std::lock_guard<std::mutex> held(p.lock);
    p.ready.clear();
}

// Counts the decodes Load had to do itself, failed ones included; prefetched images do not add to
// it.
std::int64_t Texture2D::LoadDecodes() { return SharedPrefetcher().loadDecodes.load(); }

// Returns null silently when the path resolves to no file, and null with a warning when decoding
// fails. The prefetched image is looked up by the path as given, so it must be spelled as it was
// to Prefetch. One still in the queue is not waited for but decoded here.
std::shared_ptr<Texture2D> Texture2D::Load(std::string_view path) {
    auto file = ResolveImage(path);
    if (!file) return nullptr;
    std::optional<Image> image = SharedPrefetcher().Find(path);
    std::string error;
    if (!image) {
        std::vector<std::uint8_t> data;
        if (auto read = FileUtil::ReadBytes(*file)) data = std::move(*read);
        image = ImageCodec::Decode(data, &error);
        ++SharedPrefetcher().loadDecodes;
    }
    if (!image) {
        Log::Warning("Texture '" + std::string(path) + "' could not be decoded: " + error);
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(image->width, image->height, TextureFormat::RGBA32, true);
    tex->name = std::string(path);
    tex->bytes_ = std::move(image->pixels);
    tex->Apply(true, false);
    return tex;
}

namespace {
std::shared_ptr<Texture2D> Solid(const char* name, Color c) {
    auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
    t->name = name;
    // Sixteen entries for the 4 by 4 texture, as SetPixels demands an exact match.
    t->SetPixels(std::vector<Color>(16, c));
    t->Apply(false, false);
    return t;
}
}  // namespace

// One object shared by all callers, like the three below; changing its pixels or sampling changes
// it for everyone.
std::shared_ptr<Texture2D> Texture2D::WhiteTexture() {
    static auto t = Solid("white", Color::white);
    return t;
}
std::shared_ptr<Texture2D> Texture2D::BlackTexture() {
    // Alpha is 0 here, unlike the opaque black of a newly allocated texture.
    static auto t = Solid("black", Color(0, 0, 0, 0));
    return t;
}
std::shared_ptr<Texture2D> Texture2D::GrayTexture() {
    static auto t = Solid("grey", Color(0.5f, 0.5f, 0.5f, 1));
    return t;
}
std::shared_ptr<Texture2D> Texture2D::NormalTexture() {
    // The usual normal-map unpacking, 2c - 1, turns this into about (0, 0, 1), a flat surface.
    static auto t = Solid("bump", Color(0.5f, 0.5f, 1, 1));
    return t;
}

// Counts halvings of the longer side down to 1: 256 by 64 gives 9 levels.
int Texture2D::mipmapCount() const {
    if (!mipChain_) return 1;
    int n = 1;
    for (int s = std::max(width_, height_); s > 1; s >>= 1) ++n;
    return n;
}

// A failed decode returns false and leaves the old pixels, size and format in place. Success
// switches to RGBA32 whatever the format was.
bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable) {
    std::string error;
    auto image = ImageCodec::Decode(bytes, &error);
    if (!image) {
        Log::Warning("Texture '" + name + "': image not loaded: " + error);
        return false;
    }
    width_ = image->width;
    height_ = image->height;
    format_ = TextureFormat::RGBA32;
    floats_.clear();
    bytes_ = std::move(image->pixels);
    // Must come before Apply, which throws on an unreadable texture; this lets an image be loaded
    // into one whose CPU copy is gone.
    readable_ = true;
    Apply(true, markNonReadable);
    return true;
}

// Goes through GetPixels32, so float formats are reduced to 8 bits a channel and an unreadable
// texture throws.
std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    return ImageCodec::EncodePng(Image{width_, height_, GetPixels32()});
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    return ImageCodec::EncodeJpeg(Image{width_, height_, GetPixels32()}, quality);
}

void Texture2D::RequireReadable() const {
    if (!readable_) throw std::logic_error("Texture '" + name + "' is not readable");
}

// Rows follow one another: at width 4, pixel (2, 1) is entry 6. The clamp makes reads beyond the
// edge return the edge pixel, whatever the wrap mode.
size_t Texture2D::Index(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return static_cast<size_t>(y) * width_ + x;
}

void Texture2D::SetPixel(int x, int y, Color c) {
    RequireReadable();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;  // outside writes are dropped, as pixels off the edge
    if (IsFloatFormat())
        floats_[Index(x, y)] = c;
    else
        bytes_[Index(x, y)] = Color32::FromColor(c);
}

Color Texture2D::GetPixel(int x, int y) const {
    RequireReadable();
    return IsFloatFormat() ? floats_[Index(x, y)] : bytes_[Index(x, y)].ToColor();
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Pixel centres sit at half steps, hence the 0.5: at width 4, u = 0.5 gives fx 1.5, halfway
    // between columns 1 and 2.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    // A plain cast would round -0.5 to 0; floor gives -1, which keeps tx between 0 and 1, and
    // Index clamps the column back to 0.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::LerpUnclamped(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    Color b = Color::LerpUnclamped(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    RequireReadable();
    // The size must match exactly, since the float path replaces the whole array and Index relies
    // on its length.
    if (colors.size() != static_cast<size_t>(width_) * height_)
        throw ArgumentError("colors", "Pixel array size does not match the texture");
    if (IsFloatFormat()) {
        floats_ = colors;
    } else {
        for (size_t i = 0; i < colors.size(); ++i) bytes_[i] = Color32::FromColor(colors[i]);
    }
}

std::vector<Color> Texture2D::GetPixels() const {
    RequireReadable();
    if (IsFloatFormat()) return floats_;
    std::vector<Color> out(bytes_.size());
    for (size_t i = 0; i < bytes_.size(); ++i) out[i] = bytes_[i].ToColor();
    return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    RequireReadable();
    if (colors.size() != static_cast<size_t>(width_) * height_)
        throw ArgumentError("colors", "Pixel array size does not match the texture");
    if (IsFloatFormat()) {
        for (size_t i = 0; i < colors.size(); ++i) floats_[i] = colors[i].ToColor();
    } else {
        bytes_ = colors;
    }
}

std::vector<Color32> Texture2D::GetPixels32() const {
    RequireReadable();
    if (!IsFloatFormat()) return bytes_;
    std::vector<Color32> out(floats_.size());
    for (size_t i = 0; i < floats_.size(); ++i) out[i] = Color32::FromColor(floats_[i]);
    return out;
}

// Unlike the constructor, a bad size returns false and changes nothing. Otherwise the old pixels
// are lost to opaque black, format and mip setting stay, and the texture is readable again.
bool Texture2D::Reinitialize(int width, int height) {
    if (width <= 0 || height <= 0 || width > ImageCodec::MaxSide || height > ImageCodec::MaxSide) return false;
    width_ = width;
    height_ = height;
    readable_ = true;
    Allocate();
    gpu.Touch();
    return true;
}

// The first argument is ignored. The flags are set before PrepareTexture so the backend sees their
// final values. With makeNoLongerReadable, pixel access throws from here on, though the arrays
// last until DropCpuCopy.
void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    RequireReadable();
    dropAfterUpload_ = makeNoLongerReadable;
    if (makeNoLongerReadable) readable_ = false;
    gpu.Touch();
    if (RenderBackend* backend = Graphics::backend()) backend->PrepareTexture(*this);
}

// clear alone keeps the capacity, so shrink_to_fit asks for the memory back. Reinitialize or
// LoadImage can make the texture readable again.
void Texture2D::DropCpuCopy() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    floats_.clear();
    floats_.shrink_to_fit();
    readable_ = false;
}

}  // namespace vestrel
