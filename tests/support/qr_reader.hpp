#pragma once
// What an independent, standard QR reader (zbarimg, a Linux program) finds in
// an image file: the tests check the QR code with it rather than with the
// encoder that made the code. The Windows test programs run under wine and
// reach the same Linux program.

#include <filesystem>
#include <string>

namespace zv_test {

// The text of the one symbol in the image; empty when the reader finds none.
// Throws when the reader is missing.
std::string read_qr(const std::filesystem::path& image);

}  // namespace zv_test
