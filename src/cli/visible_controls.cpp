#include "cli/visible_controls.h"

namespace tellwick {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// C1 controls are U+0080..U+009F, in UTF-8 the lead byte C2 and a second byte up to 9F.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kLastC1Second = 0x9F;

void append_hex_byte(unsigned value, std::string& out) {
  out += kHexDigits[(value >> 4) & 0xF];
  out += kHexDigits[value & 0xF];
}

}  // namespace

std::string with_visible_controls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool line_end = byte == '\n' || (byte == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n');
    if ((byte < 0x20 && !line_end) || byte == 0x7F) {
      out += "\\x";
      append_hex_byte(byte, out);
    } else if (byte == kC1Lead && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= kLastC1Second) {
      out += "\\u00";
      append_hex_byte(static_cast<unsigned char>(utf8[++i]), out);  // the second byte is the code point
    } else {
      out += utf8[i];
    }
  }
  return out;
}

}  // namespace tellwick
