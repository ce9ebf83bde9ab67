#pragma once
// Upper case of UTF-8 text by Unicode character, independent of the process locale: rank names come in
// many scripts, and byte-wise upper case leaves "č" or "ж" as they are. Bytes that are not valid UTF-8
// are kept unchanged.
#include <string>
#include <string_view>

namespace eng {

std::string toUpperUtf8(std::string_view text);

}  // namespace eng
