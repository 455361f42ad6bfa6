// The settings file's text form: whatever it parses, it writes, and the
// written text reads back to the same contents, within the same limit, at the
// size that the size functions predict (the hive keeps its file within the
// limit by them). Text that it cannot write back within the limit is what the
// hive sets aside.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "platform/registry_export.h"

namespace vardelo::fuzzing {
namespace {

std::size_t predicted_size(const RegistryExport& contents) {
    std::size_t size = exported_header_size();
    for (const RegistryKey& key : contents.keys) {
        size += exported_key_size(key.path);
        for (const RegistryValue& value : key.values) size += exported_value_size(value);
    }
    return size;
}

}  // namespace
}  // namespace vardelo::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vardelo;
    using namespace vardelo::fuzzing;
    RegistryExport contents;
    try {
        contents = parse_registry_export(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const RegistryExportError&) {
        return 0;
    }
    const std::string written = write_registry_export(contents);
    require(written.size() == predicted_size(contents), "the size functions add up to the written size");
    if (written.size() > kMaxExportBytes) return 0;
    RegistryExport read_back;
    try {
        read_back = parse_registry_export(written);
    } catch (const RegistryExportError&) {
        broken("the written text parses");
    }
    require(read_back == contents, "the written text reads back to the same contents");
    require(write_registry_export(read_back) == written, "writing is stable");
    return 0;
}
