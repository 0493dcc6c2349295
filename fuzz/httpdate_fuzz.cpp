// The "date" header of the connectivity probe's answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/NetworkConnection/TandrelNetworkConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  (void)Tandrel::TandrelNetworkConnection::ParseHttpDate(header);
  return 0;
}
