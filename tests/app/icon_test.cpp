// The window icon's data, checked without Tk: one Base64 line that decodes to
// a 64 x 64 RGBA PNG, not interlaced. (Its pixels are checked through Tk.)
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/look.h"

namespace quorvel::app {
namespace {

// Strict standard Base64: only the 64 letters, whole groups of four, "="
// only to fill the last group. Anything else gives nothing.
std::optional<std::string> decode_base64(std::string_view in) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (in.empty() || in.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    std::uint32_t group = 0;
    int pad = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = in[i + j];
      std::size_t v = 0;
      if (c == '=' && last && j >= 2) {
        ++pad;
      } else {
        v = kAlphabet.find(c);
        if (v == std::string_view::npos || pad > 0) return std::nullopt;
      }
      group = (group << 6) | static_cast<std::uint32_t>(v);
    }
    out += static_cast<char>((group >> 16) & 0xff);
    if (pad < 2) out += static_cast<char>((group >> 8) & 0xff);
    if (pad < 1) out += static_cast<char>(group & 0xff);
  }
  return out;
}

std::uint32_t be32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

TEST(IconBase64, DecoderRejectsMalformedText) {
  EXPECT_EQ(decode_base64("TWFu"), "Man");
  EXPECT_EQ(decode_base64("TWE="), "Ma");
  EXPECT_EQ(decode_base64("TQ=="), "M");
  EXPECT_EQ(decode_base64("TWFu\n"), std::nullopt);
  EXPECT_EQ(decode_base64("TQ==TWFu"), std::nullopt);
  EXPECT_EQ(decode_base64("T=Fu"), std::nullopt);
  EXPECT_EQ(decode_base64("TWF"), std::nullopt);
}

TEST(Icon, IsOneLineOfStandardBase64) {
  EXPECT_EQ(APP_ICON_PNG_B64.find_first_of("\r\n \t"), std::string_view::npos);
  EXPECT_TRUE(decode_base64(APP_ICON_PNG_B64).has_value());
}

TEST(Icon, DecodesToA64By64RgbaPng) {
  const std::optional<std::string> png = decode_base64(APP_ICON_PNG_B64);
  ASSERT_TRUE(png.has_value());
  const std::string_view data = *png;
  ASSERT_GE(data.size(), 8u + 25u + 12u);
  EXPECT_EQ(data.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));

  // The first chunk must be IHDR with its 13 bytes.
  EXPECT_EQ(be32(data, 8), 13u);
  EXPECT_EQ(data.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(data, 16), 64u);  // width
  EXPECT_EQ(be32(data, 20), 64u);  // height
  EXPECT_EQ(static_cast<unsigned char>(data[24]), 8);  // bits per channel
  EXPECT_EQ(static_cast<unsigned char>(data[25]), 6);  // colour type: RGBA
  EXPECT_EQ(static_cast<unsigned char>(data[26]), 0);  // compression
  EXPECT_EQ(static_cast<unsigned char>(data[27]), 0);  // filter method
  EXPECT_EQ(static_cast<unsigned char>(data[28]), 0);  // not interlaced

  // A truncated copy would lose the closing IEND chunk.
  EXPECT_EQ(data.substr(data.size() - 12), std::string_view("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

}  // namespace
}  // namespace quorvel::app
