/*
 * Decodes PNG files into tightly packed RGBA8 rows and encodes them again, through stb in the
 * browser build and through libpng elsewhere. Both versions fill `width`, `height` and `rgba` on
 * reading, and write to a ".tmp" file that is then renamed. Failures return false with a message
 * in `error`. In the libpng half an error leaves the library by a jump: OnPngError stores the text
 * and lands at the setjmp in Read or Write, which cleans up.
 */
#include "platform/gl/PngImage.h"

#ifdef __EMSCRIPTEN__
// The browser build has no libpng: stb reads and writes the same files.
#include <cstdio>
#include <system_error>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>
#include <vector>

bool PngImage::Read(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot open";
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so anything above 1 GiB is refused before `size` is used.
    if (bytes.size() > (1u << 30) ||
        !stbi_info_from_memory(bytes.data(), size, &w, &h, &channels)) {
        error = path.string() + ": not a PNG file";
        return false;
    }
    // Only the header has been parsed so far, so an oversized picture is turned away before its
    // pixels are allocated.
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = path.string() + ": " + std::to_string(w) + " x " + std::to_string(h) +
                " is larger than " + std::to_string(kMaxSide) + " pixels a side";
        return false;
    }
    // The final 4 forces RGBA output; `channels` still receives the file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
    if (!pixels) {
        error = path.string() + ": " + stbi_failure_reason();
        return false;
    }
    // The members change only once decoding has succeeded, so a failed read here keeps the
    // previous picture.
    width = w;
    height = h;
    rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

bool PngImage::Write(const std::filesystem::path& path, std::string& error) const {
    const std::filesystem::path temp = path.string() + ".tmp";
    if (!stbi_write_png(temp.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = temp.string() + ": cannot write";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

#else

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by longjmp; this turns its message into our error text.
void OnPngError(png_structp png, png_const_charp message) {
    // This is the string whose address was given to libpng when the struct was created.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "unknown libpng error";
    // libpng does not expect its error handler to return, so control must leave by the jump.
    png_longjmp(png, 1);
}

// Without a handler of ours libpng would print warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

// Sets up conversions that bring each colour type to four 8-bit channels, then reads rows straight
// into `rgba`. Once the read struct exists, a failure leaves an empty image; an earlier one (no
// file, bad signature) leaves the old picture alone.
bool PngImage::Read(const std::filesystem::path& path, std::string& error) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = path.string() + ": cannot open";
        return false;
    }
    unsigned char signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        error = path.string() + ": not a PNG file";
        return false;
    }
    // Locals written between setjmp and longjmp would be indeterminate after
    // the jump: the message lives on the heap and the pixels in a member.
    const auto pngError = std::make_unique<std::string>();
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, pngError.get(), OnPngError, OnPngWarning);
    if (!png) {
        error = path.string() + ": out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    width = height = 0;
    rgba.clear();
    // setjmp gives 0 on the first pass; a later libpng error comes back here with another value.
    // `png` and `info` were set before it and are not reassigned while a jump can still happen, so
    // they can be destroyed here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        rgba.clear();
        error = path.string() + ": " + (pngError->empty() ? "broken PNG" : *pngError);
        return false;
    }
    png_init_io(png, file.get());
    // The signature was already consumed by fread, so libpng must be told not to look for it
    // again.
    png_set_sig_bytes(png, 8);
    // With these limits png_read_info fails through OnPngError for a side above 8192, before
    // `rgba` is sized.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The conversions are chosen from the file's own type, as `colorType` and `depth` do not
    // follow them. A palette picture without tRNS becomes RGB and then gets a 0xFF filler; with
    // tRNS the fourth byte comes from the transparency instead.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // This is 7 for an interlaced file and 1 otherwise. Each pass goes over all rows and adds to
    // the pixels of the earlier ones, so the same buffer has to be kept throughout.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is that after conversion, thanks to the update call above. Rows are placed w *
    // 4 bytes apart, so a longer one would run into its neighbour or past the end.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path.string() + ": unsupported PNG layout";
        return false;
    }
    // The multiplication is done in size_t; at the limit it is 8192 * 8192 * 4 = 268435456 bytes.
    rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y)
            png_read_row(png, rgba.data() + static_cast<size_t>(y) * w * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool PngImage::Write(const std::filesystem::path& path, std::string& error) const {
    // The row pointers below are computed from `width` and `height`, so a buffer of another size
    // could be read past its end.
    if (Empty() || rgba.size() != static_cast<size_t>(width) * height * 4) {
        error = path.string() + ": no picture to write";
        return false;
    }
    // Appending to the full name keeps the temporary file in the same directory, where a rename
    // can replace the target in one step: "a.png" goes through "a.png.tmp".
    std::filesystem::path temp = path;
    temp += ".tmp";
    File file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
        error = path.string() + ": cannot create " + temp.string();
        return false;
    }
    const auto pngError = std::make_unique<std::string>();
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, pngError.get(), OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        // The file is closed before it is removed, since some systems refuse to delete an open
        // one.
        file.reset();
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        error = path.string() + ": " + (pngError->empty() ? "cannot write PNG" : *pngError);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are looked at, not archived: fast compression keeps a capture cheap.
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Data may still sit in the stdio buffer; flushing first lets a full disk show up while the
    // old picture is still in place.
    const bool flushed = std::fflush(file.get()) == 0;
    file.reset();
    std::error_code ec;
    if (!flushed) {
        std::filesystem::remove(temp, ec);
        error = path.string() + ": write failed";
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = path.string() + ": cannot move the picture into place";
        return false;
    }
    return true;
}

#endif
