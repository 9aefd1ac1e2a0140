// Feeds arbitrary text to the configuration parser, every getter and the writer.
#include "engine/OConfig.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    OConfig cfg;
    cfg.LoadFromString(text);
    // Looping over a copy keeps the iteration independent of anything the getters do to the map.
    const auto values = cfg.m_values;
    for (const auto& entry : values) {
        const char* key = entry.first.c_str();
        cfg.GetInt(key, 7);
        cfg.GetFloat(key, 0.5);
        // Starts negative so that a getter that never sets the count is caught below. An array is
        // demanded for every key, even one whose value holds no numbers.
        int count = -1;
        std::unique_ptr<int[]> ints(cfg.GetIntArray(key, &count, ' '));
        if (!ints || count < 0)
            std::abort();
        std::unique_ptr<double[]> doubles(cfg.GetFloatArray(key, &count, ','));
        if (!doubles || count < 0)
            std::abort();
        cfg.GetString(key, "d");
        std::unique_ptr<char[]> copy(cfg.GetStringCopy(key, nullptr));
    }
    OConfig again;
    again.LoadFromString(cfg.ToText());
    again.ToText();

    OConfig c_text;
    // Only a pointer is passed, so input with a zero byte is read just up to it, unlike the load
    // by string above.
    c_text.LoadFromText(text.c_str());

    // Any bytes stored as a string value come back unchanged through the text form.
    OConfig writer;
    writer.SetString("Block.Inner.value", text);
    writer.SetInt("Block.n", static_cast<int>(size));
    OConfig reader;
    if (reader.LoadFromString(writer.ToText()) != 0)
        std::abort();
    if (reader.GetString("Block.Inner.value", "") != text)
        std::abort();
    // The default of -1 makes a lost key show up, as it differs from any ordinary input size.
    if (reader.GetInt("Block.n", -1) != static_cast<int>(size))
        std::abort();
    return 0;
}
