/*
 * Writes seven keys for a clip under the given prefix and reads six of them back into a clip that
 * already exists. Both directions glue prefix and name together in the same way, so a state loads
 * only under the prefix it was saved with.
 */
#include "game/store/SavedClip.h"

#include "engine/OClip.h"
#include "engine/OConfig.h"

namespace {

// Up to three numbers of the list into values; a missing list leaves them.
void LoadTriple(OConfig* config, const std::string& key, double values[3])
{
    // The count starts at 0 so that a missing list skips the loop. The array belongs to this
    // function, and a list of two numbers replaces only the first two values.
    int count = 0;
    double* read = config->GetFloatArray(key.c_str(), &count);
    for (int k = 0; k < count && k < 3; ++k)
        values[k] = read[k];
    delete[] read;
}

}  // namespace

void SaveClipState(OConfig* config, const std::string& prefix, const OClip& clip)
{
    auto key = [&prefix](const char* name) { return prefix + name; };
    config->SetFloatArray(key("pos").c_str(), clip.m_pos, 3);
    config->SetFloatArray(key("vel").c_str(), clip.m_vel, 3);
    config->SetInt(key("Visible").c_str(), clip.m_Visible ? 1 : 0);
    config->SetInt(key("AutoMove").c_str(), clip.m_AutoMove ? 1 : 0);
    config->SetInt(key("Stop").c_str(), clip.m_Stop ? 1 : 0);
    config->SetInt(key("cGroup").c_str(), clip.m_cGroup);
    config->SetInt(key("cFrame").c_str(), clip.m_cFrame);
}

void LoadClipState(OConfig* config, const std::string& prefix, OClip* clip)
{
    auto key = [&prefix](const char* name) { return prefix + name; };
    LoadTriple(config, key("pos"), clip->m_pos);
    LoadTriple(config, key("vel"), clip->m_vel);
    clip->m_Visible = config->GetInt(key("Visible").c_str(), 0) == 1;
    clip->m_AutoMove = config->GetInt(key("AutoMove").c_str(), 0) == 1;
    const int frame = config->GetInt(key("cFrame").c_str(), 0);
    const int group = config->GetInt(key("cGroup").c_str(), 0);
    // A clip without groups gets group -1, whatever cGroup was saved.
    clip->SetFrame(frame, clip->m_groups.empty() ? -1 : group);
}
