/*
 * Moves whole files to and from strings in binary mode, so tests compare and plant exact bytes; a
 * file that cannot be opened reads as empty.
 */
#include "platform_test_util.h"

#include <fstream>
#include <sstream>

namespace engine::test {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::test
