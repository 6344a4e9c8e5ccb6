/*
 * Encodes RGBA pixels as a PNG in memory with libpng and stores the result as a file. Write calls
 * Encode first and touches the path only once that has succeeded, so a bad image leaves an earlier
 * file as it was. libpng hands its output over in pieces, which a callback appends to the caller's
 * string.
 */
#include "engine/app/PngWriter.h"

#include <png.h>

#include "engine/core/FileUtil.h"

namespace vestrel {
namespace {
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void NoFlush(png_structp) {}
}  // namespace

bool PngWriter::Encode(int width, int height, const std::vector<std::uint8_t>& rgba, std::string& out,
                       std::string& error) {
    // The casts keep the product from overflowing a 32-bit int: 30000x30000 needs 3,600,000,000
    // bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " does not match its " +
                std::to_string(rgba.size()) + " bytes";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory for the PNG encoder";
        return false;
    }
    // Pointers into rgba, not copies; the const_cast is there because png_write_image takes
    // non-const rows, which it only reads.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4);
    // The failures above leave out untouched; a later one may leave part of a PNG in it.
    out.clear();
    // libpng reports errors by longjmp; nothing with a destructor is created below this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the PNG encoder failed";
        return false;
    }
    // Must come before png_write_info, which already produces output.
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool PngWriter::Write(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                      std::string& error) {
    std::string png;
    if (!Encode(width, height, rgba, png, error)) return false;
    if (!FileUtil::WriteAtomically(path, png)) {
        error = "could not write \"" + path.string() + "\"";
        return false;
    }
    return true;
}

}  // namespace vestrel
