// Stands in for libFuzzer: gives a target the empty input, then each file of the folders on the command line.
#include <cstdio>

#include "base/system/files.h"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  const auto feed = [](const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  };
  feed("");
  for (const base::Path folder : std::span(argv + 1, argc - 1)) {
    for (const std::string& name : base::ListFiles(folder)) {
      std::fprintf(stderr, "%s\n", name.c_str());
      feed(base::ReadFile(folder / name));
    }
  }
}
