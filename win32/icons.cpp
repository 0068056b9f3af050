/*
 * Builds the application's two icons from XPM text at run time. IconFromXpm() reads the sizes and
 * the palette, fills a 32-bit colour bitmap and a one-bit mask in the same pass, and joins them
 * into an icon. ApplicationIcon() makes both sizes on its first call and returns the kept handles
 * from then on.
 */
#include "icons.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

// The pictures are C arrays in XPM's form.
#include "pelk16.xpm"
#include "pelk32.xpm"

namespace pelk::win32 {
namespace {

// An XPM picture of one character per pixel; "None" is transparent.
HICON IconFromXpm(const char* const* xpm)
{
    int width = 0;
    int height = 0;
    int colours = 0;
    int perPixel = 0;
    // The palette is keyed by a single character, so a picture with more characters per pixel is
    // refused.
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || perPixel != 1)
        return nullptr;
    std::map<char, std::uint32_t> palette; // 0 alpha: transparent
    for (int i = 1; i <= colours; ++i) {
        const char* line = xpm[i];
        unsigned rgb = 0;
        const char* hash = std::strchr(line, '#');
        // For example "a c #FF8000" is stored as 0xFFFF8000, fully opaque, and "a c None" as 0.
        palette[line[0]] = hash != nullptr && std::sscanf(hash + 1, "%6x", &rgb) == 1 ? 0xFF000000u | rgb : 0u;
    }

    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = width;
    header.bV5Height = -height; // top-down, as the picture's rows
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // CreateBitmap takes rows of whole 16-bit words: 16 pixels need 2 bytes, 17 need 4.
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(((width + 15) / 16) * 2 * height), 0);
    const int maskStride = ((width + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const char* row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = palette[row[x]];
            pixels[y * width + x] = argb;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte of its
            // row.
            if (argb == 0)
                mask[static_cast<std::size_t>(y * maskStride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    HBITMAP monochrome = CreateBitmap(width, height, 1, 1, mask.data());
    ICONINFO info{TRUE, 0, 0, monochrome, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they remain this function's to delete.
    DeleteObject(monochrome);
    DeleteObject(colour);
    return icon;
}

} // namespace

HICON ApplicationIcon(bool large)
{
    static const HICON big = IconFromXpm(pelk32);
    static const HICON small = IconFromXpm(pelk16);
    return large ? big : small;
}

} // namespace pelk::win32
