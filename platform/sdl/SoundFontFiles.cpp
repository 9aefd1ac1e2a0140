/*
 * Lets FluidSynth load either a plain file or a registered subset through the same five callbacks.
 * RegisterSoundFontSubset puts the subset in a map under a made-up name; when that name is opened,
 * OpenFont finds it there, and the later reads and seeks work on a position kept in the handle
 * instead of a FILE. A subset must therefore be registered before its name is loaded. One mutex
 * guards the map and the counter, and is not held while an open font is read.
 */
#include "platform/sdl/SoundFontFiles.h"

#include <fluidsynth.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <new>

namespace {

std::mutex g_subsets_lock;
std::map<std::string, std::shared_ptr<const SoundFontSubset>> g_subsets;
// Only grows, so a name is not reused even after its subset is forgotten.
unsigned long long g_subset_count = 0;

// An open font: a plain file, or a copy read through the original file it holds open.
struct FontFile {
    // Null when subset is set: an open font uses one or the other.
    std::FILE* file = nullptr;
    std::shared_ptr<const SoundFontSubset> subset;
    uint64_t pos = 0;  // in the copy
};

void* OpenFont(const char* name)
{
    // Holds its own reference, so a subset forgotten while a font is open lives on until
    // CloseFont.
    std::shared_ptr<const SoundFontSubset> subset;
    {
        std::lock_guard<std::mutex> lk(g_subsets_lock);
        auto it = g_subsets.find(name);
        if (it != g_subsets.end())
            subset = it->second;
    }
    // A copy is not opened by its path again: the file there may have been deleted or replaced
    // since the copy was made.
    std::FILE* file = subset ? nullptr : std::fopen(name, "rb");
    if (!subset && !file)
        return nullptr;
    auto* font = new (std::nothrow) FontFile;
    if (!font) {
        if (file)
            std::fclose(file);
        return nullptr;
    }
    font->file = file;
    font->subset = std::move(subset);
    return font;
}

// All or nothing: a short read is a failure, and in a copy the position then stays where it was.
int ReadFont(void* buffer, fluid_long_long_t count, void* handle)
{
    auto* font = static_cast<FontFile*>(handle);
    if (count < 0)
        return FLUID_FAILED;
    if (!font->subset)
        return std::fread(buffer, 1, static_cast<size_t>(count), font->file) == static_cast<size_t>(count)
                   ? FLUID_OK
                   : FLUID_FAILED;
    if (!font->subset->Read(font->pos, buffer, static_cast<size_t>(count)))
        return FLUID_FAILED;
    font->pos += static_cast<uint64_t>(count);
    return FLUID_OK;
}

int SeekFont(void* handle, fluid_long_long_t offset, int origin)
{
    auto* font = static_cast<FontFile*>(handle);
    if (!font->subset)
        return fseeko(font->file, static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
    const long long base = origin == SEEK_SET   ? 0
                           : origin == SEEK_CUR ? static_cast<long long>(font->pos)
                                                : static_cast<long long>(font->subset->Size());
    // With a size of 1000, an offset of -10 from the end gives 990; 1000 itself is allowed, while
    // 1001 or -1 fails and leaves the position alone.
    const long long to = base + offset;
    if (to < 0 || static_cast<uint64_t>(to) > font->subset->Size())
        return FLUID_FAILED;
    font->pos = static_cast<uint64_t>(to);
    return FLUID_OK;
}

fluid_long_long_t TellFont(void* handle)
{
    auto* font = static_cast<FontFile*>(handle);
    if (!font->subset)
        return ftello(font->file);
    return static_cast<fluid_long_long_t>(font->pos);
}

int CloseFont(void* handle)
{
    auto* font = static_cast<FontFile*>(handle);
    const int closed = font->file ? std::fclose(font->file) : 0;
    delete font;
    return closed == 0 ? FLUID_OK : FLUID_FAILED;
}

}  // namespace

std::string RegisterSoundFontSubset(std::shared_ptr<const SoundFontSubset> subset)
{
    std::lock_guard<std::mutex> lk(g_subsets_lock);
    // A name no file has: the loader opens nothing else under it.
    const std::string name = "\x01subset " + std::to_string(++g_subset_count) + " of " + subset->path;
    // The move comes after the name is built, which still needs subset->path.
    g_subsets[name] = std::move(subset);
    return name;
}

void ForgetSoundFontSubset(const std::string& name)
{
    std::lock_guard<std::mutex> lk(g_subsets_lock);
    g_subsets.erase(name);
}

fluid_sfloader_t* NewSoundFontLoader(fluid_settings_t* settings)
{
    fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
    // When the callbacks are refused the loader is still ours to delete; otherwise it passes to
    // the caller.
    if (loader &&
        fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont) != FLUID_OK) {
        delete_fluid_sfloader(loader);
        return nullptr;
    }
    return loader;
}
