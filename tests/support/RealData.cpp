/*
 * Turns files of the built data set into clips and settings for tests. The clip a file is loaded
 * into is only a temporary source: glyphs and ball looks get new OBitmap objects made from its
 * frames. Font glyphs go into an array the caller supplies and later frees, while a ball sprite is
 * returned as a raw pointer the caller owns.
 */
#include "tests/support/RealData.h"

#include "engine/OBitmap.h"
#include "engine/OClip.h"
#include "engine/EncipheredFile.h"
#include "engine/OConfig.h"

#include <cstring>
#include <memory>

namespace real_data {

std::string DataPath(const std::string& relative)
{
    return std::string(QV_TEST_DATA_DIR) + "/" + relative;
}

bool LoadFont(int number, OClip* glyphs[kFontGlyphs])
{
    // Clearing every slot first lets FreeFont run after a failed load, or after a file with fewer
    // than 44 frames.
    for (int j = 0; j < kFontGlyphs; ++j)
        glyphs[j] = nullptr;
    OClip file;
    if (!file.LoadFromFile(DataPath("clp/a" + std::to_string(number) + ".clp").c_str()))
        return false;
    for (int j = 0; j < file.m_frame_count && j < kFontGlyphs; ++j) {
        glyphs[j] = new OClip(nullptr);
        glyphs[j]->AddFrame(new OBitmap(*file.m_frames[j]));
    }
    return true;
}

void FreeFont(OClip* glyphs[kFontGlyphs])
{
    for (int j = 0; j < kFontGlyphs; ++j) {
        delete glyphs[j];
        glyphs[j] = nullptr;
    }
}

OClip* LoadBallSprite(int color)
{
    auto sprite = std::make_unique<OClip>(nullptr);
    sprite->m_Stop = true;
    for (int look = 0; look < 5; ++look) {
        OClip file;
        // The look comes before the colour in the name: look 3 of colour 2 is clp/b0/32.clp.
        const std::string path = DataPath("clp/b0/" + std::to_string(look) + std::to_string(color) + ".clp");
        if (!file.LoadFromFile(path.c_str()))
            return nullptr;
        std::unique_ptr<OClip> scaled(file.CreateScaledSequence(14, 46, 8));
        if (!scaled)
            return nullptr;
        OClip* group = sprite->AddGroup();
        for (OBitmap* frame : scaled->m_frames)
            group->AddFrame(new OBitmap(*frame));
        group->SetFrameAction(kClipActionStop, 0, 0, -1, -1);
    }
    sprite->SetFrame(0, 0);
    return sprite.release();
}

bool ReadConfig(const std::string& relative, const char* key, OConfig& cfg)
{
    std::string text;
    if (!ReadEncipheredFile(DataPath(relative).c_str(), text, key, int(std::strlen(key))))
        return false;
    return cfg.LoadFromString(text) == 0;
}

std::vector<int> IntList(OConfig& cfg, const std::string& key, bool* found)
{
    int count = 0;
    // The array is ours to free, so unique_ptr releases it with delete[] once the values are
    // copied.
    std::unique_ptr<int[]> a(cfg.GetIntArray(key.c_str(), &count));
    if (found)
        *found = a != nullptr;
    return a ? std::vector<int>(a.get(), a.get() + count) : std::vector<int>();
}

}  // namespace real_data
